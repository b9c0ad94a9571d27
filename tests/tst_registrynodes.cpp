// Registry and ODBC nodes on real tree and list widgets: the Registry heading with its root keys
// and key trees, the key lists with their values, adding, renaming, editing, cut / copy / paste,
// drag and drop and deletion of keys and values, the .reg import and the data source import
// from the menus, and the ODBC heading with its two data source roots.
#include "gui/commonimages.h"
#include "gui/guiservices.h"
#include "project/newprojectanswers.h"
#include "registrytestutil.h"
#include "tree/odbcnodes.h"
#include "tree/projectnodes.h"
#include "tree/registrynodes.h"
#include "tree/treeimporter.h"
#include "treefixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

using RegistryTest::dump;

// Ids of the two preset root keys and the two data source roots. The tests look up their nodes and
// rows by these ids without creating them, so the fixture's project must already hold them.
constexpr int kHKCU = 1005;
constexpr int kHKLM = 1006;
constexpr int kUserDSN = 1007;
constexpr int kSystemDSN = 1008;
// Prefix of every dump line for a key under HKEY_CURRENT_USER, as in HKCU + "\\A".
const QString HKCU = QStringLiteral("HKEY_CURRENT_USER");

// Options of an ordinary key. Root keys, and every key under a data source root, get only kFixed:
// they keep Delete and Paste but lose Cut, Copy and Rename.
constexpr quint8 kEditable =
    SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename | SoOption::Paste;
constexpr quint8 kFixed = SoOption::Delete | SoOption::Paste;

// Extends TreeFixture with helpers that add registry rows, read back what the tree and list
// widgets show and answer the value dialog. Each test builds its own on the stack, so nothing
// carries over between tests.
struct Fixture : TreeFixture {
    // Holds the .reg files that write() creates; QTemporaryDir removes the directory when the
    // fixture goes.
    QTemporaryDir dir;
    // Stays empty until the hook installed by answerValue runs.
    std::optional<TRegValue> valueShown; // what the value dialog was opened with

    // Appends a non-root key of package 1 under `parent` and returns the id that append gives the
    // row. The tests call view->rebuildTree after adding rows so the widgets show them.
    int key(int parent, const QString& name) {
        return append(d.RegistryKeys(), {{TableField::PackageId, 1},
                                         {TableField::ParentId, parent},
                                         {TableField::Name, name},
                                         {TableField::IsRoot, false}});
    }
    // Appends a value row. The defaults, type 5 with text "x", show up in dump as "|V|5|x".
    int value(int keyId, const QString& name, int type = 5, const QString& text = "x") {
        return append(d.RegistryValues(), {{TableField::KeyId, keyId},
                                           {TableField::Name, name},
                                           {TableField::Type, type},
                                           {TableField::Value, text}});
    }
    // The value dialog answers OK with `answer`, or Cancel when there is none.
    void answerValue(std::optional<TRegValue> answer) {
        // The hook copies the value the dialog was opened with before overwriting it, so
        // valueShown keeps the old data even when OK replaces it. Returning false stands for
        // Cancel, and the caller then writes nothing.
        editors.registryValue = [this, answer](TRegValue& v) {
            valueShown = v;
            if (answer)
                v = *answer;
            return answer.has_value();
        };
    }
    // These lookups find the tree item of the Registry heading, the ODBC heading (both under
    // package 1) or a key by id. They give null once the node is gone, which the delete tests rely
    // on.
    QTreeWidgetItem* heading() { return treeNode<TsoRegistrys>(1); }
    QTreeWidgetItem* odbc() { return treeNode<TsoODBC>(1); }
    QTreeWidgetItem* keyNode(int id) { return treeNode<TsoRegistryKey>(id); }
    TsoRegistryKey* keyObject(int id) { return treeObject<TsoRegistryKey>(id); }
    // Reads the SoOption bits of the setup object behind any tree or list item.
    quint8 options(QTreeWidgetItem* item) { return TSetupObject::objectOf(item)->Options(); }
    // "name|kind|data" of every list row.
    QStringList listRows() const {
        // Columns 0 to 2 hold name, kind and data. A key row leaves data empty, and the up-level
        // row leaves both kind and data empty, as in "上一层||".
        QStringList rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list.topLevelItem(i);
            rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
        }
        return rows;
    }
    // The labels of a node's subtree, "name[children]".
    QString subtree(QTreeWidgetItem* node) const {
        QStringList parts;
        // Recurses depth first. The `node &&` check makes a null node yield an empty string, and a
        // leaf adds no brackets, so "A[A1]" means A has the single child A1, which has none.
        for (int i = 0; node && i < node->childCount(); ++i) {
            const QString below = subtree(node->child(i));
            parts << node->child(i)->text(0) + (below.isEmpty() ? QString() : "[" + below + "]");
        }
        return parts.join(',');
    }
    // Writes the bytes under the temporary directory and returns the full path. A failed write
    // ends the whole run through qFatal rather than failing one test.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        if (!RegistryTest::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Marks the current test failed, with the entry name as message, when the base trigger finds
    // no such entry. QVERIFY2 returns only from this helper, so the caller's later checks still
    // run.
    void trigger(QTreeWidgetItem* item, const char* entry) {
        QVERIFY2(TreeFixture::trigger(item, entry), entry);
    }
};

} // namespace

