/*
 * Shows a file type dialog that is not bound to a table. The caller pushes the extension and type
 * name in through the setters and reads them back trimmed, and reads the icon choice through
 * FrameIconPicker. The FileTypes table is used only to cap the byte length of the two edits by
 * their fields. checkInput needs a non-blank extension and a picker target of zero or more.
 * lookApplied aligns the picker's labels with the dialog's own two.
 */
#include "fmfiletype.h"

#include "base/errors.h"
#include "frameiconpicker.h"
#include "gui/bytelimitvalidator.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmFileType::TfmFileType(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmFileType"));
    setWindowTitle(QStringLiteral("文件类型"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* extLabel = new QLabel(QStringLiteral("扩展名"), body());
    extLabel->setObjectName(QStringLiteral("LabelFileExt"));
    m_ext = new QLineEdit(body());
    m_ext->setObjectName(QStringLiteral("edFileExt"));
    auto* nameLabel = new QLabel(QStringLiteral("类型名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelTypeName"));
    m_typeName = new QLineEdit(body());
    m_typeName->setObjectName(QStringLiteral("edTypeName"));
    grid->addWidget(extLabel, 0, 0);
    grid->addWidget(m_ext, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_typeName, 1, 1);

    auto* iconBox = new QGroupBox(QStringLiteral("图标文件"), body());
    iconBox->setObjectName(QStringLiteral("GroupBoxIcon"));
    auto* iconLayout = new QVBoxLayout(iconBox);
    m_picker = new TFrameIconPicker(iconBox);
    m_picker->SetSetupData(&data);
    m_picker->SetShowOther(false);
    // One string with the extensions separated by semicolons.
    m_picker->SetExtensions(QStringLiteral(".exe;.dll;.ico"));
    iconLayout->addWidget(m_picker);
    grid->addWidget(iconBox, 2, 0, 1, 2);

    const TMemTable* types = data.FileTypes();
    // Each edit is limited by the size of its own field in FileTypes, not by a fixed count.
    TByteLimitValidator::limitToField(m_ext, types, TableField::FileExt);
    TByteLimitValidator::limitToField(m_typeName, types, TableField::TypeName);
    finishCreate();
}

QString TfmFileType::FileExt() const {
    // " txt " is returned as "txt", so an extension of only spaces counts as empty in checkInput.
    return m_ext->text().trimmed();
}
void TfmFileType::SetFileExt(const QString& ext) {
    m_ext->setText(ext);
}
QString TfmFileType::TypeName() const {
    return m_typeName->text().trimmed();
}
void TfmFileType::SetTypeName(const QString& name) {
    m_typeName->setText(name);
}

void TfmFileType::checkInput() {
    // The extension is checked before the icon, so a dialog missing both reports InputFileExt.
    if (FileExt().isEmpty())
        throw EVexorError(text(QStringLiteral("InputFileExt"), QStringLiteral("请输入扩展名")));
    // Only the target is checked here; the icon index inside it is not.
    if (m_picker->GetTarget() < 0)
        throw EVexorError(text(QStringLiteral("SelectIcon"), QStringLiteral("请选择图标")));
}

void TfmFileType::lookApplied() {
    // The picker's labels come first, then the dialog's two labels found by the object names set
    // in the constructor.
    QList<QLabel*> labels = m_picker->findChildren<QLabel*>();
    for (const char* name : {"LabelFileExt", "LabelTypeName"})
        labels.append(findChild<QLabel*>(QString::fromLatin1(name)));
    alignLabels(labels);
}
