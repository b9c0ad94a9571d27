// Folder, file and shortcut nodes on real tree and list widgets: the files heading and its
// special folder menu, subfolders, adding files, smart import, the list, cut / copy / paste,
// drag and drop, renames, properties and deletion.
#include "base/errors.h"
#include "gui/commonimages.h"
#include "gui/guiservices.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "testpe.h"
#include "tree/filenodes.h"
#include "tree/foldernodes.h"
#include "tree/foldertreesync.h"
#include "tree/projecttree.h"
#include "treefixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The tests rely on these exact ids for package 1's three top-level folders. The special folder
// menu's tags 1 to 3 add these same folders, which is why those entries start disabled.
constexpr int kInstall = 1002;  // "<INSTALL>" of a blank project
constexpr int kPrograms = 1003; // "<PROGRAMS>"
constexpr int kDesktop = 1004;  // "<DESKTOP>"

// The parent directories are created first, so nested names such as "sub/c.txt" work. On a failed
// open, QVERIFY2 returns from this helper only, and the test is marked failed.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Builds an in-memory PE image without resources that exports DllRegisterServer. addFiles expects
// a file with this content to be stored with its Register flag set.
QByteArray selfRegisteringDll() {
    TestPe::Builder b;
    b.withResources = false;
    b.exports = {"DllRegisterServer"};
    return b.build();
}

// findChild searches recursively by object name, so entries inside submenus (the special folder
// tags, for example) are found from the top menu. It returns null when there is no such entry,
// which folderMenuEntries uses to check that an entry is absent.
QAction* findAction(QMenu* menu, const QString& name) {
    return menu->findChild<QAction*>(name);
}

// Fixture adds helpers on top of TreeFixture. They write rows straight into the cdPackage,
// cdFolder, cdFile and cdShortCut tables, bypassing the nodes' own operations, and map folder ids
// to tree nodes and folder objects.
struct Fixture : TreeFixture {

    // A second package with a custom top-level folder; returns that folder's id.
    int addPackageWithFolder(int packageId) {
        // Writes a package row with the given id, parent 0 and its Files flag on. It then adds a
        // top-level "<CUSTOM>" folder whose DisplayName holds a path, and rebuilds the tree so the
        // new package's heading and folder node appear.
        TMemTable& p = dm.cdPackage;
        p.append();
        p.setValue(TableField::Id, packageId);
        p.setValue(TableField::ParentId, 0);
        p.setValue(TableField::Name, "Extra");
        p.setValue(TableField::Files, true);
        p.post();
        TMemTable& f = dm.cdFolder;
        f.append();
        // The table hands out the id on append, so it is read before the row is posted.
        const int id = f.asInteger(TableField::Id);
        f.setValue(TableField::PackageId, packageId);
        f.setValue(TableField::ParentId, 0);
        f.setValue(TableField::Name, "<CUSTOM>");
        f.setValue(TableField::DisplayName, "D:\\Extra");
        f.setValue(TableField::UninstallOption, 0);
        f.post();
        view->rebuildTree();
        return id;
    }

    // The flags match what adding through the menu produces for a plain file (visible,
    // uninstalled, not registered, replace option 0). The tree is not refreshed, so a folder's
    // list shows the row only after that folder is selected.
    int addFileRow(int folderId, const QString& path) {
        TMemTable& t = dm.cdFile;
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::FolderId, folderId);
        t.setValue(TableField::FileName, path);
        t.setValue(TableField::Visible, true);
        t.setValue(TableField::ReadOnly, false);
        t.setValue(TableField::Register, false);
        t.setValue(TableField::Uninstall, true);
        t.setValue(TableField::ReplaceOption, 0);
        t.post();
        return id;
    }

    // A target of -2 goes with a Url (a web link or "<UNINSTALL>"). Other targets are a file id or
    // a folder id. Icon file and index -1 stand for the default icon that a new shortcut starts
    // with.
    int addShortcutRow(int folderId, const QString& name, int target, const QString& url = {}) {
        TMemTable& t = dm.cdShortCut;
        t.append();
        const int id = t.asInteger(TableField::Id);
        t.setValue(TableField::FolderId, folderId);
        t.setValue(TableField::DisplayName, name);
        t.setValue(TableField::TargetId, target);
        t.setValue(TableField::IconFileId, -1);
        t.setValue(TableField::IconIndex, -1);
        t.setValue(TableField::Url, url);
        t.post();
        return id;
    }

    QTreeWidgetItem* filesHeading(int packageId = 1) { return treeNode<TsoFiles>(packageId); }
    // Returns null once the folder's node is gone; the deletion tests rely on this.
    QTreeWidgetItem* node(int folderId) { return TFolderTreeSync::FolderNode(d, folderId); }
    TsoFolder* folder(int folderId) {
        // The cast assumes the node belongs to a folder, so pass only folder ids here.
        return static_cast<TsoFolder*>(TSetupObject::objectOf(node(folderId)));
    }
    int subfolderId(int parentId, const QString& name) {
        // The filter is cleared so locate sees every folder. A match leaves the cursor on that
        // row, which newFoldersAreNumbered reads right after. A miss returns 0, which callers
        // check with QVERIFY.
        dm.cdFolder.setFiltered(false);
        return dm.cdFolder.locate("Parent_id;DisplayName", {parentId, name})
                   ? dm.cdFolder.asInteger(TableField::Id)
                   : 0;
    }
    void selectListItems(const QStringList& texts) {
        // The old selection is cleared first, so exactly the named items end up selected. Delete,
        // properties and drops from the list act on that selection.
        list.clearSelection();
        for (const QString& t : texts) {
            QTreeWidgetItem* item = listItemWithText(t);
            QVERIFY2(item, qPrintable(t));
            item->setSelected(true);
        }
    }
    // On success the table's cursor stays on the row, and the tests read its fields right after
    // this call.
    bool rowExists(TMemTable& t, int id) { return exists(&t, id); }
    int countWhere(TMemTable& t, const char* field, int value) {
        int n = 0;
        // The scan ends at eof, so callers must locate a row again before reading fields.
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next())
            n += t.asInteger(field) == value ? 1 : 0;
        return n;
    }
};

} // namespace

// Each test builds its own Fixture, so no table rows, clipboard entries or editor stubs carry over
// between tests.
class TstFolderNodes : public QObject {
    Q_OBJECT

private slots:
    void filesHeadingShowsTheTopLevelFolders() {
        Fixture f;
        QTreeWidgetItem* heading = f.filesHeading();
        QVERIFY(heading);
        QCOMPARE(heading->text(0), QString("文件"));
        QVERIFY(heading->isExpanded());
        // The heading itself may only be deleted.
        QCOMPARE(TSetupObject::objectOf(heading)->Options(), quint8(SoOption::Delete));
        QCOMPARE(f.childTexts(heading),
                 (QStringList{"应用程序文件夹", "用户的“程序”菜单", "用户的桌面"}));
        auto* install = static_cast<TSoItem*>(f.node(kInstall));
        QCOMPARE(install->imageIndex(), CommonImages::Folder);
        QCOMPARE(install->selectedIndex(), CommonImages::FolderSelected);
        QCOMPARE(f.folder(kInstall)->Options(), quint8(SoOption::Delete | SoOption::Paste));
        // The entry names only the type and the id. Copy later prefixes it with an operation, as
        // copyPasteMergesFolders shows.
        QCOMPARE(f.folder(kInstall)->GetClipboardEntry(), QString("OBJECT_TYPE=10;ID=1002"));
        // A subfolder may be cut, copied, deleted, renamed and pasted into.
        TsoFolder* sub = f.folder(kInstall)->NewSubfolder();
        QVERIFY(sub);
        QCOMPARE(sub->Options(), quint8(31));
    }