class TstRegistryNodes : public QObject {
    Q_OBJECT

private slots:
    // Builds keys under both roots and under the user data source root, then checks labels, images
    // and options. Keys below a data source root appear under the ODBC heading, not under the
    // Registry heading.
    void headingShowsTheKeyTrees() {
        Fixture f;
        const int software = f.key(kHKCU, "Software");
        const int a = f.key(software, "A");
        f.key(a, "A1");
        f.key(kHKLM, "System");
        const int dsn = f.key(kUserDSN, "Sales");
        const int dsnKey = f.key(dsn, "Engine");
        f.view->rebuildTree();

        QTreeWidgetItem* heading = f.heading();
        QVERIFY(heading);
        QCOMPARE(heading->text(0), QString("注册表"));
        QCOMPARE(static_cast<TSoItem*>(heading)->imageIndex(), CommonImages::RegistryHeading);
        // The heading offers none of cut, copy, delete, rename or paste.
        QCOMPARE(f.options(heading), quint8(0));
        QVERIFY(heading->isExpanded());
        QCOMPARE(f.subtree(heading),
                 QString("HKEY_CURRENT_USER[Software[A[A1]]],HKEY_LOCAL_MACHINE[System]"));
        auto* keyItem = static_cast<TSoItem*>(f.keyNode(a));
        QCOMPARE(keyItem->imageIndex(), CommonImages::Folder);
        QCOMPARE(keyItem->selectedIndex(), CommonImages::FolderSelected);
        QCOMPARE(f.options(f.keyNode(kHKCU)), kFixed);
        QCOMPARE(f.options(keyItem), kEditable);
        // The clipboard entry names the object type number and the row id; the ID part follows
        // each key.
        QCOMPARE(f.keyObject(a)->GetClipboardEntry(), QString("OBJECT_TYPE=13;ID=%1").arg(a));
        // The lookup from SoType to class knows both registry classes.
        QCOMPARE(TSoClass::ofObjectType(SoType::RegistryKey), &TsoRegistryKey::StaticClass());
        QCOMPARE(TSoClass::ofObjectType(SoType::RegistryValue), &TsoRegistryValue::StaticClass());

        // The ODBC heading: the system data sources first, then the user's.
        QTreeWidgetItem* odbc = f.odbc();
        QCOMPARE(odbc->text(0), QString("ODBC"));
        QCOMPARE(static_cast<TSoItem*>(odbc)->imageIndex(), CommonImages::ODBCHeading);
        QCOMPARE(f.options(odbc), quint8(SoOption::Delete));
        // The system root comes first although kSystemDSN is the larger id.
        QCOMPARE(f.subtree(odbc), QString("系统 DSN,用户 DSN[Sales[Engine]]"));
        QTreeWidgetItem* userRoot = odbc->child(1);
        QVERIFY(TSetupObject::objectOf(userRoot)->Is<TsoODBCUser>());
        QVERIFY(TSetupObject::objectOf(odbc->child(0))->Is<TsoODBCCommon>());
        QCOMPARE(TSetupObject::objectOf(userRoot)->Id(), kUserDSN);
        QCOMPARE(static_cast<TsoODBCSource*>(TSetupObject::objectOf(userRoot))->SourceKind(), 1);
        // The data source roots carry no options at all, unlike the keys below them, which get
        // kFixed.
        QCOMPARE(f.options(userRoot), quint8(0));
        QCOMPARE(static_cast<TSoItem*>(userRoot)->imageIndex(), CommonImages::Folder);
        QCOMPARE(f.options(f.keyNode(dsn)), kFixed);
        QCOMPARE(f.options(f.keyNode(dsnKey)), kFixed);
    }

