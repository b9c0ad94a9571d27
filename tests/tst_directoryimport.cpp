/*
 * Checks how a directory tree on disk becomes folder and file rows of a project. Each test writes
 * real files under a QTemporaryDir and creates a blank project through TdmMain and TSetupData. It
 * wraps that data in TFolderRules and runs TDirectoryImport, or runs the new-project wizard
 * through TTreeImporter, then scans the in-memory tables. The helpers walk the folder and file
 * tables by parent or folder id and leave the table cursor wherever the scan ended. A Recorder
 * listener keeps the folder-added notifications so their order can be checked. Some tests make
 * symlinks and a FIFO, so they need a POSIX file system.
 */
#include "base/errors.h"
#include "build/peexports.h"
#include "project/directoryimport.h"
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "testpe.h"
#include "tree/treeimporter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr int kInstall = 1002; // "<INSTALL>" of a blank project

// Listener that keeps every folderAdded call as a (parent id, folder id) pair in call order. Moves
// and row removals are ignored, so tests can check only additions.
struct Recorder : TFolderChangeListener {
    QList<QPair<int, int>> added;
    void folderAdded(int parentId, int folderId) override { added.append({parentId, folderId}); }
    void folderMoved(int, int) override {}
    void rowRemoved(int, int) override {}
};

// Makes the parent directories first so nested paths such as "doc/img/a.png" work, then writes the
// bytes. If the open fails, QVERIFY2 marks the test failed but returns only from this helper, so
// the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Builds a PE image with resources turned off and exactly these export names. The registerFlag
// rows use it to tell DLLs that export DllRegisterServer from those that do not.
QByteArray dllExporting(const QList<QByteArray>& names) {
    TestPe::Builder b;
    b.withResources = false;
    b.exports = names;
    return b.build();
}

} // namespace

class TstDirectoryImport : public QObject {
    Q_OBJECT

    struct Project {
        // dm is declared before d, so the reference is bound to a constructed data module by the
        // time the constructor body calls NewProject.
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        Project() { d.NewProject(); }
        TMemTable& folders() { return dm.cdFolder; }
        TMemTable& files() { return dm.cdFile; }
    };

    // Names of the files of a folder, relative to `root`, sorted.
    static QStringList filesOf(Project& p, int folderId, const QString& root) {
        QStringList names;
        TMemTable& t = p.files();
        // Full scan of the file table. The cursor ends at eof, so code that reads a current row
        // afterwards must locate it again.
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger(TableField::FolderId) == folderId)
                names << QDir(root).relativeFilePath(t.asString(TableField::FileName));
        names.sort();
        return names;
    }

    // Returns the id of the first folder row with this parent and display name, or 0 when none
    // matches. The tests read 0 as "no such folder".
    static int subfolder(Project& p, int parentId, const QString& name) {
        TMemTable& t = p.folders();
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger(TableField::ParentId) == parentId &&
                t.asString(TableField::DisplayName) == name)
                return t.asInteger(TableField::Id);
        return 0;
    }

    // Sorted, so comparisons do not depend on the order in which the import created the children.
    static QStringList subfolderNames(Project& p, int parentId) {
        QStringList names;
        TMemTable& t = p.folders();
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger(TableField::ParentId) == parentId)
                names << t.asString(TableField::DisplayName);
        names.sort();
        return names;
    }

    // Leaves the file table's cursor on the matching row when found. Callers read that row's
    // fields right after, so nothing may move the cursor in between.
    static bool fileRow(Project& p, int folderId, const QString& path) {
        return p.files().locate("folder_id;file_name", {folderId, path});
    }

