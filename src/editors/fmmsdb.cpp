/*
 * Edits a TDatabaseValues for a SQL Server database. It covers the name, the kind (1 new, 2 open,
 * 3 export from a local database), an optional script, the select-path flag, and data and log file
 * names. The names of the local databases come through the server factory, at most once per
 * dialog, when export is first chosen or SetType(3) runs. SetValues and Values carry the struct to
 * and from the widgets. Edit wraps them around a modal run.
 */
#include "fmmsdb.h"

#include "base/errors.h"
#include "dialogrunner.h"
#include "gui/standardprompts.h"
#include "project/regfileimport.h"
#include "project/setupdata.h"
#include "project/textfile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmMSDB::TfmMSDB(TSetupData& data, TSqlServerFactory openServer, QWidget* parent)
    : TfmBasicDialog(data, parent), m_openServer(std::move(openServer)) {
    setObjectName(QStringLiteral("fmMSDB"));
    setWindowTitle(QStringLiteral("MSSQL数据库"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("edName"));

    auto* typeBox = new QGroupBox(body());
    typeBox->setObjectName(QStringLiteral("GroupBoxType"));
    auto* typeLayout = new QHBoxLayout(typeBox);
    m_new = new QRadioButton(QStringLiteral("创建新数据库"), typeBox);
    m_new->setObjectName(QStringLiteral("rbtnNewDB"));
    m_open = new QRadioButton(QStringLiteral("打开已有数据库"), typeBox);
    m_open->setObjectName(QStringLiteral("rbtnOpenDB"));
    m_export = new QRadioButton(QStringLiteral("从本机导出"), typeBox);
    m_export->setObjectName(QStringLiteral("rbtnExportDB"));
    typeLayout->addWidget(m_new);
    typeLayout->addWidget(m_open);
    typeLayout->addWidget(m_export);
    // Checked before the toggled connections exist, so typeChosen does not run during
    // construction.
    m_new->setChecked(true);

    auto* sourceLabel = new QLabel(QStringLiteral("本地数据库"), body());
    sourceLabel->setObjectName(QStringLiteral("LabelSourceDB"));
    m_source = new QComboBox(body());
    m_source->setObjectName(QStringLiteral("ComboSourceDB"));
    // Enabled only while export is chosen, by typeChosen or SetType.
    m_source->setEnabled(false);

    m_execute = new QCheckBox(QStringLiteral("执行以下脚本"), body());
    m_execute->setObjectName(QStringLiteral("CheckBoxExecuteScript"));
    m_openScript = new QPushButton(QStringLiteral("打开脚本"), body());
    m_openScript->setObjectName(QStringLiteral("btnOpenScript"));
    // Keeps the button from becoming the dialog's default button when it has focus.
    m_openScript->setAutoDefault(false);
    m_openScript->setEnabled(false);
    m_script = new QPlainTextEdit(body());
    m_script->setObjectName(QStringLiteral("MemoScript"));
    m_script->setMinimumSize(360, 120);
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_script->setEnabled(false);

    m_selectPath = new QCheckBox(QStringLiteral("让用户选择数据库目录"), body());
    m_selectPath->setObjectName(QStringLiteral("CheckBoxSelectPath"));
    auto* dataLabel = new QLabel(QStringLiteral("数据文件"), body());
    dataLabel->setObjectName(QStringLiteral("LabelDataFile"));
    m_dataFile = new QLineEdit(body());
    m_dataFile->setObjectName(QStringLiteral("edDataFile"));
    auto* logLabel = new QLabel(QStringLiteral("日志文件"), body());
    logLabel->setObjectName(QStringLiteral("LabelLogFile"));
    m_logFile = new QLineEdit(body());
    m_logFile->setObjectName(QStringLiteral("edLogFile"));

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(typeBox, 1, 0, 1, 3);
    grid->addWidget(sourceLabel, 2, 0);
    grid->addWidget(m_source, 2, 1, 1, 2);
    grid->addWidget(m_execute, 3, 0, 1, 2);
    grid->addWidget(m_openScript, 3, 2);
    grid->addWidget(m_script, 4, 0, 1, 3);
    grid->addWidget(m_selectPath, 5, 0, 1, 3);
    grid->addWidget(dataLabel, 6, 0);
    grid->addWidget(m_dataFile, 6, 1, 1, 2);
    grid->addWidget(logLabel, 7, 0);
    grid->addWidget(m_logFile, 7, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // Every change of the name rewrites both file names, overwriting manual edits: "Sales" gives
    // "Sales.mdf" and "Saleslog.ldf".
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString name = text.trimmed();
        m_dataFile->setText(name + QStringLiteral(".mdf"));
        m_logFile->setText(name + QStringLiteral("log.ldf"));
    });
    // toggled fires for the button turned off as well, so only the one turned on calls typeChosen.
    for (QRadioButton* b : {m_new, m_open, m_export})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                typeChosen();
        });
    // activated fires only for a user's choice, so SetSourceDB setting the index does not rename
    // the database.
    connect(m_source, &QComboBox::activated, this,
            [this](int index) { m_name->setText(m_source->itemText(index)); });
    // Unchecking throws the script text away.
    connect(m_execute, &QCheckBox::toggled, this, [this](bool on) {
        m_script->setEnabled(on);
        m_openScript->setEnabled(on);
        if (!on)
            m_script->clear();
    });
    connect(m_openScript, &QPushButton::clicked, this, &TfmMSDB::openScript);
    finishCreate();
}

QString TfmMSDB::DatabaseListStatement() {
    return QStringLiteral("SELECT name FROM master.dbo.sysdatabases");
}