    // Checks the context menus: the heading's root key submenu, the entries of a key and of the
    // data source root, and where miEdit is enabled.
    void menus() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int dsn = f.key(kUserDSN, "Sales");
        f.view->rebuildTree();
        // The submenu's entry carries no name of its own (its menu is miAddRootKey).
        QCOMPARE(f.menuEntries(f.heading()),
                 (QStringList{"=添加根项", "miImportFromRegFile=从Reg文件导入"}));
        // One entry per root; the roots the package has are disabled.
        const auto menu = f.menuOf(f.heading());
        // The submenu is found by its object name. It lists all five roots in a fixed order, and "
        // (off)" marks the disabled ones: the two roots the package already has.
        QMenu* roots = menu->findChild<QMenu*>("miAddRootKey");
        QVERIFY(roots);
        QStringList entries;
        for (QAction* action : roots->actions())
            entries << action->text() + (action->isEnabled() ? "" : " (off)");
        QCOMPARE(entries,
                 (QStringList{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER (off)",
                              "HKEY_LOCAL_MACHINE (off)", "HKEY_USERS", "HKEY_CURRENT_CONFIG"}));
        QCOMPARE(f.menuEntries(f.keyNode(a)),
                 (QStringList{"miAddRegKey=增加项", "miAddRegValue=增加值", "miEdit=修改"}));
        // Builds a fresh menu for the item on each call and reads the enabled state of the named
        // action. The result of findChild is used unchecked, so the name must exist on that menu.
        const auto enabled = [&](QTreeWidgetItem* item, const char* name) {
            const auto m = f.menuOf(item);
            return m->findChild<QAction*>(name)->isEnabled();
        };
        // miEdit is enabled for an ordinary key but not for a root key nor for a key under a data
        // source root.
        QVERIFY(enabled(f.keyNode(a), "miEdit"));
        QVERIFY(!enabled(f.keyNode(kHKCU), "miEdit"));
        QVERIFY(!enabled(f.keyNode(dsn), "miEdit"));
        // The data source root offers only the import, and the ODBC heading has no entries of its
        // own.
        QCOMPARE(f.menuEntries(f.keyNode(kUserDSN)), QStringList{"miImportODBCSource=导入"});
        QCOMPARE(f.menuEntries(f.odbc()), QStringList{});
    }

    // A key's list shows the up-level row, its subkeys, then its values in the order they were
    // added. Each value row carries a kind label and its display text.
    void keyListShowsSubKeysThenValues() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        f.key(a, "Sub");
        f.value(a, "Flag", 0, "TRUE");
        // This type 2 value is stored as a number with a fraction; the list shows it formatted as
        // a date without a time part.
        f.value(a, "When", 2, "46372.75");
        f.value(a, "Count", 4, "-7");
        f.value(a, "Blob", 6, "00FF");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        QCOMPARE(f.listRows(),
                 (QStringList{"上一层||", "Sub|项|", "Flag|布尔值|TRUE",
                              "When|日期/时间|2026-12-16", "Count|整数|-7", "Blob|二进制值|00FF"}));
        // Starts at 2 to skip the up-level row and the subkey row, so only the four value rows are
        // checked.
        for (int i = 2; i < f.list.topLevelItemCount(); ++i) {
            auto* item = static_cast<TSoItem*>(f.list.topLevelItem(i));
            TSetupObject* value = TSetupObject::objectOf(item);
            QVERIFY(value->Is<TsoRegistryValue>());
            QCOMPARE(value->Node(), item); // owned by its list item
            // Values lack Paste, unlike keys.
            QCOMPARE(value->Options(),
                     quint8(SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename));
            QCOMPARE(item->imageIndex(), CommonImages::RegistryValue);
            QCOMPARE(value->GetClipboardEntry(), QString("OBJECT_TYPE=14;ID=%1").arg(value->Id()));
            QCOMPARE(f.menuEntries(item), QStringList{"miProperty=属性(&P)"});
        }
        // The Registry heading's list shows its roots as keys.
        f.select(f.heading());
        // The heading's list shows only the roots, not the keys below them.
        QCOMPARE(f.listNames(), (QStringList{"上一层", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}));
    }

    // The submenu entry adds HKEY_CLASSES_ROOT after the existing roots, in the tree and in the
    // heading's list. The new row is marked IsRoot, and the entry is disabled from then on.
    void addRoot() {
        Fixture f;
        // The heading is selected first so the list is the heading's and picks up the new root.
        f.select(f.heading());
        f.trigger(f.heading(), "miAddRoot1");
        QCOMPARE(f.childTexts(f.heading()),
                 (QStringList{"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"}));
        QCOMPARE(f.listNames().last(), QString("HKEY_CLASSES_ROOT"));
        QTreeWidgetItem* root = f.heading()->child(2);
        QVERIFY(f.d.RegistryKeys()
                    ->rowById(TSetupObject::objectOf(root)->Id())
                    .asBoolean(TableField::IsRoot));
        QCOMPARE(f.options(root), kFixed);
        const auto menu = f.menuOf(f.heading());
        QVERIFY(!menu->findChild<QAction*>("miAddRoot1")->isEnabled());
    }

    // The new key takes the lowest unused number after the name prefix. Here #1 and #3 exist, so
    // it is #2, and it is appended last rather than sorted in. The tree makes it current, expands
    // the parent and opens an inline editor for the rename.
    void addRegKeyNamesItAndStartsTheRename() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        f.key(a, "新项#1");
        f.key(a, "新项#3");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        f.trigger(f.keyNode(a), "miAddRegKey");
        QCOMPARE(f.childTexts(f.keyNode(a)), (QStringList{"新项#1", "新项#3", "新项#2"}));
        QTreeWidgetItem* added = f.keyNode(a)->child(2);
        QCOMPARE(f.tree.currentItem(), added);
        QCOMPARE(f.options(added), kEditable);
        // A QLineEdit in the viewport shows the rename editor is open.
        QVERIFY(f.tree.viewport()->findChild<QLineEdit*>());
        QVERIFY(f.keyNode(a)->isExpanded());
        QCOMPARE(dump(f.d), (QStringList{HKCU + "\\A", HKCU + "\\A\\新项#1", HKCU + "\\A\\新项#3",
                                         HKCU + "\\A\\新项#2"}));
    }

    // A cancelled dialog first: it shows the default name, type 5 and empty text, and no row is
    // written. OK then adds the answer, and a double click edits the row in place, with the old
    // data shown.
    void addAndEditValues() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        f.answerValue(std::nullopt);
        f.trigger(f.keyNode(a), "miAddRegValue");
        QVERIFY(f.valueShown);
        QCOMPARE(f.valueShown->name, QString("新值"));
        QCOMPARE(f.valueShown->type, 5);
        QCOMPARE(f.valueShown->value, QString());
        QCOMPARE(f.rows(f.d.RegistryValues()), 0);

        // OK with this answer writes the value, and the list refreshes because its key is still
        // selected.
        f.answerValue(TRegValue{"Count", 4, "12"});
        f.trigger(f.keyNode(a), "miAddRegValue");
        QCOMPARE(f.listRows(), (QStringList{"上一层||", "Count|整数|12"}));

        // A double click opens the value's dialog over its row.
        f.answerValue(TRegValue{"When", 2, "46372"});
        // Row 0 is the up-level row, so row 1 is the value.
        f.view->ListDoubleClicked(f.list.topLevelItem(1));
        QCOMPARE(f.valueShown->name, QString("Count"));
        QCOMPARE(f.valueShown->type, 4);
        QCOMPARE(f.valueShown->value, QString("12"));
        QCOMPARE(f.listRows(), (QStringList{"上一层||", "When|日期/时间|2026-12-16"}));
        // The edit replaces the row, so dump holds a single value with the new name, type and
        // text.
        QCOMPARE(dump(f.d), (QStringList{HKCU + "\\A", HKCU + "\\A|When|2|46372"}));
        QVERIFY(f.errors.isEmpty());
    }

    // Renames from the tree or the list update both widgets and the row. A blank name or one with
    // a backslash is refused with a message and leaves all three as they were.
    void renameKeysAndValues() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int b = f.key(kHKCU, "B");
        f.value(a, "V");
        f.view->rebuildTree();
        f.select(f.keyNode(kHKCU));
        f.view->RenameFinished(&f.tree, f.keyNode(a), "B"); // a sibling's name is allowed
        QCOMPARE(f.keyNode(a)->text(0), QString("B"));
        QCOMPARE(f.listItem<TsoRegistryKey>(a)->text(0), QString("B"));
        // A name of spaces only counts as empty.
        f.view->RenameFinished(&f.tree, f.keyNode(b), "  ");
        // Renaming through the list item goes through the same checks as through the tree.
        f.view->RenameFinished(&f.list, f.listItem<TsoRegistryKey>(b), "X\\Y");
        QCOMPARE(f.errors, (QStringList{"名称不能为空", "项的名称不能包含“\\”"}));
        QCOMPARE(f.keyNode(b)->text(0), QString("B"));
        QCOMPARE(f.listItem<TsoRegistryKey>(b)->text(0), QString("B"));
        QCOMPARE(f.d.RegistryKeys()->rowById(b).asString(TableField::Name), QString("B"));

        // Values are renamed in the list. The blank check applies to them too and adds the third
        // error.
        f.select(f.keyNode(a));
        QTreeWidgetItem* value = f.list.topLevelItem(1);
        QVERIFY(f.view->CanRename(&f.list, value));
        f.view->RenameFinished(&f.list, value, "Renamed");
        QCOMPARE(value->text(0), QString("Renamed"));
        f.view->RenameFinished(&f.list, value, " ");
        QCOMPARE(value->text(0), QString("Renamed"));
        QCOMPARE(f.errors.size(), 3);
        // Both keys are now named B, and A's value has moved with it to the first B.
        QCOMPARE(dump(f.d), (QStringList{HKCU + "\\B", HKCU + "\\B|Renamed|5|x", HKCU + "\\B"}));
    }

    void copyAndPasteKeys() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int a1 = f.key(a, "A1");
        f.value(a1, "V", 5, "1");
        const int target = f.key(kHKLM, "Target");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        f.view->Copy(TProjectTree::Side::Tree);
        // Copy writes one entry per object, with the operation type in front of the object's own
        // entry.
        QCOMPARE(f.d.ClipboardEntries(),
                 QStringList{QString("OPER_TYPE=1;OBJECT_TYPE=13;ID=%1").arg(a)});
        QVERIFY(f.keyObject(target)->CanPaste());
        // Not into itself or below itself.
        f.keyObject(a1)->Paste();
        QCOMPARE(f.subtree(f.keyNode(a)), QString("A1"));

        f.select(f.keyNode(target));
        QVERIFY(f.view->CanPasteIntoSelected());
        // The copy is deep: Target gets A with A1 and A1's value, while the original stays where
        // it was.
        f.view->PasteIntoSelected();
        QCOMPARE(f.subtree(f.keyNode(target)), QString("A[A1]"));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "A"}));
        QCOMPARE(f.subtree(f.keyNode(a)), QString("A1"));
        // Copying into its own parent merges it with itself.
        f.select(f.keyNode(kHKCU));
        // HKCU already holds A, so the paste adds no second A node.
        f.view->PasteIntoSelected();
        QCOMPARE(f.subtree(f.keyNode(kHKCU)), QString("A[A1]"));
        QCOMPARE(dump(f.d).size(), 7); // A, A1, its value; Target, its A, A1 and the value

        // Cut and paste moves the key with its node.
        f.select(f.keyNode(a));
        // Cut only records the entry; rows move at Paste.
        f.view->Cut(TProjectTree::Side::Tree);
        f.keyObject(target)->Paste(); // Target has an A: nothing moves
        // The refused move leaves A under HKCU, and no error is reported.
        QCOMPARE(f.subtree(f.keyNode(kHKCU)), QString("A[A1]"));
        const int other = f.key(kHKLM, "Other");
        // Rebuilding gives the new key Other its node before it takes the paste.
        f.view->rebuildTree();
        f.keyObject(other)->Paste();
        QCOMPARE(f.subtree(f.keyNode(kHKCU)), QString());
        QCOMPARE(f.subtree(f.keyNode(other)), QString("A[A1]"));
        // A move keeps the row id and changes only its ParentId.
        QCOMPARE(f.d.RegistryKeys()->rowById(a).asInteger(TableField::ParentId), other);
        QVERIFY(f.errors.isEmpty());
    }

    // Values copied from the list become new rows. B keeps its own Two and gains only One, so a
    // value whose name the target already has is not pasted.
    void copyAndMoveValuesThroughTheClipboard() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int b = f.key(kHKCU, "B");
        const int one = f.value(a, "One", 5, "1");
        f.value(a, "Two", 5, "2");
        f.value(b, "Two", 5, "b");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        // Starts at 1 to skip the up-level row, so both values are selected.
        for (int i = 1; i < f.list.topLevelItemCount(); ++i)
            f.list.topLevelItem(i)->setSelected(true);
        f.view->Copy(TProjectTree::Side::List);
        QCOMPARE(f.d.ClipboardEntries().size(), 2);
        f.keyObject(b)->Paste();
        QCOMPARE(dump(f.d),
                 (QStringList{HKCU + "\\A", HKCU + "\\A|One|5|1", HKCU + "\\A|Two|5|2",
                              HKCU + "\\B", HKCU + "\\B|Two|5|b", HKCU + "\\B|One|5|1"}));
        // Cut: the value leaves the list of its key.
        f.list.clearSelection();
        f.listItem<TsoRegistryValue>(one)->setSelected(true);
        f.view->Cut(TProjectTree::Side::List);
        f.keyObject(kHKLM)->Paste();
        QCOMPARE(f.listNames(), (QStringList{"上一层", "Two"}));
        QCOMPARE(f.d.RegistryValues()->rowById(one).asInteger(TableField::KeyId), kHKLM);
    }

    void dragAndDrop() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int a1 = f.key(a, "A1");
        const int b = f.key(kHKCU, "B");
        const int v = f.value(b, "V");
        const int dsn = f.key(kSystemDSN, "Stock");
        f.view->rebuildTree();
        f.select(f.keyNode(a));
        using Side = TProjectTree::Side;
        // A key cannot be dropped onto its own child, its parent, the system data source root or
        // the heading. It can be dropped onto a sibling key or onto a key under a data source
        // root.
        QVERIFY(!f.view->CanDrop(Side::Tree, &f.tree, f.keyNode(a1)));
        QVERIFY(!f.view->CanDrop(Side::Tree, &f.tree, f.keyNode(kHKCU)));      // its own parent
        QVERIFY(!f.view->CanDrop(Side::Tree, &f.tree, f.keyNode(kSystemDSN))); // takes nothing
        QVERIFY(!f.view->CanDrop(Side::Tree, &f.tree, f.heading()));
        QVERIFY(f.view->CanDrop(Side::Tree, &f.tree, f.keyNode(b)));
        QVERIFY(f.view->CanDrop(Side::Tree, &f.tree, f.keyNode(dsn)));
        QVERIFY(f.d.ClipboardEntries().isEmpty()); // kept as it was
        // The drop moves A with its subtree under the data source key and makes that key current.
        QVERIFY(f.view->Drop(Side::Tree, &f.tree, f.keyNode(dsn)));
        QCOMPARE(f.subtree(f.keyNode(dsn)), QString("A[A1]"));
        // Inside the data sources the key can no longer be cut, copied or renamed.
        QCOMPARE(f.options(f.keyNode(a)), kFixed);
        QCOMPARE(f.options(f.keyNode(a1)), kFixed);
        QCOMPARE(f.tree.currentItem(), f.keyNode(dsn));

        // A value dragged from the list onto a key of the tree moves there.
        f.select(f.keyNode(b));
        f.listItem<TsoRegistryValue>(v)->setSelected(true);
        QVERIFY(f.view->CanDrop(Side::List, &f.tree, f.keyNode(kHKLM)));
        // A value may go onto a root key but not onto the user data source root.
        QVERIFY(!f.view->CanDrop(Side::List, &f.tree, f.keyNode(kUserDSN)));
        QVERIFY(f.view->Drop(Side::List, &f.tree, f.keyNode(kHKLM)));
        QCOMPARE(f.d.RegistryValues()->rowById(v).asInteger(TableField::KeyId), kHKLM);
        QVERIFY(f.errors.isEmpty());
    }

    void deleteKeysAndValues() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int a1 = f.key(a, "A1");
        const int va = f.value(a, "Va");
        const int va1 = f.value(a1, "Va1");
        const int b = f.key(kHKCU, "B");
        const int vb1 = f.value(b, "Vb1");
        const int vb2 = f.value(b, "Vb2");
        const int deep = f.key(a1, "Deep");
        f.view->rebuildTree();
        // The selection is inside the key that goes: it moves up, out of it.
        f.select(f.keyNode(deep));
        // Deleting A removes its whole subtree with every value below it, in the rows and in the
        // tree. The current item moves to HKCU, whose list then shows only B.
        TsoRegistryKey::DeleteItem(f.d, a);
        QVERIFY(!f.keyNode(a));
        QVERIFY(!f.keyNode(deep));
        QVERIFY(!f.keyNode(a1));
        QCOMPARE(f.tree.currentItem(), f.keyNode(kHKCU));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "B"}));
        for (int id : {a, a1})
            QVERIFY(!f.exists(f.d.RegistryKeys(), id));
        for (int id : {va, va1})
            QVERIFY(!f.exists(f.d.RegistryValues(), id));

        f.select(f.keyNode(b));
        f.listItem<TsoRegistryValue>(vb1)->setSelected(true);
        // Delete on the list side removes only the selected value, not the key selected in the
        // tree.
        f.view->Delete(TProjectTree::Side::List);
        // Deep lay under A1, so it went with A.
        QVERIFY(!f.exists(f.d.RegistryKeys(), deep));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "Vb2"}));
        QVERIFY(!f.exists(f.d.RegistryValues(), vb1));
        QVERIFY(f.exists(f.d.RegistryValues(), vb2));
        // Root keys can be deleted too.
        f.select(f.keyNode(kHKCU));
        // Deleting a root also takes B and B's values; HKLM stays.
        f.view->Delete(TProjectTree::Side::Tree);
        QCOMPARE(f.childTexts(f.heading()), QStringList{"HKEY_LOCAL_MACHINE"});
        QVERIFY(!f.exists(f.d.RegistryKeys(), b));
        QVERIFY(f.errors.isEmpty());
    }

    // Deleting the ODBC heading removes both data source roots and every key and value under them.
    // Ordinary keys and the package stay, and the package's Odbc flag is cleared.
    void deleteOdbcHeading() {
        Fixture f;
        const int sales = f.key(kUserDSN, "Sales");
        f.key(sales, "Engine");
        const int stock = f.key(kSystemDSN, "Stock");
        f.value(stock, "Server");
        const int kept = f.key(kHKCU, "Kept");
        f.view->rebuildTree();
        f.select(f.keyNode(sales));
        // The current item moves from a key inside the heading to the heading itself before the
        // delete.
        f.select(f.odbc());
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.odbc());
        QCOMPARE(dump(f.d), QStringList{HKCU + "\\Kept"});
        QVERIFY(f.exists(f.d.RegistryKeys(), kept));
        QVERIFY(f.exists(f.d.Packages(), 1));
        QVERIFY(!f.d.Packages()->asBoolean(TableField::Odbc));
        // The package can have the heading again, with two new roots.
        auto* package = static_cast<TsoPackage*>(TSetupObject::objectOf(f.heading()->parent()));
        // AddHeading succeeds again and creates fresh system and user roots with no keys.
        QVERIFY(package->AddHeading(TsoPackage::hODBC));
        QCOMPARE(f.subtree(f.odbc()), QString("系统 DSN,用户 DSN"));
    }

    void importRegFileFromTheMenu() {
        Fixture f;
        const QString file = f.write(
            "a.reg", RegistryTest::regFile("[HKEY_CURRENT_USER\\Software\\App]\n\"v\"=dword:2\n"
                                           "\"m\"=hex(7):00,00\n[HKEY_CLASSES_ROOT\\.abc]\n"
                                           "@=\"abcfile\"",
                                           true));
        QStringList asked;
        QStringList messages;
        // Each ScopedService puts its responder in place of the dialog while it lives; one
        // declared later replaces it for the rest of the test. This one returns `file` and records
        // which kind of dialog was asked for.
        const ScopedService<GuiServices::FileDialogResponder> files(
            &GuiServices::fileDialogResponder,
            [&](GuiServices::FileDialogKind kind, const QString&) {
                asked << (kind == GuiServices::FileDialogKind::Open ? "open" : "other");
                return file;
            });
        // Message boxes are recorded as "icon:text" and answered with Ok.
        const ScopedService<GuiServices::MessageResponder> boxes(
            &GuiServices::messageResponder,
            [&](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                messages << QString::number(int(icon)) + ":" + text;
                return QMessageBox::Ok;
            });
        f.select(f.heading());
        f.trigger(f.heading(), "miImportFromRegFile");
        QCOMPARE(asked, QStringList{"open"});
        // HKEY_CLASSES_ROOT is added as a new root because the file names it. HKLM stays without
        // children.
        QCOMPARE(f.subtree(f.heading()),
                 QString("HKEY_CURRENT_USER[Software[App]],HKEY_LOCAL_MACHINE,"
                         "HKEY_CLASSES_ROOT[.abc]"));
        QCOMPARE(f.listNames().last(), QString("HKEY_CLASSES_ROOT"));
        // The hex(7) value cannot be stored, so it is skipped and listed in a single information
        // message. The rest of the import succeeds with no error.
        QCOMPARE(messages, QStringList{QString::number(int(QMessageBox::Information)) +
                                       ":以下内容无法保存在方案中，没有导入：\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\App] \"m\" (hex(7))"});
        QVERIFY(f.errors.isEmpty());

        // A malformed line: the error names it; the keys before it stay, also in the tree.
        const QString bad =
            f.write("b.reg", RegistryTest::regFile("[HKEY_CURRENT_USER\\Before]\n\"m\"=hex(b):00\n"
                                                   "[HKEY_CURRENT_USER\\Broken\n",
                                                   false));
        const ScopedService<GuiServices::FileDialogResponder> badFile(
            &GuiServices::fileDialogResponder,
            [&](GuiServices::FileDialogKind, const QString&) { return bad; });
        messages.clear();
        f.trigger(f.heading(), "miImportFromRegFile");
        // A parse error reports the file path and line number, with the skipped values appended to
        // the same error text. No separate information message is shown.
        QCOMPARE(f.errors, QStringList{bad + " 第 5 行：Invalid Value\r\n\r\n"
                                             "以下内容无法保存在方案中，没有导入：\r\n"
                                             "[HKEY_CURRENT_USER\\Before] \"m\" (hex(b))"});
        QVERIFY(messages.isEmpty());
        // Before, read ahead of the broken line, is in the tree; Broken is not.
        QCOMPARE(f.childTexts(f.keyNode(kHKCU)), (QStringList{"Software", "Before"}));

        // Cancelling the file dialog does nothing.
        const ScopedService<GuiServices::FileDialogResponder> cancel(
            &GuiServices::fileDialogResponder,
            [](GuiServices::FileDialogKind, const QString&) { return QString(); });
        // Counting rows before and after shows that the cancelled import wrote nothing.
        const int rows = f.rows(f.d.RegistryKeys());
        f.trigger(f.heading(), "miImportFromRegFile");
        QCOMPARE(f.rows(f.d.RegistryKeys()), rows);
    }

    // 3000 keys, each with a Deep child and a value, must all get tree nodes. An empty string from
    // ImportRegFile means no error.
    void manyImportedKeysAllGetTheirNodes() {
        Fixture f;
        QString body;
        for (int i = 0; i < 3000; ++i)
            body += QStringLiteral("[HKEY_CURRENT_USER\\Many\\K%1\\Deep]\n\"v\"=\"%1\"\n").arg(i);
        const QString file = f.write("many.reg", RegistryTest::regFile(body, false));
        // HKCU is selected so its list shows the new Many key afterwards.
        f.select(f.keyNode(kHKCU));
        QCOMPARE(
            static_cast<TsoRegistrys*>(TSetupObject::objectOf(f.heading()))->ImportRegFile(file),
            QString());
        QTreeWidgetItem* many = f.keyNode(kHKCU)->child(0);
        QCOMPARE(many->childCount(), 3000);
        QCOMPARE(many->child(2999)->text(0), QString("K2999"));
        QCOMPARE(many->child(2999)->child(0)->text(0), QString("Deep"));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "Many"}));
    }

    void importDataSourceFromTheMenu() {
        Fixture f;
        const QString prefix = f.dir.filePath("prefix");
        // Writes a system.reg hive under a prefix directory, holding one data source, Stock, with
        // a Server and a Driver value.
        QVERIFY(RegistryTest::writeHive(
            prefix, "system.reg",
            "[Software\\\\ODBC\\\\ODBC.INI\\\\Stock] 1\n\"Server\"=\"db1\"\n"
            "\"Driver\"=\"C:\\\\windows\\\\system32\\\\sqlsrv32.dll\"\n"));
        // Points the settings at that prefix so the import reads this hive.
        f.d.Settings().setWinePrefix(prefix);
        QTreeWidgetItem* userRoot = f.keyNode(kUserDSN);
        f.select(userRoot);
        // The data source dialog answers with Stock, driver SQL Server, of kind System.
        f.editors.dataSource = [](TOdbcDataSource& s) {
            s = {"Stock", "SQL Server", TOdbcDataSource::System};
            return true;
        };
        f.trigger(userRoot, "miImportODBCSource");
        // The dialog was opened exactly once.
        QCOMPARE(f.editors.calls, QStringList{"dataSource:"});
        // The keys land under the HKEY_CURRENT_USER path of the user root the import was started
        // from, even though the answer's kind is System. The dump shows the driver after the key
        // in angle brackets, and the driver path's directory becomes <SYSTEM>.
        const QString root = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI";
        QCOMPARE(dump(f.d),
                 (QStringList{root + "\\Stock <SQL Server>", root + "\\Stock|Server|5|db1",
                              root + "\\Stock|Driver|5|<SYSTEM>\\sqlsrv32.dll"}));
        QCOMPARE(f.subtree(userRoot), QString("Stock"));
        QCOMPARE(f.listNames(), (QStringList{"上一层", "Stock"}));
        QCOMPARE(f.options(userRoot->child(0)), kFixed);
        // Cancelled: nothing.
        f.editors.dataSource = {};
        f.trigger(userRoot, "miImportODBCSource");
        QCOMPARE(f.subtree(userRoot), QString("Stock"));
    }

    // Package 2 has its own root and subkey. Deleting the package removes its keys and values but
    // leaves package 1's HKCU.
    void deletingAPackageDeletesItsKeys() {
        Fixture f;
        // With Registrys set, the rebuilt tree shows a Registry heading for package 2.
        f.append(f.d.Packages(), {{TableField::Id, 2},
                                  {TableField::ParentId, 1},
                                  {TableField::Name, "Extra"},
                                  {TableField::Registrys, true}});
        // ParentId 0 together with IsRoot true makes a root key; its id becomes the subkey's
        // parent.
        const int root = f.append(f.d.RegistryKeys(), {{TableField::PackageId, 2},
                                                       {TableField::ParentId, 0},
                                                       {TableField::Name, "HKEY_USERS"},
                                                       {TableField::IsRoot, true}});
        const int sub = f.append(f.d.RegistryKeys(), {{TableField::PackageId, 2},
                                                      {TableField::ParentId, root},
                                                      {TableField::Name, "S"},
                                                      {TableField::IsRoot, false}});
        const int v = f.value(sub, "V");
        f.view->rebuildTree();
        QTreeWidgetItem* package = f.treeNode<TsoPackage>(2);
        QCOMPARE(f.subtree(f.treeNode<TsoRegistrys>(2)), QString("HKEY_USERS[S]"));
        f.select(package);
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.exists(f.d.RegistryKeys(), root));
        QVERIFY(!f.exists(f.d.RegistryKeys(), sub));
        QVERIFY(!f.exists(f.d.RegistryValues(), v));
        QVERIFY(f.exists(f.d.RegistryKeys(), kHKCU));
    }

    // The wizard's importer shows what the new project's .reg file brought.
    void newProjectShowsTheImportedKeys() {
        // A .reg file given in the new project answers is imported through the tree importer, so
        // its keys appear under the heading. The importer is unset after the call because it lives
        // on the stack.
        Fixture f;
        const QString file = f.write(
            "w.reg",
            RegistryTest::regFile("[HKEY_LOCAL_MACHINE\\Software\\Wizard]\n\"v\"=\"1\"", false));
        TTreeImporter importer(f.d);
        f.d.SetImporter(&importer);
        TNewProjectAnswers answers;
        answers.regFile = file;
        f.d.NewProject(answers, true);
        f.d.SetImporter(nullptr);
        QCOMPARE(f.subtree(f.heading()),
                 QString("HKEY_CURRENT_USER,HKEY_LOCAL_MACHINE[Software[Wizard]]"));
    }
};

QTEST_MAIN(TstRegistryNodes)
#include "tst_registrynodes.moc"
