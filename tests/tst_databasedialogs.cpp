// The SQL Server database and COM+ dialogs through their real widgets: TfmMSDB with a server in
// memory, TfmMTSApp, TfmMTSComponent with its ProgID chooser over a prefix written by the test,
// and TfmMTSAppImport.
#include "base/errors.h"
#include "dialogchecks.h"
#include "editors/fmmsdb.h"
#include "editors/fmmtsapp.h"
#include "editors/fmmtsappimport.h"
#include "editors/fmmtscomponent.h"
#include "editors/fmprogidselect.h"
#include "editors/sqlserverprompt.h"
#include "platform/secretstore.h"
#include "project/dmmain.h"
#include "project/settings.h"
#include "project/setupdata.h"
#include "project/sqlserversettings.h"
#include "runtimefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// Answers the database list with `names` (or fails with `error`), counting the connections.
struct ListServer : TSqlServer {
    QStringList names;
    QString error;
    QStringList* statements = nullptr;
    void execute(const QString&) override {}
    TSqlRows query(const QString& statement) override {
        if (statements)
            *statements << statement;
        if (!error.isEmpty())
            throw EVexorError(error);
        TSqlRows rows;
        rows.columns = {"name"};
        for (const QString& n : names)
            rows.rows << QStringList{n};
        return rows;
    }
};

TSqlServerFactory serverOf(QStringList names, QStringList* statements, int* opened,
                           QString error = {}) {
    return [=]() -> std::unique_ptr<TSqlServer> {
        ++*opened;
        auto s = std::make_unique<ListServer>();
        s->names = names;
        s->statements = statements;
        s->error = error;
        return s;
    };
}

// A secret store in memory, standing for the desktop's.
struct MemoryStore : TSecretStore {
    std::map<QString, QString> secrets;
    bool running = true;
    std::optional<QString> read(const QString& key) override {
        const auto it = secrets.find(key);
        if (!running || it == secrets.end())
            return std::nullopt;
        return it->second;
    }
    bool write(const QString& key, const QString& secret) override {
        if (running)
            secrets[key] = secret;
        return running;
    }
    void remove(const QString& key) override { secrets.erase(key); }
};

} // namespace

class TstDatabaseDialogs : public QObject {
    Q_OBJECT

    MemoryStore m_store;

private slots:
    void initTestCase() { SecretStore::use(&m_store); }
    void cleanupTestCase() { SecretStore::use(nullptr); }
    void cleanup() {
        const QStringList failures = std::exchange(g_failures, {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        SqlSessionPassword::clear();
        m_store = MemoryStore();
    }

    // The name proposes the file names; the export list comes from the server once and a
    // chosen source names the database; the script box enables and clears the memo.
    void databaseDialog() {
        TdmMain dm;
        TRecorder recorder;
        QStringList statements;
        int opened = 0;
        TfmMSDB dialog(dm.SetupData(),
                       serverOf({"master", "Orders", "Sales"}, &statements, &opened));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("MSSQL数据库"));
        auto* name = child<QLineEdit>(dialog, "edName");
        auto* source = child<QComboBox>(dialog, "ComboSourceDB");
        auto* execute = child<QCheckBox>(dialog, "CheckBoxExecuteScript");
        auto* memo = child<QPlainTextEdit>(dialog, "MemoScript");
        QVERIFY(child<QRadioButton>(dialog, "rbtnNewDB")->isChecked());
        QVERIFY(!source->isEnabled());
        QVERIFY(!memo->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "btnOpenScript")->isEnabled());

        QTest::keyClicks(name, " Sales ");
        QCOMPARE(child<QLineEdit>(dialog, "edDataFile")->text(), QStringLiteral("Sales.mdf"));
        QCOMPARE(child<QLineEdit>(dialog, "edLogFile")->text(), QStringLiteral("Saleslog.ldf"));

        child<QRadioButton>(dialog, "rbtnExportDB")->click();
        QVERIFY(source->isEnabled());
        QCOMPARE(items(source), (QStringList{"master", "Orders", "Sales"}));
        QCOMPARE(statements, QStringList{TfmMSDB::DatabaseListStatement()});
        source->setCurrentIndex(1);
        emit source->activated(1);
        QCOMPARE(name->text(), QStringLiteral("Orders"));
        QCOMPARE(child<QLineEdit>(dialog, "edDataFile")->text(), QStringLiteral("Orders.mdf"));
        QCOMPARE(child<QLineEdit>(dialog, "edLogFile")->text(), QStringLiteral("Orderslog.ldf"));
        // Choosing another type and back asks nothing again.
        child<QRadioButton>(dialog, "rbtnOpenDB")->click();
        QVERIFY(!source->isEnabled());
        child<QRadioButton>(dialog, "rbtnExportDB")->click();
        QCOMPARE(opened, 1);

        execute->click();
        QVERIFY(memo->isEnabled());
        memo->setPlainText("create table t (a int)\nselect 1");
        QCOMPARE(dialog.Values().script, QStringLiteral("create table t (a int)\r\nselect 1"));
        execute->click(); // unticking empties the script
        QVERIFY(memo->toPlainText().isEmpty());
        child<QCheckBox>(dialog, "CheckBoxSelectPath")->click();

        const TDatabaseValues v = dialog.Values();
        QCOMPARE(v.name, QStringLiteral("Orders"));
        QCOMPARE(v.type, 3);
        QCOMPARE(v.sourceDb, QStringLiteral("Orders"));
        QCOMPARE(v.script, QString());
        QVERIFY(v.selectDBPath);
        QVERIFY(dialog.tryAccept());
        QVERIFY(recorder.messages.isEmpty());
    }

