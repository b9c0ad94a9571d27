#pragma once

#include "basicdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TFrameFilePicker;

// The command dialog: target (picker), action, parameters, hidden flag.
class TfmCommand : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmCommand(TSetupData& data, QWidget* parent = nullptr);

    TFrameFilePicker* FrameFilePicker() const { return m_picker; }
    int PackageId() const { return m_packageId; }
    // Also given to the picker.
    void SetPackageId(int id);
    // The action: item index of ComboType (0 .. 4).
    int Action() const;
    void SetAction(int action);
    QString Params() const;
    void SetParams(const QString& params);
    bool Hidden() const;
    void SetHidden(bool hidden);

protected:
    void lookApplied() override;

private:
    TFrameFilePicker* m_picker = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_params = nullptr;
    QCheckBox* m_hidden = nullptr;
    int m_packageId = 0;
};
