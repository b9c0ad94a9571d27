// Undo and redo of what a user does through the project tree and list: each kind of step done,
// undone and redone, with every table compared byte for byte through the snapshot writer; and
// files dropped from a file manager.
#include "project/folderrules.h"
#include "project/registryrules.h"
#include "project/tablesnapshot.h"
#include "tree/filenodes.h"
#include "tree/foldernodes.h"
#include "tree/registrynodes.h"
#include "treefixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

constexpr int kInstall = 1002; // "<INSTALL>" of a blank project
constexpr int kDesktop = 1004; // "<DESKTOP>"

// Concatenates the snapshot of every project table and the parameter text, so two images are equal
// only when all tables and parameters match byte for byte.
QByteArray image(TSetupData& d) {
    QByteArray bytes;
    for (TMemTable* t : d.ProjectTables())
        bytes += TableSnapshot::save(*t);
    return bytes + d.Params().text().toUtf8();
}

// Creates the missing parent folders and a one-byte file, so the rules adding a file find a real
// file on disk.
void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// A project with folders bin (two files, a shortcut on the desktop to one of them) and doc.
struct Fixture : TreeFixture {
    // Holds the source files for the whole life of the fixture, since file rows point at these
    // paths.
    QTemporaryDir tmp;
    // Row ids filled in by the constructor: the two folders, the two file rows, and the registry
    // key.
    int bin = 0, doc = 0, exe = 0, txt = 0, key = 0;

    Fixture() {
        writeFile(tmp.filePath("src/a.exe"));
        writeFile(tmp.filePath("src/b.txt"));
        TFolderRules rules(d);
        bin = rules.addSubfolder(kInstall, "bin", 0);
        doc = rules.addSubfolder(kInstall, "doc", 0);
        rules.addFile(bin, tmp.filePath("src/a.exe"), false);
        rules.addFile(bin, tmp.filePath("src/b.txt"), false);
        // addFile does not return the new id, so the row is looked up by its full source path;
        // front() expects exactly that row to exist.
        exe = d.Files()
                  ->rowsWhere(TableField::FileName, tmp.filePath("src/a.exe"))
                  .front()
                  .asInteger(TableField::Id);
        txt = d.Files()
                  ->rowsWhere(TableField::FileName, tmp.filePath("src/b.txt"))
                  .front()
                  .asInteger(TableField::Id);
        rules.addShortcut(kDesktop, "App", exe, exe, 0, QString(), QString());
        // Finds or creates the key path under HKEY_CURRENT_USER and returns the id of its last
        // key.
        key = TRegistryRules(d).findOrAddKeyPath(1, "HKEY_CURRENT_USER", "Software\\Vexor");
        // The rows were added through the rules directly, so the tree must be rebuilt to show
        // them.
        view->rebuildTree();
        // The built state counts as saved, so each test can check that undoing its one step makes
        // the project unmodified again.
        d.SetModified(false);
    }

    // The list shows the folder selected in the tree, so callers select that folder first; ids
    // with no list item are skipped.
    void selectListItems(const QList<int>& fileIds) {
        list.clearSelection();
        for (int id : fileIds)
            if (QTreeWidgetItem* item = listItem<TsoFile>(id))
                item->setSelected(true);
    }
};

// One user action per value; each is performed through the view or its menus and becomes one data
// row.
enum Step {
    DeleteFolderInTree,
    DeleteFilesInList,
    AddSubfolderFromMenu,
    RenameInPlace,
    CopyPasteFolder,
    CutPasteFile,
    DragFileOntoFolder,
    PropertiesOk,
    SmartImport,
    DropFromFileManager,
    AddRegistryKey,
};

} // namespace
// Registers Step with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Step)

class TstUndo : public QObject {
    Q_OBJECT

