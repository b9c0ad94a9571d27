// End to end: a project with commands at all four stages, built by vexor-build and installed
// silently by the Windows setup runtime under wine, then removed by "Uninstall.exe /S". A small
// program of the tests (recorder.exe) and a self-registering library (component.dll) write every
// call into C:\recorder.log, so the order of the calls, their arguments, working folders and
// windows can be checked. No display.
#include "defaultproject.h"
#include "installfixture.h"
#include "platform/registry.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const QString kProjectId = QStringLiteral("{6F1E9C3A-52B7-4D08-A1C4-3B9E7D2F5A60}");
const TWinePrefix kPrefix(QStringLiteral("wineprefix-commands"));
const QString kHelpers = QStringLiteral(VEXOR_WINHELPERS_DIR);
const QString kFolder = QStringLiteral("C:\\Vexor Test\\Commands");
const QString kRecords = QStringLiteral("C:\\recorder.log");
const QString kComponentsKey = QStringLiteral("Software\\Vexor Test\\Components");
const QString kFileType = QStringLiteral(".vxcmd");

QString productName() {
    return QString::fromUtf8("\xe5\x91\xbd\xe4\xbb\xa4 Commands"); // 命令 Commands
}

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// The text file the text processing command works on, in the setup's code page (GBK).
QString settingsBefore() {
    return QString::fromUtf8("[Paths]\r\n"
                             "Install=<INSTALL>\r\n"
                             "Uninstaller=<UNINSTALL>\r\n"
                             "Product=<PRODUCT_NAME>\r\n"
                             "Database=%DBNAME%\r\n"
                             "Greeting=$GREETING$\r\n"
                             "\xe4\xb8\xad\xe6\x96\x87=\xe6\x95\xb0\xe6\x8d\xae\r\n" // 中文=数据
                             "Unknown=<NOPE>\r\n");
}

QString settingsAfter() {
    return QString::fromUtf8("[Paths]\r\n") + "Install=" + kFolder + "\r\n" +
           "Uninstaller=" + kFolder + "\\Uninstall.exe\r\n" + "Product=" + productName() + "\r\n" +
           "Database=vexor\r\n" + "Greeting=Hello " + productName() + "\r\n" +
           QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87=\xe6\x95\xb0\xe6\x8d\xae\r\n") +
           "Unknown=<NOPE>\r\n";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct TCommandRow {
    int stage;  // ExecuteType: 0 after copying, 1 before installation, 2 after, 3 before uninstall
    int action; // type: 0 open, 1 execute, 2 delete, 3 register, 4 text processing
    QString file;
    QString params;
    bool hidden;
};

// Makes the project in `folder`: recorder.exe, component.dll (REGISTER), plugin.dll,
// settings.ini and obsolete.txt in the installation folder, a file type, and the commands. With
// `failing`, a command after copying executes a text file, which cannot start.
void makeProject(const QString& folder, bool failing) {
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(folder + "/recorder.exe");
    QVERIFY(QFile::copy(kHelpers + "/recorder.exe", folder + "/recorder.exe"));
    for (const char* name : {"component.dll", "plugin.dll"}) {
        QFile::remove(folder + "/" + name);
        QVERIFY(QFile::copy(kHelpers + "/component.dll", folder + "/" + name));
    }
    QVERIFY(writeFile(folder + "/settings.ini", gbk(settingsBefore())));
    QVERIFY(writeFile(folder + "/obsolete.txt", "old"));
    QVERIFY(writeFile(folder + "/notaprogram.txt", "text"));

    TdmMain dm;
    TSetupData& data = dm.SetupData();
    newDefaultProject(data, productName());
    data.SetProjectId(kProjectId);

    TMemTable& folders = *data.Folders();
    folders.setFiltered(false);
    QVERIFY(folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {1, 0, "<INSTALL>"}));
    const int install = folders.asInteger(TableField::Id);
    TMemTable& files = *data.Files();
    QMap<QString, int> ids;
    QStringList names = {"recorder.exe", "component.dll", "plugin.dll", "settings.ini",
                         "obsolete.txt"};
    if (failing)
        names << "notaprogram.txt";
    for (const QString& name : names) {
        files.append();
        files.setValue(TableField::FolderId, install);
        files.setValue(TableField::FileName, folder + "/" + name);
        files.setValue(TableField::Visible, true);
        files.setValue(TableField::ReadOnly, false);
        files.setValue(TableField::Register, name == "component.dll");
        files.setValue(TableField::Uninstall, true);
        files.setValue(TableField::ReplaceOption, 0);
        files.post();
        ids[name] = files.asInteger(TableField::Id);
    }

    QList<TCommandRow> rows = {
        {1, 1, "recorder.exe", "before \"two words\"", true},
        {0, 1, "recorder.exe", "copied \"<INSTALL>\" exit=3", false},
        {0, 4, "settings.ini", "%DBNAME%=vexor | $GREETING$=Hello <PRODUCT_NAME>", false},
        {0, 3, "plugin.dll", "", false},
        {0, 2, "obsolete.txt", "", false},
        {2, 1, "recorder.exe", "installed", false},
        {2, 0, "recorder.exe", "opened", false},
        {3, 1, "recorder.exe", "uninstalling", true},
    };
    if (failing)
        rows.insert(4, {0, 1, "notaprogram.txt", "", false});
    TMemTable& commands = *data.Commands();
    QMap<int, int> sequence;
    for (const TCommandRow& r : rows) {
        commands.append();
        commands.setValue(TableField::Sequence, ++sequence[r.stage]);
        commands.setValue(TableField::PackageId, 1);
        commands.setValue(TableField::TargetId, ids.value(r.file));
        commands.setValue(TableField::Type, r.action);
        commands.setValue(TableField::ExecuteType, r.stage);
        commands.setValue(TableField::Params, r.params);
        commands.setValue(TableField::Hidden, r.hidden);
        commands.setValue(TableField::Url, QString());
        commands.post();
    }

    TMemTable& types = *data.FileTypes();
    types.append();
    types.setValue(TableField::PackageId, 1);
    types.setValue(TableField::FileExt, kFileType);
    types.setValue(TableField::TypeName, QStringLiteral("Vexor.Command"));
    types.setValue(TableField::IconFileId, ids.value("recorder.exe"));
    types.setValue(TableField::IconIndex, 0);
    types.post();
    const QStringList problems = data.SaveToFile(folder + "/commands.vpr");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// One recorded call: its kind ("run", "register", "unregister") and its fields.
struct TCall {
    QString kind;
    QStringList fields;
};

QList<TCall> calls() {
    QList<TCall> out;
    const QString text = QString::fromUtf8(contentOf(kPrefix.DriveC(kRecords)));
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) {
        QStringList fields = line.split('\t');
        const QString kind = fields.takeFirst();
        out.append({kind, fields});
    }
    return out;
}

