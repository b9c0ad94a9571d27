// End to end under wine: a new project whose answers name a .reg file and two ODBC data sources
// of the authoring machine (a Wine prefix written here), with a file type and its verbs added
// through the rules, is saved, built by vexor-build, installed silently into a prefix of its own
// and read back from that prefix's hives; the uninstall removes it all again.
#include "installfixture.h"
#include "platform/registry.h"
#include "project/dmmain.h"
#include "project/filetyperules.h"
#include "project/folderrules.h"
#include "project/newprojectanswers.h"
#include "project/rulesimporter.h"
#include "project/setupdata.h"
#include "registrytestutil.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

// Set on the project after NewProject and before saving, so the saved project carries this id.
const QString kProjectId = QStringLiteral("{6B1F3C52-9E47-4D0A-A1C3-5F2E8D7B4A10}");
// Prefix of its own for the installs; reset in initTestCase before anything is installed into it.
const TWinePrefix kPrefix(QStringLiteral("wineprefix-registry"));
const QString kFolder = QStringLiteral("C:\\Vexor Registry");
// Ends in a backslash because callers append a data source name or "ODBC Data Sources" straight
// after it.
const QString kOdbc = QStringLiteral("Software\\ODBC\\ODBC.INI\\");

// The authoring machine's data sources.
const QByteArray kAuthoringMachine = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Vexor Stock"="SQL Server"

[Software\\ODBC\\ODBC.INI\\Vexor Stock] 1
"Driver"="C:\\windows\\system32\\sqlsrv32.dll"
"Server"="db1"
"Port"=dword:00000599
)hive";
// The user hive holds a data source with a nested key (Engines\Jet); after the install it is
// expected below HKCU, the machine hive's source below HKLM.
const QByteArray kAuthoringUser = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Vexor User"="Microsoft Access Driver (*.mdb)"

[Software\\ODBC\\ODBC.INI\\Vexor User] 1
"DBQ"="C:\\Data\\mine.mdb"

[Software\\ODBC\\ODBC.INI\\Vexor User\\Engines\\Jet] 1
"Threads"=dword:00000003
)hive";

// Passed through RegistryTest::regFile before it is written out. Of these values only "Multi" may
// be skipped by the import (makeProject must return exactly {"Multi"}), and <PRODUCT_NAME> comes
// back as the product name "Registry Test".
const QString kRegFile = QString::fromUtf8(R"hive([HKEY_CURRENT_USER\Software\Vexor Registry Test]
@="默认值"
"Path"="C:\\Program Files\\App\\"
"Count"=dword:ffffffff
"Blob"=hex:00,ff,10,\
  ab
"Expand"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,00,00
"Multi"=hex(7):61,00,00,00,00,00

[HKEY_LOCAL_MACHINE\Software\Vexor Registry Test\Sub]
"Name"="<PRODUCT_NAME>"
)hive");

// Builds string data in the form the tests compare against: each UTF-16 code unit, low byte first,
// then one zero unit. Example: "db1" gives 64 00 62 00 31 00 00 00, which is 8 bytes.
QByteArray utf16z(const QString& text) {
    QByteArray out;
    // QChar(0) is appended so the same loop also writes the terminator.
    for (QChar c : text + QChar(0)) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Builds the four bytes of a DWORD, least significant first. Example: 0x599 gives 99 05 00 00.
QByteArray dword(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}

// Builds the project; returns the skipped .reg entries' names.
QStringList makeProject(const QString& projectFile, const QString& authoring,
                        const QString& regFile) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    // The ODBC sources named in the answers are read from this authoring prefix.
    data.Settings().setWinePrefix(authoring);
    TRulesImporter importer(data, {});
    data.SetImporter(&importer);
    TNewProjectAnswers answers;
    answers.productName = QStringLiteral("Registry Test");
    answers.installPath = kFolder;
    answers.regFile = regFile;
    // Each source is given as name=number. "Vexor User" exists only in the user hive and "Vexor
    // Stock" only in the machine hive.
    answers.odbcSources = {QStringLiteral("Vexor User=1"), QStringLiteral("Vexor Stock=2")};
    data.NewProject(answers, false);
    // Detached before `importer` is destroyed at the end of this function; its skipped entries are
    // still read below.
    data.SetImporter(nullptr);
    data.SetProjectId(kProjectId);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));

    TFolderRules folders(data);
    // Gets the id of the first top-level folder of group 1, where readme.txt goes.
    const int install = folders.topLevelFolders(1).first().id;
    // A failed add returns a list that can never equal {"Multi"}, so the comparison in
    // initTestCase fails.
    if (!folders.addFile(install, kExample + "/files/readme.txt", false))
        return {"no file added"};
    // Relies on readme.txt being the first Files row; its id is used as the icon file and as the
    // verbs' program.
    const int file = data.Files()->rows().front().asInteger(TableField::Id);
    TFileTypeRules types(data);
    TFileTypeValues type;
    type.fileExt = QStringLiteral(".vxt");
    type.typeName = QStringLiteral("Vexor.TestFile");
    type.iconFileId = file;
    type.iconIndex = 0;
    const int typeId = types.addFileType(1, type);
    TVerbValues open;
    open.name = QStringLiteral("open");
    open.caption = QStringLiteral("Open it");
    open.fileId = file;
    // %1 stays literal. After the install the command is the quoted file path, a space, then this
    // parameter.
    open.param = QStringLiteral("/x \"%1\"");
    open.isDefault = true;
    types.addVerb(typeId, open);
    // A copy of open, so it keeps the same file and parameter. With no caption and not default,
    // its key gets no default value and Shell's default stays "open".
    TVerbValues print = open;
    print.name = QStringLiteral("print");
    print.caption.clear();
    print.isDefault = false;
    types.addVerb(typeId, print);
    data.SaveToFile(projectFile);
    QStringList skipped;
    for (const TRegFileSkipped& s : importer.skippedRegEntries())
        skipped << s.name;
    return skipped;
}

} // namespace

class TestSetupRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set in initTestCase to the built installer; the later tests run it.
    QString m_setup;

    // The value `name` of root\key in the installed prefix: its kind and bytes.
    static std::optional<TRegistryValue> installed(TRegistryRoot root, const QString& key,
                                                   const QString& name) {
        // A new TRegistry on the prefix's folder for each lookup; callers clear TRegistry's cache
        // after each install first.
        TRegistry registry(kPrefix.Path());
        // Gives nullopt for a missing key, and ReadValue's result for a missing value, so callers
        // can test for absence.
        if (!registry.OpenKey(root, key))
            return std::nullopt;
        return registry.ReadValue(name);
    }
    // A failed check returns only from expect, so the calling test goes on to check the other
    // values. The data message shows both byte strings in hex.
    static void expect(TRegistryRoot root, const QString& key, const QString& name, quint32 kind,
                       const QByteArray& bytes) {
        const auto value = installed(root, key, name);
        QVERIFY2(value, qPrintable(key + " " + name));
        QVERIFY2(value->type == kind, qPrintable(key + " " + name));
        QVERIFY2(value->data == bytes, qPrintable(key + " " + name + ": " + value->data.toHex(' ') +
                                                  " != " + bytes.toHex(' ')));
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        kPrefix.Reset();
        const QString authoring = m_dir.filePath("authoring");
        // system.reg and user.reg stand for the authoring machine's HKLM and HKCU, which is where
        // the two data sources come from.
        QVERIFY(RegistryTest::writeHive(authoring, "system.reg", kAuthoringMachine));
        QVERIFY(RegistryTest::writeHive(authoring, "user.reg", kAuthoringUser));
        const QString regFile = m_dir.filePath("values.reg");
        QVERIFY(RegistryTest::writeFile(regFile, RegistryTest::regFile(kRegFile, false)));
        // Cleared after the authoring hives are written and before the import reads them.
        TRegistry::clearCache();
        const QString project = m_dir.filePath("registry/registry.vpr");
        QVERIFY(QDir().mkpath(m_dir.filePath("registry")));
        QCOMPARE(makeProject(project, authoring, regFile), QStringList{"Multi"});
        if (QTest::currentTestFailed())
            return;
        m_setup = m_dir.filePath("Registry.exe");
        const QString error = buildSetup(project, m_setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void installsKeysDataSourcesAndFileTypes() {
        // /S installs silently, /LOG names the log file read below, and /D sets the install folder
        // to kFolder.
        QCOMPARE(kPrefix.Run({m_setup, "/S", "/LOG=C:\\registry.log", "/D=" + kFolder}), 0);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\registry.log")));
        // The whole log is printed if it does not end with "Installed.".
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));
        // Cleared so that the hives the install just wrote are read fresh.
        TRegistry::clearCache();

        // The .reg file's values (the multi-string was left out at the import).
        const QString values = "Software\\Vexor Registry Test";
        const auto HKCU = TRegistryRoot::CurrentUser;
        const auto HKLM = TRegistryRoot::LocalMachine;
        expect(HKCU, values, "", RegKind::String, utf16z(QString::fromUtf8("默认值")));
        expect(HKCU, values, "Path", RegKind::String, utf16z("C:\\Program Files\\App\\"));
        expect(HKCU, values, "Count", RegKind::DWord, dword(0xFFFFFFFF));
        expect(HKCU, values, "Blob", RegKind::Binary, QByteArray::fromHex("00ff10ab"));
        expect(HKCU, values, "Expand", RegKind::ExpandString, utf16z("%SystemRoot%"));
        QVERIFY(!installed(HKCU, values, "Multi"));
        // The key from the .reg file's HKLM section; <PRODUCT_NAME> was replaced by the answers'
        // product name.
        expect(HKLM, values + "\\Sub", "Name", RegKind::String, utf16z("Registry Test"));

        // The data sources: listed with their drivers, their settings below ODBC.INI, the
        // system folder back in place of <SYSTEM>.
        expect(HKLM, kOdbc + "ODBC Data Sources", "Vexor Stock", RegKind::String,
               utf16z("SQL Server"));
        expect(HKLM, kOdbc + "Vexor Stock", "Driver", RegKind::String,
               utf16z("C:\\windows\\system32\\sqlsrv32.dll"));
        expect(HKLM, kOdbc + "Vexor Stock", "Server", RegKind::String, utf16z("db1"));
        // The same number as the authoring hive's dword:00000599.
        expect(HKLM, kOdbc + "Vexor Stock", "Port", RegKind::DWord, dword(0x599));
        expect(HKCU, kOdbc + "ODBC Data Sources", "Vexor User", RegKind::String,
               utf16z("Microsoft Access Driver (*.mdb)"));
        expect(HKCU, kOdbc + "Vexor User", "DBQ", RegKind::String, utf16z("C:\\Data\\mine.mdb"));
        expect(HKCU, kOdbc + "Vexor User\\Engines\\Jet", "Threads", RegKind::DWord, dword(3));

        // The file type with its icon and verbs.
        const auto HKCR = TRegistryRoot::ClassesRoot;
        const QString readme = kFolder + "\\readme.txt";
        expect(HKCR, ".vxt", "", RegKind::String, utf16z("Vexor.TestFile"));
        // The icon value is the installed readme.txt's path, a comma, then iconIndex 0.
        expect(HKCR, "Vexor.TestFile\\DefaultIcon", "", RegKind::String, utf16z(readme + ",0"));
        // The default verb is the one added with isDefault set.
        expect(HKCR, "Vexor.TestFile\\Shell", "", RegKind::String, utf16z("open"));
        expect(HKCR, "Vexor.TestFile\\Shell\\open", "", RegKind::String, utf16z("Open it"));
        expect(HKCR, "Vexor.TestFile\\Shell\\open\\command", "", RegKind::String,
               utf16z("\"" + readme + "\" /x \"%1\""));
        expect(HKCR, "Vexor.TestFile\\Shell\\print\\command", "", RegKind::String,
               utf16z("\"" + readme + "\" /x \"%1\""));
        // print had no caption, so its verb key has no default value.
        QVERIFY(!installed(HKCR, "Vexor.TestFile\\Shell\\print", ""));
    }

    void uninstallRemovesThemAgain() {
        // Needs the install from installsKeysDataSourcesAndFileTypes, which put Uninstall.exe into
        // kFolder.
        QCOMPARE(kPrefix.Run({kFolder + "\\Uninstall.exe", "/S"}), 0);
        kPrefix.Wait();
        TRegistry::clearCache();
        TRegistry registry(kPrefix.Path());
        QVERIFY(!registry.KeyExists(TRegistryRoot::CurrentUser, "Software\\Vexor Registry Test"));
        QVERIFY(!registry.KeyExists(TRegistryRoot::LocalMachine, "Software\\Vexor Registry Test"));
        // The data source keys are gone; of the listing entries, only Vexor Stock's is checked
        // below.
        QVERIFY(!registry.KeyExists(TRegistryRoot::LocalMachine, kOdbc + "Vexor Stock"));
        QVERIFY(!registry.KeyExists(TRegistryRoot::CurrentUser, kOdbc + "Vexor User"));
        QVERIFY(
            !installed(TRegistryRoot::LocalMachine, kOdbc + "ODBC Data Sources", "Vexor Stock"));
        QVERIFY(!registry.KeyExists(TRegistryRoot::ClassesRoot, ".vxt"));
        QVERIFY(!registry.KeyExists(TRegistryRoot::ClassesRoot, "Vexor.TestFile"));
    }

    // Waits for the prefix's processes only when wine was found; otherwise the tests were skipped
    // and no prefix ran.
    void cleanupTestCase() {
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

QTEST_GUILESS_MAIN(TestSetupRegistry)
#include "tst_setupregistry.moc"
