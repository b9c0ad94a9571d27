#pragma once

#include "basicdialog.h"
#include "project/mtsrules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

// A COM+ application: name, description, call authentication level, idle shutdown, access
// checks, activation and the folder its components are installed into.
class TfmMTSApp : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmMTSApp(TSetupData& data, QWidget* parent = nullptr);

    void SetValues(const TMtsAppValues& values);
    TMtsAppValues Values() const;

    // The install folder choices: "<SYSTEM>", "<INSTALL>", ... "<TEMP>".
    static QStringList FolderChoices();
    static bool Edit(QWidget* parent, TSetupData& data, TMtsAppValues& values);

protected:
    void checkInput() override;

private:
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_authentication = nullptr;
    QRadioButton* m_runForever = nullptr;
    QRadioButton* m_shutDown = nullptr;
    QSpinBox* m_minutes = nullptr;
    QCheckBox* m_security = nullptr;
    QRadioButton* m_inProc = nullptr;
    QRadioButton* m_local = nullptr;
    QComboBox* m_folder = nullptr;
};
