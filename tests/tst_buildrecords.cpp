/*
 * Tests how TRecordWriter and TDestinationPaths turn the setup tables of a TdmMain into
 * destination paths, list texts, summary text and records written into a container. Each test
 * builds a fresh TdmMain, fills its tables through the fixture helpers, then compares either
 * returned text or the items read back from the container. The Writer helper captures the
 * compressed container bytes and the progress reports. items() must be called only after all
 * writing, because it finishes the container before inflating it.
 */
#include "base/errors.h"
#include "build/builderrors.h"
#include "build/containerwriter.h"
#include "build/recordwriter.h"
#include "buildprojectfixture.h"
#include "buildtestutil.h"
#include "project/ansicodec.h"
#include "project/dmmain.h"
#include "project/setupdata.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace BuildFixture;
using namespace BuildTest;

namespace {

// A record writer over a container in memory; reports are collected.
struct Writer {
    // Members are built in declaration order, so bytes and reports exist before out and records
    // use them, and records gets out by reference only after out is constructed.
    explicit Writer(TdmMain& dm, const QString& projectFolder = {})
        : out([this](const char* d, qint64 n) { bytes.append(d, n); }, TDeflateMethod::zlib(1)),
          records(
              dm.SetupData(), out,
              [this](const QString& status, int step) {
                  // A report of status S at step 1 is stored as "S|1", so whole sequences of
                  // reports compare as one string list.
                  reports << QStringLiteral("%1|%2").arg(status).arg(step);
              },
              projectFolder) {}
    // The items written so far.
    ItemReader items() {
        // Finishing flushes the last compressed block; inflating must then reach the stream's end,
        // which the assertion checks in debug builds.
        out.finish();
        bool complete = false;
        const QByteArray inflated = inflateAll(bytes, &complete);
        Q_ASSERT(complete);
        return ItemReader(inflated);
    }
    QByteArray bytes;
    QStringList reports;
    TContainerWriter out;
    TRecordWriter records;
};

// <INSTALL>, <INSTALL>\bin, <INSTALL>\bin\x86 and <SYSTEM> with a sub-folder.
void addFolderTree(TdmMain& dm) {
    // Arguments are id, package, parent, name, display name, then option, read-only and hidden
    // where given; folder 4 is added before its siblings' ids on purpose.
    addFolder(dm, 4, 2, 0, "<SYSTEM>\\", "System", 1, true, false);
    addFolder(dm, 1, 1, 0, "<INSTALL>", "App", 2, false, true);
    addFolder(dm, 2, 1, 1, "", "bin");
    addFolder(dm, 3, 1, 2, "<CUSTOM>", "x86");
    addFolder(dm, 5, 2, 4, "drivers\\", "Drivers");
}

} // namespace

// Each slot uses its own TdmMain; source files live under m_dir, which QTemporaryDir removes with
// the test object.
class TstBuildRecords : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Creates the parent folders first, so names such as "a/ten.bin" work, and returns the
    // absolute path used as a file's source.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(p).path());
        writeFile(p, bytes);
        return p;
    }

    // A failed QVERIFY here returns from this helper only, and the calling test goes on.
    static void setModified(const QString& path, const QDateTime& time) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

