// The folder rules on the project tables alone (no widgets): what deleting, copying and moving
// do to dependent rows, names, paths and the special folder rules.
#include "base/errors.h"
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/pathtext.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QtTest>

namespace {

constexpr int kInstall = 1002;
constexpr int kPrograms = 1003;
constexpr int kDesktop = 1004;

struct Recorder : TFolderChangeListener {
    QStringList events;
    void folderAdded(int parent, int id) override {
        events << QString("added %1 in %2").arg(id).arg(parent);
    }
    void folderMoved(int id, int parent) override {
        events << QString("moved %1 to %2").arg(id).arg(parent);
    }
    void rowRemoved(int type, int id) override {
        events << QString("removed %1:%2").arg(type).arg(id);
    }
};

// Builds a fresh project on one data module. The rules object gets the setup data and the
// recorder, so each change made through the rules is logged in rec. Members are built in
// declaration order, so dm must come before d, and d and rec before rules.
struct Project {
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    Recorder rec;
    TFolderRules rules{d, &rec};

    // NewProject runs after all members exist, so every test starts from its default folders: the
    // three ids above, and the special folders with tags 1 to 3 that specialFolders checks.
    Project() { d.NewProject(); }

    // Appends a file row straight to the table without going through TFolderRules, so no listener
    // event is raised. The id is read after append and before post, so the table assigns it on
    // append. The fixed settings are what copyingFilesAndShortcuts expects a copy to carry over.
    int file(int folder, const QString& path) {
        TMemTable& t = dm.cdFile;
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::FolderId, folder);
        t.setValue(TableField::FileName, path);
        t.setValue(TableField::Visible, false);
        t.setValue(TableField::ReadOnly, true);
        t.setValue(TableField::Register, true);
        t.setValue(TableField::Uninstall, false);
        t.setValue(TableField::ReplaceOption, 2);
        t.post();
        return id;
    }
    // Goes through the rules with the name "s", -1 for both icon arguments and empty params and
    // URL, so only the folder and the target vary between calls.
    int shortcut(int folder, int target) {
        return rules.addShortcut(folder, "s", target, -1, -1, {}, {});
    }
    // Every command belongs to package 1 here and is written straight to the table, like file().
    int command(int target) {
        TMemTable& t = dm.cdCommands;
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::PackageId, 1);
        t.setValue(TableField::TargetId, target);
        t.setValue(TableField::ExecuteType, 0);
        t.setValue(TableField::Sequence, 0);
        t.post();
        return id;
    }
    // The id is set by hand, so the optional row shares its id with the row it refers to, and
    // ObjectType says which kind of row that is.
    void optional(int id, int type) {
        TMemTable& t = dm.cdOptionals;
        t.append();
        t.setValue(TableField::Id, id);
        t.setValue(TableField::ObjectType, type);
        t.post();
    }
    // Inserts package 2 at the top level (parent 0) straight into the table, then asks the rules
    // for its special folder with tag 1. The returned folder id is the target the tests call
    // "other".
    int package2() {
        dm.cdPackage.append();
        dm.cdPackage.setValue(TableField::Id, 2);
        dm.cdPackage.setValue(TableField::ParentId, 0);
        dm.cdPackage.setValue(TableField::Name, "Two");
        dm.cdPackage.post();
        return rules.addSpecialFolder(2, 1);
    }
    // Turns the filter off first, so a row hidden by an earlier filter still counts. On success
    // the cursor stays on the row, which callers then read with asInteger or asString.
    static bool exists(TMemTable& t, int id) {
        t.setFiltered(false);
        return t.locate(TableField::Id, id);
    }
};

} // namespace