    // Presets in the Part's order: the stored file names win over those the name proposes, a
    // non-blank script ticks the box; a blank name is refused.
    void databasePresetAndRefusal() {
        TdmMain dm;
        TRecorder recorder;
        QStringList statements;
        int opened = 0;
        TfmMSDB dialog(dm.SetupData(), serverOf({"Orders"}, &statements, &opened));
        dialog.SetValues({"Sales", 3, "Orders", "  select 1  ", false, "d.mdf", "l.ldf"});
        QCOMPARE(opened, 1);
        QCOMPARE(child<QComboBox>(dialog, "ComboSourceDB")->currentText(),
                 QStringLiteral("Orders"));
        QVERIFY(child<QCheckBox>(dialog, "CheckBoxExecuteScript")->isChecked());
        QCOMPARE(dialog.Values().dataFile, QStringLiteral("d.mdf"));
        QCOMPARE(dialog.Values().logFile, QStringLiteral("l.ldf"));
        QCOMPARE(dialog.Values().script, QStringLiteral("select 1"));
        child<QLineEdit>(dialog, "edName")->setText("  ");
        QVERIFY(!dialog.tryAccept());
        QCOMPARE(recorder.messages, QStringList{QString::fromUtf8("数据库名称不能为空")});
    }

    // Without a server the list stays empty and the dialog usable (the message is shown);
    // presetting type 3 fails with the server's message, so the dialog is not shown.
    void databaseWithoutServer() {
        TdmMain dm;
        TRecorder recorder;
        int opened = 0;
        TfmMSDB dialog(dm.SetupData(), serverOf({}, nullptr, &opened, "[08001] no server"));
        child<QRadioButton>(dialog, "rbtnExportDB")->click();
        QCOMPARE(recorder.messages, QStringList{"[08001] no server"});
        QCOMPARE(child<QComboBox>(dialog, "ComboSourceDB")->count(), 0);
        child<QLineEdit>(dialog, "edName")->setText("Sales");
        QVERIFY(dialog.tryAccept());

        TDatabaseValues values{"Sales", 3, "Sales"};
        Editors::SetDialogResponder([](QDialog&) {
            g_failures << "the dialog was shown";
            return true;
        });
        try {
            TfmMSDB::Edit(nullptr, dm.SetupData(),
                          serverOf({}, nullptr, &opened, "[08001] no server"), values);
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), QStringLiteral("[08001] no server"));
        }
    }

    // A script saved as UTF-16LE with FF FE reads as text, like an ANSI one.
    void scriptFiles() {
        TdmMain dm;
        QTemporaryDir dir;
        const QString text = QString::fromUtf8("-- 销售\r\nselect 1");
        QFile f(dir.filePath("u.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xFE");
        f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        f.close();
        int opened = 0;
        TfmMSDB dialog(dm.SetupData(), serverOf({}, nullptr, &opened));
        child<QCheckBox>(dialog, "CheckBoxExecuteScript")->click();
        dialog.LoadScript(dir.filePath("u.sql"));
        QCOMPARE(dialog.Values().script, text);
    }

    void applicationDialog() {
        TdmMain dm;
        TRecorder recorder;
        TfmMTSApp dialog(dm.SetupData());
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("COM+应用程序"));
        // Defaults of a new application.
        const TMtsAppValues defaults = dialog.Values();
        QCOMPARE(defaults.authentication, 4);
        QCOMPARE(defaults.shutdownAfter, 3);
        QCOMPARE(defaults.runForever, QStringLiteral("N"));
        QCOMPARE(defaults.activation, QStringLiteral("Local"));
        QCOMPARE(defaults.installFolder, QStringLiteral("<SYSTEM>"));
        QCOMPARE(items(child<QComboBox>(dialog, "comboFolder")), TfmMTSApp::FolderChoices());

        dialog.SetValues({"Shop", "line 1\r\nline 2", 6, 10, "Y", "Y", "Inproc", "<INSTALL>\\com"});
        QCOMPARE(child<QComboBox>(dialog, "comboAuthen")->currentText(),
                 QString::fromUtf8("包专用性"));
        QVERIFY(child<QRadioButton>(dialog, "rbtnRunForever")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "rbtnInProc")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "chbxSecurityEnable")->isChecked());
        const TMtsAppValues v = dialog.Values();
        QCOMPARE(v.description, QStringLiteral("line 1\r\nline 2"));
        QCOMPARE(v.shutdownAfter, 10);
        QCOMPARE(v.installFolder, QStringLiteral("<INSTALL>\\com"));
        child<QRadioButton>(dialog, "rbtnLocal")->click();
        child<QRadioButton>(dialog, "rbtnShutDown")->click();
        child<QComboBox>(dialog, "comboAuthen")->setCurrentIndex(0);
        QCOMPARE(dialog.Values().activation, QStringLiteral("Local"));
        QCOMPARE(dialog.Values().runForever, QStringLiteral("N"));
        QCOMPARE(dialog.Values().authentication, 1);

        child<QLineEdit>(dialog, "edName")->setText(" ");
        QVERIFY(!dialog.tryAccept());
        QCOMPARE(recorder.messages, QStringList{QString::fromUtf8("请输入名称")});
    }

    // The ProgID button offers the classes of this machine's registry (the prefix of the
    // settings); the chooser refuses OK without a choice; a component needs a ProgID.
    void componentDialog() {
        RuntimeFixture::Prefix prefix;
        prefix.writeMachineHive(
            "[Software\\\\Classes\\\\CLSID\\\\{1B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] 1\n"
            "@=\"Shop.Order\"\n\n"
            "[Software\\\\Classes\\\\CLSID\\\\{2B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] 1\n"
            "@=\"Abc.Cart\"\n\n");
        TdmMain dm;
        dm.SetupData().Settings().setWinePrefix(prefix.path());
        TRecorder recorder;
        TfmMTSComponent dialog(dm.SetupData());
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("COM+组件"));
        QVERIFY(child<QLineEdit>(dialog, "edProgID")->isReadOnly());
        QVERIFY(!dialog.tryAccept());
        QCOMPARE(recorder.messages, QStringList{QString::fromUtf8("ProgID不能为空")});

        int shown = 0;
        Editors::SetDialogResponder([&](QDialog& d) {
            ++shown;
            auto* list = d.findChild<QListWidget*>("ListBoxProgID");
            RCHECK(list);
            if (!list)
                return false;
            RCOMPARE(d.windowTitle(), QString::fromUtf8("对象选择"));
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            RCOMPARE(names, (QStringList{"Abc.Cart", "Shop.Order"}));
            auto& chooser = static_cast<TfmProgIDSelect&>(d);
            RCHECK(!chooser.tryAccept()); // nothing chosen yet
            list->setCurrentRow(1);
            return chooser.tryAccept();
        });
        child<QPushButton>(dialog, "btnProgID")->click();
        QCOMPARE(shown, 1);
        QCOMPARE(recorder.messages.last(), QString::fromUtf8("请选择对象"));
        QCOMPARE(child<QLineEdit>(dialog, "edProgID")->text(), QStringLiteral("Shop.Order"));

        dialog.SetValues({"Shop.Order", "Requires New", "d", "Y"});
        QVERIFY(child<QRadioButton>(dialog, "rbtnNeedNew")->isChecked());
        dialog.SetValues({"Shop.Order", "Unknown", "d", "N"}); // no change for another text
        QVERIFY(child<QRadioButton>(dialog, "rbtnNeedNew")->isChecked());
        child<QRadioButton>(dialog, "rbtnNotSupport")->click();
        const TMtsComponentValues v = dialog.Values();
        QCOMPARE(v.transaction, QStringLiteral("Not Supported"));
        QCOMPARE(v.securityEnabled, QStringLiteral("N"));
        QVERIFY(dialog.tryAccept());
    }

    void importDialog() {
        TdmMain dm;
        TRecorder recorder;
        {
            TfmMTSAppImport dialog(dm.SetupData(), {"Shop", "Other"});
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("导入COM+应用程序"));
            QVERIFY(!dialog.tryAccept());
            QCOMPARE(recorder.messages, QStringList{QString::fromUtf8("请先选择应用程序")});
            child<QListWidget>(dialog, "ListBoxApp")->setCurrentRow(1);
            QVERIFY(dialog.tryAccept());
            QCOMPARE(dialog.Chosen(), QStringLiteral("Other"));
        }
        // Without a catalog the dialog says why its list is empty.
        TfmMTSAppImport empty(dm.SetupData(), {});
        QVERIFY(
            child<QLabel>(empty, "LabelNoCatalog")->text().contains(QString::fromUtf8("COM+目录")));
    }

    // The password is asked once per run and connection (through the dialog responder), never
    // stored in the settings; a cancelled question gives no connection.
    void passwordQuestion() {
        TdmMain dm;
        TSqlConnection c;
        c.server = "db.example";
        c.user = "builder";
        int asked = 0;
        Editors::SetDialogResponder([&](QDialog& d) {
            ++asked;
            auto* ask = qobject_cast<QInputDialog*>(&d);
            RCHECK(ask);
            if (!ask)
                return false;
            RCOMPARE(ask->textEchoMode(), QLineEdit::Password);
            RCHECK(ask->labelText().contains("builder@db.example:1433"));
            ask->setTextValue("secret");
            return true;
        });
        QCOMPARE(SqlServerPrompt::connection(nullptr, c, dm.SetupData())->password,
                 QStringLiteral("secret"));
        QCOMPARE(SqlServerPrompt::connection(nullptr, c, dm.SetupData())->password,
                 QStringLiteral("secret"));
        QCOMPARE(asked, 1);
        c.login = TSqlConnection::SystemLogin;
        QVERIFY(SqlServerPrompt::connection(nullptr, c, dm.SetupData())->password.isEmpty());
        QCOMPARE(asked, 1);
        c.login = TSqlConnection::SqlLogin;
        c.user = "other";
        Editors::SetDialogResponder([](QDialog&) { return false; });
        QVERIFY(!SqlServerPrompt::connection(nullptr, c, dm.SetupData()));
        Editors::SetDialogResponder({});
        QVERIFY(!c.connectionString(false).contains("secret"));
    }

    // A password typed once goes to the desktop's secret store and is taken from there at the
    // next run without a question; a failed login removes it; without a store running it is
    // asked for again at the next run.
    void secretStoreKeepsThePassword() {
        TdmMain dm;
        TSqlConnection c;
        c.server = "127.0.0.1";
        c.port = 1; // nothing listens: the login fails
        c.user = "builder";
        int asked = 0;
        Editors::SetDialogResponder([&](QDialog& d) {
            ++asked;
            if (auto* ask = qobject_cast<QInputDialog*>(&d))
                ask->setTextValue("secret");
            return true;
        });
        QCOMPARE(SqlServerPrompt::connection(nullptr, c, dm.SetupData())->password,
                 QStringLiteral("secret"));
        QCOMPARE(asked, 1);
        const QString key = SqlSessionPassword::key(c);
        QCOMPARE(m_store.secrets, (std::map<QString, QString>{{key, "secret"}}));
        QVERIFY2(!key.contains("secret"), qPrintable(key));
        // The next run: nothing in the session, the store answers.
        SqlSessionPassword::clear();
        QCOMPARE(SqlServerPrompt::connection(nullptr, c, dm.SetupData())->password,
                 QStringLiteral("secret"));
        QCOMPARE(asked, 1);
        // Another user of the same server has a password of his own.
        TSqlConnection other = c;
        other.user = "reader";
        QCOMPARE(SqlServerPrompt::connection(nullptr, other, dm.SetupData())->password,
                 QStringLiteral("secret"));
        QCOMPARE(asked, 2);
        QCOMPARE(m_store.secrets.size(), size_t(2));
        // A failed login forgets it in both places.
        TSqlServerSettings values;
        values.connection = c;
        TSqlServerSettings::setCurrent(dm.SetupData().Settings(), values);
        QVERIFY_THROWS_EXCEPTION(EVexorError, SqlServerPrompt::factory(nullptr, dm.SetupData())());
        QVERIFY(!SqlSessionPassword::has(c));
        QCOMPARE(m_store.secrets.count(key), size_t(0));
        QCOMPARE(m_store.secrets.count(SqlSessionPassword::key(other)), size_t(1));
        // No store running: asked at every run.
        m_store.running = false;
        SqlSessionPassword::clear();
        QVERIFY(SqlServerPrompt::connection(nullptr, c, dm.SetupData()));
        SqlSessionPassword::clear();
        QVERIFY(SqlServerPrompt::connection(nullptr, c, dm.SetupData()));
        QCOMPARE(asked, 4);
        Editors::SetDialogResponder({});
    }
};

QTEST_MAIN(TstDatabaseDialogs)
#include "tst_databasedialogs.moc"
