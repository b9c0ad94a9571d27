/*
 * Shows a verb dialog for a file type, not bound to a table. It has the verb, caption and
 * parameter edits, a default check box, and a file picker limited to the extension list ".Exe".
 * The caller fills it through the setters and reads the trimmed strings and the check state back.
 * The FileTypeCommands table only supplies the byte limits of the three edits. checkInput needs a
 * non-blank verb and caption. The program and the parameter may stay empty, and lookApplied aligns
 * the picker's labels with the dialog's three.
 */
#include "fmfiletypecommand.h"

#include "base/errors.h"
#include "framefilepicker.h"
#include "gui/bytelimitvalidator.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmFileTypeCommand::TfmFileTypeCommand(TSetupData& data, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmFileTypeCommand"));
    setWindowTitle(QStringLiteral("文件操作"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* verbLabel = new QLabel(QStringLiteral("操作"), body());
    verbLabel->setObjectName(QStringLiteral("LabelName"));
    m_verb = new QLineEdit(body());
    m_verb->setObjectName(QStringLiteral("edName"));
    auto* captionLabel = new QLabel(QStringLiteral("名称"), body());
    captionLabel->setObjectName(QStringLiteral("LabelCaption"));
    m_caption = new QLineEdit(body());
    m_caption->setObjectName(QStringLiteral("edCaption"));
    grid->addWidget(verbLabel, 0, 0);
    grid->addWidget(m_verb, 0, 1);
    grid->addWidget(captionLabel, 1, 0);
    grid->addWidget(m_caption, 1, 1);

    auto* programBox = new QGroupBox(QStringLiteral("用于执行操作的应用程序"), body());
    programBox->setObjectName(QStringLiteral("GroupBoxProgram"));
    auto* programLayout = new QVBoxLayout(programBox);
    m_picker = new TFrameFilePicker(programBox);
    m_picker->SetSetupData(&data);
    m_picker->SetShowOther(false);
    // The extension is passed exactly as written here.
    m_picker->SetExtensions(QStringLiteral(".Exe"));
    programLayout->addWidget(m_picker);
    grid->addWidget(programBox, 2, 0, 1, 2);

    auto* paramLabel = new QLabel(QStringLiteral("参数"), body());
    paramLabel->setObjectName(QStringLiteral("LabelParam"));
    m_param = new QLineEdit(body());
    m_param->setObjectName(QStringLiteral("edParam"));
    // The check box has no field limit.
    m_default = new QCheckBox(QStringLiteral("默认操作"), body());
    m_default->setObjectName(QStringLiteral("CheckBoxDefault"));
    grid->addWidget(paramLabel, 3, 0);
    grid->addWidget(m_param, 3, 1);
    grid->addWidget(m_default, 4, 1);

    const TMemTable* verbs = data.FileTypeCommands();
    // Each edit is capped by its own field of FileTypeCommands: Name, Caption and Param.
    TByteLimitValidator::limitToField(m_verb, verbs, TableField::Name);
    TByteLimitValidator::limitToField(m_caption, verbs, TableField::Caption);
    TByteLimitValidator::limitToField(m_param, verbs, TableField::Param);
    finishCreate();
}

QString TfmFileTypeCommand::Verb() const {
    return m_verb->text().trimmed();
}
void TfmFileTypeCommand::SetVerb(const QString& verb) {
    m_verb->setText(verb);
}
QString TfmFileTypeCommand::Caption() const {
    return m_caption->text().trimmed();
}
void TfmFileTypeCommand::SetCaption(const QString& caption) {
    m_caption->setText(caption);
}
QString TfmFileTypeCommand::Param() const {
    // The parameter is trimmed like the verb and caption, so leading and trailing spaces are lost.
    return m_param->text().trimmed();
}
void TfmFileTypeCommand::SetParam(const QString& param) {
    m_param->setText(param);
}
bool TfmFileTypeCommand::IsDefault() const {
    return m_default->isChecked();
}
void TfmFileTypeCommand::SetDefault(bool on) {
    m_default->setChecked(on);
}

void TfmFileTypeCommand::checkInput() {
    // The verb is checked before the caption, so when both are blank only InputVerb is reported.
    if (Verb().isEmpty())
        throw EVexorError(text(QStringLiteral("InputVerb"), QStringLiteral("请输入操作")));
    if (Caption().isEmpty())
        throw EVexorError(text(QStringLiteral("InputVerbCaption"), QStringLiteral("请输入名称")));
}

void TfmFileTypeCommand::lookApplied() {
    QList<QLabel*> labels = m_picker->findChildren<QLabel*>();
    // The picker's labels are collected first, then the three labels found by the object names
    // given in the constructor.
    for (const char* name : {"LabelName", "LabelCaption", "LabelParam"})
        labels.append(findChild<QLabel*>(QString::fromLatin1(name)));
    alignLabels(labels);
}
