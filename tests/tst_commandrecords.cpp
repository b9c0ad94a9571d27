/*
 * Checks how setup commands become build records: the text of one COMMAND record, how its TARGET
 * is formed from a path, an execute type and a URL, and the two groups that TCommandRecords
 * writes. Each case fills a TdmMain through the fixture helpers with folders, files and commands.
 * A Writer collects what TCommandRecords writes, and an ItemReader reads the items back in order,
 * both text records and masked file contents. Commands run before installation are followed by a
 * FILE record and the file's bytes. The other group writes only COMMAND records and reports
 * progress once for each command.
 */
#include "build/commandrecords.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "recordsfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;

namespace {

// Builds the expected COMMAND record: fields joined by CRLF, with no trailing separator, and
// booleans spelled True or False. The last three values go through one multi-argument arg() call,
// so a percent sign inside params is not replaced again by a later argument.
QString command(int package, int id, const QString& target, int type, int executeType,
                const QString& params, bool hidden, bool url) {
    return QStringLiteral(
               "OBJECT_TYPE=COMMAND\r\nPACKAGE_ID=%1\r\nID=%2\r\nTARGET=%3\r\nTYPE=%4\r\n"
               "EXECUTE_TYPE=%5\r\nPARAMS=%6\r\nHIDDEN=%7\r\nURL=%8")
        .arg(package)
        .arg(id)
        .arg(target)
        .arg(type)
        .arg(executeType)
        .arg(params, hidden ? "True" : "False", url ? "True" : "False");
}

} // namespace

// Test class; the temporary directory it owns holds the source files that the before-installation
// group reads back as bytes.
class TstCommandRecords : public QObject {
    Q_OBJECT

private:
    // Removed together with its contents when the test object is destroyed, so the files written
    // by file() do not outlive the run.
    QTemporaryDir m_dir;

    // Writes bytes under a relative name inside the temporary directory and returns the full path
    // that the fixture's addFile expects.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        // Creates the parent directory first, so names with subfolders such as "src/prep.exe" can
        // be written.
        QDir().mkpath(QFileInfo(p).path());
        BuildTest::writeFile(p, bytes);
        // The modification time can only be set on an open file. Pinning it to one fixed value
        // keeps anything the writer derives from it the same on every run.
        QFile f(p);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime(QDate(2024, 5, 17), QTime(13, 45, 31)),
                          QFileDevice::FileModificationTime);
        return p;
    }

    // <INSTALL> (1), <INSTALL>\sub (2) and <SYSTEM> (3) of packages 1 and 2.
    static void addFolders(TdmMain& dm) {
        // Folder 2 has no root of its own and sits under folder 1, so paths in it resolve to
        // <INSTALL>\sub.
        addFolder(dm, 1, 1, 0, "<INSTALL>", "App");
        addFolder(dm, 2, 2, 1, "", "sub");
        addFolder(dm, 3, 2, 0, "<SYSTEM>", "System");
    }

