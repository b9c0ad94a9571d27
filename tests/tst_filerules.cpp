// The file and shortcut rules and the path texts on the project tables alone, without an
// application window.
#include "base/errors.h"
#include "project/filerules.h"
#include "project/pathtext.h"
#include "project/shortcutrules.h"
#include "project/tablefields.h"
#include "rulesfixture.h"

#include <QtTest>

using namespace RulesFixture;

// Each slot builds its own Project, so no table row or cursor position carries over from one test
// to the next.
class TstFileRules : public QObject {
    Q_OBJECT

private slots:
    // The rows show that the last separator of either kind ends the folder part, even in mixed
    // paths. A path with no separator comes back whole, and an empty path gives an empty name.
    void fileNameOf_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("posix") << "/a/b/c.exe"
                               << "c.exe";
        QTest::newRow("windows") << "C:\\src\\app.EXE"
                                 << "app.EXE";
        QTest::newRow("mixed, backslash last") << "/a/b\\c.txt"
                                               << "c.txt";
        QTest::newRow("mixed, slash last") << "C:\\a\\b/c.txt"
                                           << "c.txt";
        QTest::newRow("plain") << "plain"
                               << "plain";
        // This path ends in a backslash, so nothing follows the last separator and the name is
        // empty rather than "dir".
        QTest::newRow("trailing separator") << "C:\\dir\\"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileNameOf() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(PathText::fileNameOf(path), name);
    }

    // The chain kInstall → bin → x64 gives a three-level path. The orphan's parent id 999999 has
    // no row, so its chain breaks after one step.
    void folderDisplayPath() {
        Project p;
        const int bin = Project::append(p.dm.cdFolder, {{TableField::PackageId, 1},
                                                        {TableField::ParentId, kInstall},
                                                        {TableField::DisplayName, "bin"}});
        const int x64 = Project::append(p.dm.cdFolder, {{TableField::PackageId, 1},
                                                        {TableField::ParentId, bin},
                                                        {TableField::DisplayName, "x64"}});
        const int orphan = Project::append(p.dm.cdFolder, {{TableField::PackageId, 1},
                                                           {TableField::ParentId, 999999},
                                                           {TableField::DisplayName, "lost"}});
        p.dm.cdFolder.locate(TableField::Id, bin); // the cursor stays where it is
        // The path starts at the root and is joined with backslashes: x64's parent is bin, and
        // bin's parent is kInstall, so the names come out as root, bin, x64.
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, x64),
                 QString("应用程序文件夹\\bin\\x64"));
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, kInstall), QString("应用程序文件夹"));
        // An unknown id and a folder whose chain reaches a missing parent both give an empty
        // string, never a partial path such as "\lost".
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, 999999), QString());
        QCOMPARE(PathText::folderDisplayPath(p.dm.cdFolder, orphan), QString());
        // The walk over the parents must leave the cursor on bin, the row located above. The edit
        // below depends on that, since it changes whatever row is current.
        QCOMPARE(p.dm.cdFolder.asInteger(TableField::Id), bin);
        // A parent cycle ends after as many steps as there are rows.
        p.dm.cdFolder.edit();
        p.dm.cdFolder.setValue(TableField::ParentId, x64);
        p.dm.cdFolder.post();
        const QString looped = PathText::folderDisplayPath(p.dm.cdFolder, x64);
        // The number of names is the separator count plus one. Expecting rowCount() + 1 names
        // means one starting name plus one step per row, so the walk stops instead of going round
        // the cycle forever.
        QCOMPARE(looped.count('\\') + 1, p.dm.cdFolder.rowCount() + 1);
    }

    // Each row picks how the edit callback ends: OK, Cancel, or an exception. "stored" says
    // whether the value the callback wrote must remain afterwards.
    void fileCaptionAndEdit_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("error") << "throw" << false;
    }
    void fileCaptionAndEdit() {
        QFETCH(QString, answer);
        QFETCH(bool, stored);
        Project p;
        const int id = p.addFile(kInstall, "C:\\src\\app.exe");
        TFileRules rules(p.d);
        // The caption is only the file-name part of the stored source path. An id with no row
        // gives an empty caption.
        QCOMPARE(rules.caption(id), QString("app.exe"));
        QCOMPARE(rules.caption(999999), QString());
        // The callback writes straight into cdFile without calling edit(). This works only if
        // editFile has already put the file's row into edit state before calling it.
        const auto edit = [&]() -> bool {
            p.dm.cdFile.setValue(TableField::ReplaceOption, 3);
            if (answer == "throw")
                throw EVexorError("broken");
            return answer == "ok";
        };
        if (answer == "throw")
            QVERIFY_THROWS_EXCEPTION(EVexorError, rules.editFile(id, edit));
        else
            QCOMPARE(rules.editFile(id, edit), stored);
        // In all three cases, including the thrown exception, the table must be back in Browse
        // state. A write that was not kept must have been undone, not left pending.
        QCOMPARE(p.dm.cdFile.state(), TMemTable::State::Browse);
        // Only OK keeps ReplaceOption at 3. Cancel and the exception both leave the 0 the new file
        // started with.
        QCOMPARE(p.dm.cdFile.rowById(id).asInteger(TableField::ReplaceOption), stored ? 3 : 0);
        // Even with a callback that answers OK, an unknown id returns false.
        QVERIFY(!rules.editFile(999999, [] { return true; }));
    }

    void sharedOptionsGoToTheOtherFiles() {
        Project p;
        const int from = p.addFile(kInstall, "C:\\a.exe");
        const int to = p.addFile(kInstall, "C:\\b.exe");
        const int untouched = p.addFile(kInstall, "C:\\c.exe");
        TMemTable& f = p.dm.cdFile;
        f.locate(TableField::Id, from);
        f.edit();
        f.setValue(TableField::Visible, false);
        f.setValue(TableField::ReadOnly, true);
        f.setValue(TableField::Uninstall, false);
        f.setValue(TableField::ReplaceOption, 2);
        f.setValue(TableField::Register, true); // not a shared option
        f.post();
        // The target list holds the source itself and an id with no row. The call must get past
        // both and still copy to `to`, while the file left out of the list keeps its value.
        TFileRules(p.d).copySharedOptions(from, {to, from, 999999});
        const TRowRef row = f.rowById(to);
        QCOMPARE(row.asBoolean(TableField::Visible), false);
        QCOMPARE(row.asBoolean(TableField::ReadOnly), true);
        QCOMPARE(row.asBoolean(TableField::Uninstall), false);
        QCOMPARE(row.asInteger(TableField::ReplaceOption), 2);
        // Register and FileName are not among the copied fields, so `to` keeps its own values for
        // them.
        QCOMPARE(row.asBoolean(TableField::Register), false);
        QCOMPARE(row.asString(TableField::FileName), QString("C:\\b.exe"));
        QCOMPARE(f.rowById(untouched).asInteger(TableField::ReplaceOption), 0);
    }

    void shortcutValues() {
        Project p;
        // The shortcut stores only a folder id. The package id it reports comes from that folder's
        // row, which is why removing the folder below leaves no values.
        const int otherFolder = p.addPackage(2);
        const int file = p.addFile(kInstall, "C:\\a.exe");
        const int id = Project::append(p.dm.cdShortCut, {{TableField::FolderId, otherFolder},
                                                         {TableField::TargetId, file},
                                                         {TableField::DisplayName, "App"},
                                                         {TableField::IconFileId, file},
                                                         {TableField::IconIndex, 2},
                                                         {TableField::Params, "-v"},
                                                         {TableField::Url, ""}});
        TShortcutRules rules(p.d);
        QCOMPARE(rules.caption(id), QString("App"));
        auto v = rules.shortcut(id);
        QVERIFY(v);
        QCOMPARE(v->packageId, 2);
        QCOMPARE(v->targetId, file);
        QCOMPARE(v->iconFileId, file);
        QCOMPARE(v->iconIndex, 2);
        QCOMPARE(v->params, QString("-v"));
        v->name = "Renamed";
        v->url = "http://example.com";
        v->packageId = 1; // not stored
        // The update writes name, url and the other shortcut fields back. packageId is not a
        // shortcut column, so the 1 set above is dropped and the folder's 2 is read again.
        QVERIFY(rules.updateShortcut(id, *v));
        QCOMPARE(rules.caption(id), QString("Renamed"));
        QCOMPARE(rules.shortcut(id)->url, QString("http://example.com"));
        QCOMPARE(rules.shortcut(id)->packageId, 2);
        QVERIFY(!rules.updateShortcut(999999, *v));
        QVERIFY(!rules.shortcut(999999));
        // A shortcut whose folder has gone has no values to edit.
        p.dm.cdFolder.locate(TableField::Id, otherFolder);
        // deleteRow removes the row that locate() just made current.
        p.dm.cdFolder.deleteRow();
        QVERIFY(!rules.shortcut(id));
    }
};

QTEST_GUILESS_MAIN(TstFileRules)
#include "tst_filerules.moc"