// "run <first argument>" or "register <file name>": the order of the calls in one list.
QStringList callNames(const QList<TCall>& list) {
    QStringList names;
    for (const TCall& c : list)
        names << c.kind + " " +
                     (c.kind == "run" ? c.fields.value(0).section('|', 0, 0)
                                      : c.fields.value(0).section('\\', -1));
    return names;
}

} // namespace

class TestSetupCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString build(const QString& name, bool failing) {
        const QString folder = m_dir.filePath(name);
        makeProject(folder, failing);
        if (QTest::currentTestFailed())
            return {};
        const QString setup = m_dir.filePath(name + ".exe");
        const QString error = buildSetup(folder + "/commands.vpr", setup);
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return setup;
    }

    static bool classesKeyExists(const QString& key) {
        TRegistry::clearCache();
        return TRegistry(kPrefix.Path()).KeyExists(TRegistryRoot::ClassesRoot, key);
    }

    static bool componentsKeyExists() {
        TRegistry::clearCache();
        return TRegistry(kPrefix.Path()).KeyExists(TRegistryRoot::CurrentUser, kComponentsKey);
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        QVERIFY(QFileInfo(kHelpers + "/recorder.exe").isFile());
        QVERIFY(QFileInfo(kHelpers + "/component.dll").isFile());
        kPrefix.Reset();
    }

    // Commands at their four stages, a library marked REGISTER, a file type: installed, then
    // removed again.
    void runsCommandsAtTheirStages() {
        const QString setup = build("commands", false);
        QVERIFY(!setup.isEmpty());
        const QString root = kPrefix.DriveC(kFolder);
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\commands.log", "/D=" + kFolder}), 0);
        kPrefix.Wait(); // the program the last command opened has ended too
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\commands.log")));
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));

        // Before installation, after copying (the REGISTER library first, as it is copied),
        // after installation; the program opened last (open does not wait).
        QList<TCall> list = calls();
        QCOMPARE(callNames(list),
                 QStringList({"run before", "register component.dll", "run copied",
                              "register plugin.dll", "run installed", "run opened"}));
        // Arguments split as the program sees them, macros expanded; HIDDEN hides the window;
        // the working folder is the program's own.
        QCOMPARE(list[0].fields.value(0), QString("before|two words"));
        QCOMPARE(list[0].fields.value(3), QString("hidden"));
        QCOMPARE(list[2].fields.value(0), "copied|" + kFolder + "|exit=3");
        QCOMPARE(list[2].fields.value(1), kFolder);
        QCOMPARE(list[2].fields.value(3), QString("shown"));
        QCOMPARE(list[1].fields.value(0), kFolder + "\\component.dll");
        QCOMPARE(list[3].fields.value(0), kFolder + "\\plugin.dll");
        QCOMPARE(list[4].fields.value(2), kFolder + "\\recorder.exe");
        QCOMPARE(list[5].fields.value(0), QString("opened"));

        // The command before installation ran its own copy in a folder of its own below the
        // temporary folder; that folder is gone, the temporary folder stays.
        const QString early = list[0].fields.value(2);
        QCOMPARE(list[0].fields.value(1) + "\\recorder.exe", early);
        const QString earlyFolder = kPrefix.DriveC(early.section('\\', 0, -2));
        QVERIFY2(!QFileInfo::exists(earlyFolder), qPrintable(early));
        QVERIFY(QFileInfo(QFileInfo(earlyFolder).path()).isDir());
        QCOMPARE(QFileInfo(QFileInfo(earlyFolder).path()).fileName().toLower(), QString("temp"));

        // A non-zero exit code is logged, not a failure.
        QVERIFY2(log.contains("Exit code 3: " + kFolder + "\\recorder.exe\r\n"), qPrintable(log));
        // Text processing: macros and the PARAMS pairs replaced, in the setup's code page.
        QCOMPARE(contentOf(root + "/settings.ini"), gbk(settingsAfter()));
        QVERIFY(!QFileInfo::exists(root + "/obsolete.txt"));
        QVERIFY(componentsKeyExists());
        QVERIFY(classesKeyExists(kFileType));
        QVERIFY2(log.contains("File types changed; the shell was told.\r\n"), qPrintable(log));

        const QString installLog = QString::fromUtf8(contentOf(root + "/Install.log"));
        QVERIFY2(installLog.contains("FILE\t" + kFolder + "\\component.dll\tREGISTER\r\n"),
                 qPrintable(installLog));
        QVERIFY(installLog.contains("FILE\t" + kFolder + "\\plugin.dll\tREGISTER\r\n"));
        QVERIFY(installLog.contains("COMMAND\t3\t1\tHIDDEN\t936\t" + kFolder +
                                    "\\recorder.exe\tuninstalling\r\n"));

        QVERIFY(QFile::remove(kPrefix.DriveC(kRecords)));
        QCOMPARE(kPrefix.Run({kFolder + "\\Uninstall.exe", "/S", "/LOG=C:\\uncommands.log"}), 0);
        kPrefix.Wait();
        const QString unlog = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\uncommands.log")));
        // The command before uninstall ran first, then the libraries were unregistered as they
        // were removed (in the reverse order of their install).
        list = calls();
        QCOMPARE(callNames(list), QStringList({"run uninstalling", "unregister plugin.dll",
                                               "unregister component.dll"}));
        QCOMPARE(list[0].fields.value(1), kFolder);
        QCOMPARE(list[0].fields.value(3), QString("hidden"));
        QVERIFY2(unlog.contains("File types changed; the shell was told.\r\n"), qPrintable(unlog));
        // Nothing of the install is left: the folder, the libraries' registration, the file type
        // and the Add/Remove entry.
        QDir dir(root);
        QVERIFY2(!dir.exists() || dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                                      QStringList({"Uninstall.exe"}),
                 qPrintable(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',')));
        QVERIFY(!componentsKeyExists());
        QVERIFY(!classesKeyExists(kFileType));
        QVERIFY(!classesKeyExists("Vexor.Command"));
        TRegistry::clearCache();
        QVERIFY(!TRegistry(kPrefix.Path())
                     .KeyExists(TRegistryRoot::LocalMachine, kUninstallKey + kProjectId));
        QVERIFY(!TRegistry(kPrefix.Path())
                     .KeyExists(TRegistryRoot::CurrentUser, "Software\\Vexor Test"));
    }

    // An execute command after copying that cannot start fails the install: the reason is in the
    // log, the libraries registered so far are unregistered, and nothing is left.
    void rollsBackWhenACommandCannotStart() {
        const QString setup = build("failing", true);
        QVERIFY(!setup.isEmpty());
        QFile::remove(kPrefix.DriveC(kRecords));
        const QString folder = "C:\\Vexor Test\\Failing";
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\failing.log", "/D=" + folder}), 1);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\failing.log")));
        QVERIFY2(log.contains("Error: cannot start " + folder + "\\notaprogram.txt: error "),
                 qPrintable(log));
        QVERIFY2(log.endsWith("Rolled back.\r\n"), qPrintable(log));
        const QList<TCall> list = calls();
        QCOMPARE(callNames(list), QStringList({"run before", "register component.dll", "run copied",
                                               "register plugin.dll", "unregister plugin.dll",
                                               "unregister component.dll"}));
        const QString earlyFolder = kPrefix.DriveC(list[0].fields.value(1));
        QVERIFY2(!QFileInfo::exists(earlyFolder), qPrintable(list[0].fields.value(1)));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(folder)));
        QVERIFY(!componentsKeyExists());
        QVERIFY(!classesKeyExists(kFileType));
        TRegistry::clearCache();
        QVERIFY(!TRegistry(kPrefix.Path())
                     .KeyExists(TRegistryRoot::LocalMachine, kUninstallKey + kProjectId));
    }

    void cleanupTestCase() {
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

QTEST_GUILESS_MAIN(TestSetupCommands)
#include "tst_setupcommands.moc"
