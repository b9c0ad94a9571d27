#pragma once

#include "basicdialog.h"

class QCheckBox;
class TFrameIconPicker;

// Picks an icon of an .exe, .dll or .ico file of a package, or the default icon.
class TfmIconPicker : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmIconPicker(TSetupData& data, QWidget* parent = nullptr);

    TFrameIconPicker* FrameIconPicker() const { return m_frame; }
    bool UseDefault() const;
    void SetUseDefault(bool on);

protected:
    void checkInput() override;

private:
    TFrameIconPicker* m_frame = nullptr;
    QCheckBox* m_checkDefault = nullptr;
};
