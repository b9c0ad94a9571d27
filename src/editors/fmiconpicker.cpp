/*
 * Shows a dialog that pairs an icon picker frame, limited to the extension list ".exe;.dll;.ico",
 * with a use-default check box. While that box is checked, the frame's icon combo is disabled.
 * checkInput accepts the default choice outright. Otherwise it needs both an icon index and a
 * target of zero or more.
 */
#include "fmiconpicker.h"

#include "base/errors.h"
#include "frameiconpicker.h"
#include "iconcombobox.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfmIconPicker::TfmIconPicker(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmIconPicker"));
    setWindowTitle(QStringLiteral("选择图标"));
    m_frame = new TFrameIconPicker(body());
    m_frame->SetSetupData(&data);
    m_frame->SetShowOther(false);
    m_frame->SetExtensions(QStringLiteral(".exe;.dll;.ico"));
    m_checkDefault = new QCheckBox(QStringLiteral("使用默认图标"), body());
    m_checkDefault->setObjectName(QStringLiteral("CheckBoxDefault"));

    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_frame);
    box->addWidget(m_checkDefault);

    // Connected after the box is built unchecked, so the combo starts enabled; SetUseDefault(true)
    // disables it through this signal.
    connect(m_checkDefault, &QCheckBox::toggled, this,
            [this](bool on) { m_frame->ComboIcon()->setEnabled(!on); });
    finishCreate();
}

bool TfmIconPicker::UseDefault() const {
    return m_checkDefault->isChecked();
}

void TfmIconPicker::SetUseDefault(bool on) {
    m_checkDefault->setChecked(on);
}

void TfmIconPicker::checkInput() {
    // With the default icon chosen, the picker's state is not checked at all.
    if (UseDefault())
        return;
    // Both values must be non-negative; a target with no icon index is still refused.
    if (m_frame->GetIconIndex() >= 0 && m_frame->GetTarget() >= 0)
        return;
    throw EVexorError(text(QStringLiteral("SelectIcon"), QStringLiteral("请选择图标")));
}
