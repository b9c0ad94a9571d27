// End to end: the example project built by vexor-build, installed silently by the Windows setup
// runtime under wine ("Setup.exe /S /D=..."), then removed by "Uninstall.exe /S". No display.
#include "installfixture.h"
#include "platform/registry.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "readertestutil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

using namespace InstallTest;

// kHelloId is the id under kUninstallKey where the Hello example's entry is read. kValuesId is
// given to the generated project by SetProjectId and is read back the same way.
const QString kHelloId = QStringLiteral("{95296C80-D9A8-4A21-8226-FA7D234333E1}");
const QString kValuesId = QStringLiteral("{2D7C14B9-6E0A-4F3B-9C55-0A1E7B3C9D42}");
// One prefix shared by every test in the case. initTestCase resets it, so later tests see what
// earlier ones left.
const TWinePrefix kPrefix(QStringLiteral("wineprefix-install"));

// The example's installed files: path below the installation folder, source below files/.
const QStringList kFiles = {"hello.exe", "license.txt", "readme.txt", "docs/manual.txt"};

// Returns the exit code of the command run in the shared prefix. The tests expect 0 for success
// and 1 for a failed or refused install.
int runWine(const QStringList& arguments) {
    return kPrefix.Run(arguments);
}

// Called after each wine run, before the test reads files or the registry of the prefix.
void waitForWineServer() {
    kPrefix.Wait();
}

// Maps a Windows path such as C:\install.log to its host path inside the prefix.
QString driveC(const QString& windowsPath) {
    return kPrefix.DriveC(windowsPath);
}

// A project made here: registry values of the eight kinds the editor offers (its type numbers:
// 0 boolean, 1 currency, 2 date/time, 3 float, 4 integer, 5 string, 6 binary, 7 expandable) in
// HKEY_CURRENT_USER\Software\Vexor Test\Values, and a URL shortcut in the installation folder.
void makeValuesProject(const QString& file) {
    // Builds the project in memory through a TdmMain and saves it. Its QVERIFYs only return from
    // this function, so the caller checks QTest::currentTestFailed().
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Test");
    answers.productName = QStringLiteral("Values");
    answers.version = QStringLiteral("2.0");
    answers.publisher = QStringLiteral("Vexor Publishing");
    answers.helpLink = QStringLiteral("https://example.com/help");
    data.NewProject(answers, false);
    data.SetProjectId(kValuesId);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));

    TMemTable& folders = *data.Folders();
    // Unfiltered, so locate sees every row. The install folder is the row of package 1 with parent
    // 0 named <INSTALL>.
    folders.setFiltered(false);
    QVERIFY(folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {1, 0, "<INSTALL>"}));
    const int install = folders.asInteger(TableField::Id);
    TMemTable& files = *data.Files();
    // One file, readme.txt from the example, goes into the install folder and is marked for
    // uninstall. It is the only file, which EstimatedSize relies on later.
    files.append();
    files.setValue(TableField::FolderId, install);
    files.setValue(TableField::FileName, kExample + "/files/readme.txt");
    files.setValue(TableField::Visible, true);
    files.setValue(TableField::ReadOnly, false);
    files.setValue(TableField::Register, false);
    files.setValue(TableField::Uninstall, true);
    files.setValue(TableField::ReplaceOption, 0);
    files.post();
    TMemTable& shortcuts = *data.ShortCuts();
    shortcuts.append();
    shortcuts.setValue(TableField::FolderId, install);
    // No target file and no icon file (-1), but a URL, so the install is expected to write "Home
    // page.url" and no .lnk.
    shortcuts.setValue(TableField::TargetId, -1);
    shortcuts.setValue(TableField::DisplayName, QStringLiteral("Home page"));
    shortcuts.setValue(TableField::IconFileId, -1);
    shortcuts.setValue(TableField::IconIndex, -1);
    shortcuts.setValue(TableField::Url, QStringLiteral("https://example.com/vexor?a=1"));
    shortcuts.post();

    TMemTable& keys = *data.RegistryKeys();
    keys.setFiltered(false);
    // Starts at the HKEY_CURRENT_USER root row. Each appended key takes the previous row's id as
    // its parent, giving Software\Vexor Test\Values, and parent ends as the id of Values.
    QVERIFY(keys.locate(TableField::Name, QStringLiteral("HKEY_CURRENT_USER")));
    int parent = keys.asInteger(TableField::Id);
    for (const char* name : {"Software", "Vexor Test", "Values"}) {
        keys.append();
        keys.setValue(TableField::PackageId, 1);
        keys.setValue(TableField::ParentId, parent);
        keys.setValue(TableField::Name, QString::fromLatin1(name));
        keys.setValue(TableField::IsRoot, false);
        keys.setValue(TableField::Type, 0);
        keys.post();
        parent = keys.asInteger(TableField::Id);
    }
    TMemTable& values = *data.RegistryValues();
    // Rows are (type number, name, value text). The <INSTALL> and <PRODUCT_NAME> tokens are
    // expected to be replaced at install time. The "(Default)" row is expected to land as the
    // key's unnamed value.
    const QList<std::tuple<int, QString, QString>> rows = {
        {0, "Enabled", "True"},
        {1, "Price", "12.3456"},
        {2, "When", "46372.75"},
        {3, "Ratio", "-2.5"},
        {4, "Count", "-7"},
        {5, "Folder", QString::fromUtf8("<INSTALL>\\数据 <PRODUCT_NAME>")},
        {6, "Blob", "00FF10ab"},
        {7, "Path", "%SystemRoot%\\<PRODUCT_NAME>"},
        {5, "(Default)", "plain"},
    };
    for (const auto& [type, name, value] : rows) {
        values.append();
        values.setValue(TableField::KeyId, parent);
        values.setValue(TableField::Type, type);
        values.setValue(TableField::Name, name);
        values.setValue(TableField::Value, value);
        values.post();
    }
    // Save errors are not checked here; buildSetup reports a project it cannot use.
    data.SaveToFile(file);
}

