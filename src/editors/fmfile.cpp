/*
 * Builds the file dialog over the current row of the setup data's Files table. A path line edit
 * with a browse button, four check boxes and a replace-option combo are each bound through
 * DataSource to one field of that row. BrowseFile only rewrites the path text. checkInput
 * validates the values held in the Files row rather than the widget text: it refuses an empty
 * FileName, and a FileName that another file of the same FolderId already has.
 */
#include "fmfile.h"

#include "base/errors.h"
#include "datasource.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TfmFile::TfmFile(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmFile"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("文件名"), body());
    nameLabel->setObjectName(QStringLiteral("LabelFileName"));
    m_fileName = new QLineEdit(body());
    m_fileName->setObjectName(QStringLiteral("RzDBButtonEdit1"));
    // Room for a whole path of a usual depth.
    m_fileName->setMinimumWidth(520);
    auto* browse = new QToolButton(body());
    browse->setObjectName(QStringLiteral("RzDBButtonEdit1Button"));
    browse->setText(QStringLiteral("..."));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    nameRow->addWidget(m_fileName, 1);
    nameRow->addWidget(browse);
    grid->addWidget(nameLabel, 0, 0);
    grid->addLayout(nameRow, 0, 1);

    auto* visible = new QCheckBox(QStringLiteral("可视"), body());
    visible->setObjectName(QStringLiteral("RzDBCheckBox1"));
    auto* readOnly = new QCheckBox(QStringLiteral("只读"), body());
    readOnly->setObjectName(QStringLiteral("RzDBCheckBox2"));
    auto* reg = new QCheckBox(QStringLiteral("注册组件"), body());
    reg->setObjectName(QStringLiteral("RzDBCheckBox3"));
    auto* uninstall = new QCheckBox(QStringLiteral("自动卸载"), body());
    uninstall->setObjectName(QStringLiteral("RzDBCheckBox4"));
    auto* checks = new QGridLayout;
    checks->addWidget(visible, 0, 0);
    checks->addWidget(readOnly, 0, 1);
    checks->addWidget(reg, 1, 0);
    checks->addWidget(uninstall, 1, 1);
    grid->addLayout(checks, 1, 1);

    auto* replaceLabel = new QLabel(QStringLiteral("文件覆盖选项"), body());
    replaceLabel->setObjectName(QStringLiteral("LabelReplaceOption"));
    auto* replace = new QComboBox(body());
    replace->setObjectName(QStringLiteral("RzDBLookupComboBox1"));
    grid->addWidget(replaceLabel, 2, 0);
    grid->addWidget(replace, 2, 1);

    // The bindings below name fields of this Files table, so the data set is given to the
    // DataSource before any of them.
    DataSource()->setDataSet(data.Files());
    DataSource()->bindText(m_fileName, TableField::FileName);
    DataSource()->bindCheck(visible, TableField::Visible);
    DataSource()->bindCheck(readOnly, TableField::ReadOnly);
    DataSource()->bindCheck(reg, TableField::Register);
    DataSource()->bindCheck(uninstall, TableField::Uninstall);
    // The combo lists rows of FileReplaceOptions; "id" and "Name" are the key and display columns
    // passed to the lookup binding.
    DataSource()->bindLookup(replace, TableField::ReplaceOption, data.FileReplaceOptions(),
                             QStringLiteral("id"), QStringLiteral("Name"));

    connect(browse, &QToolButton::clicked, this, &TfmFile::BrowseFile);
    // Called last, after every widget and binding exists.
    finishCreate();
}

void TfmFile::BrowseFile() {
    const QString current = m_fileName->text();
    // The current text is the dialog's starting point; a cancelled dialog returns an empty string.
    const QString picked = QFileDialog::getOpenFileName(this, QString(), current);
    // On cancel the old path is kept unchanged.
    if (!picked.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(picked));
}

void TfmFile::checkInput() {
    TMemTable* files = SetupData().Files();
    // Read from the table row, so the check sees the row's value, not the line edit's text.
    const QString fileName = files->asString(TableField::FileName);
    // Only a truly empty name is refused here; the value is not trimmed first.
    if (fileName.isEmpty())
        throw EVexorError(
            text(QStringLiteral("BlankFileNameError"), QStringLiteral("文件名不能为空")));
    // One folder holds a source path once: the table's unique index would refuse the row.
    if (TFolderRules(SetupData())
            .otherFileHasPath(files->asInteger(TableField::FolderId), fileName,
                              files->asInteger(TableField::Id))) {
        // The row's own Id is passed above so the row being edited is not counted as the other
        // file.
        QString message = text(QStringLiteral("FileAlreadyInFolder"),
                               QStringLiteral("此文件夹中已有文件 <FILE>"));
        // Every <FILE> token in the message is replaced by the path, e.g. "...<FILE>" with
        // "C:\a.txt" ends in "C:\a.txt".
        message.replace(QLatin1String("<FILE>"), fileName);
        throw EVexorError(message);
    }
}