    // The tag is the menu action's data value. uninstallOption is the value expected in the new
    // folder row: 1 for the system and temporary folders, 0 for the custom one. The cancelled row
    // never reads it.
    void specialFolderMenu_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("uninstallOption");
        QTest::newRow("system folder") << 4 << true << "<SYSTEM>"
                                       << "系统文件夹" << 1;
        QTest::newRow("temporary folder") << 19 << true << "<TEMP>"
                                          << "临时文件夹" << 1;
        QTest::newRow("custom folder") << 20 << true << "<CUSTOM>"
                                       << "D:\\Data" << 0;
        QTest::newRow("custom folder cancelled") << 20 << false << ""
                                                 << "" << -1;
    }

    void specialFolderMenu() {
        QFETCH(int, tag);
        QFETCH(bool, confirm);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, uninstallOption);
        Fixture f;
        QTreeWidgetItem* heading = f.filesHeading();
        auto menu = f.menuOf(heading);
        QMenu* special = menu->findChild<QMenu*>("miAddSpecialFolder");
        QVERIFY(special);
        // The special folder submenu is the first entry of the heading's menu. It has twenty
        // entries tagged 1 to 20 in order, each captioned from NamedLists.
        QCOMPARE(menu->actions().first(), special->menuAction());
        QCOMPARE(special->actions().size(), 20);
        for (int t = 1; t <= 20; ++t) {
            QAction* a = special->actions()[t - 1];
            QCOMPARE(a->data().toInt(), t);
            QCOMPARE(a->text(), f.d.NamedLists().specialFolderName(t));
            QCOMPARE(a->isEnabled(), t > 3); // install, programs and desktop exist
        }
        // Stands in for the folder dialog. It writes a path into the current folder row and
        // returns confirm, so the cancelled row can show that nothing is kept.
        f.editors.folder = [&](TSetupData& data, const QString&, bool, bool) {
            data.Folders()->setValue(TableField::DisplayName, "D:\\Data");
            return confirm;
        };
        // Row count taken before the trigger, so that a cancel can be shown to add no row.
        const int folders = f.dm.cdFolder.rowCount();
        findAction(menu.get(), QString("miSpecialFolder%1").arg(tag))->trigger();
        // A cancelled custom folder opens the dialog once with its caption and leaves neither a
        // row nor a node.
        if (!confirm) {
            QCOMPARE(f.editors.calls, QStringList{"folder:自定义文件夹"});
            QCOMPARE(f.dm.cdFolder.rowCount(), folders);
            QCOMPARE(heading->childCount(), 3);
            return;
        }
        QCOMPARE(f.dm.cdFolder.rowCount(), folders + 1);
        // Locating by Name leaves the cursor on the new row for the reads that follow.
        QVERIFY(f.dm.cdFolder.locate(TableField::Name, name));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::PackageId), 1);
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::ParentId), 0);
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::UninstallOption), uninstallOption);
        // The new folder is appended as the heading's fourth child. A special folder's caption
        // comes from its name, and the custom folder's caption comes from the DisplayName the
        // dialog wrote.
        QCOMPARE(heading->childCount(), 4);
        QCOMPARE(heading->child(3)->text(0), caption);
        QVERIFY(TSetupObject::objectOf(heading->child(3))->Is<TsoFolder>());
        // The menu now disables that entry.
        auto again = f.menuOf(heading);
        QVERIFY(!findAction(again.get(), QString("miSpecialFolder%1").arg(tag))->isEnabled());
    }

    void deletedSpecialFolderCanBeAddedAgain() {
        Fixture f;
        // Deleting through the node's class removes both the row and the node, and the menu then
        // re-enables tag 1.
        TSetupObject::objectOf(f.node(kInstall))->Class().deleteItem(f.d, kInstall);
        QVERIFY(!f.node(kInstall));
        QVERIFY(!f.rowExists(f.dm.cdFolder, kInstall));
        auto menu = f.menuOf(f.filesHeading());
        QAction* install = findAction(menu.get(), "miSpecialFolder1");
        QVERIFY(install->isEnabled());
        install->trigger();
        QVERIFY(f.dm.cdFolder.locate(TableField::Name, "<INSTALL>"));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::UninstallOption),
                 0); // the application folder: 0
        // The re-added folder goes after the existing ones, not back to its old place.
        QCOMPARE(f.childTexts(f.filesHeading()),
                 (QStringList{"用户的“程序”菜单", "用户的桌面", "应用程序文件夹"}));
    }

    // Each trigger adds a subfolder under the selected folder. The first one gets the base name
    // and later ones a numeric suffix, giving the base name, then base+"1", then base+"2". Their
    // empty Name marks them as plain subfolders rather than special ones.
    void newFoldersAreNumbered() {
        Fixture f;
        f.view->SelectNode(f.node(kInstall));
        auto menu = f.menuOf(f.node(kInstall));
        QAction* newFolder = findAction(menu.get(), "miAddFolder");
        QVERIFY(newFolder);
        for (int i = 0; i < 3; ++i)
            newFolder->trigger();
        const QStringList names{"新文件夹", "新文件夹1", "新文件夹2"};
        QCOMPARE(f.childTexts(f.node(kInstall)), names);
        QVERIFY(f.node(kInstall)->isExpanded());
        for (const QString& n : names) {
            const int id = f.subfolderId(kInstall, n);
            QVERIFY(id);
            QCOMPARE(f.dm.cdFolder.asInteger(TableField::UninstallOption), 0);
            QCOMPARE(f.dm.cdFolder.asInteger(TableField::PackageId), 1);
            QVERIFY(f.dm.cdFolder.isNull(TableField::Name) ||
                    f.dm.cdFolder.asString(TableField::Name).isEmpty());
        }
        // The selected folder's list was refilled with them.
        QCOMPARE(f.listNames(), (QStringList{"上一层", "新文件夹", "新文件夹1", "新文件夹2"}));
        // Numbering looks at this folder only.
        f.folder(kDesktop)->NewSubfolder();
        QCOMPARE(f.childTexts(f.node(kDesktop)), QStringList{"新文件夹"});
    }

    // An empty value means the "Uninstall=" line is removed entirely. A missing line still shows
    // the entry, as "True" does.
    void folderMenuEntries_data() {
        QTest::addColumn<QString>("uninstall");
        QTest::addColumn<bool>("hasEntry");
        QTest::newRow("uninstaller") << "True" << true;
        QTest::newRow("no uninstaller") << "False" << false;
        QTest::newRow("missing value") << "" << true;
    }

    void folderMenuEntries() {
        QFETCH(QString, uninstall);
        QFETCH(bool, hasEntry);
        Fixture f;
        if (uninstall.isEmpty()) {
            // Every "Uninstall=" line is dropped, so that the parameter is missing rather than
            // empty.
            QStringList lines = f.d.Params().lines();
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString& l) { return l.startsWith("Uninstall="); }),
                        lines.end());
            f.d.SetParamLines(lines);
        } else {
            f.d.SetParam("Uninstall", uninstall);
        }
        auto menu = f.menuOf(f.node(kInstall));
        QMenu* add = menu->findChild<QMenu*>("miAdd");
        QVERIFY(add);
        QStringList addTexts;
        for (QAction* a : add->actions())
            addTexts << a->text();
        // The Add submenu holds four entries in this order on an ordinary folder.
        QCOMPARE(addTexts, (QStringList{"文件夹", "文件", "智能导入", "快捷方式"}));
        QVERIFY(findAction(menu.get(), "miProperty"));
        QAction* entry = findAction(menu.get(), "miAddUninstallShortcut");
        QCOMPARE(entry != nullptr, hasEntry);
        if (!entry)
            return;
        // The shortcut's display name is built from the product name, so the name is set before
        // the trigger.
        f.d.SetProductName("Demo");
        entry->trigger();
        QVERIFY(f.dm.cdShortCut.locate(TableField::FolderId, kInstall));
        QCOMPARE(f.dm.cdShortCut.asString(TableField::DisplayName), QString("卸载 Demo"));
        // An uninstall shortcut has no file target (-2) and carries "<UNINSTALL>" in its Url.
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::TargetId), -2);
        QCOMPARE(f.dm.cdShortCut.asString(TableField::Url), QString("<UNINSTALL>"));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::IconFileId), -1);
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::IconIndex), -1);
    }

    void addFiles() {
        QTemporaryDir tmp;
        // b.txt and B.TXT differ only in case. Only one row may result, whether the file system
        // keeps them apart or the second write overwrites the first.
        writeFile(tmp.filePath("b.txt"));
        writeFile(tmp.filePath("B.TXT"));
        writeFile(tmp.filePath("com.dll"), selfRegisteringDll());
        writeFile(tmp.filePath("ctl.ocx"));
        Fixture f;
        // The programs folder is selected first, so the later check proves that adding files
        // selects the target folder.
        f.view->SelectNode(f.node(kPrograms));
        // Six paths give three rows: com.dll is listed twice, B.TXT duplicates b.txt apart from
        // case, and gone.txt does not exist.
        QStringList chosen{tmp.filePath("com.dll"), tmp.filePath("b.txt"),
                           tmp.filePath("B.TXT"),   tmp.filePath("ctl.ocx"),
                           tmp.filePath("com.dll"), tmp.filePath("gone.txt")};
        // The file chooser service is replaced with a lambda that returns chosen, so no dialog is
        // shown.
        const ScopedService chooser(&GuiServices::fileChooser,
                                    GuiServices::FileChooser([&](QWidget*) { return chosen; }));
        auto menu = f.menuOf(f.node(kInstall));
        findAction(menu.get(), "miAddFile")->trigger();

        // One row per file, letter case ignored; a vanished file is not added.
        QCOMPARE(f.countWhere(f.dm.cdFile, "folder_id", kInstall), 3);
        // b.txt comes before B.TXT in chosen, so the first spelling is the one stored.
        QVERIFY(f.dm.cdFile.locate("folder_id;file_name", {kInstall, tmp.filePath("b.txt")}));
        QVERIFY(!f.dm.cdFile.locate("folder_id;file_name", {kInstall, tmp.filePath("B.TXT")}));
        QVERIFY(f.dm.cdFile.locate("folder_id;file_name", {kInstall, tmp.filePath("com.dll")}));
        // com.dll exports DllRegisterServer. ctl.ocx holds only "x" and is registered too.
        QCOMPARE(f.dm.cdFile.asBoolean(TableField::Register), true);
        QVERIFY(f.dm.cdFile.locate("folder_id;file_name", {kInstall, tmp.filePath("ctl.ocx")}));
        QCOMPARE(f.dm.cdFile.asBoolean(TableField::Register), true);
        // b.txt is located again, since the earlier locates moved the cursor away from it.
        QVERIFY(f.dm.cdFile.locate("folder_id;file_name", {kInstall, tmp.filePath("b.txt")}));
        QCOMPARE(f.dm.cdFile.asBoolean(TableField::Register), false);
        QCOMPARE(f.dm.cdFile.asBoolean(TableField::Visible), true);
        QCOMPARE(f.dm.cdFile.asBoolean(TableField::Uninstall), true);
        QCOMPARE(f.dm.cdFile.asInteger(TableField::ReplaceOption), 0);

        // The folder is selected and its list shows the files sorted by path.
        QCOMPARE(f.tree.currentItem(), f.node(kInstall));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "b.txt", "com.dll", "ctl.ocx"}));
        // Once a file is listed, the list switches to its own image list. An image index at or
        // beyond CommonImages::Count points at a per-file icon rather than a common one.
        QVERIFY(f.view->ListUsesTempImages());
        QTreeWidgetItem* dll = f.listItemWithText("com.dll");
        QVERIFY(!dll->text(1).isEmpty()); // the shell's type name
        QVERIFY(static_cast<TSoItem*>(dll)->imageIndex() >= CommonImages::Count);
        QVERIFY(TSetupObject::objectOf(dll)->Is<TsoFile>());
        QCOMPARE(TSetupObject::objectOf(dll)->Options(), quint8(7));

        // Adding them again adds nothing.
        QCOMPARE(f.folder(kInstall)->AddFiles(chosen), 0);
    }

    // Extensions come in upper case with a dot, as the dialog gives them, and still match ".txt"
    // files. includeList chooses between importing only those extensions and importing everything
    // except them. An empty exclude list imports every file.
    void smartImport_data() {
        QTest::addColumn<bool>("includeList");
        QTest::addColumn<QStringList>("extensions"); // as the dialog gives them
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("intoNewFolder");
        QTest::addColumn<QStringList>("expected"); // relative to the source directory
        QTest::newRow("include txt, into a new folder")
            << true << QStringList{".TXT"} << true << true << QStringList{"a.txt", "sub/c.txt"};
        QTest::newRow("exclude .txt")
            << false << QStringList{".TXT"} << true << false << QStringList{"b.log", "sub/d.exe"};
        QTest::newRow("exclude nothing, no subfolders")
            << false << QStringList{} << false << false << QStringList{"a.txt", "b.log"};
    }

    void smartImport() {
        QFETCH(bool, includeList);
        QFETCH(QStringList, extensions);
        QFETCH(bool, subfolders);
        QFETCH(bool, intoNewFolder);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        // The source tree is payload/{a.txt, b.log, sub/c.txt, sub/d.exe}.
        const QString src = tmp.filePath("payload");
        for (const char* n : {"a.txt", "b.log", "sub/c.txt", "sub/d.exe"})
            writeFile(src + "/" + n);
        Fixture f;
        f.view->SelectNode(f.node(kInstall));
        // The import dialog is replaced. The directory keeps a trailing slash, which must not stop
        // the new folder from being named after its last component.
        f.editors.import = [&](TSmartImportOptions& o) {
            o.directory = src + "/";
            o.includeSubFolders = subfolders;
            o.includeList = includeList;
            o.extensions = extensions;
            o.intoNewFolder = intoNewFolder;
            return true;
        };
        auto menu = f.menuOf(f.node(kInstall));
        findAction(menu.get(), "miSmartImport")->trigger();

        // With intoNewFolder, a subfolder named "payload" is created under the install folder and
        // the files go below it.
        const int target = intoNewFolder ? f.subfolderId(kInstall, "payload") : kInstall;
        QVERIFY(target);
        QStringList got;
        f.dm.cdFile.setFiltered(false);
        // Every file row in the table is collected relative to the source, which works because the
        // fixture starts with no file rows.
        for (f.dm.cdFile.first(); !f.dm.cdFile.eof(); f.dm.cdFile.next())
            got << QDir(src).relativeFilePath(f.dm.cdFile.asString(TableField::FileName));
        got.sort();
        QCOMPARE(got, expected);
        // The tree shows the new folders under the folder's node.
        if (intoNewFolder) {
            // Source subdirectories become folders: payload gets a "sub" child.
            QCOMPARE(f.childTexts(f.node(kInstall)), QStringList{"payload"});
            QCOMPARE(f.childTexts(f.node(target)), QStringList{"sub"});
        } else {
            // The "sub" folder appears only when subfolders are included. In the "exclude .txt"
            // row it still holds d.exe.
            QCOMPARE(f.childTexts(f.node(kInstall)),
                     subfolders ? QStringList{"sub"} : QStringList{});
        }
        // The selected folder's list was refilled.
        if (!intoNewFolder)
            for (const QString& name : expected)
                if (!name.contains('/'))
                    QVERIFY2(f.listItemWithText(name), qPrintable(name));
    }

    void smartImportCancelledDoesNothing() {
        Fixture f;
        // The stub edits the options and then cancels, to show that edits made before a cancel are
        // not used. SmartImport then returns 0.
        f.editors.import = [](TSmartImportOptions& o) {
            o.directory = "/changed on cancel";
            return false;
        };
        const int folders = f.dm.cdFolder.rowCount();
        QCOMPARE(f.folder(kInstall)->SmartImport(), 0);
        QCOMPARE(f.dm.cdFolder.rowCount(), folders);
        QCOMPARE(f.dm.cdFile.rowCount(), 0);
    }

    // The list order is traced here. The first entry comes first, then subfolders, then files
    // sorted by path (a.txt before z.exe, although z.exe was added first). Shortcuts follow in the
    // order their rows were added, not alphabetically.
    void listShowsFilesAndShortcuts() {
        Fixture f;
        const int exe = f.addFileRow(kInstall, "/src/z.exe");
        f.addFileRow(kInstall, "/src/a.txt");
        f.addShortcutRow(kInstall, "to exe", exe);
        f.addShortcutRow(kInstall, "to folder", kDesktop);
        // A MAILTO url gets the mail image and an http url the text image. A shortcut to a folder
        // gets the folder image, and a shortcut to a file uses that file's own icon.
        f.addShortcutRow(kInstall, "mail", -2, "MAILTO:me@example.org");
        f.addShortcutRow(kInstall, "site", -2, "http://example.org");
        f.folder(kInstall)->NewSubfolder();
        f.view->SelectNode(f.node(kInstall));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "新文件夹", "a.txt", "z.exe", "to exe",
                                             "to folder", "mail", "site"}));
        const auto image = [&](const QString& t) {
            return static_cast<TSoItem*>(f.listItemWithText(t))->imageIndex();
        };
        QCOMPARE(image("to folder"), CommonImages::ShortcutFolder);
        QCOMPARE(image("mail"), CommonImages::ShortcutMail);
        QCOMPARE(image("site"), CommonImages::ShortcutText);
        QVERIFY(image("to exe") >= CommonImages::Count);
        // The second column gives the kind of item.
        QCOMPARE(f.listItemWithText("site")->text(1), QString("快捷方式"));
        QVERIFY(TSetupObject::objectOf(f.listItemWithText("site"))->Is<TsoShortCut>());
        QCOMPARE(TSetupObject::objectOf(f.listItemWithText("site"))->Options(), quint8(15));
        QCOMPARE(f.listItemWithText("新文件夹")->text(1), QString("文件夹"));
        // Selecting another node shows the common images again.
        f.view->SelectNode(f.filesHeading());
        QVERIFY(!f.view->ListUsesTempImages());
    }

    // Create shortcut on a file's list item adds a shortcut in the same folder. Its name is a
    // prefix plus the file name, it uses the default icon, and the list is refilled so it shows.
    void createShortcutToAFile() {
        Fixture f;
        const int file = f.addFileRow(kDesktop, "/src/app.exe");
        f.view->SelectNode(f.node(kDesktop));
        auto menu = f.menuOf(f.listItemWithText("app.exe"));
        QVERIFY(findAction(menu.get(), "miProperty"));
        findAction(menu.get(), "miCreateShortcut")->trigger();
        QVERIFY(f.dm.cdShortCut.locate(TableField::TargetId, file));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::FolderId), kDesktop);
        QCOMPARE(f.dm.cdShortCut.asString(TableField::DisplayName), QString("快捷方式 app.exe"));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::IconFileId), -1);
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::IconIndex), -1);
        QVERIFY(f.listItemWithText("快捷方式 app.exe"));
    }

    void newShortcutThroughTheDialog() {
        Fixture f;
        f.view->SelectNode(f.node(kDesktop));
        std::optional<TShortcutProperties> shown;
        // The stub records what the dialog was opened with and returns edited values. Returning
        // true stores them and NewShortcut returns the new row id.
        f.editors.shortcut = [&](TShortcutProperties& v) {
            shown = v;
            v.name = "App"; // the dialog returns it trimmed
            v.params = "-x";
            return true;
        };
        const int id = f.folder(kDesktop)->NewShortcut();
        // A new shortcut starts with no target, no name and the default icon.
        QVERIFY(shown);
        QCOMPARE(shown->targetId, -1);
        QCOMPARE(shown->name, QString());
        QCOMPARE(shown->iconFileId, -1);
        QCOMPARE(shown->iconIndex, -1);
        QVERIFY(id);
        QVERIFY(f.rowExists(f.dm.cdShortCut, id));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::FolderId), kDesktop);
        QCOMPARE(f.dm.cdShortCut.asString(TableField::DisplayName), QString("App"));
        QCOMPARE(f.dm.cdShortCut.asString(TableField::Params), QString("-x"));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::IconIndex), -1);
        QVERIFY(f.listItemWithText("App"));
        // When the dialog is cancelled, NewShortcut adds nothing and returns 0.
        f.editors.shortcut = [](TShortcutProperties&) { return false; };
        QCOMPARE(f.folder(kDesktop)->NewShortcut(), 0);
    }

    // Subfolder names refuse slash, colon and bar. A custom top-level folder's caption takes a
    // full path, colon and backslashes included.
    void renames_data() {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("subfolder, plain name") << false << "Docs" << true;
        QTest::newRow("subfolder, slash") << false << "a/b" << false;
        QTest::newRow("subfolder, colon") << false << "a:b" << false;
        QTest::newRow("subfolder, bar") << false << "a|b" << false;
        QTest::newRow("custom folder, path") << true << "C:\\Program Data\\x" << true;
    }

    void renames() {
        QFETCH(bool, custom);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        Fixture f;
        QString before;
        int id = 0;
        if (custom) {
            // A top-level folder is not renamed in place; its caption hook still takes paths.
            id = f.addPackageWithFolder(2);
            // A top-level folder cannot be renamed in place, so its SetCaption is called directly.
            QVERIFY(!f.view->CanRename(&f.tree, f.node(id)));
            before = f.node(id)->text(0);
            f.folder(id)->SetCaption(text);
        } else {
            id = f.folder(kInstall)->NewSubfolder()->Id();
            QTreeWidgetItem* n = f.node(id);
            f.view->SelectNode(n);
            before = n->text(0);
            QVERIFY(f.view->CanRename(&f.tree, n));
            // RenameFinished is the path an in-place edit takes when it commits.
            f.view->RenameFinished(&f.tree, n, text);
        }
        QVERIFY(f.rowExists(f.dm.cdFolder, id));
        // A refusal leaves the row and the node with the old name and reports exactly one error.
        // An accepted name reaches both.
        QCOMPARE(f.dm.cdFolder.asString(TableField::DisplayName), accepted ? text : before);
        QCOMPARE(f.node(id)->text(0), accepted ? text : before);
        QCOMPARE(f.errors.size(), accepted ? 0 : 1);
        if (!accepted)
            QCOMPARE(f.errors.first(), QString("文件夹名称不能包括以下字符:/\\:*?\"|<>"));
    }

    void folderProperties_data() {
        QTest::addColumn<int>("which"); // 0 subfolder, 1 install, 2 desktop
        QTest::addColumn<bool>("nameReadOnly");
        QTest::addColumn<bool>("optionReadOnly");
        QTest::newRow("subfolder") << 0 << false << false;
        QTest::newRow("application folder") << 1 << true << false;
        QTest::newRow("desktop") << 2 << true << true;
    }

    void folderProperties() {
        QFETCH(int, which);
        QFETCH(bool, nameReadOnly);
        QFETCH(bool, optionReadOnly);
        Fixture f;
        const int id = which == 0   ? f.folder(kInstall)->NewSubfolder()->Id()
                       : which == 1 ? kInstall
                                    : kDesktop;
        QVERIFY(f.rowExists(f.dm.cdFolder, id));
        const QString display = f.dm.cdFolder.asString(TableField::DisplayName);
        // Both flags start as the opposite of the expected value, so a dialog that is never opened
        // fails the comparison.
        bool shownNameReadOnly = !nameReadOnly, shownOptionReadOnly = !optionReadOnly;
        f.editors.folder = [&](TSetupData& data, const QString&, bool nameRO, bool optionRO) {
            shownNameReadOnly = nameRO;
            shownOptionReadOnly = optionRO;
            // The stub renames only when the name is editable, the way a dialog with a read-only
            // name field would behave.
            if (!nameRO)
                data.Folders()->setValue(TableField::DisplayName, "Renamed");
            return true;
        };
        f.folder(id)->OpenProperties(nullptr);
        // The dialog is opened once, with a caption made of the display name and a fixed suffix.
        QCOMPARE(f.editors.calls, QStringList{"folder:" + display + " 属性"});
        QCOMPARE(shownNameReadOnly, nameReadOnly);
        QCOMPARE(shownOptionReadOnly, optionReadOnly);
        QVERIFY(f.rowExists(f.dm.cdFolder, id));
        // Browse state after the dialog closes means the edit was posted or cancelled, not left
        // open.
        QCOMPARE(f.dm.cdFolder.state(), TMemTable::State::Browse);
        if (!nameReadOnly) {
            QCOMPARE(f.dm.cdFolder.asString(TableField::DisplayName), QString("Renamed"));
            QCOMPARE(f.node(id)->text(0), QString("Renamed"));
        } else {
            QCOMPARE(f.dm.cdFolder.asString(TableField::DisplayName), display);
        }
        // Cancel leaves the row as it was.
        f.editors.folder = [](TSetupData& data, const QString&, bool, bool) {
            data.Folders()->setValue(TableField::DisplayName, "Other");
            return false;
        };
        // Read again because the first call may have renamed the folder.
        const QString now = f.dm.cdFolder.asString(TableField::DisplayName);
        f.folder(id)->OpenProperties(nullptr);
        QVERIFY(f.rowExists(f.dm.cdFolder, id));
        QCOMPARE(f.dm.cdFolder.asString(TableField::DisplayName), now);
    }

    // The dialog opens on a.dll with a.dll and b.dll selected. ReadOnly and Visible reach both
    // files, while Register is set on a.dll only. c.dll is not selected and keeps its values.
    void filePropertiesApplyToAllSelectedFiles() {
        Fixture f;
        const int a = f.addFileRow(kInstall, "/src/a.dll");
        const int b = f.addFileRow(kInstall, "/src/b.dll");
        const int c = f.addFileRow(kInstall, "/src/c.dll");
        f.view->SelectNode(f.node(kInstall));
        f.selectListItems({"a.dll", "b.dll"});
        f.editors.file = [](TSetupData& data, const QString&) {
            data.Files()->setValue(TableField::ReadOnly, true);
            data.Files()->setValue(TableField::Register, true);
            data.Files()->setValue(TableField::Visible, false);
            return true;
        };
        TSetupObject::objectOf(f.listItemWithText("a.dll"))->OpenProperties(nullptr);
        struct Expect {
            int id;
            bool readonly, registers, visible;
        };
        for (const Expect& e : {Expect{a, true, true, false}, Expect{b, true, false, false},
                                Expect{c, false, false, true}}) {
            QVERIFY(f.rowExists(f.dm.cdFile, e.id));
            QCOMPARE(f.dm.cdFile.asBoolean(TableField::ReadOnly), e.readonly);
            QCOMPARE(f.dm.cdFile.asBoolean(TableField::Register), e.registers);
            QCOMPARE(f.dm.cdFile.asBoolean(TableField::Visible), e.visible);
        }
        // The list is refilled with the same names.
        QCOMPARE(f.listNames(), (QStringList{"上一层", "a.dll", "b.dll", "c.dll"}));
    }

    void shortcutRenameAndProperties() {
        Fixture f;
        const int id = f.addShortcutRow(kDesktop, "old", -2, "http://example.org");
        f.view->SelectNode(f.node(kDesktop));
        QTreeWidgetItem* item = f.listItemWithText("old");
        QVERIFY(f.view->CanRename(&f.list, item));
        f.view->RenameFinished(&f.list, item, "new: a/b"); // no character check
        QVERIFY(f.rowExists(f.dm.cdShortCut, id));
        QCOMPARE(f.dm.cdShortCut.asString(TableField::DisplayName), QString("new: a/b"));
        std::optional<TShortcutProperties> shown;
        f.editors.shortcut = [&](TShortcutProperties& v) {
            shown = v;
            v.name = "Site";
            return true;
        };
        // Properties opened from the list item show the stored name, target and url. Only the name
        // changes, and the item is refilled under its new name.
        TSetupObject::objectOf(f.listItemWithText("new: a/b"))->OpenProperties(nullptr);
        // The dialog gets the stored values.
        QVERIFY(shown);
        QCOMPARE(shown->name, QString("new: a/b"));
        QCOMPARE(shown->targetId, -2);
        QCOMPARE(shown->url, QString("http://example.org"));
        QVERIFY(f.rowExists(f.dm.cdShortCut, id));
        QCOMPARE(f.dm.cdShortCut.asString(TableField::DisplayName), QString("Site"));
        QCOMPARE(f.dm.cdShortCut.asString(TableField::Url), QString("http://example.org"));
        QCOMPARE(f.dm.cdShortCut.asInteger(TableField::TargetId), -2);
        QVERIFY(f.listItemWithText("Site"));
    }

    void copyPasteMergesFolders() {
        Fixture f;
        // install/tools/{x.exe, sub/} and desktop/tools/{x.exe}: copying install/tools onto the
        // desktop merges into desktop/tools without doubling x.exe.
        TsoFolder* tools = f.folder(kInstall)->AddSubfolder("tools", 2);
        const int toolsId = tools->Id();
        tools->AddSubfolder("sub", 0);
        f.addFileRow(toolsId, "/src/x.exe");
        f.addFileRow(toolsId, "/src/y.exe");
        const int desktopTools = f.folder(kDesktop)->AddSubfolder("tools", 0)->Id();
        f.addFileRow(desktopTools, "/src/x.exe");

        f.view->SelectNode(f.node(toolsId));
        // Copy on the tree side writes one clipboard entry: the folder's own entry with an
        // operation prefix.
        f.view->Copy(TProjectTree::Side::Tree);
        QCOMPARE(f.d.ClipboardEntries(),
                 QStringList{QString("OPER_TYPE=1;OBJECT_TYPE=10;ID=%1").arg(toolsId)});
        f.view->SelectNode(f.node(kDesktop));
        QVERIFY(f.view->CanPasteIntoSelected());
        f.view->PasteIntoSelected();
        QCOMPARE(f.childTexts(f.node(kDesktop)), QStringList{"tools"});
        QCOMPARE(f.childTexts(f.node(desktopTools)), QStringList{"sub"});
        // The merge adds only y.exe to desktop/tools, since x.exe is already there, giving 2
        // files. The "sub" folder is created there.
        QCOMPARE(f.countWhere(f.dm.cdFile, "folder_id", desktopTools), 2);
        QCOMPARE(f.countWhere(f.dm.cdFile, "folder_id", toolsId), 2); // the source stays
        // The copy keeps the source's uninstall option only for a new folder.
        QVERIFY(f.rowExists(f.dm.cdFolder, desktopTools));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::UninstallOption), 0);

        // Pasting it into itself or into its own subfolder changes nothing.
        const int folders = f.dm.cdFolder.rowCount();
        const int files = f.dm.cdFile.rowCount();
        // The targets are the copied folder itself and its own "sub" subfolder.
        for (int target : {toolsId, f.subfolderId(toolsId, "sub")}) {
            f.view->SelectNode(f.node(target));
            f.view->PasteIntoSelected();
        }
        QCOMPARE(f.dm.cdFolder.rowCount(), folders);
        QCOMPARE(f.dm.cdFile.rowCount(), files);
    }

    void cutPasteMovesFolders() {
        Fixture f;
        const int docs = f.folder(kInstall)->AddSubfolder("docs", 0)->Id();
        f.folder(docs)->AddSubfolder("img", 0);
        f.folder(kDesktop)->AddSubfolder("docs", 0);
        f.view->SelectNode(f.node(docs));
        // Cut leaves the folder in place until a paste succeeds.
        f.view->Cut(TProjectTree::Side::Tree);

        // The desktop already has a "docs": nothing moves.
        f.view->SelectNode(f.node(kDesktop));
        // With a cut there is no merge: a folder of the same name at the target blocks the whole
        // move.
        f.view->PasteIntoSelected();
        QCOMPARE(f.node(docs)->parent(), f.node(kInstall));
        QVERIFY(f.rowExists(f.dm.cdFolder, docs));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::ParentId), kInstall);

        // Into the programs folder it moves with its subtree; the clipboard stays.
        f.view->SelectNode(f.node(kPrograms));
        // The move takes the subtree along ("img" stays under docs) and changes only ParentId.
        f.view->PasteIntoSelected();
        QCOMPARE(f.node(docs)->parent(), f.node(kPrograms));
        QCOMPARE(f.childTexts(f.node(docs)), QStringList{"img"});
        QVERIFY(f.rowExists(f.dm.cdFolder, docs));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::ParentId), kPrograms);
        QCOMPARE(f.d.ClipboardEntries().size(), 1);
        QVERIFY(
            f.listItemWithText("docs")); // the programs folder is selected: its list was refilled
    }

    // The test tree is install/{a/{a1/{a11}}, b}. A folder may not go into itself or any folder
    // below it, nor onto its current parent. a11 may move up two levels to install.
    void dragAndDropOfFolders_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("into a sibling") << "a"
                                        << "b" << true;
        QTest::newRow("into another top-level folder") << "a"
                                                       << "desktop" << true;
        QTest::newRow("into itself") << "a"
                                     << "a" << false;
        QTest::newRow("into its own subfolder") << "a"
                                                << "a1" << false;
        QTest::newRow("into a grandchild") << "a"
                                           << "a11" << false;
        QTest::newRow("onto its own parent") << "a1"
                                             << "a" << false;
        QTest::newRow("subfolder up two levels") << "a11"
                                                 << "install" << true;
    }

    void dragAndDropOfFolders() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        Fixture f;
        QHash<QString, int> ids{{"install", kInstall}, {"desktop", kDesktop}};
        ids["a"] = f.folder(kInstall)->AddSubfolder("a", 0)->Id();
        ids["b"] = f.folder(kInstall)->AddSubfolder("b", 0)->Id();
        ids["a1"] = f.folder(ids["a"])->AddSubfolder("a1", 0)->Id();
        ids["a11"] = f.folder(ids["a1"])->AddSubfolder("a11", 0)->Id();
        f.view->SelectNode(f.node(ids[dragged]));
        QVERIFY(f.rowExists(f.dm.cdFolder, ids[dragged]));
        const int parentBefore = f.dm.cdFolder.asInteger(TableField::ParentId);
        // The clipboard is set to an unrelated entry, to show that a drop neither uses nor changes
        // it.
        const QStringList clipboard{"OPER_TYPE=1;OBJECT_TYPE=11;ID=1"};
        f.d.ClipboardEntries() = clipboard;
        QCOMPARE(f.view->CanDrop(TProjectTree::Side::Tree, &f.tree, f.node(ids[target])), allowed);
        // CanDropOn accepts a1 onto its own parent a, which the view's CanDrop refuses. So the
        // "onto its own parent" row is the only one where the two disagree.
        QCOMPARE(TsoFolder::CanDropOn(ids[dragged], f.folder(ids[target])),
                 allowed || dragged == "a1");
        // Drop returns whether it moved the folder, and a refused drop changes nothing.
        QCOMPARE(f.view->Drop(TProjectTree::Side::Tree, &f.tree, f.node(ids[target])), allowed);
        QCOMPARE(f.d.ClipboardEntries(), clipboard); // a drop keeps the clipboard
        QVERIFY(f.rowExists(f.dm.cdFolder, ids[dragged]));
        if (allowed) {
            QCOMPARE(f.dm.cdFolder.asInteger(TableField::ParentId), ids[target]);
            QCOMPARE(f.node(ids[dragged])->parent(), f.node(ids[target]));
            // After a move, the target node becomes the current item.
            QCOMPARE(f.tree.currentItem(), f.node(ids[target]));
        } else {
            QCOMPARE(f.dm.cdFolder.asInteger(TableField::ParentId), parentBefore);
            QCOMPARE(f.node(ids[dragged])->parent(), f.node(parentBefore));
        }
    }

    void dropFilesFromTheListOntoAFolder() {
        Fixture f;
        f.addFileRow(kInstall, "/src/a.txt");
        f.addFileRow(kInstall, "/src/b.txt");
        f.addFileRow(kDesktop, "/src/b.txt");
        f.view->SelectNode(f.node(kInstall));
        f.selectListItems({"a.txt", "b.txt"});
        // A list-side drop takes the selected list items (a.txt and b.txt) as the dragged objects
        // and the tree node as the target.
        QVERIFY(f.view->CanDrop(TProjectTree::Side::List, &f.tree, f.node(kDesktop)));
        QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.tree, f.node(kDesktop)));
        // a.txt moved; b.txt stays because the desktop has that file already.
        QCOMPARE(f.countWhere(f.dm.cdFile, "folder_id", kDesktop), 2);
        QCOMPARE(f.countWhere(f.dm.cdFile, "folder_id", kInstall), 1);
        QCOMPARE(f.tree.currentItem(), f.node(kDesktop));
        // The desktop is now selected, and its list shows a.txt and its own b.txt.
        QCOMPARE(f.listNames(), (QStringList{"上一层", "a.txt", "b.txt"}));
    }

    void shortcutsDoNotCrossPackages_data() {
        // inSource and inTarget are the shortcut counts expected afterwards in the install folder
        // and in the target folder.
        QTest::addColumn<int>("op"); // 0 cut, 1 copy
        QTest::addColumn<bool>("samePackage");
        QTest::addColumn<int>("inSource");
        QTest::addColumn<int>("inTarget");
        // Within a package, cut moves the shortcut and copy duplicates it. Across packages
        // CanPaste is false. A forced copy adds nothing there, while a forced cut still removes
        // the shortcut from its source.
        QTest::newRow("cut, same package") << 0 << true << 0 << 1;
        QTest::newRow("copy, same package") << 1 << true << 1 << 1;
        QTest::newRow("cut, other package") << 0 << false << 0 << 0;
        QTest::newRow("copy, other package") << 1 << false << 1 << 0;
    }

    void shortcutsDoNotCrossPackages() {
        QFETCH(int, op);
        QFETCH(bool, samePackage);
        QFETCH(int, inSource);
        QFETCH(int, inTarget);
        Fixture f;
        const int other = f.addPackageWithFolder(2);
        const int target = samePackage ? kDesktop : other;
        const int id = f.addShortcutRow(kInstall, "link", -2, "http://example.org");
        f.view->SelectNode(f.node(kInstall));
        f.selectListItems({"link"});
        if (op == 0)
            f.view->Cut(TProjectTree::Side::List);
        else
            f.view->Copy(TProjectTree::Side::List);
        QCOMPARE(f.folder(target)->CanPaste(), samePackage);
        f.folder(target)->Paste(nullptr); // what a paste does when it is called anyway
        QCOMPARE(f.countWhere(f.dm.cdShortCut, "folder_id", kInstall), inSource);
        QCOMPARE(f.countWhere(f.dm.cdShortCut, "folder_id", target), inTarget);
        // A cut pasted into another package deletes the shortcut row, and its list item is removed
        // with it.
        if (op == 0 && !samePackage) {
            QVERIFY(!f.rowExists(f.dm.cdShortCut, id));
            QVERIFY(!f.listItemWithText("link")); // its list item went with it
        }
    }

    // The folder a, with a1 and a file below, is moved to package 2's folder. Shortcuts inside the
    // moved subtree are deleted, whether they point to a file or to "<UNINSTALL>". A shortcut
    // outside it, pointing at the moved file, is kept.
    void movingAFolderToAnotherPackageDropsItsShortcuts() {
        Fixture f;
        const int other = f.addPackageWithFolder(2);
        const int a = f.folder(kInstall)->AddSubfolder("a", 0)->Id();
        const int a1 = f.folder(a)->AddSubfolder("a1", 0)->Id();
        const int file = f.addFileRow(a1, "/src/a.exe");
        f.addShortcutRow(a, "s1", file);
        f.addShortcutRow(a1, "s2", -2, "<UNINSTALL>");
        const int outside = f.addShortcutRow(kDesktop, "s3", file);
        f.view->SelectNode(f.node(a));
        // A tree-side drop takes the selected node, folder a, as the dragged object.
        QVERIFY(f.view->Drop(TProjectTree::Side::Tree, &f.tree, f.node(other)));
        QCOMPARE(f.countWhere(f.dm.cdShortCut, "folder_id", a), 0);
        QCOMPARE(f.countWhere(f.dm.cdShortCut, "folder_id", a1), 0);
        QVERIFY(f.rowExists(f.dm.cdShortCut, outside));
        QVERIFY(f.rowExists(f.dm.cdFile, file)); // files move along
        // LookupPackageId of the file follows its folder into package 2.
        QCOMPARE(f.dm.cdFile.asInteger(TableField::LookupPackageId), 2);
        QVERIFY(f.rowExists(f.dm.cdFolder, a));
        QCOMPARE(f.dm.cdFolder.asInteger(TableField::PackageId), 2);
        QCOMPARE(f.node(a)->parent(), f.node(other));
    }

    void deleteFromTheList() {
        Fixture f;
        const int keep = f.addFileRow(kInstall, "/src/keep.txt");
        const int gone = f.addFileRow(kInstall, "/src/gone.exe");
        const int toGone = f.addShortcutRow(kDesktop, "to gone", gone);
        const int link = f.addShortcutRow(kInstall, "link", -2, "http://example.org");
        const int sub = f.folder(kInstall)->AddSubfolder("sub", 0)->Id();
        const int inSub = f.addFileRow(sub, "/src/inner.txt");
        // An Optionals row keyed by the file's id, which must go when the file is deleted.
        f.d.Optionals()->append();
        f.d.Optionals()->setValue(TableField::Id, gone);
        f.d.Optionals()->setValue(TableField::ObjectType, 11);
        f.d.Optionals()->post();
        f.view->SelectNode(f.node(kInstall));
        // The selection mixes the first list entry, a file, a web shortcut and a subfolder. The
        // first entry is ignored by Delete and remains in the list.
        f.selectListItems({"上一层", "gone.exe", "link", "sub"});
        f.view->Delete(TProjectTree::Side::List);

        QVERIFY(f.rowExists(f.dm.cdFile, keep));
        QVERIFY(!f.rowExists(f.dm.cdFile, gone));
        // Deleting a file also deletes the shortcuts that target it, even those in other folders.
        QVERIFY(!f.rowExists(f.dm.cdShortCut, toGone)); // targeted the deleted file
        QVERIFY(!f.rowExists(f.dm.cdShortCut, link));
        QVERIFY(!f.rowExists(f.dm.cdFolder, sub));
        QVERIFY(!f.rowExists(f.dm.cdFile, inSub));
        QVERIFY(!f.rowExists(*f.d.Optionals(), gone));
        QVERIFY(!f.node(sub));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "keep.txt"}));
    }

    void deleteTopLevelFolderFromTheTree() {
        Fixture f;
        const int sub = f.folder(kDesktop)->AddSubfolder("sub", 0)->Id();
        f.addFileRow(sub, "/src/a.txt");
        f.view->SelectNode(f.node(kDesktop));
        // Deleting a top-level folder from the tree removes its subfolders and their files, and
        // the heading keeps the other two folders.
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.node(kDesktop));
        QVERIFY(!f.rowExists(f.dm.cdFolder, kDesktop));
        QVERIFY(!f.rowExists(f.dm.cdFolder, sub));
        QCOMPARE(f.dm.cdFile.rowCount(), 0);
        QCOMPARE(f.childTexts(f.filesHeading()),
                 (QStringList{"应用程序文件夹", "用户的“程序”菜单"}));
    }

    void deleteTheSelectedLastSubfolder() {
        Fixture f;
        const int only = f.folder(kInstall)->AddSubfolder("only", 0)->Id();
        f.addFileRow(only, "/src/a.txt");
        // After the selected subfolder is deleted, its parent becomes current and the list is
        // refilled.
        f.view->SelectNode(f.node(only));
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.node(only));
        QCOMPARE(f.tree.currentItem(), f.node(kInstall));
        // The parent has nothing else left, so its list holds only the first entry.
        QCOMPARE(f.listNames(), QStringList{"上一层"});
    }

    void deleteTheFilesHeading() {
        Fixture f;
        const int other = f.addPackageWithFolder(2);
        f.addFileRow(kInstall, "/src/a.txt");
        f.addFileRow(other, "/src/b.txt");
        f.view->SelectNode(f.filesHeading(1));
        // Deleting package 1's files heading removes its folders and files only. Package 2 keeps
        // its heading and its rows.
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.filesHeading(1));
        QVERIFY(f.filesHeading(2));
        QCOMPARE(f.countWhere(f.dm.cdFolder, "Package_id", 1), 0);
        QCOMPARE(f.countWhere(f.dm.cdFolder, "Package_id", 2), 1);
        QCOMPARE(f.dm.cdFile.rowCount(), 1);
        QVERIFY(f.rowExists(f.dm.cdPackage, 1));
        // The package row stays, with its Files flag turned off.
        QCOMPARE(f.dm.cdPackage.asBoolean(TableField::Files), false);
    }

    void missingFolderRow() {
        Fixture f;
        QTreeWidget picker;
        auto* item = new TSoItem(&picker);
        auto* folder = new TsoFolder(f.d); // owned by the item once attached
        // An id no folder row uses, so Attach cannot find a row.
        folder->SetId(987654);
        try {
            // Attach throws when the row is missing. The object is still attached, as objectOf
            // shows right after the catch.
            folder->Attach(item);
            QFAIL("attached a folder without a row");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), QString("文件夹不存在"));
        }
        QCOMPARE(TSetupObject::objectOf(item), folder);
        f.d.ClipboardEntries() = QStringList{"OPER_TYPE=1;OBJECT_TYPE=11;ID=1"};
        // Without its row the folder refuses a paste and has an empty caption.
        QVERIFY(!folder->CanPaste());
        QCOMPARE(folder->GetCaption(), QString());
        // Class operations on missing rows do nothing.
        const int folders = f.dm.cdFolder.rowCount();
        // The static class operations look the id up first, so a missing row makes each of them do
        // nothing.
        TsoFolder::CopyItem(f.d, 987654, f.folder(kInstall));
        TsoFolder::MoveItem(f.d, 987654, f.folder(kInstall));
        TsoFolder::DeleteItem(f.d, 987654);
        TsoFile::DeleteItem(f.d, 987654);
        TsoShortCut::MoveItem(f.d, 987654, f.folder(kInstall));
        QCOMPARE(f.dm.cdFolder.rowCount(), folders);
    }

    void pickerTreeShowsStoredNames() {
        Fixture f;
        // The stored DisplayName of the install folder is changed directly in the table.
        f.d.Folders()->locate(TableField::Id, kInstall);
        f.d.Folders()->edit();
        f.d.Folders()->setValue(TableField::DisplayName, "Stored name");
        f.d.Folders()->post();
        QTreeWidget picker;
        auto* item = new TSoItem(&picker);
        // A files heading attached to a separate tree lists its folders by their stored names and
        // stays collapsed.
        auto* heading = new TsoFiles(f.d);
        heading->SetId(1);
        heading->Attach(item);
        QCOMPARE(f.childTexts(item),
                 (QStringList{"Stored name", "用户的“程序”菜单", "用户的桌面"}));
        QVERIFY(!item->isExpanded());
        // The main tree shows the special folder's current name instead.
        f.view->rebuildTree();
        QCOMPARE(f.node(kInstall)->text(0), QString("应用程序文件夹"));
    }

    // The file dialog refuses the path of another file of the same folder (the unique index of
    // the Files table would refuse the row; tst_editordialogs checks the refusal): a refusal
    // counts as Cancel, and the table stays usable.
    void fileDialogRefusesThePathOfAnotherFileOfTheFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // Only a path equal to another file's path in the same folder is refused. The file's own
        // path, a path used in another folder and a path differing only in case are all accepted.
        QTest::newRow("path of another file of the folder") << "/src/a.dll" << true;
        QTest::newRow("its own path") << "/src/b.dll" << false;
        QTest::newRow("path of a file in another folder") << "/src/c.dll" << false;
        QTest::newRow("other letter case") << "/src/A.dll" << false;
        QTest::newRow("new path") << "/src/new.dll" << false;
    }
    void fileDialogRefusesThePathOfAnotherFileOfTheFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Fixture f;
        f.addFileRow(kInstall, "/src/a.dll");
        const int b = f.addFileRow(kInstall, "/src/b.dll");
        f.addFileRow(kDesktop, "/src/c.dll");
        f.view->SelectNode(f.node(kInstall));
        // The stub writes the typed path and models the dialog's refusal by returning false.
        f.editors.file = [&](TSetupData& data, const QString&) {
            data.Files()->setValue(TableField::FileName, typed);
            return !refused;
        };
        auto menu = f.menuOf(f.listItemWithText("b.dll"));
        findAction(menu.get(), "miProperty")->trigger();

        // A refusal shows no error box. The table is back in Browse, and the row keeps its old
        // path.
        QCOMPARE(f.errors, QStringList{});
        QCOMPARE(f.dm.cdFile.state(), TMemTable::State::Browse);
        QVERIFY(f.rowExists(f.dm.cdFile, b));
        QCOMPARE(f.dm.cdFile.asString(TableField::FileName),
                 refused ? QString("/src/b.dll") : typed);
        // Refilling the list and adding files work.
        f.view->SelectNode(f.node(kDesktop));
        f.view->SelectNode(f.node(kInstall));
        QCOMPARE(f.listNames().size(), 3);
        QTemporaryDir tmp;
        writeFile(tmp.filePath("d.dll"));
        // Adding a file afterwards still works, so the refused edit left no broken state behind.
        QCOMPARE(f.folder(kInstall)->AddFiles({tmp.filePath("d.dll")}), 1);
        QCOMPARE(f.errors, QStringList{});
    }

    // A rename refused after editing a subfolder's item in the list leaves the list item, the
    // folder's tree node and the row as they were.
    void refusedRenameFromTheListRestoresTreeAndList_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("forbidden character") << "a/b"
                                             << "文件夹名称不能包括以下字符:/\\:*?\"|<>";
        QTest::newRow("empty") << ""
                               << "文件夹名称不能为空";
    }
    void refusedRenameFromTheListRestoresTreeAndList() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f;
        // The widgets are shown so that editItem opens a real line editor in the list's viewport.
        f.tree.show();
        f.list.show();
        const int id = f.folder(kInstall)->NewSubfolder()->Id();
        f.view->SelectNode(f.node(kInstall));
        QTreeWidgetItem* item = f.listItemWithText("新文件夹");
        QVERIFY(item);
        f.list.setCurrentItem(item);
        f.list.editItem(item, 0);
        auto* editor = f.list.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(typed);
        // The commit runs later, so QTRY_COMPARE waits for the error to appear.
        QTest::keyClick(editor, Qt::Key_Return); // commits through a queued call

        QTRY_COMPARE(f.errors, QStringList{message});
        // The list item, the tree node and the row all keep the generated name.
        QCOMPARE(item->text(0), QString("新文件夹"));
        QCOMPARE(f.node(id)->text(0), QString("新文件夹"));
        QVERIFY(f.rowExists(f.dm.cdFolder, id));
        QCOMPARE(f.dm.cdFolder.asString(TableField::DisplayName), QString("新文件夹"));
    }

    // Renaming in place refuses what the dialogs refuse: a subfolder or a shortcut without a
    // name. A name with blanks around it is stored trimmed, as the dialogs store it.
    void inPlaceRenameRefusesEmptyNames_data() {
        QTest::addColumn<QString>("kind"); // "folder in the tree", "folder in the list", "shortcut"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Every kind gets three rows through addRow's format string: empty, only blanks, and
        // blanks around a name.
        for (const char* kind : {"folder in the tree", "folder in the list", "shortcut"}) {
            QTest::addRow("%s, empty", kind) << kind << ""
                                             << "";
            QTest::addRow("%s, blanks", kind) << kind << "   "
                                              << "";
            QTest::addRow("%s, blanks around", kind) << kind << "  Docs "
                                                     << "Docs";
        }
    }
    void inPlaceRenameRefusesEmptyNames() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        const bool shortcut = kind == "shortcut";
        int id = 0;
        QTreeWidget* view = &f.list;
        QTreeWidgetItem* item = nullptr;
        // Shortcuts are stored in cdShortCut and folders in cdFolder. Both keep the name in
        // DisplayName.
        TMemTable& table = shortcut ? f.dm.cdShortCut : f.dm.cdFolder;
        if (shortcut) {
            id = f.addShortcutRow(kInstall, "Old", -2, "http://example.org");
            f.view->SelectNode(f.node(kInstall));
            item = f.listItemWithText("Old");
        } else {
            id = f.folder(kInstall)->AddSubfolder("Old", 0)->Id();
            if (kind == "folder in the tree") {
                view = &f.tree;
                item = f.node(id);
                f.view->SelectNode(item);
            } else {
                f.view->SelectNode(f.node(kInstall));
                item = f.listItemWithText("Old");
            }
        }
        QVERIFY(item);
        QVERIFY(f.view->CanRename(view, item));
        f.view->RenameFinished(view, item, typed);

        // An empty stored value marks a refusal, and a refused rename keeps "Old".
        const bool refused = stored.isEmpty();
        const QString shown = refused ? QString("Old") : stored;
        QVERIFY(f.rowExists(table, id));
        QCOMPARE(table.asString(TableField::DisplayName), shown);
        QCOMPARE(table.state(), TMemTable::State::Browse);
        QCOMPARE(item->text(0), shown);
        // A folder's tree node must match the row too, even when it was renamed from the list.
        if (!shortcut)
            QCOMPARE(f.node(id)->text(0), shown);
        // Shortcuts and folders report different messages for an empty name.
        const QString message = shortcut ? "名称不能为空" : "文件夹名称不能为空";
        QCOMPARE(f.errors, refused ? QStringList{message} : QStringList{});
    }

    // An error of a menu entry is shown in the error box; the menu is cleaned up, so the
    // window's cut, copy and delete actions are enabled again afterwards.
    void menuEntryErrorsAreShownAndTheWindowStaysUsable() {
        Fixture f;
        QAction cut("cut"), copy("copy"), del("delete");
        // The view is given the window's cut, copy and delete actions. It sets their enabled state
        // for the item under the context menu.
        f.view->SetCommonActions(&cut, &copy, &del);
        f.tree.show();
        f.view->SelectNode(f.node(kInstall));
        QTemporaryDir tmp;
        const QString missing = tmp.filePath("missing");
        // The stub returns a directory that does not exist, so smart import fails with an error.
        f.editors.import = [&](TSmartImportOptions& o) {
            o.directory = missing;
            return true;
        };
        QStringList seen; // states of the actions while the menu is open
        // The zero-delay timer fires only once the event loop runs again, while the menu opened by
        // the signal is visible. It records the three action states, triggers smart import and
        // closes the menu.
        QTimer::singleShot(0, &f.tree, [&] {
            for (QMenu* menu : f.tree.findChildren<QMenu*>()) {
                if (!menu->isVisible())
                    continue;
                // Each flag prints as 0 or 1, in the order cut, copy, delete.
                seen << QString("%1%2%3")
                            .arg(cut.isEnabled())
                            .arg(copy.isEnabled())
                            .arg(del.isEnabled());
                if (QAction* entry = findAction(menu, "miSmartImport"))
                    entry->trigger();
                menu->close();
            }
        });
        // The tree is visible, so the item's rectangle gives a real position. The signal is
        // emitted directly in place of a right click.
        const QPoint pos = f.tree.visualItemRect(f.node(kInstall)).center();
        emit f.tree.customContextMenuRequested(pos);

        QCOMPARE(seen, QStringList{"001"}); // a top-level folder: delete only
        QCOMPARE(f.errors, QStringList{"源目录不存在: " + missing});
        for (QAction* a : {&cut, &copy, &del})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        // No QMenu child is left on the tree once the menu has closed.
        QCOMPARE(f.tree.findChildren<QMenu*>(), QList<QMenu*>{});
    }
};

// Widgets are created, so a full application object is needed.
QTEST_MAIN(TstFolderNodes)
#include "tst_foldernodes.moc"