void TfmMSDB::LoadDatabases() {
    // Once a query has succeeded the list is never reloaded, even if it came back empty.
    if (m_listLoaded)
        return;
    if (!m_openServer)
        throw EVexorError(
            text(QStringLiteral("SQLServerNotSet"), QStringLiteral("没有设置SQL Server连接")));
    const std::unique_ptr<TSqlServer> server = m_openServer();
    // A factory that returns no server is reported the same as an empty factory.
    if (!server)
        throw EVexorError(
            text(QStringLiteral("SQLServerNotSet"), QStringLiteral("没有设置SQL Server连接")));
    // The server object lives only for this call and is released when it returns.
    const TSqlRows rows = server->query(DatabaseListStatement());
    // Set only after the query returns, so a failing query leaves the flag false and the next call
    // tries again.
    m_listLoaded = true;
    m_source->clear();
    for (int i = 0; i < rows.rows.size(); ++i)
        m_source->addItem(rows.value(i, QStringLiteral("name")));
    // Leaves no database chosen after a load.
    m_source->setCurrentIndex(-1);
}

void TfmMSDB::typeChosen() {
    const bool exported = m_export->isChecked();
    m_source->setEnabled(exported);
    if (!exported)
        return;
    // Only EVexorError is caught here; other exceptions leave typeChosen.
    try {
        LoadDatabases();
    } catch (const EVexorError& e) {
        // The list stays empty; the dialog stays usable.
        showError(this, e.message());
    }
}

void TfmMSDB::SetDatabaseName(const QString& name) {
    m_name->setText(name);
}

void TfmMSDB::SetType(int type) {
    // Any value other than 2 or 3, such as 0 or 5, selects a new database.
    QRadioButton* button = type == 3 ? m_export : type == 2 ? m_open : m_new;
    // Loaded before any widget changes, so a failing load leaves the dialog as it was.
    if (type == 3)
        LoadDatabases(); // throws the server's message: the dialog is not shown then
    // Blocks the button's toggled signal so typeChosen does not run again; the enabling is then
    // done by hand below.
    const QSignalBlocker block(button);
    button->setChecked(true);
    m_source->setEnabled(type == 3);
}

int TfmMSDB::Type() const {
    return m_export->isChecked() ? 3 : m_open->isChecked() ? 2 : 1;
}

void TfmMSDB::SetSourceDB(const QString& name) {
    // Exact, case-sensitive match; a name not in the list gives -1, which leaves nothing chosen.
    m_source->setCurrentIndex(
        m_source->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TfmMSDB::SetScript(const QString& script) {
    // Only a script with some non-blank text checks the box; checking it enables the editor and
    // the open button.
    m_execute->setChecked(!script.trimmed().isEmpty());
    // The editor holds LF line ends; Values turns them back into CR LF.
    m_script->setPlainText(QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfmMSDB::LoadScript(const QString& fileName) {
    // Read with the project's dictionary, then decoded by TRegFileImport before the line ends are
    // normalised.
    const QByteArray bytes = TextFile::readAll(fileName, &SetupData().Dictionary());
    m_script->setPlainText(
        TRegFileImport::decode(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfmMSDB::openScript() {
    const QString filter =
        text(QStringLiteral("ScriptFile"), QStringLiteral("脚本文件")) + QStringLiteral("|*.sql");
    const QString file = StandardPrompts::openFile(this, QString(), filter);
    // An empty name means the prompt was cancelled.
    if (file.isEmpty())
        return;
    try {
        LoadScript(file);
    } catch (const EVexorError& e) {
        // On a read failure the current script is kept and the error is shown.
        showError(this, e.message());
    }
}

void TfmMSDB::SetValues(const TDatabaseValues& v) {
    SetDatabaseName(v.name);
    // Runs before SetSourceDB so that, for type 3, the list is loaded before the source name is
    // looked up; a failed load throws out of SetValues.
    SetType(v.type);
    SetSourceDB(v.sourceDb);
    SetScript(v.script);
    m_selectPath->setChecked(v.selectDBPath);
    // Set after the name, whose change has just regenerated both file names, so the stored names
    // win.
    m_dataFile->setText(v.dataFile);
    m_logFile->setText(v.logFile);
}

TDatabaseValues TfmMSDB::Values() const {
    TDatabaseValues v;
    v.name = m_name->text().trimmed();
    v.type = Type();
    v.sourceDb = m_source->currentText().trimmed();
    // LF is turned into CR LF before trimming: "a\nb\n" becomes "a\r\nb\r\n" and then "a\r\nb".
    v.script = m_script->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).trimmed();
    v.selectDBPath = m_selectPath->isChecked();
    v.dataFile = m_dataFile->text().trimmed();
    v.logFile = m_logFile->text().trimmed();
    return v;
}

void TfmMSDB::checkInput() {
    // Only the name is required; the source database and the file names are not checked.
    if (m_name->text().trimmed().isEmpty())
        throw EVexorError(
            text(QStringLiteral("BlankDatabaseName"), QStringLiteral("数据库名称不能为空")));
}

bool TfmMSDB::Edit(QWidget* parent, TSetupData& data, TSqlServerFactory openServer,
                   TDatabaseValues& values) {
    // If SetValues throws, the exception leaves Edit before the dialog is shown, and values is
    // left untouched.
    TfmMSDB dialog(data, std::move(openServer), parent);
    dialog.SetValues(values);
    if (!Editors::RunDialog(dialog))
        return false;
    // values is replaced only after an accepted run.
    values = dialog.Values();
    return true;
}
