// Command nodes on real tree and list widgets: the commands heading with its four stages,
// adding commands through the dialog, the stage list, reordering by drag and drop, files
// turned into commands, cut / copy / paste between stages, properties and deletion.
#include "gui/commonimages.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/commandnodes.h"
#include "tree/foldertreesync.h"
#include "tree/projecttree.h"
#include "treefixture.h"

#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Folders with this id show in the tree as the first package's "<INSTALL>" node, so
// addFile(kInstall, …) puts a file where TFolderTreeSync::FolderNode(f.d, kInstall) lists it.
constexpr int kInstall = 1002; // "<INSTALL>" of a blank project

// Indexed by execute type: the heading's child i must show kStageNames[i] and report ExecuteType()
// == i, so this order has to match the stage order of the heading.
const QStringList kStageNames{"复制完文件后执行", "安装前执行", "安装完成后执行", "卸载前执行"};

// Adds helpers that write rows straight into the data module's tables, without the dialogs, and
// read command order back from the table rather than from the widgets.
struct Fixture : TreeFixture {

    // A second package with the files and commands headings and one folder; returns the
    // folder's id.
    int addPackage(int packageId) {
        // The package id is set by hand because the blank project already has package 1; callers
        // pass 2, and heading(2) later finds the new package's commands node.
        TMemTable& p = dm.cdPackage;
        p.append();
        p.setValue(TableField::Id, packageId);
        p.setValue(TableField::ParentId, 0);
        p.setValue(TableField::Name, "Extra");
        p.setValue(TableField::Files, true);
        p.setValue(TableField::Commands, true);
        p.post();
        TMemTable& f = dm.cdFolder;
        f.append();
        // The folder's id is read right after append(), before any field is set, so it is the id
        // the table gave the new row; callers use it as the FolderId of their files.
        const int id = f.asInteger(TableField::Id);
        f.setValue(TableField::PackageId, packageId);
        f.setValue(TableField::ParentId, 0);
        f.setValue(TableField::Name, "<CUSTOM>");
        f.setValue(TableField::DisplayName, "D:\\Extra");
        f.setValue(TableField::UninstallOption, 0);
        f.post();
        // Rebuilds the tree so heading(packageId) and stageNode(…, packageId) can find the new
        // package's nodes; addFile and addCommand do not rebuild, and the tests select a node
        // afterwards to refill the list.
        view->rebuildTree();
        return id;
    }

    int addFile(int folderId, const QString& path) {
        TMemTable& t = dm.cdFile;
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::FolderId, folderId);
        t.setValue(TableField::FileName, path);
        t.post();
        return id;
    }

    // Defaults give a text target (-2) and the open action (0); an empty url becomes "cmd<id>", so
    // every row gets its own caption.
    int addCommand(int packageId, int stage, int sequence, int target = -2, int type = 0,
                   const QString& url = {}) {
        TMemTable& t = dm.cdCommands;
        // Clears the filter first, as order() and commandExists() do, so the row is appended and
        // later found whatever filter earlier code left on the table.
        t.setFiltered(false);
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::PackageId, packageId);
        t.setValue(TableField::ExecuteType, stage);
        t.setValue(TableField::Sequence, sequence);
        t.setValue(TableField::TargetId, target);
        t.setValue(TableField::Type, type);
        t.setValue(TableField::Url, url.isEmpty() ? QStringLiteral("cmd%1").arg(id) : url);
        t.setValue(TableField::Hidden, false);
        t.post();
        return id;
    }

    // Null when the package has no commands heading, which is how the heading-deletion test checks
    // that package 1's heading is gone.
    QTreeWidgetItem* heading(int packageId = 1) { return treeNode<TsoCommands>(packageId); }
    // A stage is picked by its position under the heading; the blank-project test checks that
    // position i holds execute type i. Returns null if the heading is missing or has fewer
    // children than `stage`.
    QTreeWidgetItem* stageNode(int stage, int packageId = 1) {
        QTreeWidgetItem* h = heading(packageId);
        return h && stage < h->childCount() ? h->child(stage) : nullptr;
    }
    // Meant only for children of the commands heading, whose objects are the stage objects.
    TsoSubCommands* stage(int stage, int packageId = 1) {
        return static_cast<TsoSubCommands*>(TSetupObject::objectOf(stageNode(stage, packageId)));
    }

    // Ids of the commands of a package and stage in execution order (sequence ascending).
    QList<int> order(int packageId, int stage) {
        // Pairs sort by sequence first and then by id. Example: sequences 9, 2, 5 for ids third,
        // first, second give {first, second, third}.
        QList<std::pair<int, int>> rows;
        TMemTable& t = dm.cdCommands;
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger(TableField::PackageId) == packageId &&
                t.asInteger(TableField::ExecuteType) == stage)
                rows.append({t.asInteger(TableField::Sequence), t.asInteger(TableField::Id)});
        // Sequence numbers may have gaps (1, 3, 4, 8), so only their relative order counts, never
        // their values.
        std::sort(rows.begin(), rows.end());
        QList<int> ids;
        for (const auto& r : rows)
            ids.append(r.second);
        return ids;
    }
    // Ids of the command objects of the list, in list order.
    QList<int> listIds() const {
        // Rows without a command object, such as the up-one-level row at index 0, are skipped, so
        // the result can be compared with order().
        QList<int> ids;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            TSetupObject* o = TSetupObject::objectOf(list.topLevelItem(i));
            if (o && o->Is<TsoCommand>())
                ids.append(o->Id());
        }
        return ids;
    }
    QTreeWidgetItem* listItemOf(int id) const { return listItem<TsoCommand>(id); }
    void selectListIds(const QList<int>& ids) {
        // Clears the old selection first, so only the given commands take part in the next cut,
        // copy, drop or delete.
        list.clearSelection();
        for (int id : ids) {
            QTreeWidgetItem* item = listItemOf(id);
            QVERIFY(item);
            item->setSelected(true);
        }
    }
    // locate() also makes the found row current, so the asInteger/asString calls that follow in
    // the tests read this command's fields.
    bool commandExists(int id) {
        dm.cdCommands.setFiltered(false);
        return dm.cdCommands.locate(TableField::Id, id);
    }
    int rowCount(TMemTable& t) { return rows(&t); }
};

} // namespace

