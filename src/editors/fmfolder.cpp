/*
 * Builds the folder dialog over the current row of the Folders table. It binds a DisplayName edit,
 * an uninstall-option lookup over FolderUnInstOptions, and the ReadOnly and Hidden check boxes.
 * The caller can lock the name and the option. checkInput first writes the trimmed name into
 * DisplayName, then refuses it when empty. Unless the row's Name is MacroCustom, it also refuses
 * any of nine characters not allowed in folder names.
 */
#include "fmfolder.h"

#include "base/errors.h"
#include "datasource.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/specialfolders.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfmFolder::TfmFolder(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmFolder"));
    setWindowTitle(QStringLiteral("文件夹属性"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("dbedName"));
    // This sets only the smallest width; the edit can still widen with the grid.
    m_name->setMinimumWidth(260);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);

    auto* optionLabel = new QLabel(QStringLiteral("卸载选项"), body());
    optionLabel->setObjectName(QStringLiteral("LabelOption"));
    m_option = new QComboBox(body());
    m_option->setObjectName(QStringLiteral("ComboOption"));
    grid->addWidget(optionLabel, 1, 0);
    grid->addWidget(m_option, 1, 1);

    auto* readOnly = new QCheckBox(QStringLiteral("只读"), body());
    readOnly->setObjectName(QStringLiteral("RzDBCheckBox1"));
    auto* hidden = new QCheckBox(QStringLiteral("隐藏"), body());
    hidden->setObjectName(QStringLiteral("RzDBCheckBox2"));
    grid->addWidget(readOnly, 2, 1);
    grid->addWidget(hidden, 3, 1);

    // The data set is given before the bindings that name its fields.
    DataSource()->setDataSet(data.Folders());
    DataSource()->bindText(m_name, TableField::DisplayName);
    DataSource()->bindLookup(m_option, TableField::UninstallOption, data.FolderUnInstOptions(),
                             QStringLiteral("id"), QStringLiteral("Name"));
    DataSource()->bindCheck(readOnly, TableField::ReadOnly);
    DataSource()->bindCheck(hidden, TableField::Hidden);
    finishCreate();
}

void TfmFolder::SetNameReadOnly(bool on) {
    m_name->setReadOnly(on);
}

void TfmFolder::SetOptionReadOnly(bool on) {
    // A combo box has no read-only state, so locking it disables it instead.
    m_option->setEnabled(!on);
}

void TfmFolder::checkInput() {
    TMemTable* folders = SetupData().Folders();
    // The trimmed text of the edit is used, not the row's current value.
    const QString name = m_name->text().trimmed();
    // Written before any check, so even a refused name leaves the trimmed text in the row.
    folders->setValue(TableField::DisplayName, name);
    if (name.isEmpty())
        throw EVexorError(
            text(QStringLiteral("BlankFolderNameError"), QStringLiteral("文件夹名称不能为空")));
    // Compares the row's Name field, not DisplayName; rows named MacroCustom skip the character
    // check.
    if (folders->asString(TableField::Name) != MacroCustom) {
        static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
        // The first forbidden character found throws; "My:Files" is refused at ':'.
        for (const QChar c : name)
            if (forbidden.contains(c))
                throw EVexorError(text(QStringLiteral("FolderNameContainsWrongChar"),
                                       QStringLiteral("文件夹名称不能包括以下字符:/\\:*?\"|<>")));
    }
}