class TstFolderRules : public QObject {
    Q_OBJECT

private slots:
    // Files a and b each get a shortcut and a command, so the test can show that only a's
    // dependents go. The events are cleared before the delete, so only its reports are compared.
    void deletingAFileTakesWhatDependsOnIt() {
        Project p;
        const int a = p.file(kInstall, "/s/a.exe");
        const int b = p.file(kInstall, "/s/b.exe");
        const int toA = p.shortcut(kDesktop, a);
        const int toB = p.shortcut(kDesktop, b);
        const int runA = p.command(a);
        const int runB = p.command(b);
        p.optional(a, 11);
        p.optional(toA, 12);
        p.optional(runA, 15);
        p.rec.events.clear();
        p.rules.deleteFile(a);
        QVERIFY(!Project::exists(p.dm.cdFile, a));
        QVERIFY(!Project::exists(p.dm.cdShortCut, toA));
        QVERIFY(!Project::exists(p.dm.cdCommands, runA));
        // All three optional rows referred to a or to its dependents, so none is left.
        QCOMPARE(p.dm.cdOptionals.rowCount(), 0);
        QVERIFY(Project::exists(p.dm.cdFile, b));
        QVERIFY(Project::exists(p.dm.cdShortCut, toB));
        QVERIFY(Project::exists(p.dm.cdCommands, runB));
        // The expected order puts the shortcut (12) and the command (15) before the file itself
        // (11): dependents are reported before the row they depend on.
        QCOMPARE(p.rec.events,
                 (QStringList{QString("removed 12:%1").arg(toA), QString("removed 15:%1").arg(runA),
                              QString("removed 11:%1").arg(a)}));
        // A second delete of the same id does nothing.
        p.rec.events.clear();
        // The id no longer exists, so this call must neither report nor throw.
        p.rules.deleteFile(a);
        QVERIFY(p.rec.events.isEmpty());
    }

    void deletingAFolderTakesItsSubtree() {
        Project p;
        const int a = p.rules.addSubfolder(kInstall, "a", 0);
        const int a1 = p.rules.addSubfolder(a, "a1", 0);
        const int b = p.rules.addSubfolder(kInstall, "b", 0);
        const int inA1 = p.file(a1, "/s/x.dll");
        const int inB = p.file(b, "/s/x.dll");
        // linkInA lives inside a and goes with the folder. linkToA1File lives on the desktop but
        // points at a file in the subtree, so it goes too.
        const int linkInA = p.shortcut(a, -2);
        const int linkToA1File = p.shortcut(kDesktop, inA1);
        const int linkToFolder = p.shortcut(kDesktop, a1);
        const int run = p.command(inA1);
        p.optional(a1, 10);
        p.rec.events.clear();
        p.rules.deleteFolder(a);
        for (int id : {a, a1})
            QVERIFY(!Project::exists(p.dm.cdFolder, id));
        QVERIFY(!Project::exists(p.dm.cdFile, inA1));
        QVERIFY(!Project::exists(p.dm.cdShortCut, linkInA));
        QVERIFY(!Project::exists(p.dm.cdShortCut, linkToA1File));
        QVERIFY(!Project::exists(p.dm.cdCommands, run));
        QVERIFY(!Project::exists(p.dm.cdOptionals, a1));
        // Other rows stay; a shortcut to the folder itself is not a dependent row.
        QVERIFY(Project::exists(p.dm.cdFolder, b));
        QVERIFY(Project::exists(p.dm.cdFile, inB));
        QVERIFY(Project::exists(p.dm.cdShortCut, linkToFolder));
        // Children are reported before their parents.
        QVERIFY(p.rec.events.indexOf(QString("removed 10:%1").arg(a1)) <
                p.rec.events.indexOf(QString("removed 10:%1").arg(a)));
        QVERIFY(p.rec.events.contains(QString("removed 11:%1").arg(inA1)));
    }

