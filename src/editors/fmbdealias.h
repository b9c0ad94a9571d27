#pragma once

#include "basicdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TBdeConfig;

// One BDE alias: name, driver (the drivers of this machine's BDE), parameters and whether
// uninstalling removes it. OK closes without checks; the caller checks the name.
class TfmBDEAlias : public TfmBasicDialog {
    Q_OBJECT

public:
    TfmBDEAlias(TSetupData& data, const TBdeConfig& bde, QWidget* parent = nullptr);

    void SetAliasName(const QString& name);
    // Selects the driver entry of that name (without regard to case); none when the driver is
    // not installed.
    void SetDriver(const QString& driver);
    void SetParamsText(const QString& params);
    void SetUninstall(bool uninstall);

    QString AliasName() const; // trimmed
    QString Driver() const;    // trimmed
    QString ParamsText() const;
    bool Uninstall() const;

    // "默认": the chosen driver's default parameters replace the memo.
    void FillDefaults();

private:
    const TBdeConfig& m_bde;
    QLineEdit* m_name = nullptr;
    QComboBox* m_drives = nullptr;
    QCheckBox* m_uninstall = nullptr;
    QPlainTextEdit* m_params = nullptr;
};
