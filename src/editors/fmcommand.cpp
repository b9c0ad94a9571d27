/*
 * The command dialog: a file picker for the target, which can also take other, typed locations,
 * with an action combo box, a parameter line and a hidden check box. The caller seeds it with the
 * Set methods, and SetPackageId passes the package to the picker as well. Params and the picker's
 * target text are limited to the sizes of the Commands table's Params and Url fields. lookApplied
 * lines up the picker's labels with this dialog's own labels.
 */
#include "fmcommand.h"

#include "framefilepicker.h"
#include "gui/bytelimitvalidator.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfmCommand::TfmCommand(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmCommand"));
    setWindowTitle(QStringLiteral("操作"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    m_picker = new TFrameFilePicker(body());
    m_picker->SetSetupData(&data);
    // Other locations are allowed here, so a command can target a typed location as well as a
    // package file.
    m_picker->SetShowOther(true);
    grid->addWidget(m_picker, 0, 0, 1, 2);

    auto* typeLabel = new QLabel(QStringLiteral("操作"), body());
    typeLabel->setObjectName(QStringLiteral("LabelType"));
    m_type = new QComboBox(body());
    m_type->setObjectName(QStringLiteral("ComboType"));
    // The items come from the project's named lists, and the action is stored as an item index,
    // not as text.
    m_type->addItems(data.NamedLists().fileActionTypes());
    auto* paramsLabel = new QLabel(QStringLiteral("参数"), body());
    paramsLabel->setObjectName(QStringLiteral("LabelParams"));
    m_params = new QLineEdit(body());
    m_params->setObjectName(QStringLiteral("edParams"));
    m_hidden = new QCheckBox(QStringLiteral("隐藏"), body());
    m_hidden->setObjectName(QStringLiteral("CheckBoxHidden"));

    auto* fields = new QGridLayout;
    fields->addWidget(typeLabel, 0, 0);
    fields->addWidget(m_type, 0, 1);
    fields->addWidget(paramsLabel, 1, 0);
    fields->addWidget(m_params, 1, 1);
    fields->addWidget(m_hidden, 2, 1);
    grid->addLayout(fields, 1, 0, 1, 2);

    // The Commands fields that keep the texts.
    const TMemTable* commands = data.Commands();
    // The limits come from the Commands table's field definitions, so the texts fit the columns
    // that store them.
    TByteLimitValidator::limitToField(m_params, commands, TableField::Params);
    m_picker->SetTargetByteLimit(TByteLimitValidator::fieldLimit(commands, TableField::Url));
    finishCreate();
}

void TfmCommand::SetPackageId(int id) {
    m_packageId = id;
    m_picker->SetPackageId(id);
}

int TfmCommand::Action() const {
    return m_type->currentIndex();
}
void TfmCommand::SetAction(int action) {
    // An out-of-range action clears the selection. For example, SetAction(7) with five items
    // leaves no item chosen, and Action() then returns -1.
    m_type->setCurrentIndex(action >= 0 && action < m_type->count() ? action : -1);
}
QString TfmCommand::Params() const {
    return m_params->text().trimmed();
}
void TfmCommand::SetParams(const QString& params) {
    m_params->setText(params);
}
bool TfmCommand::Hidden() const {
    return m_hidden->isChecked();
}
void TfmCommand::SetHidden(bool hidden) {
    m_hidden->setChecked(hidden);
}

void TfmCommand::lookApplied() {
    // The picker's labels and this dialog's two labels are aligned as one group, so they share a
    // column width.
    QList<QLabel*> labels = m_picker->findChildren<QLabel*>();
    // These are found by the object names set in the constructor; renaming either label would drop
    // it from the alignment.
    for (const char* name : {"LabelType", "LabelParams"})
        labels.append(findChild<QLabel*>(QString::fromLatin1(name)));
    alignLabels(labels);
}