    static void perform(Fixture& f, Step step) {
        // A failing QVERIFY here returns only from perform; the caller's own checks on errors and
        // on the changed image then fail the row.
        switch (step) {
        case DeleteFolderInTree:
            f.select(f.treeNode<TsoFolder>(f.bin));
            f.view->Delete(TProjectTree::Side::Tree);
            break;
        case DeleteFilesInList:
            f.select(f.treeNode<TsoFolder>(f.bin));
            f.selectListItems({f.exe, f.txt});
            f.view->Delete(TProjectTree::Side::List);
            break;
        case AddSubfolderFromMenu:
            QVERIFY(TreeFixture::trigger(f.treeNode<TsoFolder>(f.bin), "miAddFolder"));
            break;
        case RenameInPlace:
            f.select(f.treeNode<TsoFolder>(f.bin));
            // Ends an in-place edit of bin with the new text, as if the user had typed it.
            f.view->RenameFinished(&f.tree, f.treeNode<TsoFolder>(f.bin), "tools");
            break;
        case CopyPasteFolder:
            f.select(f.treeNode<TsoFolder>(f.bin));
            f.view->Copy(TProjectTree::Side::Tree);
            f.select(f.treeNode<TsoFolder>(f.doc));
            // Pastes into the node selected at paste time, which is why doc is selected between
            // copy and paste.
            f.view->PasteIntoSelected();
            break;
        case CutPasteFile:
            f.select(f.treeNode<TsoFolder>(f.bin));
            f.selectListItems({f.txt});
            // Only b.txt is selected in the list, so only that file is cut.
            f.view->Cut(TProjectTree::Side::List);
            f.select(f.treeNode<TsoFolder>(f.doc));
            f.view->PasteIntoSelected();
            break;
        case DragFileOntoFolder:
            f.select(f.treeNode<TsoFolder>(f.bin));
            f.selectListItems({f.exe});
            // The list is the drag source and the doc node in the tree is the target; Drop returns
            // whether the drop was accepted.
            QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.tree, f.treeNode<TsoFolder>(f.doc)));
            break;
        case PropertiesOk:
            // Stands in for the folder properties dialog: it edits whatever Folders row is current
            // when it runs and returns true, as if OK had been pressed.
            f.editors.folder = [](TSetupData& data, const QString&, bool, bool) {
                data.Folders()->setValue(TableField::DisplayName, "binaries");
                return true;
            };
            f.select(f.treeNode<TsoFolder>(f.bin));
            // Double-clicking the selected tree node opens its properties through the editor set
            // above.
            f.view->TreeDoubleClicked();
            break;
        case SmartImport:
            // Stands in for the smart import dialog: imports the whole src folder with subfolders
            // into a new folder under doc.
            f.editors.import = [&f](TSmartImportOptions& o) {
                o.directory = f.tmp.filePath("src");
                o.includeSubFolders = true;
                o.intoNewFolder = true;
                return true;
            };
            QVERIFY(TreeFixture::trigger(f.treeNode<TsoFolder>(f.doc), "miSmartImport"));
            break;
        case AddRegistryKey:
            QVERIFY(TreeFixture::trigger(f.treeNode<TsoRegistryKey>(f.key), "miAddRegKey"));
            break;
        case DropFromFileManager:
            // Drops a folder and a file inside that folder together onto doc.
            QVERIFY(f.view->DropFiles(&f.tree, f.treeNode<TsoFolder>(f.doc),
                                      {f.tmp.filePath("src"), f.tmp.filePath("src/a.exe")}));
            break;
        }
    }