private slots:
    void recordText() {
        // Execute type 2 is not the before-installation type, so <INSTALL> stays. The URL field is
        // ignored because the path is not "\\", so the record shows URL=False.
        TCommandRecord r{7, 70, "<INSTALL>\\bin\\tool.exe", 1, 2, "-q /x", true, "unused"};
        QCOMPARE(TCommandRecords::CommandRecordText(r).toLatin1(),
                 QByteArray("OBJECT_TYPE=COMMAND\r\nPACKAGE_ID=7\r\nID=70\r\n"
                            "TARGET=<INSTALL>\\bin\\tool.exe\r\nTYPE=1\r\nEXECUTE_TYPE=2\r\n"
                            "PARAMS=-q /x\r\nHIDDEN=True\r\nURL=False"));
    }

    // Each row gives a command's path, execute type and URL, plus the TARGET and URL flag the
    // record should show. A URL is used only when the path is exactly "\\" and the URL is
    // non-empty. Only execute type 1 swaps <INSTALL> for <TEMP>.
    void target_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("executeType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isUrl");
        // Every occurrence is replaced, not just the leading one: both <INSTALL> markers become
        // <TEMP>.
        QTest::newRow("before installation: <INSTALL> becomes <TEMP>")
            << "<INSTALL>\\a\\<INSTALL>.exe" << 1 << ""
            << "<TEMP>\\a\\<TEMP>.exe" << false;
        QTest::newRow("before installation: case matters") << "<install>\\a.exe" << 1 << ""
                                                           << "<install>\\a.exe" << false;
        QTest::newRow("after copying keeps <INSTALL>") << "<INSTALL>\\a.exe" << 0 << ""
                                                       << "<INSTALL>\\a.exe" << false;
        // The URL is copied verbatim, so a marker inside it stays untouched even with execute type
        // 1, as the next row shows.
        QTest::newRow("URL") << "\\" << 2 << "http://x/<INSTALL>"
                             << "http://x/<INSTALL>" << true;
        QTest::newRow("URL before installation unchanged") << "\\" << 1 << "<INSTALL>\\a.exe"
                                                           << "<INSTALL>\\a.exe" << true;
        // With the path "\\" and an empty URL, the record falls back to the path itself and
        // reports URL=False.
        QTest::newRow("empty URL") << "\\" << 3 << ""
                                   << "\\" << false;
        QTest::newRow("file path with a URL set") << "<SYSTEM>\\a.exe" << 0 << "http://x"
                                                  << "<SYSTEM>\\a.exe" << false;
    }
    void target() {
        QFETCH(QString, path);
        QFETCH(int, executeType);
        QFETCH(QString, url);
        QFETCH(QString, target);
        QFETCH(bool, isUrl);
        // Type, params and hidden are held at neutral values so that only TARGET and the URL flag
        // vary between rows.
        TCommandRecord r{1, 2, path, 0, executeType, "", false, url};
        QCOMPARE(TCommandRecords::CommandRecordText(r),
                 command(1, 2, target, 0, executeType, "", false, isUrl));
    }

    void commandsBeforeInstallCarryTheirFiles() {
        TdmMain dm;
        addFolders(dm);
        const QString setup = file("src/prep.exe", "prep");
        const QString sub = file("src/sub.exe", "sub-tool");
        const QString sys = file("src/sys.exe", "sys");
        addFile(dm, 10, 1, setup, true, false, false, true);
        addFile(dm, 11, 2, sub, false, true, true, false, 0);
        addFile(dm, 12, 3, sys);
        // Index order: package, ExecuteType, sequence.
        addCommand(dm, 50, 2, 1, 12, 1, 1, "/s");
        addCommand(dm, 51, 1, 2, 11, 3, 1, "", true);
        addCommand(dm, 52, 1, 1, 10, 1, 1, "-x");
        addCommand(dm, 53, 1, 3, -2, 0, 1, "", false, "http://example.org");
        addCommand(dm, 54, 1, 4, 99, 1, 1); // file deleted: nothing
        addCommand(dm, 55, 1, 0, 10, 1, 0); // after copying: not in this group
        Writer w(dm);
        // Only commands with execute type 1 are written here, ordered by package and then
        // sequence. The expected order is therefore 52, 51, 53 and then 50 of package 2.
        TCommandRecords(dm.SetupData(), w.records, w.out, w.report).WriteCommandsBeforeInstall();
        // This group writes no progress reports, unlike WriteOtherCommands.
        QVERIFY(w.reports.isEmpty());

        // A FILE record takes the command's id and the package of the file's folder. File 11 lies
        // in folder 2 of package 2, so command 51 yields a FILE record with package 2. The
        // destination is always <TEMP> followed by the bare file name.
        auto fileRecord = [](int package, int id, const QString& name, bool visible, bool ro,
                             bool uninstall, bool reg) {
            auto b = [](bool v) { return QString(v ? "True" : "False"); };
            return QStringLiteral("OBJECT_TYPE=FILE\r\nPACKAGE_ID=%1\r\nID=%2\r\nDESTINATION=<TEMP>"
                                  "\\%3\r\nVISIBLE=%4\r\nREADONLY=%5\r\nUNINSTALL=%6\r\nREGISTER=%7"
                                  "\r\nREPLACE_OPTION=2\r\nFILE_AGE=1488022959")
                .arg(package)
                .arg(id)
                .arg(name, b(visible), b(ro), b(uninstall), b(reg));
        };
        BuildTest::ItemReader items = w.items();
        QByteArray content;
        // Each file-backed command comes as three items: its COMMAND record, its FILE record and
        // the masked bytes of the source file.
        QCOMPARE(items.text(), command(1, 52, "<TEMP>\\prep.exe", 1, 1, "-x", false, false));
        QCOMPARE(items.text(), fileRecord(1, 52, "prep.exe", true, false, true, false));
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("prep"));
        // The target keeps the sub-folder; the copy goes to <TEMP> itself.
        QCOMPARE(items.text(), command(1, 51, "<TEMP>\\sub\\sub.exe", 3, 1, "", true, false));
        QCOMPARE(items.text(), fileRecord(2, 51, "sub.exe", false, true, false, true));
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("sub-tool"));
        // The URL command has no file, so no FILE record or content follows it.
        QCOMPARE(items.text(), command(1, 53, "http://example.org", 0, 1, "", false, true));
        QCOMPARE(items.text(), command(2, 50, "<SYSTEM>\\sys.exe", 1, 1, "/s", false, false));
        QCOMPARE(items.text(), fileRecord(2, 50, "sys.exe", true, false, true, false));
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("sys"));
        // Commands 54 and 55 produce nothing at all.
        QVERIFY(items.atEnd());
    }

    // Only commands with an execute type other than 1 are written, ordered by execute type and
    // then sequence. No file contents are read, so nonexistent source paths are fine.
    void otherCommands() {
        TdmMain dm;
        addFolders(dm);
        addFile(dm, 10, 1, "/nowhere/app.exe"); // not read: the file travels with the files
        addFile(dm, 11, 2, "/nowhere/notes.txt");
        addCommand(dm, 60, 1, 2, 11, 4, 3, "p", true);
        addCommand(dm, 61, 1, 1, 10, 1, 0);
        addCommand(dm, 62, 1, 1, 99, 1, 2); // file deleted: left out
        addCommand(dm, 63, 1, 2, -2, 0, 2, "", false, "http://example.org/");
        addCommand(dm, 64, 1, 3, -2, 0, 2); // URL command without a URL
        addCommand(dm, 65, 1, 1, 10, 1, 1); // before installation: not in this group
        // This filter would hide every command of package 1. The writer's output below still
        // covers them, and the table is found filtered again afterwards.
        dm.cdCommands.setFilter("package_id=2");
        dm.cdCommands.setFiltered(true);
        Writer w(dm);
        TCommandRecords(dm.SetupData(), w.records, w.out, w.report).WriteOtherCommands();
        QVERIFY(dm.cdCommands.filtered());

        BuildTest::ItemReader items = w.items();
        // No <TEMP> swap happens outside the before-installation group, and no FILE record
        // follows.
        QCOMPARE(items.text(), command(1, 61, "<INSTALL>\\app.exe", 1, 0, "", false, false));
        QCOMPARE(items.text(), command(1, 63, "http://example.org/", 0, 2, "", false, true));
        // Without a URL, the target stays the bare "\\" path.
        QCOMPARE(items.text(), command(1, 64, "\\", 0, 2, "", false, false));
        QCOMPARE(items.text(), command(1, 60, "<INSTALL>\\sub\\notes.txt", 4, 3, "p", true, false));
        QVERIFY(items.atEnd());
        // One report per written command in output order, naming the file name without its folder,
        // or the URL. Command 64 has neither, so its name is empty.
        QCOMPARE(w.reports,
                 QStringList({QString::fromUtf8("正在打包对 app.exe 的操作|1"),
                              QString::fromUtf8("正在打包对 http://example.org/ 的操作|1"),
                              QString::fromUtf8("正在打包对  的操作|1"),
                              QString::fromUtf8("正在打包对 notes.txt 的操作|1")}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstCommandRecords)
#include "tst_commandrecords.moc"