private slots:
    // The tree holds three files and four directories counting the root. Each subdirectory,
    // including the empty one, becomes a folder, while the returned count and filesAdded count
    // files only.
    void subdirectoriesBecomeSubfoldersOfThePackage() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("app.exe"));
        writeFile(tmp.filePath("doc/readme.txt"));
        writeFile(tmp.filePath("doc/img/a.png"));
        QDir().mkpath(tmp.filePath("empty"));
        Project p;
        Recorder rec;
        TFolderRules rules(p.d, &rec);
        TDirectoryImport import(rules);
        // The braces hold, in order: the source path, whether to recurse, whether the list is an
        // include list, and the extension list. An empty exclude list takes every file.
        QCOMPARE(import.importInto(kInstall, {tmp.path(), true, false, {}}), 3);
        QCOMPARE(import.filesAdded(), 3);

        QCOMPARE(subfolderNames(p, kInstall), (QStringList{"doc", "empty"}));
        const int doc = subfolder(p, kInstall, "doc");
        const int img = subfolder(p, doc, "img");
        QVERIFY(img != 0);
        // Locating img by id puts the cursor on it, so the reads below check the values a new
        // subfolder gets: package 1, uninstall option 0, a null Name and both flags false.
        QVERIFY(p.folders().locate(TableField::Id, img));
        QCOMPARE(p.folders().asInteger(TableField::PackageId), 1);
        QCOMPARE(p.folders().asInteger(TableField::UninstallOption), 0);
        QVERIFY(p.folders().isNull(TableField::Name));
        QCOMPARE(p.folders().value(TableField::ReadOnly), QVariant(false));
        QCOMPARE(p.folders().value(TableField::Hidden), QVariant(false));

        QCOMPARE(filesOf(p, kInstall, tmp.path()), QStringList{"app.exe"});
        QCOMPARE(filesOf(p, doc, tmp.path()), QStringList{"doc/readme.txt"});
        QCOMPARE(filesOf(p, img, tmp.path()), QStringList{"doc/img/a.png"});

        // Every new folder was reported with its parent, parents before their children.
        QCOMPARE(rec.added.size(), 3);
        // Three additions are expected: doc, empty and img. Only the parent-before-child order of
        // doc and img is checked.
        QVERIFY(rec.added.contains(qMakePair(kInstall, doc)));
        QVERIFY(rec.added.indexOf(qMakePair(kInstall, doc)) <
                rec.added.indexOf(qMakePair(doc, img)));
    }

    // The visible and read-only flags come from the file itself: a name starting with a dot is
    // imported as not visible, and a file without write permission as read-only. Uninstall,
    // replace option and register are the same for all three.
    void fileRowValues() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("plain.txt"));
        writeFile(tmp.filePath(".hidden"));
        writeFile(tmp.filePath("locked.txt"));
        // Read permission only, for owner, group and others, so the import finds the file not
        // writable.
        QFile::setPermissions(tmp.filePath("locked.txt"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport(rules).importInto(kInstall, {tmp.path(), true, false, {}});

        struct Expect {
            const char* name;
            bool visible;
            bool readonly;
        };
        // Each row locates its file first, so the field reads below are on that file's row.
        for (const Expect& e : {Expect{"plain.txt", true, false}, Expect{".hidden", false, false},
                                Expect{"locked.txt", true, true}}) {
            QVERIFY2(fileRow(p, kInstall, tmp.filePath(e.name)), e.name);
            TMemTable& t = p.files();
            QCOMPARE(t.value(TableField::Visible), QVariant(e.visible));
            QCOMPARE(t.value(TableField::ReadOnly), QVariant(e.readonly));
            QCOMPARE(t.value(TableField::Uninstall), QVariant(true));
            QCOMPARE(t.value(TableField::ReplaceOption), QVariant(0));
            QCOMPARE(t.value(TableField::Register), QVariant(false));
        }
    }

    // Rows for the register decision made by PeExports::registerOnInstall. A .dll is flagged when
    // DllRegisterServer is among its exports, and the extension is compared without letter case.
    // An .exe with that export is not flagged, and an .ocx is flagged whatever its bytes. A DLL
    // cut short is not flagged.
    void registerFlag_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("registers");
        const QByteArray server = dllExporting({"DllCanUnloadNow", "DllRegisterServer"});
        const QByteArray plain = dllExporting({"DoSomething"});
        QTest::newRow("dll with DllRegisterServer") << "com.dll" << server << true;
        QTest::newRow("upper-case extension") << "COM2.DLL" << server << true;
        QTest::newRow("dll without it") << "plain.dll" << plain << false;
        QTest::newRow("exe with it") << "server.exe" << server << false;
        QTest::newRow("ocx whatever its content") << "ctl.ocx" << QByteArray("not a PE") << true;
        // The server image cut to its first 300 bytes.
        QTest::newRow("corrupt dll") << "bad.dll" << server.left(300) << false;
        // The same export name, but with the export table placed in a section named ".rdata". The
        // row expects no flag, so the result depends on which section holds the exports.
        QTest::newRow("name only in another section") << "other.dll" << [] {
            TestPe::Builder b;
            b.withResources = false;
            b.exports = {"DllRegisterServer"};
            b.exportSectionName = ".rdata";
            return b.build();
        }() << false;
    }

    void registerFlag() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, registers);
        QTemporaryDir tmp;
        writeFile(tmp.filePath(name), bytes);
        Project p;
        // The third argument hands the register decision to PeExports::registerOnInstall for both
        // the import and addFiles.
        TFolderRules rules(p.d, nullptr, &PeExports::registerOnInstall);
        QCOMPARE(TDirectoryImport(rules).importInto(kInstall, {tmp.path(), true, false, {}}), 1);
        QVERIFY(fileRow(p, kInstall, tmp.filePath(name)));
        QCOMPARE(p.files().asBoolean(TableField::Register), registers);
        // Adding the same file through the add-files command decides the same way.
        const int other = rules.addSubfolder(kInstall, "other", 0);
        QCOMPARE(rules.addFiles(other, {tmp.filePath(name)}), 1);
        QVERIFY(fileRow(p, other, tmp.filePath(name)));
        QCOMPARE(p.files().asBoolean(TableField::Register), registers);
    }

    // Extensions are matched against a file's last suffix, without letter case. An empty include
    // list takes nothing, and an empty exclude list takes everything. Entries are trimmed and get
    // a leading dot, so " txt " matches a.txt and b.TXT. For example, with include {".GZ",
    // ".EXE"}, "e.tar.gz" has the last suffix .GZ and passes. The file "d" has no suffix and
    // passes only an exclude list.
    void extensionLists_data() {
        QTest::addColumn<bool>("includeList");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"a.txt", "b.TXT", "c.log", "d", "e.tar.gz", "sub/f.txt", "sub/g.exe"};
        QTest::newRow("exclude nothing") << false << QStringList{} << true << all;
        QTest::newRow("include nothing") << true << QStringList{} << true << QStringList{};
        QTest::newRow("include .TXT")
            << true << QStringList{".TXT"} << true << QStringList{"a.txt", "b.TXT", "sub/f.txt"};
        QTest::newRow("exclude .TXT") << false << QStringList{".TXT"} << true
                                      << QStringList{"c.log", "d", "e.tar.gz", "sub/g.exe"};
        QTest::newRow("last suffix only")
            << true << QStringList{".GZ", ".EXE"} << true << QStringList{"e.tar.gz", "sub/g.exe"};
        QTest::newRow("list written loosely")
            << true << QStringList{" txt ", ".Log"} << true
            << QStringList{"a.txt", "b.TXT", "c.log", "sub/f.txt"};
        // Without recursion sub/ is not read, so f.txt and g.exe are missing and no "sub" folder
        // is made. c.log is excluded by the list.
        QTest::newRow("no subfolders") << false << QStringList{".LOG"} << false
                                       << QStringList{"a.txt", "b.TXT", "d", "e.tar.gz"};
    }

    void extensionLists() {
        QFETCH(bool, includeList);
        QFETCH(QStringList, extensions);
        QFETCH(bool, subfolders);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        for (const char* name :
             {"a.txt", "b.TXT", "c.log", "d", "e.tar.gz", "sub/f.txt", "sub/g.exe"})
            writeFile(tmp.filePath(name));
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport(rules).importInto(kInstall,
                                           {tmp.path(), subfolders, includeList, extensions});
        // Files of the root and, when it exists, of "sub" are pooled and sorted, because the
        // expected lists mix both levels.
        QStringList got = filesOf(p, kInstall, tmp.path());
        const int sub = subfolder(p, kInstall, "sub");
        // "sub" must exist exactly when recursion is on. This holds even in the "include nothing"
        // row, where no file passes, so the folder is made regardless of the filter.
        QCOMPARE(sub != 0, subfolders);
        if (sub)
            got += filesOf(p, sub, tmp.path());
        got.sort();
        QCOMPARE(got, expected);
    }

    // A second import of the same tree returns 0. Files already present under the same folder and
    // exact path are skipped, and the existing "sub" folder is reused rather than made again.
    void importingTwiceAddsNothing() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("a.txt"));
        writeFile(tmp.filePath("sub/b.txt"));
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport import(rules);
        QCOMPARE(import.importInto(kInstall, {tmp.path(), true, false, {}}), 2);
        const int folders = p.folders().rowCount();
        QCOMPARE(import.importInto(kInstall, {tmp.path(), true, false, {}}), 0);
        QCOMPARE(p.files().rowCount(), 2);
        QCOMPARE(p.folders().rowCount(), folders);
    }

    void duplicatesAreComparedWithLetterCase() {
        // The import compares paths exactly: a row that differs in letter case does not stop it,
        // while the add-files command skips it.
        QTemporaryDir tmp;
        writeFile(tmp.filePath("a.txt"));
        Project p;
        TFolderRules rules(p.d);
        // A row whose path differs from the real file only in letter case, written straight into
        // the table without TFolderRules.
        p.files().append();
        p.files().setValue(TableField::FolderId, kInstall);
        p.files().setValue(TableField::FileName, tmp.filePath("A.TXT"));
        p.files().post();
        QCOMPARE(rules.addFiles(kInstall, {tmp.filePath("a.txt")}), 0);
        // The import adds a.txt beside the upper-case row, leaving two rows.
        QCOMPARE(TDirectoryImport(rules).importInto(kInstall, {tmp.path(), true, false, {}}), 1);
        QCOMPARE(p.files().rowCount(), 2);
    }

    // Link set-up: sub/up points back to the root and "again" is a second name for sub. broken.txt
    // points at nothing and alias.txt at a real file. pipe.dll is a FIFO, which a reader would
    // block on if it opened it as a file.
    void linkCyclesAndSpecialFilesAreNotFollowed() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("sub/a.txt"));
        QVERIFY(QFile::link(tmp.path(), tmp.filePath("sub/up")));         // cycle to the root
        QVERIFY(QFile::link(tmp.filePath("sub"), tmp.filePath("again"))); // second way in
        QVERIFY(QFile::link(tmp.filePath("missing"), tmp.filePath("broken.txt")));
        QVERIFY(QFile::link(tmp.filePath("sub/a.txt"), tmp.filePath("alias.txt")));
        QCOMPARE(::mkfifo(QFile::encodeName(tmp.filePath("pipe.dll")).constData(), 0600), 0);
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport(rules).importInto(kInstall, {tmp.path(), true, false, {}});
        // "again" and "sub" are the same directory: it is read once, under the first name.
        QCOMPARE(subfolderNames(p, kInstall), QStringList{"again"});
        const int again = subfolder(p, kInstall, "again");
        // The up link leads back to the root, which is already being read, so no subfolder is made
        // under again.
        QCOMPARE(subfolderNames(p, again), QStringList{});
        QCOMPARE(filesOf(p, again, tmp.path()), QStringList{"again/a.txt"});
        // A link to a file is a file; a broken link and a pipe are not.
        QCOMPARE(filesOf(p, kInstall, tmp.path()), QStringList{"alias.txt"});
    }

    // Five segments of 200 characters make the deep path longer than 1000 characters, as the test
    // asserts. The import skips that file without throwing, counts only short.txt, and that is the
    // only file row.
    void pathTooLongForTheFieldIsSkipped() {
        QTemporaryDir tmp;
        QString dir = tmp.path();
        for (int i = 0; i < 5; ++i)
            dir += "/" + QString(200, QChar('a' + i));
        writeFile(dir + "/deep.txt");
        writeFile(tmp.filePath("short.txt"));
        QVERIFY((dir + "/deep.txt").size() > 1000);
        Project p;
        TFolderRules rules(p.d);
        QCOMPARE(TDirectoryImport(rules).importInto(kInstall, {tmp.path(), true, false, {}}), 1);
        QCOMPARE(p.files().rowCount(), 1);
        QCOMPARE(p.files().asString(TableField::FileName), tmp.filePath("short.txt"));
    }

    // A missing or empty source path throws EVexorError from both entry points. With a new folder
    // requested, smartImport must check the source before making the subfolder; the unchanged
    // folder count proves it does.
    void missingSourceIsAnError() {
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport import(rules);
        QVERIFY_THROWS_EXCEPTION(
            EVexorError, import.importInto(kInstall, {"/nonexistent/dir", true, false, {}}));
        QVERIFY_THROWS_EXCEPTION(EVexorError, import.importInto(kInstall, {"", true, false, {}}));
        const int folders = p.folders().rowCount();
        QVERIFY_THROWS_EXCEPTION(
            EVexorError, import.smartImport(kInstall, {"/nonexistent/dir", true, false, {}}, true));
        QCOMPARE(p.folders().rowCount(), folders); // no subfolder made for it
    }

    // Rows: import straight into the folder, or into a new subfolder named after the source. The
    // third row adds trailing slashes, which must not change that subfolder's name.
    void smartImportTarget_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("intoNewFolder");
        QTest::newRow("into the folder") << "" << false;
        QTest::newRow("into a new folder") << "" << true;
        QTest::newRow("trailing delimiters") << "//" << true;
    }

    void smartImportTarget() {
        QFETCH(QString, suffix);
        QFETCH(bool, intoNewFolder);
        QTemporaryDir tmp;
        const QString src = tmp.filePath("Source Dir");
        writeFile(src + "/a.txt");
        Project p;
        TFolderRules rules(p.d);
        TDirectoryImport import(rules);
        const int target =
            import.smartImport(kInstall, {src + suffix, true, false, {}}, intoNewFolder);
        // smartImport returns the folder it filled. That is the given folder, or the subfolder
        // named after the last component of the source, here "Source Dir".
        QCOMPARE(target, intoNewFolder ? subfolder(p, kInstall, "Source Dir") : kInstall);
        QVERIFY(target != 0);
        QCOMPARE(filesOf(p, target, src), QStringList{"a.txt"});
        // A second import reuses the subfolder.
        QCOMPARE(import.smartImport(kInstall, {src, true, false, {}}, intoNewFolder), target);
        QCOMPARE(subfolderNames(p, kInstall),
                 intoNewFolder ? QStringList{"Source Dir"} : QStringList{});
    }

    // Trailing separators are dropped before the last component is taken. Both "/" and "" give an
    // empty name.
    void lastPathComponent_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/a/bin"
                               << "bin";
        QTest::newRow("trailing") << "/a/bin/"
                                  << "bin";
        QTest::newRow("several trailing") << "/a/bin///"
                                          << "bin";
        QTest::newRow("relative") << "bin"
                                  << "bin";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void lastPathComponent() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TDirectoryImport::lastPathComponent(path), expected);
    }

    // normalizedExtension turns list text into an entry: trimmed, upper-cased, given a leading dot
    // and kept whole, so "tar.gz" becomes ".TAR.GZ". fileExtension takes the text after the last
    // dot, upper-cased and not trimmed. So "  .log " gives ".LOG " with its blank, "txt" gives "",
    // and ".bashrc" gives the whole name as its suffix.
    void extensions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("ofFileName");
        QTest::newRow("bare") << "txt"
                              << ".TXT"
                              << "";
        QTest::newRow("blanks") << "  .log "
                                << ".LOG"
                                << ".LOG ";
        QTest::newRow("empty") << "   "
                               << ""
                               << "";
        QTest::newRow("file name") << "x"
                                   << ".X"
                                   << "";
        QTest::newRow("double suffix") << "tar.gz"
                                       << ".TAR.GZ"
                                       << ".GZ";
        QTest::newRow("dot file") << ".bashrc"
                                  << ".BASHRC"
                                  << ".BASHRC";
    }

    void extensions() {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(QString, ofFileName);
        QCOMPARE(TDirectoryImport::normalizedExtension(text), normalized);
        QCOMPARE(TDirectoryImport::fileExtension(text), ofFileName);
    }

    // Only the two .exe files pass the ".EXE" include list. The bin subdirectory becomes the one
    // folder reported under the application folder, and App.exe gets the menu and desktop
    // shortcuts that were asked for.
    void wizardImportsIntoTheApplicationFolder() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("src/App.exe"));
        writeFile(tmp.filePath("src/notes.txt"));
        writeFile(tmp.filePath("src/bin/tool.exe"));
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        Recorder rec;
        TTreeImporter importer(d, &rec);
        // With the importer set, NewProject imports the answers' source folder. The importer is
        // destroyed before dm, so it is detached at the end of the test.
        d.SetImporter(&importer);
        TNewProjectAnswers a;
        a.sourceFolder = tmp.filePath("src");
        a.includeSubFolders = true;
        a.includeExtensions = true;
        a.extensions = {".EXE"};
        a.mainProgram = "App.exe";
        a.productMenu = true;
        a.desktopShortcut = true;
        d.NewProject(a, true);

        // The wizard's project is looked up by the "<INSTALL>" name rather than assumed to use
        // kInstall.
        QVERIFY(dm.cdFolder.locate(TableField::Name, "<INSTALL>"));
        const int install = dm.cdFolder.asInteger(TableField::Id);
        QVERIFY(dm.cdFile.locate("folder_id;file_name", {install, tmp.filePath("src/App.exe")}));
        const int app = dm.cdFile.asInteger(TableField::Id);
        QVERIFY(!dm.cdFile.locate(TableField::FileName, tmp.filePath("src/notes.txt")));
        QVERIFY(dm.cdFolder.locate("Parent_id;DisplayName", {install, "bin"}));
        // The locate of "bin" above left the cursor on that folder, so its id is read here.
        QCOMPARE(rec.added,
                 (QList<QPair<int, int>>{{install, dm.cdFolder.asInteger(TableField::Id)}}));
        // The document found the imported main program for its shortcuts.
        int shortcutsToApp = 0;
        for (dm.cdShortCut.first(); !dm.cdShortCut.eof(); dm.cdShortCut.next())
            shortcutsToApp += dm.cdShortCut.asInteger(TableField::TargetId) == app ? 1 : 0;
        QCOMPARE(shortcutsToApp, 2);
        d.SetImporter(nullptr);
    }

    // The import folder as the wizard may hold it: relative to the working folder, with "."
    // segments, doubled or trailing separators, ".." segments or through a link. The main
    // program is found among the imported files all the same and gets its two shortcuts.
    void wizardFindsTheMainProgramWhateverTheFolderSpelling_data() {
        QTest::addColumn<QString>("folder");
        // <ROOT> is replaced by the temporary directory in the test. The relative rows resolve
        // because the test makes that directory current.
        QTest::newRow("absolute") << QStringLiteral("<ROOT>/work/src");
        QTest::newRow("relative") << QStringLiteral("work/src");
        QTest::newRow("relative with dot") << QStringLiteral("./work/src");
        QTest::newRow("dot segment") << QStringLiteral("<ROOT>/work/./src");
        QTest::newRow("doubled separator") << QStringLiteral("<ROOT>/work//src");
        QTest::newRow("relative, doubled separator") << QStringLiteral("work//src");
        QTest::newRow("trailing separator") << QStringLiteral("<ROOT>/work/src/");
        QTest::newRow("dot-dot segment") << QStringLiteral("<ROOT>/work/other/../src");
        QTest::newRow("through a link") << QStringLiteral("<ROOT>/link/src");
    }
    void wizardFindsTheMainProgramWhateverTheFolderSpelling() {
        QFETCH(QString, folder);
        QTemporaryDir tmp;
        writeFile(tmp.filePath("work/src/App.exe"));
        writeFile(tmp.filePath("work/src/readme.txt"));
        QVERIFY(QDir().mkpath(tmp.filePath("work/other")));
        // "link" points to work, so "<ROOT>/link/src" names the same directory through a symlink.
        QVERIFY(QFile::link(tmp.filePath("work"), tmp.filePath("link")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tmp.path()));
        // Restores the previous current directory even when a check fails and returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

        TdmMain dm;
        TSetupData& d = dm.SetupData();
        TTreeImporter importer(d);
        d.SetImporter(&importer);
        // Declared after the importer, so it runs first and detaches the importer before the
        // importer and dm are destroyed, on every exit path.
        const auto detach = qScopeGuard([&] { d.SetImporter(nullptr); });
        TNewProjectAnswers a;
        a.productName = QStringLiteral("Tool");
        a.sourceFolder = QString(folder).replace(QStringLiteral("<ROOT>"), tmp.path());
        // No extension filter, so both files are imported and exactly two file rows are expected.
        a.includeExtensions = false;
        a.mainProgram = QStringLiteral("App.exe");
        a.productMenu = true;
        a.desktopShortcut = true;
        d.NewProject(a, true);

        QCOMPARE(dm.cdFile.rowCount(), 2);
        int app = 0;
        // App.exe is found by its file name alone, not by a full path built from the folder
        // spelling.
        for (dm.cdFile.first(); !dm.cdFile.eof(); dm.cdFile.next())
            if (QFileInfo(dm.cdFile.asString(TableField::FileName)).fileName() == "App.exe")
                app = dm.cdFile.asInteger(TableField::Id);
        QVERIFY(app > 0);
        QStringList targets;
        for (dm.cdShortCut.first(); !dm.cdShortCut.eof(); dm.cdShortCut.next())
            if (dm.cdShortCut.asInteger(TableField::TargetId) == app)
                targets << dm.cdShortCut.asString(TableField::DisplayName);
        // Both shortcuts take the product name as their display name.
        QCOMPARE(targets, (QStringList{"Tool", "Tool"}));
    }
};

QTEST_GUILESS_MAIN(TstDirectoryImport)
#include "tst_directoryimport.moc"