private slots:
    // Each row pairs a step with the exact undo caption the history must show for it.
    void stepGoesBackAndForth_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("caption");
        QTest::newRow("delete folder") << DeleteFolderInTree << QString::fromUtf8("删除文件夹 bin");
        QTest::newRow("delete files") << DeleteFilesInList << QString::fromUtf8("删除 2 项");
        QTest::newRow("add subfolder")
            << AddSubfolderFromMenu << QString::fromUtf8("添加文件夹 bin");
        QTest::newRow("rename") << RenameInPlace << QString::fromUtf8("重命名文件夹 bin");
        QTest::newRow("copy and paste") << CopyPasteFolder << QString::fromUtf8("粘贴到文件夹 doc");
        QTest::newRow("cut and paste") << CutPasteFile << QString::fromUtf8("粘贴到文件夹 doc");
        QTest::newRow("drag and drop")
            << DragFileOntoFolder << QString::fromUtf8("拖放到文件夹 doc");
        QTest::newRow("properties") << PropertiesOk << QString::fromUtf8("修改文件夹 bin");
        QTest::newRow("smart import") << SmartImport << QString::fromUtf8("添加智能导入 doc");
        QTest::newRow("files dropped")
            << DropFromFileManager << QString::fromUtf8("拖入文件到文件夹 doc");
        QTest::newRow("registry key") << AddRegistryKey << QString::fromUtf8("增加项 Vexor");
    }

    void stepGoesBackAndForth() {
        QFETCH(Step, step);
        QFETCH(QString, caption);
        Fixture f;
        const QByteArray before = image(f.d);
        perform(f, step);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        const QByteArray after = image(f.d);
        // The step must change the image, otherwise the undo and redo comparisons would prove
        // nothing.
        QVERIFY(after != before);
        TUndoStack& history = f.d.UndoStack();
        // Everything one action changes goes into a single history entry.
        QCOMPARE(history.count(), 1);
        QCOMPARE(history.undoCaption(), caption);
        QVERIFY(f.d.Modified());

        f.d.Undo();
        QCOMPARE(image(f.d), before);
        // Undo returns to the state the fixture marked as saved, so the project reads as
        // unmodified again.
        QVERIFY(!f.d.Modified());
        // The tree shows the rows again.
        QVERIFY(f.treeNode<TsoFolder>(f.bin));
        // After undo the tree is rebuilt from the restored rows: bin is found again under its old
        // name, even after the delete and rename steps.
        QCOMPARE(f.treeNode<TsoFolder>(f.bin)->text(0), QString("bin"));

        f.d.Redo();
        QCOMPARE(image(f.d), after);
        QVERIFY(f.d.Modified());
        // Undoing once more after a redo must again give the exact starting image.
        f.d.Undo();
        QCOMPARE(image(f.d), before);
    }

    // Undo keeps the selected node when it still exists, else selects its nearest ancestor.
    void selectionSurvivesUndo() {
        Fixture f;
        QTreeWidgetItem* bin = f.treeNode<TsoFolder>(f.bin);
        f.select(bin);
        // Renaming keeps the node, so after undo bin stays current and the list still shows its
        // files.
        f.view->RenameFinished(&f.tree, bin, "tools");
        f.d.Undo();
        QCOMPARE(f.tree.currentItem(), f.treeNode<TsoFolder>(f.bin));
        QCOMPARE(f.listNames().contains("a.exe"), true);

        QVERIFY(TreeFixture::trigger(f.treeNode<TsoFolder>(f.bin), "miAddFolder"));
        // The new folder is the only child of bin, so the first row with bin as parent is it.
        const int added =
            f.d.Folders()->rowsWhere(TableField::ParentId, f.bin).front().asInteger(TableField::Id);
        f.select(f.treeNode<TsoFolder>(added));
        // Undo removes the selected folder, so the selection falls back to its parent bin.
        f.d.Undo();
        QCOMPARE(f.tree.currentItem(), f.treeNode<TsoFolder>(f.bin));
    }

    // A cancelled dialog and a refused rename make no step.
    void nothingChangedIsNoStep() {
        Fixture f;
        f.select(f.treeNode<TsoFolder>(f.bin));
        f.view->TreeDoubleClicked(); // no answer: Cancel
        // A name with a slash is refused: it records one error (the cancelled dialog records none)
        // and, like the cancel, leaves the history empty.
        f.view->RenameFinished(&f.tree, f.treeNode<TsoFolder>(f.bin), "a/b");
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(f.d.UndoStack().count(), 0);
    }

    // Files and folders dragged from a file manager: accepted on folders (tree nodes, list
    // items, the list's empty area under a folder), refused elsewhere; dropped through the
    // views' real drop events.
    void dropFromFileManager() {
        Fixture f;
        writeFile(f.tmp.filePath("drop/sub/c.txt"));
        writeFile(f.tmp.filePath("drop/d.txt"));
        QMimeData mime;
        // Two local URLs and one web URL, to check that only local ones are kept.
        mime.setUrls({QUrl::fromLocalFile(f.tmp.filePath("drop")),
                      QUrl::fromLocalFile(f.tmp.filePath("src/b.txt")),
                      QUrl("https://example.org/x.txt")});
        // LocalPaths keeps the local files in their order and drops the https URL.
        QCOMPARE(TProjectTree::LocalPaths(&mime),
                 QStringList({f.tmp.filePath("drop"), f.tmp.filePath("src/b.txt")}));

        // The tree has to be shown and exposed so item rectangles, and so the event positions, are
        // real.
        f.tree.resize(400, 600);
        f.tree.expandAll();
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        // Qt delivers moves and drops to the widget that accepted the drag's entering.
        auto send = [&](QTreeWidgetItem* target, QEvent::Type type) {
            f.tree.scrollToItem(target);
            const QPoint at = f.tree.visualItemRect(target).center();
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.tree.viewport(), &enter);
            // A refused enter ends the drag; no move or drop is sent.
            if (!enter.isAccepted())
                return false;
            if (type == QEvent::Drop) {
                QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(f.tree.viewport(), &drop);
                return drop.isAccepted();
            }
            QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.tree.viewport(), &move);
            return move.isAccepted();
        };
        // The project node takes no files; a folder does.
        QVERIFY(!send(f.tree.topLevelItem(0), QEvent::DragMove));
        QTreeWidgetItem* doc = f.treeNode<TsoFolder>(f.doc);
        QVERIFY(send(doc, QEvent::DragMove));
        QVERIFY(send(doc, QEvent::Drop));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        // The dropped folder becomes a subfolder of doc named drop; the query matches two fields
        // joined by ";" against two values.
        const int drop =
            f.d.Folders()
                ->rowsWhere(TableField::ParentId + ";" + TableField::DisplayName, {f.doc, "drop"})
                .front()
                .asInteger(TableField::Id);
        // drop holds only d.txt directly, since c.txt goes into a subfolder of its own; doc gets
        // b.txt directly.
        QCOMPARE(f.d.Files()->rowsWhere(TableField::FolderId, drop).size(), std::size_t(1));
        QCOMPARE(f.d.Files()->rowsWhere(TableField::FolderId, f.doc).size(), std::size_t(1));
        QVERIFY(f.treeNode<TsoFolder>(drop));
        // The whole drop, folders and files, is one history entry.
        QCOMPARE(f.d.UndoStack().count(), 1);

        // A file list item is no folder; the list's empty area stands for the shown folder.
        f.select(f.treeNode<TsoFolder>(f.bin));
        QVERIFY(!f.view->FileDropTarget(&f.list, f.listItem<TsoFile>(f.exe)));
        // A null item stands for the list's empty area and maps to the folder the list shows, bin.
        QCOMPARE(f.view->FileDropTarget(&f.list, nullptr)->Id(), f.bin);
        // DropFiles refuses a file item as its target.
        QVERIFY(!f.view->DropFiles(&f.list, f.listItem<TsoFile>(f.exe), {f.tmp.filePath("x")}));
    }
};

QTEST_MAIN(TstUndo)
#include "tst_undo.moc"
