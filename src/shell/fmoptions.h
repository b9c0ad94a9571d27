#pragma once

#include "fmcommonform.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSetupData;
class TSqlServerOptions;

// The options dialog (caption "设置"): the language and the four settings of the document.
// OK loads the chosen language file (all open windows change language) and stores the folders
// and the two switches in the document; Config.ini is written later, by SaveSettings.
class TfmOptions : public TfmCommonForm {
    Q_OBJECT

public:
    explicit TfmOptions(TSetupData& data, QWidget* parent = nullptr);

    // The language files listed, at the positions of ComboLanguage's entries.
    const QStringList& LanguageFiles() const { return m_languageFiles; }

    // Shows the document's values in the controls (the dialog does it when it is created).
    void LoadValues();
    // Applies the controls to the document (what OK does). Throws when the language file cannot
    // be loaded; nothing is stored then.
    void ApplyValues();

    QComboBox* ComboLanguage() const { return m_comboLanguage; }
    QLineEdit* edProjectRootFolder() const { return m_edProjectRootFolder; }
    QLineEdit* edOutputRootFolder() const { return m_edOutputRootFolder; }
    QCheckBox* cbOpenOutPutFolder() const { return m_cbOpenOutPutFolder; }
    QCheckBox* cbBuildToOutputFolder() const { return m_cbBuildToOutputFolder; }
    QToolButton* btnProjectRootFolder() const { return m_btnProjectRootFolder; }
    QToolButton* btnOutputRootFolder() const { return m_btnOutputRootFolder; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    TSqlServerOptions* SqlServerOptions() const { return m_sqlServer; }

    // What OK does: applies the values and closes with the OK result; on an error shows it and
    // returns false, the dialog staying open.
    Q_INVOKABLE bool tryAccept();

public slots:
    void accept() override;

private:
    void listLanguages();
    void chooseFolder(QLineEdit* edit);

    TSetupData& m_data;
    QStringList m_languageFiles;
    QComboBox* m_comboLanguage;
    QLineEdit* m_edProjectRootFolder;
    QLineEdit* m_edOutputRootFolder;
    QCheckBox* m_cbOpenOutPutFolder;
    QCheckBox* m_cbBuildToOutputFolder;
    QToolButton* m_btnProjectRootFolder;
    QToolButton* m_btnOutputRootFolder;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    TSqlServerOptions* m_sqlServer = nullptr;
};
