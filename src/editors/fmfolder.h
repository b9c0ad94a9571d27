#pragma once

#include "basicdialog.h"

class QComboBox;
class QLineEdit;

// The folder dialog, bound to a Folders row: DisplayName, uninstall option, ReadOnly, Hidden.
class TfmFolder : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmFolder(TSetupData& data, QWidget* parent = nullptr);

    // Special top-level folders: the name, and for most of them the uninstall option, are fixed.
    void SetNameReadOnly(bool on);
    void SetOptionReadOnly(bool on);

protected:
    void checkInput() override;

private:
    QLineEdit* m_name = nullptr;
    QComboBox* m_option = nullptr;
};