// Each test builds its own Fixture, so tables, tree and clipboard entries start from a blank
// project every time.
class TstCommandNodes : public QObject {
    Q_OBJECT

private slots:
    void blankProjectShowsTheFourStages() {
        Fixture f;
        QTreeWidgetItem* heading = f.heading();
        QVERIFY(heading);
        // The heading is expanded and may only be deleted; each stage may only be pasted into and
        // carries the package id (1) as its Id.
        QCOMPARE(heading->text(0), QString("操作"));
        QVERIFY(heading->isExpanded());
        QCOMPARE(static_cast<TSoItem*>(heading)->imageIndex(), CommonImages::CommandsHeading);
        QCOMPARE(TSetupObject::objectOf(heading)->Options(), quint8(SoOption::Delete));
        QCOMPARE(heading->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            auto* item = static_cast<TSoItem*>(heading->child(i));
            TsoSubCommands* s = f.stage(i);
            QCOMPARE(item->text(0), kStageNames[i]);
            QCOMPARE(s->ExecuteType(), i);
            QCOMPARE(s->Id(), 1);
            QCOMPARE(s->Options(), quint8(SoOption::Paste));
            QCOMPARE(item->imageIndex(), CommonImages::Folder);
            QCOMPARE(item->selectedIndex(), CommonImages::FolderSelected);
            QCOMPARE(item->childCount(), 0);
        }
        // The heading lists its stages; an empty stage lists only the up-one-level row.
        f.select(heading);
        // Five rows: the up-one-level row at index 0 and the four stages after it, so the last
        // stage is row 4.
        QCOMPARE(f.list.topLevelItemCount(), 5);
        QCOMPARE(f.list.topLevelItem(4)->text(0), kStageNames[3]);
        f.select(f.stageNode(2));
        QCOMPARE(f.list.topLevelItemCount(), 1);
        QVERIFY(TProjectTree::IsUpOneLevel(f.list.topLevelItem(0)));
        // A stage cannot be deleted on its own, and has nothing to paste yet.
        f.view->Delete(TProjectTree::Side::Tree);
        QCOMPARE(f.heading()->childCount(), 4);
        QVERIFY(!f.view->CanPasteIntoSelected());
    }