private slots:
    void folderPaths_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("top level macro") << 1 << "<INSTALL>";
        QTest::newRow("empty name uses the display name") << 2 << "<INSTALL>\\bin";
        QTest::newRow("<CUSTOM> uses the display name") << 3 << "<INSTALL>\\bin\\x86";
        QTest::newRow("trailing backslash removed") << 4 << "<SYSTEM>";
        QTest::newRow("one trailing backslash of the whole path") << 5 << "<SYSTEM>\\drivers";
        // Parent 42 does not exist, so it resolves as an empty path and only the separator and
        // name remain.
        QTest::newRow("parent gone") << 6 << "\\orphan";
        QTest::newRow("no such folder") << 99 << "";
        // The name ends in two backslashes and only one is removed.
        QTest::newRow("two trailing backslashes") << 7 << "<TEMP>\\";
    }
    void folderPaths() {
        QFETCH(int, id);
        QFETCH(QString, path);
        TdmMain dm;
        addFolderTree(dm);
        // These two folders are added only here, so the shared tree stays valid for the other
        // tests.
        addFolder(dm, 6, 1, 42, "orphan", "Orphan");
        addFolder(dm, 7, 1, 0, "<TEMP>\\\\", "Temp");
        QCOMPARE(TDestinationPaths(dm.SetupData()).FolderPath(id), path);
    }

    void filePaths() {
        TdmMain dm;
        addFolderTree(dm);
        // Arguments are id, folder and source; the destination is the folder path plus the
        // source's file name, with the source's directory dropped.
        addFile(dm, 10, 3, "/src/app/main.exe");
        addFile(dm, 11, 42, "/src/lost.txt");
        addFile(dm, 12, 1, "relative/readme.txt");
        const TDestinationPaths paths(dm.SetupData());
        QCOMPARE(paths.FilePath(10), QStringLiteral("<INSTALL>\\bin\\x86\\main.exe"));
        QCOMPARE(paths.FilePath(11), QStringLiteral("\\lost.txt"));
        QCOMPARE(paths.FilePath(12), QStringLiteral("<INSTALL>\\readme.txt"));
        // An unknown file id gives a null string rather than throwing.
        QCOMPARE(paths.FilePath(13), QString());
    }

    void folderLoopIsAnError() {
        TdmMain dm;
        // Folders 1 and 2 are each other's parent; resolving must throw instead of recursing
        // forever.
        addFolder(dm, 1, 1, 2, "a", "A");
        addFolder(dm, 2, 1, 1, "b", "B");
        QVERIFY_THROWS_EXCEPTION(EVexorError, TDestinationPaths(dm.SetupData()).FolderPath(1));
    }

    void packageListInPreOrder() {
        TdmMain dm;
        // Arguments are id, parent, name, language, visible, default and customizable; omitted
        // flags give True, True and False, as the Samples line shows.
        addPackage(dm, 5, 0, "Main", "2052", true, true, false);
        addPackage(dm, 2, 5, "Docs", "", false, true, true);
        addPackage(dm, 9, 0, "Extra", "1033", true, false, true);
        addPackage(dm, 3, 5, "Samples");
        addPackage(dm, 4, 3, "Deep");
        addPackage(dm, 7, 8, "Orphan");
        // The filter would hide every package but 9, yet the expected list holds all linked
        // packages, so the writer must read past it.
        dm.cdPackage.setFilter("id = 9");
        dm.cdPackage.setFiltered(true);
        Writer w(dm);
        QCOMPARE(w.records.PackageListText(),
                 QStringLiteral("ID=5\tPARENT_ID=0\tNAME=Main\tLANGUAGE=2052\tVISIBLE="
                                "True\tDEFAULT=True\tCUSTOMIZABLE=False\r\n"
                                "ID=2\tPARENT_ID=5\tNAME=Docs\tLANGUAGE=\tVISIBLE=False\tDEFAULT="
                                "True\tCUSTOMIZABLE=True\r\n"
                                "ID=3\tPARENT_ID=5\tNAME=Samples\tLANGUAGE=\tVISIBLE=True\tDEFAULT="
                                "True\tCUSTOMIZABLE=False\r\n"
                                "ID=4\tPARENT_ID=3\tNAME=Deep\tLANGUAGE=\tVISIBLE=True\tDEFAULT="
                                "True\tCUSTOMIZABLE=False\r\n"
                                "ID=9\tPARENT_ID=0\tNAME=Extra\tLANGUAGE=1033\tVISIBLE="
                                "True\tDEFAULT=False\tCUSTOMIZABLE=True\r\n"));
        // The table's filter is back as it was.
        QVERIFY(dm.cdPackage.filtered());
        // One record again means the filter was reapplied after listing, not just flagged.
        QCOMPARE(dm.cdPackage.recordCount(), 1);
    }

    void folderListWithSizes() {
        TdmMain dm;
        addFolderTree(dm);
        // Folder 1's subtree holds 10 + 200 bytes, plus a missing file counted as 0, giving 210;
        // folder 4's subtree holds the 7-byte file.
        addFile(dm, 10, 1, file("a/ten.bin", QByteArray(10, 'a')));
        addFile(dm, 11, 3, file("a/deep.bin", QByteArray(200, 'b')));
        addFile(dm, 12, 2, m_dir.filePath("a/missing.bin"));
        // The file is written after addFile, so the size is read when the list text is built.
        addFile(dm, 13, 5, "b/seven.bin"); // relative to the project folder
        file("b/seven.bin", QByteArray(7, 'c'));
        Writer w(dm, m_dir.path());
        QCOMPARE(w.records.FolderListText(),
                 QStringLiteral("1\t<INSTALL>\t210\r\n2\t<SYSTEM>\t7\r\n"));
        TdmMain empty;
        // Without folders there are no lines at all, not even a line break.
        QCOMPARE(Writer(empty).records.FolderListText(), QString());
    }

    void summary_data() {
        QTest::addColumn<QStringList>("icon");
        QTest::addColumn<QString>("tail");
        QTest::newRow("no icon parameters") << QStringList{} << "";
        QTest::newRow("icon of a file") << QStringList{"ICON_TARGET=10", "ICON_INDEX=3"}
                                        << "DisplayIcon=<INSTALL>\\bin\\main.exe,3";
        QTest::newRow("no such file")
            << QStringList{"ICON_TARGET=77", "ICON_INDEX=0"} << "DisplayIcon=,0";
        // The tail appears only when both keys are present and neither value is negative.
        QTest::newRow("index missing") << QStringList{"ICON_TARGET=10"} << "";
        QTest::newRow("target missing") << QStringList{"ICON_INDEX=1"} << "";
        QTest::newRow("negative index") << QStringList{"ICON_TARGET=10", "ICON_INDEX=-1"} << "";
        QTest::newRow("negative target") << QStringList{"ICON_TARGET=-1", "ICON_INDEX=0"} << "";
    }
    void summary() {
        QFETCH(QStringList, icon);
        QFETCH(QString, tail);
        TdmMain dm;
        addFolderTree(dm);
        addFile(dm, 10, 2, "/src/main.exe");
        for (int type : {1, 0, 1, 2, 3})
            addCommand(dm, 100 + type * 10 + dm.cdCommands.rowCount(), type);
        dm.SetupData().SetParamLines(QStringList{"ProductName=Demo", "CompressionLevel=abc"} +
                                     icon);
        Writer w(dm);
        // The current code page line comes first, parameters follow verbatim even when invalid,
        // and the DisplayIcon tail has no line break after it.
        QCOMPARE(w.records.SummaryText(), "AnsiCodePage=936\r\n"
                                          "ProductName=Demo\r\nCompressionLevel=abc\r\n" +
                                              icon.join("\r\n") + (icon.isEmpty() ? "" : "\r\n") +
                                              "RunBeforeInstall=2\r\n" + tail);
    }

    // The summary item, byte for byte: the code page line first, then the parameters in that
    // code page. A parameter of the same name is written as it is, after the recorded line.
    void summaryRecordsTheCodePage_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("936") << 936 << QStringLiteral("安装")
                             << QByteArray("AnsiCodePage=936\r\nProductName=\xb0\xb2\xd7\xb0\r\n"
                                           "AnsiCodePage=1\r\nRunBeforeInstall=0\r\n");
        QTest::newRow("1252") << 1252 << QStringLiteral("Café")
                              << QByteArray("AnsiCodePage=1252\r\nProductName=Caf\xe9\r\n"
                                            "AnsiCodePage=1\r\nRunBeforeInstall=0\r\n");
        QTest::newRow("65001") << 65001 << QStringLiteral("Café")
                               << QByteArray("AnsiCodePage=65001\r\nProductName=Caf\xc3\xa9\r\n"
                                             "AnsiCodePage=1\r\nRunBeforeInstall=0\r\n");
    }
    void summaryRecordsTheCodePage() {
        QFETCH(int, codePage);
        QFETCH(QString, product);
        QFETCH(QByteArray, item);
        // The code page is global; the guard resets it to 936 on every exit, including an early
        // return from a failed check.
        QVERIFY(AnsiCodec::setCodePage(codePage));
        const auto restore = qScopeGuard([] { AnsiCodec::setCodePage(936); });
        TdmMain dm;
        dm.SetupData().SetParamLines(
            QStringList{"ProductName=" + product, QStringLiteral("AnsiCodePage=1")});
        Writer w(dm);
        // The summary is written as one masked item, and atEnd confirms nothing follows it.
        w.records.WriteSummary();
        ItemReader items = w.items();
        QByteArray got;
        QVERIFY(items.masked(got));
        QCOMPARE(got, item);
        QVERIFY(items.atEnd());
    }

    void recordTexts() {
        // Folder and file record texts end without a line break, while the shortcut text ends with
        // one; booleans are written as True or False.
        QCOMPARE(TRecordWriter::FolderRecordText(3, 17, "<INSTALL>\\bin", 2, true, false),
                 QStringLiteral(
                     "OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=3\r\nID=17\r\nFOLDER=<INSTALL>\\bin\r\n"
                     "OPTION=2\r\nReadOnly=True\r\nHidden=False"));
        TFileRecord f;
        f.PackageId = 0;
        f.Id = 21;
        f.Destination = "<TEMP>\\a.txt";
        f.Visible = true;
        f.Uninstall = true;
        f.ReplaceOption = 1;
        // -1 is the age a record carries when no modification time is read, as the missing-file
        // test shows.
        f.FileAge = -1;
        QCOMPARE(TRecordWriter::FileRecordText(f),
                 QStringLiteral(
                     "OBJECT_TYPE=FILE\r\nPACKAGE_ID=0\r\nID=21\r\nDESTINATION=<TEMP>\\a.txt\r\n"
                     "VISIBLE=True\r\nREADONLY=False\r\nUNINSTALL=True\r\nREGISTER=False\r\n"
                     "REPLACE_OPTION=1\r\nFILE_AGE=-1"));
        TShortcutRecord s;
        s.Id = 30;
        s.PackageId = 2;
        s.Target = "<INSTALL>\\a.exe";
        s.FileName = "<DESKTOP>\\A.lnk";
        s.IconIndex = 4;
        s.Params = "/x";
        QCOMPARE(TRecordWriter::ShortcutRecordText(s),
                 QStringLiteral(
                     "OBJECT_TYPE=SHORTCUT\r\nID=30\r\nPACKAGE_ID=2\r\nTARGET=<INSTALL>\\a.exe\r\n"
                     "FILE_NAME=<DESKTOP>\\A.lnk\r\nICON_FILE=\r\nICON_INDEX=4\r\nPARAMS=/x\r\n"));
    }

    void msDosDateTime_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<qint32>("value");
        QTest::newRow("afternoon, odd second")
            << QDateTime(QDate(2024, 5, 17), QTime(13, 45, 31)) << qint32(1488022959);
        QTest::newRow("leap day midnight")
            << QDateTime(QDate(2000, 2, 29), QTime(0, 0)) << qint32(677183488);
        QTest::newRow("before 1980")
            << QDateTime(QDate(1975, 6, 1), QTime(12, 0)) << qint32(2162688);
        QTest::newRow("after 2107")
            << QDateTime(QDate(2150, 1, 1), QTime(1, 0)) << qint32(-6307971);
    }
    void msDosDateTime() {
        QFETCH(QDateTime, time);
        QFETCH(qint32, value);
        QCOMPARE(TRecordWriter::MsDosDateTime(time), value);
    }

    void groupsWriteTheirRecords() {
        TdmMain dm;
        addFolderTree(dm);
        const QString main = file("src/main.exe", "MZ-main");
        const QString empty = file("src/empty.txt", QByteArray());
        // Arguments after the source are visible, read-only, register, uninstall and replace
        // option, matching the record fields checked below.
        addFile(dm, 11, 3, main, true, true, true, false, 2);
        addFile(dm, 10, 0, empty, false, false, false, true, 0);
        // These times match the msDosDateTime rows, so the expected FILE_AGE values are the ones
        // computed there.
        setModified(main, QDateTime(QDate(2024, 5, 17), QTime(13, 45, 31)));
        setModified(empty, QDateTime(QDate(2000, 2, 29), QTime(0, 0)));
        // Target 11 is a file id, target 3 resolves to folder 3, and target 99 names nothing
        // unless a link is given.
        addShortcut(dm, 20, 1, 11, "Main", 0, 2, "-q");
        addShortcut(dm, 21, 1, 3, "Folder");
        addShortcut(dm, 22, 4, 99, "Site", 11, 5, "", "http://example.org");
        addShortcut(dm, 23, 1, 0, "Uninstall", 0, 0, "", "<UNINSTALL>");
        addShortcut(dm, 24, 1, 0, "Uninstall2", 11, 3, "", "<UNINSTALL>");
        // Folder 42 does not exist, so package 0 and the name alone under an empty path are
        // expected.
        addShortcut(dm, 25, 42, 99, "Nothing");
        Writer w(dm);
        w.records.WriteFolders();
        w.records.WriteFiles();
        w.records.WriteShortcuts();
        ItemReader items = w.items();
        for (const auto& [id, pkg, folder, option, ro, hidden] :
             QList<std::tuple<int, int, QString, int, bool, bool>>{
                 {1, 1, "<INSTALL>", 2, false, true},
                 {2, 1, "<INSTALL>\\bin", 0, false, false},
                 {3, 1, "<INSTALL>\\bin\\x86", 0, false, false},
                 {4, 2, "<SYSTEM>", 1, true, false},
                 {5, 2, "<SYSTEM>\\drivers", 0, false, false}})
            QCOMPARE(items.text(),
                     TRecordWriter::FolderRecordText(pkg, id, folder, option, ro, hidden));
        // Files in the order of the index: folder 0 first.
        QCOMPARE(
            items.text(),
            QStringLiteral(
                "OBJECT_TYPE=FILE\r\nPACKAGE_ID=0\r\nID=10\r\nDESTINATION=<TEMP>\\empty.txt\r\n"
                "VISIBLE=False\r\nREADONLY=False\r\nUNINSTALL=True\r\nREGISTER=False\r\n"
                "REPLACE_OPTION=0\r\nFILE_AGE=677183488"));
        QByteArray content;
        // Each file record is followed by a masked content item, empty for an empty file.
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray());
        QCOMPARE(
            items.text(),
            QStringLiteral("OBJECT_TYPE=FILE\r\nPACKAGE_ID=1\r\nID=11\r\nDESTINATION=<INSTALL>"
                           "\\bin\\x86\\main.exe\r\n"
                           "VISIBLE=True\r\nREADONLY=True\r\nUNINSTALL=False\r\nREGISTER=True\r\n"
                           "REPLACE_OPTION=2\r\nFILE_AGE=1488022959"));
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("MZ-main"));
        const QString un = "<INSTALL>\\Uninstall.exe";
        const QString mainDest = "<INSTALL>\\bin\\x86\\main.exe";
        // Fields are id, package, target, file name, icon file, icon index and params; the package
        // comes from the shortcut's folder.
        const QList<TShortcutRecord> shortcuts{
            {20, 1, mainDest, "<INSTALL>\\Main.lnk", "", 2, "-q"},
            {21, 1, "<INSTALL>\\bin\\x86", "<INSTALL>\\Folder.lnk", "", 0, ""},
            {22, 2, "http://example.org", "<SYSTEM>\\Site.lnk", mainDest, 5, ""},
            {23, 1, un, "<INSTALL>\\Uninstall.lnk", un, 1, ""},
            {24, 1, un, "<INSTALL>\\Uninstall2.lnk", mainDest, 3, ""},
            {25, 0, "", "\\Nothing.lnk", "", 0, ""}};
        for (const TShortcutRecord& s : shortcuts)
            QCOMPARE(items.text(), TRecordWriter::ShortcutRecordText(s));
        QVERIFY(items.atEnd());
        // Every folder, file and shortcut reports once, at step 1, in write order: folders by
        // display name, files by source path, shortcuts by name.
        QCOMPARE(w.reports, QStringList({QString::fromUtf8("正在打包文件夹 App|1"),
                                         QString::fromUtf8("正在打包文件夹 bin|1"),
                                         QString::fromUtf8("正在打包文件夹 x86|1"),
                                         QString::fromUtf8("正在打包文件夹 System|1"),
                                         QString::fromUtf8("正在打包文件夹 Drivers|1"),
                                         QString::fromUtf8("正在打包文件 ") + empty + "|1",
                                         QString::fromUtf8("正在打包文件 ") + main + "|1",
                                         QString::fromUtf8("正在打包快捷方式 Main|1"),
                                         QString::fromUtf8("正在打包快捷方式 Folder|1"),
                                         QString::fromUtf8("正在打包快捷方式 Site|1"),
                                         QString::fromUtf8("正在打包快捷方式 Uninstall|1"),
                                         QString::fromUtf8("正在打包快捷方式 Uninstall2|1"),
                                         QString::fromUtf8("正在打包快捷方式 Nothing|1")}));
    }

    void placeProjectFile_data() {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("destination");
        // A folder of 0 or below places the file under <TEMP>.
        QTest::newRow("folder 0") << 0 << "<TEMP>\\tool.exe";
        QTest::newRow("negative folder") << -3 << "<TEMP>\\tool.exe";
        QTest::newRow("project folder") << 2 << "<INSTALL>\\bin\\tool.exe";
    }
    void placeProjectFile() {
        QFETCH(int, folder);
        QFETCH(QString, destination);
        TdmMain dm;
        addFolderTree(dm);
        const QString tool = file("tools/tool.exe", "tool");
        Writer w(dm);
        w.records.PlaceProjectFile(7, 70, folder, tool, true, false, false, true, 1);
        ItemReader items = w.items();
        QVERIFY(items.text().contains("\r\nDESTINATION=" + destination + "\r\n"));
        QByteArray content;
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("tool"));
        // Placing a project file writes its record and content but sends no report.
        QVERIFY(w.reports.isEmpty());
    }

    void missingSourceFileFailsAfterItsRecord() {
        TdmMain dm;
        addFolderTree(dm);
        const QString missing = m_dir.filePath("gone/nothing.dll");
        addFile(dm, 10, 1, missing);
        Writer w(dm);
        QString message;
        try {
            w.records.WriteFiles();
        } catch (const EStreamError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(missing), qPrintable(message));
        ItemReader items = w.items();
        // The record is written before the source is opened, so it carries FILE_AGE=-1 and the
        // error comes after it.
        QVERIFY(items.text().endsWith("\r\nFILE_AGE=-1"));
        QVERIFY(items.atEnd()); // no content
    }

    void fileOf4GiBIsRefusedBeforeItsRecord() {
        TdmMain dm;
        addFolderTree(dm);
        const QString huge = m_dir.filePath("huge.bin");
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A sparse file reaches 2^32 bytes without using that much disk where the file system
        // allows it.
        if (!f.resize(qint64(1) << 32))
            QSKIP("the file system cannot hold a sparse 4 GiB file");
        f.close();
        addFile(dm, 10, 1, huge);
        Writer w(dm);
        QString message;
        try {
            w.records.WriteFiles();
        } catch (const EVexorError& e) {
            message = e.message();
        }
        // Removed before any check, so a failed comparison does not leave the large file behind.
        QFile::remove(huge);
        QCOMPARE(message, QString::fromUtf8("文件“%1”大于或等于 4 GB，无法打包").arg(huge));
        // The size is checked before the record, so the container stays empty.
        QVERIFY(w.items().atEnd());
    }

    void cancelStopsAtTheReport() {
        TdmMain dm;
        addFolderTree(dm);
        addFile(dm, 10, 1, file("c/one.txt", "1"));
        addFile(dm, 11, 1, file("c/two.txt", "2"));
        QByteArray bytes;
        TContainerWriter out([&](const char* d, qint64 n) { bytes.append(d, n); },
                             TContainerWriter::methodFor(QStringLiteral("0")));
        int reports = 0;
        TRecordWriter records(dm.SetupData(), out, [&](const QString&, int) {
            // The second report comes before the second file's record, so only the first file's
            // record and content are in the container.
            if (++reports == 2)
                throw ECompileCancel();
        });
        QVERIFY_THROWS_EXCEPTION(ECompileCancel, records.WriteFiles());
        out.finish();
        ItemReader items(inflateAll(bytes));
        QVERIFY(items.text().contains("ID=10"));
        QByteArray content;
        QVERIFY(items.masked(content));
        QVERIFY(items.atEnd());
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for this
// class defined in a .cpp file.
QTEST_GUILESS_MAIN(TstBuildRecords)
#include "tst_buildrecords.moc"
