#pragma once

#include "basicdialog.h"
#include "platform/sqlserver.h"
#include "project/databaserules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// A SQL Server database: name, what the setup does with it (create, use an existing one, carry
// one exported from this machine's server), the script to run and the file names. The source
// list comes from the server that `openServer` reaches, asked once, when "从本机导出" is chosen.
class TfmMSDB : public TfmBasicDialog {
    Q_OBJECT

public:
    TfmMSDB(TSetupData& data, TSqlServerFactory openServer, QWidget* parent = nullptr);

    // Presets in the order name, type, source, script, SelectDBPath, data file, log file (the
    // name fills the file names, the stored ones replace them). Type 3 asks the server for the
    // list and throws its message when it cannot.
    void SetValues(const TDatabaseValues& values);
    TDatabaseValues Values() const;

    void SetDatabaseName(const QString& name);
    void SetType(int type);
    int Type() const;
    void SetSourceDB(const QString& name);
    void SetScript(const QString& script);
    // The script file's text (FF FE: UTF-16LE, else the ANSI code page) replaces the memo.
    void LoadScript(const QString& fileName);
    // The database names of the server, in result order: the list is asked for once.
    void LoadDatabases();

    // "SELECT name FROM master.dbo.sysdatabases"
    static QString DatabaseListStatement();
    // Runs the database dialog; true on OK with `values` holding the result.
    static bool Edit(QWidget* parent, TSetupData& data, TSqlServerFactory openServer,
                     TDatabaseValues& values);

protected:
    void checkInput() override;

private:
    void typeChosen();
    void openScript();

    TSqlServerFactory m_openServer;
    bool m_listLoaded = false;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_new = nullptr;
    QRadioButton* m_open = nullptr;
    QRadioButton* m_export = nullptr;
    QComboBox* m_source = nullptr;
    QCheckBox* m_execute = nullptr;
    QPlainTextEdit* m_script = nullptr;
    QPushButton* m_openScript = nullptr;
    QCheckBox* m_selectPath = nullptr;
    QLineEdit* m_dataFile = nullptr;
    QLineEdit* m_logFile = nullptr;
};