    // Each confirmed row uses a different stage and action (1–4), and every file or text target is
    // checked; the last row cancels the dialog.
    void addCommandFromTheStageMenu_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("fileTarget");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("after copying, file, execute") << 0 << true << 1 << true;
        QTest::newRow("before installing, text, delete") << 1 << false << 2 << true;
        QTest::newRow("after installing, file, register") << 2 << true << 3 << true;
        QTest::newRow("before uninstalling, text, text processing") << 3 << false << 4 << true;
        QTest::newRow("cancelled") << 0 << true << 1 << false;
    }
    void addCommandFromTheStageMenu() {
        QFETCH(int, stage);
        QFETCH(bool, fileTarget);
        QFETCH(int, action);
        QFETCH(bool, confirm);
        Fixture f;
        // A file in the install folder gives the dialog a real file id to return as target.
        const int file = f.addFile(kInstall, "C:\\src\\tool.exe");
        f.select(f.stageNode(stage));
        // The starting values differ from the expected ones (-1, 0, false), so the checks below
        // prove the dialog was called and what it was given.
        int seenTarget = 0, seenAction = -1;
        bool seenFolders = true;
        // Stands in for the command dialog: it records what it receives, writes back the edited
        // properties and returns confirm as OK or Cancel.
        f.editors.command = [&](TCommandProperties& v) {
            seenTarget = v.targetId;
            seenAction = v.action;
            seenFolders = v.allowFolders;
            // What the dialog returns: the target box's text in url, the parameters trimmed.
            v.targetId = fileTarget ? file : -2;
            v.url = fileTarget ? QString("tool.exe") : "<INSTALL>\\readme.txt";
            v.action = action;
            v.params = "/quiet";
            v.hidden = true;
            return confirm;
        };
        auto menu = f.menuOf(f.stageNode(stage));
        QAction* add = menu->findChild<QAction*>("miAddCommand");
        QVERIFY(add);
        QCOMPARE(add->text(), QString("增加操作"));
        add->trigger();
        // A new command starts with no target, the open action and no folders offered.
        QCOMPARE(seenTarget, -1);
        QCOMPARE(seenAction, 0);
        QVERIFY(!seenFolders);
        // A cancelled dialog adds no row, and the stage list still holds only the up-one-level
        // row.
        if (!confirm) {
            QCOMPARE(f.rowCount(f.dm.cdCommands), 0);
            QCOMPARE(f.list.topLevelItemCount(), 1);
            return;
        }
        const QList<int> ids = f.order(1, stage);
        QCOMPARE(ids.size(), 1);
        TMemTable& c = f.dm.cdCommands;
        QVERIFY(f.commandExists(ids[0]));
        // The first command of an empty stage gets sequence 1.
        QCOMPARE(c.asInteger(TableField::Sequence), 1);
        QCOMPARE(c.asInteger(TableField::TargetId), fileTarget ? file : -2);
        QCOMPARE(c.asInteger(TableField::Type), action);
        QCOMPARE(c.asString(TableField::Params), QString("/quiet"));
        QVERIFY(c.asBoolean(TableField::Hidden));
        // URL always gets the text of the target box.
        QCOMPARE(c.asString(TableField::Url),
                 fileTarget ? QString("tool.exe") : "<INSTALL>\\readme.txt");
        // The selected stage's list shows it at once.
        QCOMPARE(f.listIds(), ids);
        QTreeWidgetItem* item = f.listItemOf(ids[0]);
        QCOMPARE(item->text(0), fileTarget ? QString("tool.exe") : "<INSTALL>\\readme.txt");
        QCOMPARE(item->text(1), f.d.NamedLists().fileActionType(action));
        QCOMPARE(static_cast<TSoItem*>(item)->imageIndex(), CommonImages::commandImage(action));
        // The next command of the stage comes after it.
        add->trigger();
        QCOMPARE(f.order(1, stage).size(), 2);
        // commandExists() makes the second command current, so the next line reads its sequence:
        // 2, one more than the one command already in the stage.
        QVERIFY(f.commandExists(f.order(1, stage)[1]));
        QCOMPARE(c.asInteger(TableField::Sequence), 2);
    }

    // The image comes from the action type; the unknown type 7 gets the same image as open (17).
    void stageListShowsItsCommandsInOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("image");
        QTest::newRow("open") << 0 << 17;
        QTest::newRow("execute") << 1 << 18;
        QTest::newRow("delete") << 2 << 19;
        QTest::newRow("register") << 3 << 34;
        QTest::newRow("text processing") << 4 << 20;
        QTest::newRow("unknown") << 7 << 17;
    }
    void stageListShowsItsCommandsInOrder() {
        QFETCH(int, type);
        QFETCH(int, image);
        Fixture f;
        f.addPackage(2);
        const int file = f.addFile(kInstall, "C:\\src\\setup.exe");
        // Appended out of order, with a gap; other stages and packages stay out.
        const int third = f.addCommand(1, 1, 9, -2, 0, "http://example.org/");
        const int first = f.addCommand(1, 1, 2, file, type);
        const int second = f.addCommand(1, 1, 5, 0, 1, "<SYSTEM>\\cmd.exe");
        f.addCommand(1, 0, 1);
        f.addCommand(2, 1, 1);
        f.select(f.stageNode(1));
        QVERIFY(TProjectTree::IsUpOneLevel(f.list.topLevelItem(0)));
        QCOMPARE(f.listIds(), (QList<int>{first, second, third}));
        QTreeWidgetItem* item = f.listItemOf(first);
        // A file target shows only the name after the last backslash of its path.
        QCOMPARE(item->text(0), QString("setup.exe"));
        QCOMPARE(static_cast<TSoItem*>(item)->imageIndex(), image);
        QCOMPARE(item->text(1), f.d.NamedLists().fileActionType(type));
        TSetupObject* obj = TSetupObject::objectOf(item);
        QCOMPARE(obj->Options(), quint8(SoOption::Cut | SoOption::Copy | SoOption::Delete));
        // Commands go to the clipboard as object type 15 with their id; the same type marks their
        // rows in cdOptionals in the deletion tests.
        QCOMPARE(obj->GetClipboardEntry(), QStringLiteral("OBJECT_TYPE=15;ID=%1").arg(first));
        // A text target (target 0 or less) shows its text.
        QCOMPARE(f.listItemOf(second)->text(0), QString("<SYSTEM>\\cmd.exe"));
        QCOMPARE(f.listItemOf(third)->text(0), QString("http://example.org/"));
        // A text target with type 0 shows the name of the open action in the second column.
        QCOMPARE(f.listItemOf(third)->text(1), QString("打开"));
    }

    // expected holds the original positions in their new order. Example "fourth onto second":
    // [A,B,C,D] becomes [A,D,B,C], and D takes B's sequence 3.
    void dropCommandOnCommandReorders_data() {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("expected"); // positions of the original commands
        QTest::newRow("fourth onto second") << 3 << 1 << QList<int>{0, 3, 1, 2};
        QTest::newRow("second onto fourth") << 1 << 3 << QList<int>{0, 2, 3, 1};
        QTest::newRow("first onto last") << 0 << 3 << QList<int>{1, 2, 3, 0};
        QTest::newRow("last onto first") << 3 << 0 << QList<int>{3, 0, 1, 2};
    }
    void dropCommandOnCommandReorders() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(QList<int>, expected);
        Fixture f;
        QList<int> ids;
        for (int seq : {1, 3, 4, 8}) // gaps from earlier deletions do not matter
            ids.append(f.addCommand(1, 2, seq));
        // A command of another stage with sequence 2, checked at the end to show that the drop
        // renumbers nothing outside stage 2.
        const int elsewhere = f.addCommand(1, 0, 2);
        f.select(f.stageNode(2));
        f.selectListIds({ids[dragged]});
        QVERIFY(f.view->CanDrop(TProjectTree::Side::List, &f.list, f.listItemOf(ids[target])));
        QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.list, f.listItemOf(ids[target])));
        QList<int> want;
        for (int i : expected)
            want.append(ids[i]);
        QCOMPARE(f.order(1, 2), want);
        QCOMPARE(f.listIds(), want);
        // The dragged command took the target's number; the other stage is untouched.
        QVERIFY(f.commandExists(ids[dragged]));
        // The dragged command now has the sequence that its target had; for target 1 that is 3,
        // for target 0 it is 1.
        QCOMPARE(f.dm.cdCommands.asInteger(TableField::Sequence), QList<int>({1, 3, 4, 8})[target]);
        QVERIFY(f.commandExists(elsewhere));
        QCOMPARE(f.dm.cdCommands.asInteger(TableField::Sequence), 2);
        // A drop works without the clipboard and leaves no entries behind.
        QVERIFY(f.d.ClipboardEntries().isEmpty());
    }

    void moveBeforeACommandOfAnotherStageChangesNothing() {
        Fixture f;
        const int a = f.addCommand(1, 0, 1);
        const int b = f.addCommand(1, 0, 2);
        const int other = f.addCommand(1, 3, 1);
        f.select(f.stageNode(0));
        auto* dragged = static_cast<TsoCommand*>(TSetupObject::objectOf(f.listItemOf(b)));
        // A free-standing command object with only an id set, pointing at a command of stage 3, so
        // MoveBefore gets a target from another stage.
        TsoCommand target(f.d);
        target.SetId(other);
        dragged->MoveBefore(&target);
        QCOMPARE(f.order(1, 0), (QList<int>{a, b}));
        QCOMPARE(f.order(1, 3), QList<int>{other});
        QVERIFY(f.commandExists(b));
        // b keeps sequence 2 and stays in stage 0.
        QCOMPARE(f.dm.cdCommands.asInteger(TableField::Sequence), 2);
    }

    // Only a name that ends in lower-case ".exe" gets type 1 (execute); "SETUP.EXE" and
    // "tool.exe.bak" get type 0 (open).
    void fileDroppedOnAStageBecomesACommand_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("type");
        QTest::newRow("lower-case exe runs") << "C:\\src\\setup.exe" << 1;
        QTest::newRow("upper-case EXE opens") << "C:\\src\\SETUP.EXE" << 0;
        QTest::newRow("text file opens") << "C:\\src\\readme.txt" << 0;
        QTest::newRow("exe only inside the name") << "C:\\src\\tool.exe.bak" << 0;
    }
    void fileDroppedOnAStageBecomesACommand() {
        QFETCH(QString, fileName);
        QFETCH(int, type);
        Fixture f;
        const int file = f.addFile(kInstall, fileName);
        // The stage already holds a command with sequence 1, so the new command must get sequence
        // 2.
        f.addCommand(1, 2, 1);
        f.select(TFolderTreeSync::FolderNode(f.d, kInstall));
        QCOMPARE(f.list.topLevelItemCount(), 2); // up-one-level row and the file
        // Row 0 is the up-one-level row, so row 1 is the file.
        f.list.topLevelItem(1)->setSelected(true);
        QVERIFY(f.view->CanDrop(TProjectTree::Side::List, &f.tree, f.stageNode(2)));
        QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.tree, f.stageNode(2)));

        const QList<int> ids = f.order(1, 2);
        QCOMPARE(ids.size(), 2);
        TMemTable& c = f.dm.cdCommands;
        QVERIFY(f.commandExists(ids[1]));
        QCOMPARE(c.asInteger(TableField::TargetId), file);
        QCOMPARE(c.asInteger(TableField::Type), type);
        QCOMPARE(c.asInteger(TableField::Sequence), 2);
        // A command made from a file has no url or parameters and is not hidden; its caption comes
        // from the target file.
        QCOMPARE(c.asString(TableField::Url), QString());
        QCOMPARE(c.asString(TableField::Params), QString());
        QVERIFY(!c.asBoolean(TableField::Hidden));
        // The file stays where it was; the stage is selected and lists the new command.
        f.dm.cdFile.setFiltered(false);
        QVERIFY(f.dm.cdFile.locate(TableField::Id, file));
        QCOMPARE(f.dm.cdFile.asInteger(TableField::FolderId), kInstall);
        QCOMPARE(f.tree.currentItem(), f.stageNode(2));
        QCOMPARE(f.listIds(), ids);
        // The caption is the text after the last backslash, e.g. "C:\\src\\SETUP.EXE" shows
        // "SETUP.EXE".
        QCOMPARE(f.listItemOf(ids[1])->text(0), fileName.mid(fileName.lastIndexOf('\\') + 1));
    }

    // Pasting cut files onto a stage makes one command per file; copied files add no command. In
    // both cases the files stay in their folder.
    void pasteFilesOntoAStage_data() {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("commands");
        QTest::newRow("cut files become commands") << true << 2;
        QTest::newRow("copied files do not") << false << 0;
    }
    void pasteFilesOntoAStage() {
        QFETCH(bool, cut);
        QFETCH(int, commands);
        Fixture f;
        const int exe = f.addFile(kInstall, "C:\\src\\a.exe");
        const int txt = f.addFile(kInstall, "C:\\src\\b.txt");
        f.select(TFolderTreeSync::FolderNode(f.d, kInstall));
        f.list.selectAll();
        if (cut)
            f.view->Cut(TProjectTree::Side::List);
        else
            f.view->Copy(TProjectTree::Side::List);
        f.select(f.stageNode(0));
        QVERIFY(f.view->CanPasteIntoSelected());
        f.view->PasteIntoSelected();
        const QList<int> ids = f.order(1, 0);
        QCOMPARE(ids.size(), commands);
        QCOMPARE(f.listIds(), ids);
        if (commands) {
            // a.exe comes first with type 1 (execute) and b.txt second with type 0 (open), the
            // same rule as for dropped files.
            QCOMPARE(
                f.dm.cdCommands.lookupValue(TableField::Id, ids[0], TableField::TargetId).toInt(),
                exe);
            QCOMPARE(f.dm.cdCommands.lookupValue(TableField::Id, ids[0], TableField::Type).toInt(),
                     1);
            QCOMPARE(
                f.dm.cdCommands.lookupValue(TableField::Id, ids[1], TableField::TargetId).toInt(),
                txt);
            QCOMPARE(f.dm.cdCommands.lookupValue(TableField::Id, ids[1], TableField::Type).toInt(),
                     0);
        }
        QCOMPARE(f.dm.cdFile.lookupValue(TableField::Id, exe, TableField::FolderId).toInt(),
                 kInstall);
        QCOMPARE(f.dm.cdFile.lookupValue(TableField::Id, txt, TableField::FolderId).toInt(),
                 kInstall);
    }

    void filesOfAnotherPackageAreNotAccepted() {
        Fixture f;
        const int folder = f.addPackage(2);
        f.addFile(folder, "D:\\x\\run.exe");
        f.select(TFolderTreeSync::FolderNode(f.d, folder));
        f.list.topLevelItem(1)->setSelected(true);
        // Package 2's file may go onto package 2's stage but not onto package 1's, and a forced
        // drop there adds no command.
        QVERIFY(!f.view->CanDrop(TProjectTree::Side::List, &f.tree, f.stageNode(0, 1)));
        QVERIFY(f.view->CanDrop(TProjectTree::Side::List, &f.tree, f.stageNode(0, 2)));
        QVERIFY(!f.view->Drop(TProjectTree::Side::List, &f.tree, f.stageNode(0, 1)));
        QCOMPARE(f.rowCount(f.dm.cdCommands), 0);
        // Stale entries are not accepted either.
        f.d.ClipboardEntries() = QStringList{"OPER_TYPE=0;OBJECT_TYPE=11;ID=99999",
                                             "OPER_TYPE=0;OBJECT_TYPE=15;ID=99998"};
        QVERIFY(!f.stage(0, 2)->CanPaste());
    }

    void cutAndCopyCommandsBetweenStages_data() {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("targetPackage");
        QTest::newRow("cut to another stage") << true << 1;
        QTest::newRow("copy to another stage") << false << 1;
        QTest::newRow("cut to another package") << true << 2;
        QTest::newRow("copy to another package") << false << 2;
    }
    void cutAndCopyCommandsBetweenStages() {
        QFETCH(bool, cut);
        QFETCH(int, targetPackage);
        Fixture f;
        f.addPackage(2);
        const int file = f.addFile(kInstall, "C:\\src\\app.exe");
        // Type 3, parameters "/s" and hidden are set so the test can check that cut and copy keep
        // all of them.
        const int moved = f.addCommand(1, 0, 1, file, 3);
        f.dm.cdCommands.locate(TableField::Id, moved);
        f.dm.cdCommands.edit();
        f.dm.cdCommands.setValue(TableField::Params, "/s");
        f.dm.cdCommands.setValue(TableField::Hidden, true);
        f.dm.cdCommands.post();
        const int stays = f.addCommand(1, 0, 2);
        // The target stage already holds `before`, so the pasted command lands second and gets
        // sequence 2.
        const int before = f.addCommand(1, 3, 1); // the target stage is not empty
        f.addCommand(2, 3, 1);
        f.select(f.stageNode(0));
        f.selectListIds({moved});
        if (cut)
            f.view->Cut(TProjectTree::Side::List);
        else
            f.view->Copy(TProjectTree::Side::List);
        QCOMPARE(
            f.d.ClipboardEntries(),
            QStringList{
                QStringLiteral("OPER_TYPE=%1;OBJECT_TYPE=15;ID=%2").arg(cut ? 0 : 1).arg(moved)});
        f.select(f.stageNode(3, targetPackage));
        if (targetPackage != 1) {
            QVERIFY(!f.view->CanPasteIntoSelected());
            // Even when asked directly, another package's stage takes nothing.
            f.stage(3, targetPackage)->Paste(nullptr);
            QCOMPARE(f.order(1, 0), (QList<int>{moved, stays}));
            QCOMPARE(f.order(2, 3).size(), 1);
            return;
        }
        f.view->PasteIntoSelected();
        const QList<int> target = f.order(1, 3);
        QCOMPARE(target.size(), 2);
        QCOMPARE(target[0], before);
        const int landed = target[1];
        // A cut moves the same row, so the id stays; a copy makes a new row with a new id.
        QCOMPARE(landed == moved, cut);
        QCOMPARE(f.order(1, 0), (cut ? QList<int>{stays} : QList<int>{moved, stays}));
        TMemTable& c = f.dm.cdCommands;
        QVERIFY(f.commandExists(landed));
        QCOMPARE(c.asInteger(TableField::Sequence), 2); // count of the stage + 1
        QCOMPARE(c.asInteger(TableField::TargetId), file);
        QCOMPARE(c.asInteger(TableField::Type), 3);
        QCOMPARE(c.asString(TableField::Params), QString("/s"));
        QVERIFY(c.asBoolean(TableField::Hidden));
        QCOMPARE(f.listIds(), target);
        // The entries stay: a second paste of a cut moves the command again, to the end.
        QVERIFY(f.view->CanPasteIntoSelected());
        if (cut) {
            f.select(f.stageNode(1));
            f.view->PasteIntoSelected();
            QCOMPARE(f.order(1, 1), QList<int>{moved});
            QCOMPARE(f.order(1, 3), QList<int>{before});
        }
    }

    void dragCommandOntoAnotherStageNode() {
        Fixture f;
        const int a = f.addCommand(1, 1, 1);
        const int b = f.addCommand(1, 1, 2);
        f.select(f.stageNode(1));
        // Both commands are dragged together, to test that they keep their order a, b in the new
        // stage.
        f.selectListIds({a, b});
        // The heading takes no drop; a stage of the package does.
        QVERIFY(!f.view->CanDrop(TProjectTree::Side::List, &f.tree, f.heading()));
        // After the drop the target stage becomes current and its list shows the moved commands.
        QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.tree, f.stageNode(0)));
        QCOMPARE(f.order(1, 0), (QList<int>{a, b}));
        QVERIFY(f.order(1, 1).isEmpty());
        QCOMPARE(f.tree.currentItem(), f.stageNode(0));
        QCOMPARE(f.listIds(), (QList<int>{a, b}));
    }

    void deleteCommandsFromTheList() {
        Fixture f;
        const int a = f.addCommand(1, 2, 1);
        const int b = f.addCommand(1, 2, 2);
        const int c = f.addCommand(1, 2, 3);
        TMemTable& o = f.dm.cdOptionals;
        o.append();
        // An optional-components row for b (object type 15) must go when b is deleted.
        o.setValue(TableField::Id, b);
        o.setValue(TableField::ObjectType, 15);
        o.post();
        f.select(f.stageNode(2));
        f.selectListIds({a, b});
        f.view->Delete(TProjectTree::Side::List);
        QCOMPARE(f.order(1, 2), QList<int>{c});
        QCOMPARE(f.listIds(), QList<int>{c});
        QVERIFY(!o.lookupValue(TableField::Id, b, TableField::Id).isValid());
        // The one left keeps its number (no renumbering), and a new one counts the stage.
        QCOMPARE(f.dm.cdCommands.lookupValue(TableField::Id, c, TableField::Sequence).toInt(), 3);
        // With one command left, the new one gets 2 (count of the stage plus one), below c's 3, so
        // it lists before c: {d, c}.
        const int d = f.stage(2)->AppendCommand(-2, 0, -1, "x", false, {});
        QCOMPARE(f.dm.cdCommands.lookupValue(TableField::Id, d, TableField::Sequence).toInt(), 2);
        QCOMPARE(f.listIds(), (QList<int>{d, c}));
    }

    void deletingTheHeadingDeletesThePackagesCommands() {
        Fixture f;
        f.addPackage(2);
        // Package 1 gets one command in each stage and a second one in stage 1 with an optional
        // row; package 2's command must survive.
        for (int stage = 0; stage < 4; ++stage)
            f.addCommand(1, stage, 1);
        const int optional = f.addCommand(1, 1, 2);
        const int kept = f.addCommand(2, 0, 1);
        TMemTable& o = f.dm.cdOptionals;
        o.append();
        o.setValue(TableField::Id, optional);
        o.setValue(TableField::ObjectType, 15);
        o.post();
        f.select(f.heading(1));
        // Deleting the heading removes package 1's five commands and the optional row, and clears
        // package 1's Commands flag; package 2's heading and flag stay.
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.heading(1));
        QVERIFY(f.heading(2));
        QCOMPARE(f.rowCount(f.dm.cdCommands), 1);
        QVERIFY(f.commandExists(kept));
        QVERIFY(!o.lookupValue(TableField::Id, optional, TableField::Id).isValid());
        QVERIFY(f.dm.cdPackage.locate(TableField::Id, 1));
        QVERIFY(!f.dm.cdPackage.asBoolean(TableField::Commands));
        QVERIFY(f.dm.cdPackage.locate(TableField::Id, 2));
        QVERIFY(f.dm.cdPackage.asBoolean(TableField::Commands));
    }

    void propertiesDialog_data() {
        QTest::addColumn<bool>("fileTarget");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("file target, OK") << true << true;
        QTest::newRow("text target, OK") << false << true;
        QTest::newRow("text target, cancel") << false << false;
    }
    void propertiesDialog() {
        QFETCH(bool, fileTarget);
        QFETCH(bool, confirm);
        Fixture f;
        const int file = f.addFile(kInstall, "C:\\src\\old.exe");
        // A second file, so a confirmed file-target edit can switch the target to `other`.
        const int other = f.addFile(kInstall, "C:\\src\\new.bat");
        const int id = f.addCommand(1, 1, 1, fileTarget ? file : -2, 1,
                                    fileTarget ? QString("old.exe") : "<TEMP>\\x.bat");
        f.dm.cdCommands.locate(TableField::Id, id);
        f.dm.cdCommands.edit();
        f.dm.cdCommands.setValue(TableField::Params, "-a");
        f.dm.cdCommands.setValue(TableField::Hidden, true);
        f.dm.cdCommands.post();
        f.select(f.stageNode(1));
        int seenTarget = 0, seenAction = -1;
        QString seenText, seenParams;
        bool seenHidden = false, seenFolders = true;
        // Records the values the dialog opens with and then returns the new ones; a text target
        // keeps -2 because targetId is left alone.
        f.editors.command = [&](TCommandProperties& v) {
            seenTarget = v.targetId;
            seenText = v.url;
            seenFolders = v.allowFolders;
            seenAction = v.action;
            seenParams = v.params;
            seenHidden = v.hidden;
            if (fileTarget) {
                v.targetId = other;
                v.url = "new.bat";
            } else {
                v.url = "http://example.org/";
            }
            v.action = 4;
            v.params = "-b";
            v.hidden = false;
            return confirm;
        };
        // A double click on the command in the list opens the properties dialog.
        f.view->ListDoubleClicked(f.listItemOf(id));
        QCOMPARE(seenTarget, fileTarget ? file : -2);
        QCOMPARE(seenText, fileTarget ? QString("old.exe") : "<TEMP>\\x.bat");
        QVERIFY(!seenFolders);
        QCOMPARE(seenAction, 1);
        QCOMPARE(seenParams, QString("-a"));
        QVERIFY(seenHidden);

        TMemTable& c = f.dm.cdCommands;
        QVERIFY(f.commandExists(id));
        // After OK the url is the text the dialog returned; after Cancel the stored
        // "<TEMP>\\x.bat" stays, and for a file target the stored caption is the file name.
        const QString caption = !confirm     ? "<TEMP>\\x.bat"
                                : fileTarget ? "new.bat"
                                             : "http://example.org/";
        QCOMPARE(c.asInteger(TableField::TargetId), fileTarget ? (confirm ? other : file) : -2);
        QCOMPARE(c.asInteger(TableField::Type), confirm ? 4 : 1);
        QCOMPARE(c.asString(TableField::Params), confirm ? QString("-b") : "-a");
        // The row was stored hidden and the dialog returns not hidden, so Hidden equals !confirm.
        QCOMPARE(c.asBoolean(TableField::Hidden), !confirm);
        QCOMPARE(c.asString(TableField::Url), caption);
        // The list was refilled with the new values.
        QTreeWidgetItem* item = f.listItemOf(id);
        QVERIFY(item);
        QCOMPARE(item->text(0), caption);
        QCOMPARE(item->text(1), f.d.NamedLists().fileActionType(confirm ? 4 : 1));
        // The command's menu offers the same dialog.
        auto menu = f.menuOf(item);
        QAction* property = menu->findChild<QAction*>("miProperty");
        QVERIFY(property);
        QCOMPARE(property->text(), QString("属性(&P)"));
    }
};

// QTEST_MAIN creates the QApplication that the tree and list widgets need.
QTEST_MAIN(TstCommandNodes)
#include "tst_commandnodes.moc"