    // Moving a into the other package's folder rewrites PackageId on every folder of the subtree.
    void movingAcrossPackagesMovesTheSubtree() {
        Project p;
        const int other = p.package2();
        const int a = p.rules.addSubfolder(kInstall, "a", 0);
        const int a1 = p.rules.addSubfolder(a, "a1", 0);
        const int link = p.shortcut(a1, -2);
        QVERIFY(p.rules.moveFolder(a, other));
        for (int id : {a, a1}) {
            QVERIFY(Project::exists(p.dm.cdFolder, id));
            QCOMPARE(p.dm.cdFolder.asInteger(TableField::PackageId), 2);
        }
        // The shortcut inside a1 is dropped rather than carried into the other package.
        QVERIFY(!Project::exists(p.dm.cdShortCut, link));
        // Only the top folder of the moved subtree is reported as moved.
        QCOMPARE(p.rec.events.last(), QString("moved %1 to %2").arg(a).arg(other));
        // A subfolder made later inherits the new package.
        const int later = p.rules.addSubfolder(a1, "later", 0);
        // folderPackage follows the moved parent, so a folder made after the move gets package 2.
        QCOMPARE(p.rules.folderPackage(later), 2);
    }

    // Each refusal returns false without throwing, and the last line shows that a1 can still be
    // moved afterwards.
    void moveRefusals() {
        Project p;
        const int a = p.rules.addSubfolder(kInstall, "a", 0);
        const int a1 = p.rules.addSubfolder(a, "a1", 0);
        p.rules.addSubfolder(kDesktop, "a", 0);
        QVERIFY(!p.rules.moveFolder(a, a));             // into itself
        QVERIFY(!p.rules.moveFolder(a, a1));            // into its subfolder
        // kDesktop already holds a subfolder named "a", made just above.
        QVERIFY(!p.rules.moveFolder(a, kDesktop));      // a same-named subfolder is there
        QVERIFY(!p.rules.moveFolder(a1, a));            // already there (same name: itself)
        QVERIFY(!p.rules.moveFolder(kDesktop, a));      // top-level folders stay
        QVERIFY(!p.rules.moveFolder(a, 999999));        // no target
        QVERIFY(!p.rules.moveFolder(999999, kInstall)); // no folder
        // kPrograms has no subfolder named "a1", so this move is allowed.
        QVERIFY(p.rules.moveFolder(a1, kPrograms));
    }

