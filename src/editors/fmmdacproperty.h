#pragma once

#include "basicdialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The MDAC property dialog: install always, or only when the machine's MDAC is older than a
// version; downloaded by the setup or carried in it. Edits the runtime's parameter text.
class TfmMDACProperty : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmMDACProperty(TSetupData& data, QWidget* parent = nullptr);

    // Reads AlwaysInstall, MinVersion (a decimal number; anything else fails with
    // EConvertError) and TYPE.
    void SetParamsText(const QString& params);
    // "AlwaysInstall=Y|N", "MinVersion=<the version box>", "TYPE=Download|Local", each line
    // followed by CR LF.
    QString ParamsText() const;

    // The dialog over `params`; OK stores its text there.
    static bool EditRuntime(QWidget* parent, TSetupData& data, QString& params);

    // A number as the version box shows it: no thousands separator, at most two decimals.
    static QString VersionText(double version);

private:
    QRadioButton* m_always = nullptr;
    QRadioButton* m_check = nullptr;
    QLineEdit* m_version = nullptr;
    QComboBox* m_source = nullptr;
};