// Emits the low byte first, size bytes in all. For example, v=1 with size 4 gives 01 00 00 00, and
// quint32(-7) with size 4 gives F9 FF FF FF.
QByteArray littleEndian(quint64 v, int size) {
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}

// Copies the IEEE bit pattern and writes it little-endian, so the expected bytes do not depend on
// host byte order.
QByteArray doubleBytes(double d) {
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return littleEndian(bits, 8);
}

// UTF-16LE with a terminating NUL, the form in which string registry data is compared. "plain"
// becomes 6 code units, 12 bytes.
QByteArray utf16z(const QString& text) {
    QByteArray out;
    for (QChar c : text + QChar(0))
        out.append(littleEndian(c.unicode(), 2));
    return out;
}

QString programsFolder() {
    return kPrefix.ProgramsFolder();
}

} // namespace

class TestSetupInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The setup built once from the Hello example in initTestCase, shared by both tests that call
    // install().
    QString m_setup;

    // Silent install into folder with its log at log (both Windows paths); returns wine's exit
    // code.
    int install(const QString& folder, const QString& log) {
        return runWine({m_setup, "/S", "/LOG=" + log, "/D=" + folder});
    }

private slots:
    // Skips the whole case without wine. A missing runtime or a failed build fails it.
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        // A fresh prefix: what the install leaves behind must not come from an earlier run.
        kPrefix.Reset();
        m_setup = m_dir.filePath("Hello.exe");
        // buildSetup returns an empty string on success and the error text otherwise.
        const QString error = buildSetup(kExample + "/hello.vpr", m_setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void installsAndUninstalls() {
        const QString folder = "C:\\Vexor Test\\Hello App";
        const QString root = driveC(folder);
        QCOMPARE(install(folder, "C:\\install.log"), 0);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\install.log")));
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));

        for (const QString& name : kFiles) {
            const QString installed = root + "/" + name;
            const QString source = kExample + "/files/" + name;
            QCOMPARE(contentOf(installed), contentOf(source));
            // MS-DOS times keep even seconds.
            const qint64 delta =
                QFileInfo(installed).lastModified().secsTo(QFileInfo(source).lastModified());
            QVERIFY2(delta >= 0 && delta <= 1, qPrintable(name));
        }
        // The uninstaller is the runtime image of the setup, without the setup's data.
        const QByteArray uninstaller = contentOf(root + "/Uninstall.exe");
        const QByteArray setup = contentOf(m_setup);
        QVERIFY(uninstaller.startsWith("MZ"));
        QVERIFY(uninstaller.size() < setup.size());
        QVERIFY(setup.startsWith(uninstaller));
        const QString installLog = QString::fromUtf8(contentOf(root + "/Install.log"));
        // The log starts with a versioned header, then lists installed files with their Windows
        // paths, and must not list Uninstall.exe itself.
        QVERIFY2(installLog.startsWith("VEXOR-INSTALL-LOG\t1\r\n"), qPrintable(installLog));
        QVERIFY(installLog.contains("FILE\tC:\\Vexor Test\\Hello App\\docs\\manual.txt\r\n"));
        QVERIFY(!installLog.contains("Uninstall.exe"));
        const QString programs = programsFolder();
        QVERIFY(!programs.isEmpty());
        QVERIFY(QFileInfo::exists(programs + "/Hello/Hello.lnk"));
        QVERIFY(contentOf(programs + "/Hello/Hello.lnk").contains("hello.exe"));

        // The cache is cleared before each TRegistry created after a wine run, so the reads come
        // after that run.
        TRegistry::clearCache();
        {
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine, kUninstallKey + kHelloId));
            QCOMPARE(registry.ReadString("DisplayName"), QString("Hello"));
            QCOMPARE(registry.ReadString("Publisher"), QString("Vexor Example"));
        }

        // A file the user made in the installation folder stays.
        QVERIFY(QFile(root + "/notes.txt").open(QIODevice::WriteOnly));
        QCOMPARE(runWine({folder + "\\Uninstall.exe", "/S", "/LOG=C:\\uninstall.log"}), 0);
        waitForWineServer();
        for (const QString& name : kFiles)
            QVERIFY2(!QFileInfo::exists(root + "/" + name), qPrintable(name));
        // Emptied subfolders and the log go too, while the user's file and the shared programs
        // folder stay.
        QVERIFY(!QFileInfo::exists(root + "/docs"));
        QVERIFY(!QFileInfo::exists(root + "/Install.log"));
        QVERIFY(QFileInfo::exists(root + "/notes.txt"));
        QVERIFY(!QFileInfo::exists(programs + "/Hello"));
        QVERIFY(QFileInfo::exists(programs));
        TRegistry::clearCache();
        QVERIFY(!TRegistry(kPrefix.Path())
                     .KeyExists(TRegistryRoot::LocalMachine, kUninstallKey + kHelloId));
        // A running program cannot delete its own file: the uninstaller is gone, or waits for
        // the next restart in the session manager's list.
        if (QFileInfo::exists(root + "/Uninstall.exe")) {
            TRegistry::clearCache();
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine,
                                     "System\\CurrentControlSet\\Control\\Session Manager"));
            const auto pending = registry.ReadValue("PendingFileRenameOperations");
            QVERIFY(pending.has_value());
            QVERIFY2(pending->strings().contains("\\??\\" + folder + "\\Uninstall.exe"),
                     qPrintable(pending->strings().join('|')));
        }
    }

    // A file that cannot be written (a folder stands in its place) fails the install: what was
    // written is removed again, a file that was there stays as it was; once the way is free the
    // install keeps the file on disk that is newer than the setup's.
    void rollsBackAndKeepsNewerFiles() {
        // A folder named license.txt blocks that file. readme.txt already exists with the content
        // "mine" and a modification time one day ahead.
        const QString folder = "C:\\Vexor Test\\Rollback";
        const QString root = driveC(folder);
        QVERIFY(QDir().mkpath(root + "/license.txt"));
        QFile mine(root + "/readme.txt");
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        const QDateTime newer = QDateTime::currentDateTimeUtc().addDays(1);
        QVERIFY(mine.open(QIODevice::ReadWrite));
        QVERIFY(mine.setFileTime(newer, QFileDevice::FileModificationTime));
        mine.close();

        // The install must fail with exit code 1, name the blocked path in its log and end with
        // "Rolled back.".
        QCOMPARE(install(folder, "C:\\rollback.log"), 1);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\rollback.log")));
        QVERIFY2(log.contains("Error: a folder stands where the file goes: " + folder +
                              "\\license.txt\r\n"),
                 qPrintable(log));
        QVERIFY(log.endsWith("Rolled back.\r\n"));
        QDir dir(root);
        // Only the two entries made before the install remain, and readme.txt still holds "mine".
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"license.txt", "readme.txt"}));
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(programsFolder() + "/Hello"));

        // With the blocking folder removed, the same install succeeds. readme.txt is kept because
        // it is newer, and license.txt is written.
        QVERIFY(QDir(root + "/license.txt").removeRecursively());
        QCOMPARE(install(folder, "C:\\again.log"), 0);
        waitForWineServer();
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QCOMPARE(contentOf(root + "/license.txt"), contentOf(kExample + "/files/license.txt"));
        const QString again = QString::fromUtf8(contentOf(driveC("C:\\again.log")));
        QVERIFY2(
            again.contains("File kept (the one on disk is newer): " + folder + "\\readme.txt\r\n"),
            qPrintable(again));
        // The kept file is not the install's: uninstall leaves it.
        QCOMPARE(runWine({folder + "\\Uninstall.exe", "/S"}), 0);
        waitForWineServer();
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(root + "/license.txt"));
    }

    // Values of every kind in the hives with their exact type and bytes, and a URL shortcut as a
    // .url file; the uninstall removes the values and the keys the install created.
    void writesRegistryValuesAndUrlShortcuts() {
        const QString project = m_dir.filePath("values/values.vpr");
        QVERIFY(QDir().mkpath(m_dir.filePath("values")));
        makeValuesProject(project);
        // The builder's QVERIFY only returns from the builder, so this stops the test once a check
        // there failed.
        if (QTest::currentTestFailed())
            return;
        const QString setup = m_dir.filePath("Values.exe");
        const QString error = buildSetup(project, setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QString folder = "C:\\Vexor Test\\Values";
        const QString root = driveC(folder);
        QCOMPARE(runWine({setup, "/S", "/LOG=C:\\values.log", "/D=" + folder}), 0);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\values.log")));
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));

        TRegistry::clearCache();
        {
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::CurrentUser, "Software\\Vexor Test\\Values"));
            struct Expected {
                const char* name;
                quint32 type;
                QByteArray data;
            };
            // Expected type and data per value. True is DWORD 1. Currency 12.3456 becomes the
            // 8-byte integer 123456, that is, scaled by 10000. Date/time and float become 8-byte
            // doubles. -7 is a two's-complement DWORD. The tokens expand to the folder and
            // "Values". %SystemRoot% stays unexpanded in an expandable string. "(Default)" becomes
            // the empty name.
            const QList<Expected> expected = {
                {"Enabled", RegKind::DWord, littleEndian(1, 4)},
                {"Price", RegKind::Binary, littleEndian(123456, 8)},
                {"When", RegKind::Binary, doubleBytes(46372.75)},
                {"Ratio", RegKind::Binary, doubleBytes(-2.5)},
                {"Count", RegKind::DWord, littleEndian(quint32(-7), 4)},
                {"Folder", RegKind::String, utf16z(folder + QString::fromUtf8("\\数据 Values"))},
                {"Blob", RegKind::Binary, QByteArray::fromHex("00ff10ab")},
                {"Path", RegKind::ExpandString, utf16z("%SystemRoot%\\Values")},
                {"", RegKind::String, utf16z("plain")},
            };
            for (const Expected& e : expected) {
                const auto value = registry.ReadValue(QString::fromLatin1(e.name));
                QVERIFY2(value.has_value(), e.name);
                QVERIFY2(value->type == e.type, e.name);
                // On mismatch, the message prints both byte strings in hex.
                QVERIFY2(value->data == e.data,
                         qPrintable(QString::fromLatin1(e.name) + ": " + value->data.toHex(' ') +
                                    " != " + e.data.toHex(' ')));
            }
        }
        // The Add/Remove Programs entry under the project's id.
        {
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine, kUninstallKey + kValuesId));
            const QString uninstaller = folder + "\\Uninstall.exe";
            // Quoted uninstaller path, the same path with /S for the quiet form, and icon index 0
            // in DisplayIcon.
            const QList<QPair<QString, QString>> texts = {
                {"DisplayName", "Values"},
                {"DisplayVersion", "2.0"},
                {"Publisher", "Vexor Publishing"},
                {"HelpLink", "https://example.com/help"},
                {"InstallLocation", folder},
                {"UninstallString", "\"" + uninstaller + "\""},
                {"QuietUninstallString", "\"" + uninstaller + "\" /S"},
                {"DisplayIcon", uninstaller + ",0"},
            };
            for (const auto& [name, text] : texts) {
                const auto value = registry.ReadValue(name);
                QVERIFY2(value && value->type == RegKind::String, qPrintable(name));
                QCOMPARE(value->text(), text);
            }
            // Only readme.txt and Uninstall.exe are installed here. EstimatedSize is their total
            // in KiB rounded up, so 1500 bytes gives (1500 + 1023) / 1024 = 2.
            const qint64 bytes =
                QFileInfo(root + "/readme.txt").size() + QFileInfo(root + "/Uninstall.exe").size();
            const auto size = registry.ReadValue("EstimatedSize");
            QVERIFY(size && size->dword());
            QCOMPARE(qint64(*size->dword()), (bytes + 1023) / 1024);
        }
        // The .url file must match byte for byte: the section line and the URL, each ending in CR
        // LF.
        QCOMPARE(contentOf(root + "/Home page.url"),
                 QByteArray("[InternetShortcut]\r\nURL=https://example.com/vexor?a=1\r\n"));
        QVERIFY(!QFileInfo::exists(root + "/Home page.lnk"));

        QCOMPARE(runWine({folder + "\\Uninstall.exe", "/S"}), 0);
        waitForWineServer();
        QVERIFY(!QFileInfo::exists(root + "/Home page.url"));
        QVERIFY(!QFileInfo::exists(root + "/readme.txt"));
        TRegistry::clearCache();
        TRegistry registry(kPrefix.Path());
        // Only keys the install created are removed. Software and the uninstall root existed
        // before and stay; Vexor Test and the project's uninstall entry go.
        QVERIFY(registry.KeyExists(TRegistryRoot::CurrentUser, "Software"));
        QVERIFY(!registry.KeyExists(TRegistryRoot::CurrentUser, "Software\\Vexor Test"));
        QVERIFY(registry.KeyExists(TRegistryRoot::LocalMachine, kUninstallKey));
        QVERIFY(!registry.KeyExists(TRegistryRoot::LocalMachine, kUninstallKey + kValuesId));
    }

    // A setup holding records this machine cannot take (Wine has no SQL Server driver and no
    // COM+ catalog) stops before it changes anything: no folder, no file, no key.
    void refusesRecordsItCannotInstallBeforeChangingAnything() {
        using namespace ReaderTest;
        // Builds a setup by hand: the runtime image, followed by a zlib-compressed container
        // holding a folder, a file, a registry key, an MSDB record with its script text, an
        // MTS_APP record and END.
        const QByteArray image = contentOf(kRuntime);
        QVERIFY(image.startsWith("MZ"));
        const QByteArray container =
            openingItems() +
            text("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=2\r\nFOLDER=<INSTALL>\\a\r\n"
                 "OPTION=0\r\nReadOnly=False\r\nHidden=False") +
            fileRecord(3, "<INSTALL>\\a\\x.txt", "abc") +
            text("OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=1\r\nID=4\r\nROOT=HKEY_CURRENT_USER\r\n"
                 "KEY=Software\\Vexor Refused\r\nVALUES=A=STRING:b#13#10") +
            text("OBJECT_TYPE=MSDB\r\nPACKAGE_ID=1\r\nID=7\r\nscript=True") +
            text("CREATE TABLE t (a int)") + text("OBJECT_TYPE=MTS_APP\r\nPACKAGE_ID=1\r\nID=8") +
            text("END");
        const QString setup = writeVolumes(m_dir.filePath("refused"),
                                           image + zlibCompress(container), quint32(image.size()));
        QVERIFY(!setup.isEmpty());

        const QString folder = "C:\\Vexor Test\\Refused";
        // Exit code 1 with both refused records named in one log line, by kind and id, with the
        // reason for each.
        QCOMPARE(runWine({setup, "/S", "/LOG=C:\\refused.log", "/D=" + folder}), 1);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\refused.log")));
        QVERIFY2(log.contains("nothing was changed: SQL Server database (MSDB, id 7): this "
                              "machine has no ODBC driver for SQL Server; COM+ application "
                              "(MTS_APP, id 8): this machine has no COM+ catalog"),
                 qPrintable(log));
        // None of the install's progress words may appear, and neither the folder nor the registry
        // key may exist afterwards.
        QVERIFY2(!log.contains("created") && !log.contains("installed") && !log.contains("written"),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(driveC(folder)));
        TRegistry::clearCache();
        TRegistry registry(kPrefix.Path());
        QVERIFY(!registry.KeyExists(TRegistryRoot::CurrentUser, "Software\\Vexor Refused"));
    }

    // Waits for the prefix only when wine exists, since initTestCase skipped the case otherwise.
    void cleanupTestCase() {
        if (!wine().isEmpty())
            waitForWineServer();
    }
};

// A test main without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestSetupInstall)
#include "tst_setupinstall.moc"