    // Rows name folders by key, and canDropOn maps each key to an id. The folder itself and its
    // descendants at any depth are refused. A parent, a sibling or another top-level folder is
    // allowed.
    void canDropOn_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("itself") << "a"
                                << "a" << false;
        QTest::newRow("child") << "a"
                               << "a1" << false;
        QTest::newRow("grandchild") << "a"
                                    << "a11" << false;
        QTest::newRow("parent") << "a1"
                                << "a" << true;
        QTest::newRow("sibling") << "a"
                                 << "b" << true;
        QTest::newRow("other top-level folder") << "a1"
                                                << "desktop" << true;
    }

    void canDropOn() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        Project p;
        // Each data row builds its own Project, so the ids are new each time while the keys stay
        // the same.
        QHash<QString, int> ids{{"desktop", kDesktop}};
        ids["a"] = p.rules.addSubfolder(kInstall, "a", 0);
        ids["b"] = p.rules.addSubfolder(kInstall, "b", 0);
        ids["a1"] = p.rules.addSubfolder(ids["a"], "a1", 0);
        ids["a11"] = p.rules.addSubfolder(ids["a1"], "a11", 0);
        QCOMPARE(p.rules.canDropOn(ids[dragged], ids[target]), allowed);
    }

    void copyingFilesAndShortcuts() {
        Project p;
        const int other = p.package2();
        const int a = p.file(kInstall, "/s/a.exe");
        // This row differs from "/s/a.exe" only in letter case, yet the copy below still adds a
        // third row, so paths compare case-sensitively.
        p.file(kDesktop, "/s/A.EXE"); // another letter case is another file here
        p.rules.copyFile(a, kDesktop);
        QCOMPARE(p.dm.cdFile.rowCount(), 3);
        // Locating on both folder and path leaves the cursor on the copy, so the reads that follow
        // check the copy's settings.
        QVERIFY(p.dm.cdFile.locate("folder_id;file_name", {kDesktop, "/s/a.exe"}));
        // All settings are copied.
        QCOMPARE(p.dm.cdFile.asBoolean(TableField::Visible), false);
        QCOMPARE(p.dm.cdFile.asBoolean(TableField::ReadOnly), true);
        QCOMPARE(p.dm.cdFile.asBoolean(TableField::Register), true);
        QCOMPARE(p.dm.cdFile.asBoolean(TableField::Uninstall), false);
        QCOMPARE(p.dm.cdFile.asInteger(TableField::ReplaceOption), 2);
        // The desktop already holds this path, so the second copy is skipped.
        p.rules.copyFile(a, kDesktop); // not twice
        QCOMPARE(p.dm.cdFile.rowCount(), 3);
        // moveFile returns false when the target folder already holds the same path, and the file
        // keeps its folder.
        QVERIFY(!p.rules.moveFile(a, kDesktop)); // the desktop has it: a stays
        QVERIFY(Project::exists(p.dm.cdFile, a));
        QCOMPARE(p.dm.cdFile.asInteger(TableField::FolderId), kInstall);
        // Files may move into another package's folder. The shortcut copy below shows that
        // shortcuts may not be copied there.
        QVERIFY(p.rules.moveFile(a, other));
        QVERIFY(Project::exists(p.dm.cdFile, a));
        QCOMPARE(p.dm.cdFile.asInteger(TableField::FolderId), other);

        // Every argument has a non-default value, so the field-by-field comparison below catches
        // any field the copy leaves out.
        const int link = p.rules.addShortcut(kInstall, "n", a, 5, 1, "-p", "u");
        p.rules.copyShortcut(link, other); // other package: nothing
        QCOMPARE(p.dm.cdShortCut.rowCount(), 1);
        p.rules.copyShortcut(link, kDesktop);
        QCOMPARE(p.dm.cdShortCut.rowCount(), 2);
        // The source row's values are read first. The copy is then found as the only shortcut in
        // kDesktop and compared field by field.
        const QStringList fields{
            TableField::DisplayName, "target_id", "Icon_file_id", "icon_index", "params", "URL"};
        QVariantList source;
        QVERIFY(Project::exists(p.dm.cdShortCut, link));
        for (const QString& field : fields)
            source << p.dm.cdShortCut.value(field);
        QVERIFY(p.dm.cdShortCut.locate(TableField::FolderId, kDesktop));
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(p.dm.cdShortCut.value(fields[i]), source[i]);
        // A shortcut (12) is accepted in its own package and refused across packages. A file (11)
        // is accepted across packages. Type 10 is accepted for any id, even an unknown one. Type
        // 13 and an unknown target folder are refused.
        QVERIFY(p.rules.acceptsEntry(kDesktop, 12, link));
        QVERIFY(!p.rules.acceptsEntry(other, 12, link));
        QVERIFY(p.rules.acceptsEntry(other, 11, a));
        QVERIFY(p.rules.acceptsEntry(other, 10, 123456)); // decided when pasting
        QVERIFY(!p.rules.acceptsEntry(other, 13, 1));
        QVERIFY(!p.rules.acceptsEntry(999999, 11, a));
    }

    void pasteEntries() {
        Project p;
        const int a = p.rules.addSubfolder(kInstall, "a", 1);
        const int f = p.file(a, "/s/f.txt");
        // A copy (operation 1) of folder a into kDesktop makes a new same-named folder there. It
        // also copies a's file, which gives two file rows.
        p.rules.pasteEntry(kDesktop, 1, 10, a); // copy
        const int copy = p.rules.findSubfolder(kDesktop, "a");
        QVERIFY(copy != 0 && copy != a);
        QCOMPARE(p.dm.cdFile.rowCount(), 2);
        // A cut (operation 0) re-parents the original folder rather than making a new one.
        p.rules.pasteEntry(kPrograms, 0, 10, a); // cut
        QVERIFY(Project::exists(p.dm.cdFolder, a));
        QCOMPARE(p.dm.cdFolder.asInteger(TableField::ParentId), kPrograms);
        p.rules.pasteEntry(kPrograms, 0, 11, f); // a file cut into another folder
        QVERIFY(Project::exists(p.dm.cdFile, f));
        QCOMPARE(p.dm.cdFile.asInteger(TableField::FolderId), kPrograms);
        // The totals are taken before two calls that must change nothing: operation 7 is unknown,
        // and type 13 is not handled.
        const int rows = p.dm.cdFolder.rowCount() + p.dm.cdFile.rowCount();
        p.rules.pasteEntry(kPrograms, 7, 11, f);    // unknown operation
        p.rules.pasteEntry(kPrograms, 1, 13, 1005); // not a folder's business
        QCOMPARE(p.dm.cdFolder.rowCount() + p.dm.cdFile.rowCount(), rows);
    }

    void specialFolders() {
        Project p;
        for (int tag : {1, 2, 3})
            QVERIFY(p.rules.hasSpecialFolder(1, tag));
        QVERIFY(!p.rules.hasSpecialFolder(1, 20));
        // An existing tag, or tag 0 or 21, returns 0 and adds no folder.
        QCOMPARE(p.rules.addSpecialFolder(1, 1), 0); // there already
        QCOMPARE(p.rules.addSpecialFolder(1, 0), 0);
        QCOMPARE(p.rules.addSpecialFolder(1, 21), 0);
        // The callback acts as a dialog: returning false cancels the new folder, so 0 comes back
        // and tag 20 is still missing.
        const int custom = p.rules.addSpecialFolder(1, 20, [] { return false; });
        QCOMPARE(custom, 0);
        QVERIFY(!p.rules.hasSpecialFolder(1, 20));
        const int id = p.rules.addSpecialFolder(1, 20); // no dialog: the default name
        QVERIFY(Project::exists(p.dm.cdFolder, id));
        // With no callback, the custom folder takes a default name and uninstall option 0.
        QCOMPARE(p.dm.cdFolder.asString(TableField::DisplayName), QString("自定义文件夹"));
        QCOMPARE(p.dm.cdFolder.asInteger(TableField::UninstallOption), 0);
        QVERIFY(p.rules.hasSpecialFolder(1, 20));
        // A dialog that fails cancels the row and passes the error on.
        p.dm.cdFolder.setFiltered(false);
        const int rows = p.dm.cdFolder.rowCount();
        p.dm.cdFolder.locate(TableField::Id, id);
        p.dm.cdFolder.deleteRow();
        // When the callback throws, the exception reaches the caller, the appended row is
        // cancelled and the table returns to Browse, so later edits work.
        QVERIFY_THROWS_EXCEPTION(EVexorError, p.rules.addSpecialFolder(1, 20, []() -> bool {
            throw EVexorError("broken");
        }));
        QCOMPARE(p.dm.cdFolder.rowCount(), rows - 1);
        QCOMPARE(p.dm.cdFolder.state(), TMemTable::State::Browse);
    }

    void captionsAndPaths() {
        Project p;
        const int a = p.rules.addSubfolder(kInstall, "bin", 0);
        const int b = p.rules.addSubfolder(a, "x64", 0);
        // The display path joins the captions from the top folder down with backslashes. An
        // unknown id gives an empty string instead of throwing.
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, b),
                 QString("应用程序文件夹\\bin\\x64"));
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, 999999), QString());
        QCOMPARE(p.rules.headingCaption(kInstall), QString("应用程序文件夹"));
        QCOMPARE(p.rules.headingCaption(b), QString("x64"));
        // A subfolder name that already exists under the parent returns the existing id, and the
        // new uninstall option 2 is not applied to it.
        QCOMPARE(p.rules.addSubfolder(kInstall, "bin", 2), a); // reused, option unchanged
        QVERIFY(Project::exists(p.dm.cdFolder, a));
        QCOMPARE(p.dm.cdFolder.asInteger(TableField::UninstallOption), 0);
        // An unknown parent throws EVexorError instead of returning 0.
        QVERIFY_THROWS_EXCEPTION(EVexorError, p.rules.addSubfolder(999999, "x", 0));
    }

    void folderNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Program Data" << true;
        QTest::newRow("chinese") << "新文件夹" << true;
        // Each of the nine characters is put between two letters, and the character itself is the
        // row name.
        for (const char* c : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"})
            QTest::newRow(c) << QString("a%1b").arg(c) << false;
    }

    void folderNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(TFolderRules::isValidFolderName(name), valid);
        Project p;
        const int sub = p.rules.addSubfolder(kInstall, "sub", 0);
        if (valid) {
            // A valid name returns true. An invalid one throws and leaves the caption "sub", as
            // the check below shows.
            QVERIFY(p.rules.renameFolder(sub, name));
        } else {
            QVERIFY_THROWS_EXCEPTION(EVexorError, p.rules.renameFolder(sub, name));
        }
        QVERIFY(Project::exists(p.dm.cdFolder, sub));
        QCOMPARE(p.dm.cdFolder.asString(TableField::DisplayName), valid ? name : QString("sub"));
        // Special folders keep the check; only the custom folder takes any text.
        QCOMPARE(TFolderRules::isValidFolderName(name), valid);
        if (!valid)
            QVERIFY_THROWS_EXCEPTION(EVexorError, p.rules.renameFolder(kDesktop, name));
        const int custom = p.rules.addSpecialFolder(1, 20);
        // The custom folder (tag 20) takes any text, valid or not.
        QVERIFY(p.rules.renameFolder(custom, name));
        // An unknown folder id returns false rather than throwing.
        QVERIFY(!p.rules.renameFolder(999999, name));
    }

    // A row the unique file index refuses (same folder, same path) is cancelled: the table is
    // browsing again, keeps its rows as they were and takes the next operations.
    void aRefusedPostLeavesTheTableUsable_data() {
        QTest::addColumn<bool>("appended");
        QTest::newRow("appended row") << true;
        QTest::newRow("edited row") << false;
    }
    // The duplicate comes either from a new row or from editing b to a's path. Both must end with
    // the same two rows unchanged.
    void aRefusedPostLeavesTheTableUsable() {
        QFETCH(bool, appended);
        Project p;
        TMemTable& t = p.dm.cdFile;
        const int a = p.file(kInstall, "/src/a.txt");
        const int b = p.file(kInstall, "/src/b.txt");
        if (appended) {
            t.append();
            t.setValue(TableField::FolderId, kInstall);
        } else {
            QVERIFY(LocateId(&t, b));
            t.edit();
        }
        t.setValue(TableField::FileName, "/src/a.txt");
        // PostOrCancel cancels the refused row and passes the EDatabaseError on.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, PostOrCancel(t));
        QCOMPARE(t.state(), TMemTable::State::Browse);
        QCOMPARE(t.rowCount(), 2);
        QVERIFY(LocateId(&t, a));
        QCOMPARE(t.asString(TableField::FileName), QString("/src/a.txt"));
        QVERIFY(LocateId(&t, b));
        QCOMPARE(t.asString(TableField::FileName), QString("/src/b.txt"));
        // Walking, filtering and appending work again.
        t.setFilter("folder_id=" + QString::number(kInstall));
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 2);
        t.setFiltered(false);
        const int c = p.file(kInstall, "/src/c.txt");
        QVERIFY(LocateId(&t, c));
    }
};

// Builds a main on QCoreApplication that runs each private slot, which is enough because the rules
// need no widgets.
QTEST_GUILESS_MAIN(TstFolderRules)
#include "tst_folderrules.moc"
