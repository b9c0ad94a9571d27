// The node protocol between the project tree / list and the node objects, on real widgets.
#include "base/errors.h"
#include "gui/commonimages.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/clipboardentry.h"
#include "tree/nodesupport.h"
#include "tree/projecttree.h"
#include "tree/setupobject.h"
#include "treefixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A node family of the test: rows of the RunTimes table, named by their Params text. Renames
// containing "/" are refused; a paste moves rows (package_id = target id) and tree nodes.
class TTestNode : public TSetupObject {
    // Registers the class record with SoType::RunTime. classRecordsAndObjectTypes shows this
    // class's deleteItem differs from the base's, so the static DeleteItem declared below takes
    // that place.
    VEXOR_SETUP_OBJECT(TTestNode, TSetupObject, SoType::RunTime)

    explicit TTestNode(TSetupData& d, const QString& t = {}) : TSetupObject(d, t) {}

    // Tests keep a weak_ptr to this; when the node object is destroyed the member goes with it and
    // the weak_ptr expires, which is how the tests see that an object was freed.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // Filtering is switched off first so a row outside the current filter can still be found. A
    // true result leaves the table's current row on that id, and the callers read or edit that
    // row.
    static bool locate(TSetupData& d, int id) {
        d.RunTimes()->setFiltered(false);
        return d.RunTimes()->locate(TableField::Id, id);
    }
    // Returns an empty caption when no row carries the node's id, such as a list-only node whose
    // id was never set.
    QString GetCaption() override {
        return locate(SetupData(), Id()) ? SetupData().RunTimes()->asString(TableField::Params)
                                         : QString();
    }
    // The throw comes before anything changes, so a refused name leaves the tree text and the
    // stored row as they were (the refused row of renameInTheTree). After the base call,
    // setCaptionShowsOnTreeAndList sees the tree and list text updated; the name is then written
    // to Params so GetCaption reads it back.
    void SetCaption(const QString& caption) override {
        if (caption.contains('/'))
            throw EVexorError("名称不能含有 /");
        TSetupObject::SetCaption(caption);
        // A node without a row still takes the caption on screen; only the table write is skipped.
        if (locate(SetupData(), Id())) {
            SetupData().RunTimes()->edit();
            SetupData().RunTimes()->setValue(TableField::Params, caption);
            SetupData().RunTimes()->post();
        }
    }
    // Combined by TClipboardEntry::make into "OPER_TYPE=<op>;OBJECT_TYPE=17;ID=<id>", as
    // clipboardEntryOfANode checks.
    QString GetClipboardEntry() override { return StandardClipboardEntry(); }
    // Deletes the row first, then the list item and tree node of this class with the id. The UI
    // items are removed even when no row was found.
    static void DeleteItem(TSetupData& d, int id) {
        if (locate(d, id))
            d.RunTimes()->deleteRow();
        RemoveListItem<TTestNode>(d, id);
        RemoveTreeNode<TTestNode>(d, id);
    }
    // Walks from the target up through its ancestors while they are TTestNode objects and refuses
    // if one is the dragged node, so a node cannot go onto itself or its own descendants. Example:
    // dragging a onto a11 walks a11, a1, a and stops with false. The walk ends at the first
    // ancestor of another class, and a null target gives true.
    static bool CanDropOn(int draggedId, TSetupObject* target) {
        for (TSetupObject* o = target; o && o->Is<TTestNode>(); o = o->ParentObject())
            if (o->Id() == draggedId)
                return false;
        return true;
    }
    // Does nothing if the drop is refused or the row is missing. Otherwise it points the row's
    // PackageId at the target, then moves the first tree item that is bound to a TTestNode with
    // this id and has a parent. takeChild detaches the item without deleting it, so its object
    // stays attached. A top-level item is never moved; only its row changes.
    static void MoveItem(TSetupData& d, int id, TSetupObject* target) {
        if (!CanDropOn(id, target) || !locate(d, id))
            return;
        d.RunTimes()->edit();
        d.RunTimes()->setValue(TableField::PackageId, target->Id());
        d.RunTimes()->post();
        TProjectTree* tree = TProjectTree::of(d);
        for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
            TSetupObject* o = objectOf(*it);
            if (o && o->Id() == id && o->Is<TTestNode>() && (*it)->parent()) {
                QTreeWidgetItem* n = (*it)->parent()->takeChild((*it)->parent()->indexOfChild(*it));
                target->Node()->addChild(n);
                return;
            }
        }
    }
    // True as soon as one clipboard entry is a RunTime entry that may be dropped on this node;
    // entries of other types are ignored.
    bool CanPaste() override {
        for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries()))
            if (e.objectType == SoType::RunTime && CanDropOn(e.id, this))
                return true;
        return false;
    }
    // After the base Paste, each RunTime entry on the clipboard is moved under this node. The list
    // is then refilled if this node is the selected one, so the moved rows show there.
    void Paste(QObject* sender) override {
        TSetupObject::Paste(sender);
        for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries()))
            if (e.objectType == SoType::RunTime)
                MoveItem(SetupData(), e.id, this);
        RefreshListIfSelected();
    }
    // contextMenuOfTheTree finds this entry first, ahead of a separator and the standard entries,
    // so the final order is not set by the order of these two calls.
    void BuildMenu(QMenu* menu) override {
        TSetupObject::BuildMenu(menu);
        menu->addAction("own entry");
    }
    // Always throws; errorsOfHandlersAreShown matches the message built from the caption, e.g. "no
    // dialog for parent".
    void OpenProperties(QObject*) override { throw EVexorError("no dialog for " + GetCaption()); }
};

// Two headings of one package (both carry the package id).
class TTestHeadingA : public TSoGroup {
    // No object type. A heading's id is its package's id, and its only option is Delete.
    VEXOR_SETUP_OBJECT(TTestHeadingA, TSoGroup, SoType::None)
    explicit TTestHeadingA(TSetupData& d, const QString& t = {}) : TSoGroup(d, t) {}
    QString GetCaption() override { return "heading A"; }
    // Removes only the list item. The tree node stays, which removeListItemTestsTheClass relies on
    // before it calls RemoveTreeNode.
    static void DeleteItem(TSetupData& d, int id) { RemoveListItem<TTestHeadingA>(d, id); }
};
// Same shape as TTestHeadingA but a separate class, so the class test of RemoveListItem can tell
// two objects with one id apart.
class TTestHeadingB : public TSoGroup {
    VEXOR_SETUP_OBJECT(TTestHeadingB, TSoGroup, SoType::None)
    explicit TTestHeadingB(TSetupData& d, const QString& t = {}) : TSoGroup(d, t) {}
    QString GetCaption() override { return "heading B"; }
    static void DeleteItem(TSetupData& d, int id) { RemoveListItem<TTestHeadingB>(d, id); }
};

// Adds helpers that build RunTimes rows together with the tree nodes bound to them.
struct Fixture : TreeFixture {
    Fixture() : TreeFixture(false) {}

    // Appends and posts a row, then reads the Id of the current row, which must still be the new
    // one. The item goes under parent, or top level when parent is null. After Attach the item
    // owns the node: deleting the item frees the object. The returned pointer is only borrowed.
    TTestNode* add(QTreeWidgetItem* parent, const QString& name, quint8 options,
                   int packageId = 0) {
        TMemTable* t = data().RunTimes();
        t->append();
        t->setValue(TableField::Params, name);
        t->setValue(TableField::PackageId, packageId);
        t->post();
        auto* item = parent ? new TSoItem(parent) : new TSoItem(&tree);
        item->setText(0, name);
        auto* node = new TTestNode(data());
        // The id is set before Attach, so the bound object already carries its row id.
        node->SetId(t->asInteger(TableField::Id));
        node->SetOptions(options);
        node->Attach(item);
        item->setImages(CommonImages::Folder, CommonImages::FolderSelected);
        return node;
    }
    // Headings have no table row. The given package id becomes their id, so two headings of one
    // package share an id. The caption becomes the item text, and parent must be an existing tree
    // item.
    template <class T> T* addHeading(QTreeWidgetItem* parent, int packageId) {
        auto* item = new TSoItem(parent);
        auto* heading = new T(data());
        heading->SetId(packageId);
        heading->SetOptions(SoOption::Delete);
        item->setText(0, heading->GetCaption());
        heading->Attach(item);
        return heading;
    }
};

// All five option bits. The tests clear one bit with & ~ to check the rule that bit guards.
constexpr quint8 kAll =
    SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename | SoOption::Paste;

} // namespace

class TstSetupObject : public QObject {
    Q_OBJECT

private slots:
    // The rows show how parse works. Fields are key=value pairs split by ';' in any order. A value
    // that is not wholly a number ("x", "9z") gives 0, as does a missing field. An empty line
    // gives all zeros, and with a repeated key the first value wins (ID=4 over ID=5).
    void clipboardEntryParse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::newRow("cut file") << "OPER_TYPE=0;OBJECT_TYPE=11;ID=57" << 0 << 11 << 57;
        QTest::newRow("copy package") << "OPER_TYPE=1;OBJECT_TYPE=9;ID=3" << 1 << 9 << 3;
        QTest::newRow("names in any order") << "ID=8;OPER_TYPE=1;OBJECT_TYPE=10" << 1 << 10 << 8;
        QTest::newRow("not a number") << "OPER_TYPE=x;OBJECT_TYPE=12;ID=9z" << 0 << 12 << 0;
        QTest::newRow("missing id") << "OPER_TYPE=1;OBJECT_TYPE=12" << 1 << 12 << 0;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
        QTest::newRow("first value counts")
            << "OPER_TYPE=1;ID=4;ID=5;OBJECT_TYPE=13" << 1 << 13 << 4;
    }
    // Each data row is parsed once and its three fields are compared.
    void clipboardEntryParse() {
        QFETCH(QString, line);
        QFETCH(int, op);
        QFETCH(int, type);
        QFETCH(int, id);
        const TClipboardEntry e = TClipboardEntry::parse(line);
        QCOMPARE(e.operation, op);
        QCOMPARE(e.objectType, type);
        QCOMPARE(e.id, id);
    }

    // Cut adds OPER_TYPE=0 in front of the node's own entry, and parsing the result gives the
    // node's id back.
    void clipboardEntryOfANode() {
        Fixture f;
        TTestNode* node = f.add(nullptr, "a", kAll);
        const QString entry =
            TClipboardEntry::make(TClipboardEntry::Cut, node->GetClipboardEntry());
        QCOMPARE(entry, QString("OPER_TYPE=0;OBJECT_TYPE=17;ID=%1").arg(node->Id()));
        QCOMPARE(TClipboardEntry::parse(entry).id, node->Id());
    }

    // Class records form their own inheritance chain, independent of C++ casts. ofObjectType finds
    // a record only for a registered type and gives null for 0, 1, 8, 20 and -1.
    void classRecordsAndObjectTypes() {
        QVERIFY(TTestNode::StaticClass().inherits(TSetupObject::StaticClass()));
        QVERIFY(!TSetupObject::StaticClass().inherits(TTestNode::StaticClass()));
        QVERIFY(TTestHeadingA::StaticClass().inherits(TSoGroup::StaticClass()));
        QVERIFY(!TTestHeadingA::StaticClass().inherits(TTestHeadingB::StaticClass()));
        // Class operations a class does not declare come from its base.
        QVERIFY(TTestHeadingA::StaticClass().copyItem == TSetupObject::StaticClass().copyItem);
        // TTestNode declares DeleteItem, so its deleteItem differs from the base's.
        QVERIFY(TTestNode::StaticClass().deleteItem != TSetupObject::StaticClass().deleteItem);
        QCOMPARE(TSoClass::ofObjectType(SoType::Package)->objectType, int(SoType::Package));
        for (int unused : {0, 1, 8, 20, -1})
            QVERIFY(!TSoClass::ofObjectType(unused));
    }

    // The item lives in the fixture's tree, so the node counts as a main tree node and not as a
    // list item. objectOf gives null for a null pointer and for an item that is not a TSoItem.
    void attachBindsTheElement() {
        Fixture f;
        TTestNode* node = f.add(nullptr, "a", kAll);
        QCOMPARE(TSetupObject::objectOf(node->Node()), node);
        QVERIFY(node->NodeIsMainTreeNode());
        QVERIFY(!node->NodeIsListItem());
        QCOMPARE(TSetupObject::objectOf(nullptr), nullptr);
        QTreeWidgetItem plain;
        QCOMPARE(TSetupObject::objectOf(&plain), nullptr);
    }

    // Root is selected, so the list shows only "child" (a root gets no up-one-level row). Deleting
    // child's item frees child and grandChild, and the list item sharing child goes too.
    void deletingATreeNodeFreesItsSubtreeAndItsListItems() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* child = f.add(root->Node(), "child", kAll);
        TTestNode* grandChild = f.add(child->Node(), "grand", kAll);
        std::weak_ptr<int> childAlive = child->alive;
        std::weak_ptr<int> grandAlive = grandChild->alive;
        f.view->SelectNode(root->Node());
        QCOMPARE(f.listNames(), QStringList{"child"});
        delete child->Node();
        QVERIFY(childAlive.expired());
        QVERIFY(grandAlive.expired());
        // The list item that showed the freed object went with it.
        QCOMPARE(f.list.topLevelItemCount(), 0);
    }

    // The victim is either root's only child, which has a child of its own, or a top-level node
    // with a top-level sibling.
    void deletingTheSelectedNodeLeavesAConsistentTree_data() {
        QTest::addColumn<bool>("topLevel");
        QTest::newRow("only child") << false;
        QTest::newRow("top-level node") << true;
    }
    // After the delete a bound item must be current, and each list row must still map to a live
    // object. Counts: with "only" deleted, root has no children and two top-level nodes remain;
    // with "other" deleted, one top-level node remains and root keeps its child.
    void deletingTheSelectedNodeLeavesAConsistentTree() {
        QFETCH(bool, topLevel);
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* other = f.add(nullptr, "other", kAll);
        TTestNode* only = f.add(root->Node(), "only", kAll);
        f.add(only->Node(), "inner", kAll);
        TTestNode* victim = topLevel ? other : only;
        f.view->SelectNode(victim->Node());
        // Qt makes another node current while the node goes; its list is filled from live
        // objects only.
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(f.tree.currentItem());
        QVERIFY(TSetupObject::objectOf(f.tree.currentItem()));
        QCOMPARE(f.tree.topLevelItemCount(), topLevel ? 1 : 2);
        QCOMPARE(root->Node()->childCount(), topLevel ? 1 : 0);
        for (int i = 0; i < f.list.topLevelItemCount(); ++i)
            QVERIFY(TSetupObject::objectOf(f.list.topLevelItem(i)));
    }

    // An object attached to a list item and to no tree node belongs to that item, so clearing the
    // list frees it.
    void listOnlyObjectBelongsToItsItem() {
        Fixture f;
        auto* item = new TSoItem(&f.list);
        auto* node = new TTestNode(f.data());
        node->Attach(item);
        QVERIFY(node->NodeIsListItem());
        std::weak_ptr<int> alive = node->alive;
        f.list.clear();
        QVERIFY(alive.expired());
    }

    // The list shows the selected node's children, with the caption in column 1. List items share
    // the tree objects: objectOf(list item) is a, but a stays attached to its tree node. Selecting
    // a puts an up-one-level row first that maps to root and shows the UpOneLevel image; a1's row
    // carries its node's Folder image.
    void fillListShowsChildrenAndUpOneLevel() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* a = f.add(root->Node(), "a", kAll);
        f.add(root->Node(), "b", kAll);
        f.add(a->Node(), "a1", kAll);
        f.addHeading<TTestHeadingA>(a->Node(), 7);

        f.view->SelectNode(root->Node());
        QCOMPARE(f.listNames(), (QStringList{"a", "b"})); // a root has no up-one-level row
        QCOMPARE(f.list.topLevelItem(0)->text(1), QString("a"));
        QCOMPARE(TSetupObject::objectOf(f.list.topLevelItem(0)), a);
        // Shared, not attached: the object stays bound to its tree node.
        QCOMPARE(a->Node()->treeWidget(), &f.tree);

        f.view->SelectNode(a->Node());
        QCOMPARE(f.listNames(), (QStringList{"上一层", "a1", "heading A"}));
        QTreeWidgetItem* up = f.list.topLevelItem(0);
        QVERIFY(TProjectTree::IsUpOneLevel(up));
        QCOMPARE(up->data(0, SoRole::ImageIndex).toInt(), int(CommonImages::UpOneLevel));
        QCOMPARE(TSetupObject::objectOf(up), root);
        QCOMPARE(f.list.topLevelItem(2)->text(1), QString("heading A"));
        QCOMPARE(f.list.topLevelItem(1)->data(0, SoRole::ImageIndex).toInt(),
                 int(CommonImages::Folder));
    }

    // One SetCaption reaches the tree text, the list's column 0 and the stored row.
    void setCaptionShowsOnTreeAndList() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* a = f.add(root->Node(), "a", kAll);
        f.view->SelectNode(root->Node());
        a->SetCaption("renamed");
        QCOMPARE(a->Node()->text(0), QString("renamed"));
        QCOMPARE(f.list.topLevelItem(0)->text(0), QString("renamed"));
        QCOMPARE(a->GetCaption(), QString("renamed"));
    }

    // Deleting B from the list uses B's class, so A's item survives despite the equal id. B's tree
    // node stays because its DeleteItem only removes list items. RemoveTreeNode<TSoGroup> then
    // matches both headings and removes the first child, heading A, leaving heading B.
    void removeListItemTestsTheClass() {
        Fixture f;
        TTestNode* package = f.add(nullptr, "package", kAll);
        TTestHeadingA* a = f.addHeading<TTestHeadingA>(package->Node(), package->Id());
        f.addHeading<TTestHeadingB>(package->Node(), package->Id());
        f.view->SelectNode(package->Node());
        QCOMPARE(f.listNames(), (QStringList{"heading A", "heading B"}));
        // Both headings carry the package id; deleting B from the list removes B's item only.
        f.list.topLevelItem(1)->setSelected(true);
        f.view->Delete(TProjectTree::Side::List);
        QCOMPARE(f.listNames(), QStringList{"heading A"});
        QCOMPARE(TSetupObject::objectOf(f.list.topLevelItem(0)), a);
        // RemoveTreeNode with the base class accepts any class with the id: the first match.
        TSetupObject::RemoveTreeNode<TSoGroup>(f.data(), package->Id());
        QCOMPARE(f.childTexts(package->Node()), QStringList{"heading B"});
    }

    // op 0 is cut and op 1 is copy, the same values as OPER_TYPE.
    void cutAndCopyFill_data() {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<int>("op");
        QTest::newRow("cut from the list") << true << 0;
        QTest::newRow("copy from the list") << true << 1;
        QTest::newRow("cut from the tree") << false << 0;
        QTest::newRow("copy from the tree") << false << 1;
    }
    // The clipboard starts with a foreign entry to show that cut and copy replace it. From the
    // list, everything including the up-one-level row is selected. Copy keeps only "all", while
    // cut also takes "cutOnly", in list order. "none" has neither bit, and the up row adds
    // nothing. From the tree, only the selected node is taken. Selecting "none" then empties the
    // clipboard instead of keeping the old content.
    void cutAndCopyFill() {
        QFETCH(bool, fromList);
        QFETCH(int, op);
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        TTestNode* all = f.add(parent->Node(), "all", kAll);
        TTestNode* none = f.add(parent->Node(), "none", SoOption::Delete);
        TTestNode* cutOnly = f.add(parent->Node(), "cutOnly", SoOption::Cut);
        f.data().ClipboardEntries() = QStringList{"OPER_TYPE=1;OBJECT_TYPE=9;ID=1"};
        const auto entry = [op](TTestNode* n) {
            return QString("OPER_TYPE=%1;OBJECT_TYPE=17;ID=%2").arg(op).arg(n->Id());
        };
        const TProjectTree::Side side =
            fromList ? TProjectTree::Side::List : TProjectTree::Side::Tree;
        f.view->SelectNode(parent->Node());
        if (fromList) {
            f.view->SelectAllListItems(); // the up-one-level row too
            QStringList expected{entry(all)};
            if (op == 0)
                expected << entry(cutOnly);
            op == 0 ? f.view->Cut(side) : f.view->Copy(side);
            QCOMPARE(f.data().ClipboardEntries(), expected);
        } else {
            op == 0 ? f.view->Cut(side) : f.view->Copy(side);
            QCOMPARE(f.data().ClipboardEntries(), QStringList{entry(parent)});
            f.view->SelectNode(none->Node());
            op == 0 ? f.view->Cut(side) : f.view->Copy(side);
            QCOMPARE(f.data().ClipboardEntries(), QStringList{}); // cleared, nothing permitted
        }
    }

    // The up row and "kept" (no Delete bit) are selected but survive; only d1 to d3 go. The seven
    // rows become four, and the parent's tree children lose the same three.
    void deleteFromTheList() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        const int keptId = f.add(parent->Node(), "kept", SoOption::Cut)->Id();
        for (const char* name : {"d1", "d2", "d3"})
            f.add(parent->Node(), name, SoOption::Delete);
        f.add(parent->Node(), "unselected", SoOption::Delete);
        f.view->SelectNode(parent->Node());
        for (const char* name : {"上一层", "kept", "d1", "d2", "d3"})
            f.listItemWithText(name)->setSelected(true);

        f.view->Delete(TProjectTree::Side::List);

        QCOMPARE(f.listNames(), (QStringList{"上一层", "kept", "unselected"}));
        QCOMPARE(f.childTexts(parent->Node()), (QStringList{"kept", "unselected"}));
        QCOMPARE(f.data().RunTimes()->rowCount(), 4); // root, parent, kept, unselected
        QVERIFY(TTestNode::locate(f.data(), keptId));
        // The up-one-level row still leads to the parent's parent.
        QCOMPARE(TSetupObject::objectOf(f.list.topLevelItem(0)), root);
    }

    // keep lacks the Delete bit, so deleting it as the selected node changes nothing; "go" has the
    // bit and is removed.
    void deleteFromTheTreeNeedsTheDeleteBit() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* keep = f.add(root->Node(), "keep", kAll & ~SoOption::Delete);
        f.add(root->Node(), "go", kAll);
        f.view->SelectNode(keep->Node());
        f.view->Delete(TProjectTree::Side::Tree);
        QCOMPARE(f.childTexts(root->Node()), (QStringList{"keep", "go"}));
        f.view->SelectNode(root->Node()->child(1));
        f.view->Delete(TProjectTree::Side::Tree);
        QCOMPARE(f.childTexts(root->Node()), QStringList{"keep"});
    }

    // errors lists the messages the fixture collects as shown; a refused name restores both the
    // display and the stored caption to "old".
    void renameInTheTree_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("accepted") << "new name"
                                  << "new name"
                                  << "new name" << QStringList{};
        QTest::newRow("refused") << "a/b"
                                 << "old"
                                 << "old" << QStringList{"名称不能含有 /"};
    }
    // The editor is opened only on a shown, exposed tree, and it is found as the QLineEdit in the
    // viewport. Return commits, and processEvents lets the queued commit run before the checks.
    // NodeRenamed fires once for an accepted name and not at all for a refused one.
    void renameInTheTree() {
        QFETCH(QString, text);
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* node = f.add(root->Node(), "old", kAll);
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        f.view->SelectNode(node->Node());
        QSignalSpy renamed(f.view.get(), &TProjectTree::NodeRenamed);

        // Through the tree's own editor, as the user does it.
        f.tree.editItem(node->Node(), 0);
        auto* editor = f.tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call

        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QStringList, errors);
        QCOMPARE(node->Node()->text(0), shown);
        QCOMPARE(node->GetCaption(), stored);
        QCOMPARE(f.errors, errors);
        QCOMPARE(renamed.count(), f.errors.isEmpty() ? 1 : 0);
    }

    // Calls RenameFinished directly. A refused name leaves the list text as it was and records one
    // error. An accepted one also renames the bound tree node, since list and tree share the
    // object.
    void renameRefusedInTheListKeepsTheOldText() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        f.add(parent->Node(), "child", kAll);
        f.view->SelectNode(parent->Node());
        QTreeWidgetItem* item = f.listItemWithText("child");
        f.view->RenameFinished(&f.list, item, "x/y");
        QCOMPARE(item->text(0), QString("child"));
        QCOMPARE(f.errors.size(), 1);
        f.view->RenameFinished(&f.list, item, "fine");
        QCOMPARE(item->text(0), QString("fine"));
        QCOMPARE(parent->Node()->child(0)->text(0), QString("fine"));
    }

    // In the tree only the selected node may be renamed, and only with the Rename bit. In the list
    // any item with the bit may be renamed, except the up-one-level row.
    void whoMayBeRenamed() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* a = f.add(root->Node(), "a", kAll);
        TTestNode* fixed = f.add(root->Node(), "fixed", kAll & ~SoOption::Rename);
        f.view->SelectNode(root->Node());
        QVERIFY(f.view->CanRename(&f.tree, root->Node()));
        QVERIFY(!f.view->CanRename(&f.tree, a->Node())); // not the selected node
        QVERIFY(f.view->CanRename(&f.list, f.listItemWithText("a")));
        QVERIFY(!f.view->CanRename(&f.list, f.listItemWithText("fixed")));
        f.view->SelectNode(fixed->Node());
        QVERIFY(!f.view->CanRename(&f.tree, fixed->Node()));
        f.view->SelectNode(a->Node());
        QVERIFY(!f.view->CanRename(&f.list, f.list.topLevelItem(0))); // the up-one-level row
    }

    // The tree is root, then a under root, a1 under a, a11 under a1, and b and heading A under
    // root. "onto its parent" passes CanDropOn, so its refusal comes from the tree's own rule.
    void dropRulesInTheTree_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("onto a sibling") << "a"
                                        << "b" << true;
        QTest::newRow("onto itself") << "a"
                                     << "a" << false;
        QTest::newRow("onto its own child") << "a"
                                            << "a1" << false;
        QTest::newRow("onto a grandchild") << "a"
                                           << "a11" << false;
        QTest::newRow("onto its parent") << "a1"
                                         << "a" << false;
        QTest::newRow("onto the parent's parent") << "a11"
                                                  << "a" << true;
        QTest::newRow("onto another class") << "a"
                                            << "heading A" << false;
    }
    // find takes the first exact match anywhere in the tree, or null. The clipboard is compared
    // before and after because a drop check must leave it alone.
    void dropRulesInTheTree() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* a = f.add(root->Node(), "a", kAll);
        f.add(root->Node(), "b", kAll);
        TTestNode* a1 = f.add(a->Node(), "a1", kAll);
        f.add(a1->Node(), "a11", kAll);
        f.addHeading<TTestHeadingA>(root->Node(), 5);
        const auto find = [&f](const QString& text) {
            return f.tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        };
        f.data().ClipboardEntries() = QStringList{"OPER_TYPE=1;OBJECT_TYPE=9;ID=1"};
        const QStringList before = f.data().ClipboardEntries();
        f.view->SelectNode(find(dragged));
        QCOMPARE(f.view->CanDrop(TProjectTree::Side::Tree, &f.tree, find(target)), allowed);
        QCOMPARE(f.data().ClipboardEntries(), before);
    }

    // A tree drop reparents a under b and makes the target current, so the list shows b's
    // contents. The clipboard keeps its content across the drop. b is now a's parent, so dropping
    // b onto a is refused by CanDropOn and nothing moves.
    void dropInTheTreeMovesAndSelects() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* a = f.add(root->Node(), "a", kAll);
        TTestNode* b = f.add(root->Node(), "b", kAll);
        f.data().ClipboardEntries() = QStringList{"OPER_TYPE=1;OBJECT_TYPE=11;ID=3"};
        f.view->SelectNode(a->Node());
        QVERIFY(f.view->Drop(TProjectTree::Side::Tree, &f.tree, b->Node()));
        QCOMPARE(a->Node()->parent(), b->Node());
        QCOMPARE(f.tree.currentItem(), b->Node());
        QCOMPARE(f.listNames(), (QStringList{"上一层", "a"}));
        QCOMPARE(f.data().ClipboardEntries(), QStringList{"OPER_TYPE=1;OBJECT_TYPE=11;ID=3"});
        // A refused drop changes nothing.
        f.view->SelectNode(b->Node());
        QVERIFY(!f.view->Drop(TProjectTree::Side::Tree, &f.tree, a->Node()));
        QCOMPARE(a->Node()->parent(), b->Node());
    }

    // x is the selected list item. Dropping onto a selected item or onto a node without the Paste
    // bit is refused; root accepts. A real drop onto y moves x under y, refills the list with y's
    // view, and leaves the clipboard empty.
    void dropFromTheList() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        f.add(parent->Node(), "x", kAll);
        TTestNode* y = f.add(parent->Node(), "y", kAll);
        TTestNode* closed = f.add(root->Node(), "closed", kAll & ~SoOption::Paste);
        f.view->SelectNode(parent->Node());
        f.listItemWithText("x")->setSelected(true);

        // Onto a selected list item: refused; onto a tree node without the paste bit: refused.
        QVERIFY(!f.view->CanDrop(TProjectTree::Side::List, &f.list, f.listItemWithText("x")));
        QVERIFY(!f.view->CanDrop(TProjectTree::Side::List, &f.tree, closed->Node()));
        QVERIFY(f.view->CanDrop(TProjectTree::Side::List, &f.tree, root->Node()));

        // Onto another list item: pasted there, the list refilled.
        QVERIFY(f.view->Drop(TProjectTree::Side::List, &f.list, f.listItemWithText("y")));
        QCOMPARE(f.childTexts(y->Node()), QStringList{"x"});
        QCOMPARE(f.listNames(), (QStringList{"上一层", "y"}));
        QVERIFY(f.data().ClipboardEntries().isEmpty());
    }

    // n has only Copy and Paste. The clipboard holds a cut entry for "other". The tree is sized
    // and expanded so n has a visible rect to click.
    void contextMenuOfTheTree() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* node = f.add(root->Node(), "n", SoOption::Copy | SoOption::Paste);
        TTestNode* other = f.add(root->Node(), "other", kAll);
        f.tree.resize(300, 300);
        f.tree.expandAll();
        f.data().ClipboardEntries() =
            QStringList{TClipboardEntry::make(TClipboardEntry::Cut, other->GetClipboardEntry())};

        const QPoint pos = f.tree.visualItemRect(node->Node()).center();
        std::unique_ptr<QMenu> menu = f.view->CreateContextMenu(TProjectTree::Side::Tree, pos);
        QVERIFY(menu);
        QCOMPARE(f.tree.currentItem(), node->Node()); // the node under the mouse is selected
        QStringList texts;
        QList<bool> enabled;
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? "-" : a->text());
            enabled << a->isEnabled();
        }
        // The enabled flags follow n's bits: cut and delete are off, copy is on, and paste is on
        // because CanPaste accepts the RunTime entry of "other".
        QCOMPARE(texts, (QStringList{"own entry", "-", "剪切", "复制", "删除", "粘贴(&P)"}));
        QCOMPARE(enabled, (QList<bool>{true, true, false, true, false, true}));
        // The paste entry runs the node's Paste.
        menu->actions().last()->trigger();
        QCOMPARE(f.childTexts(node->Node()), QStringList{"other"});

        // With the clipboard empty, CanPaste finds no entry, so the paste entry is disabled.
        f.data().ClipboardEntries().clear();
        menu = f.view->CreateContextMenu(TProjectTree::Side::Tree, pos);
        QVERIFY(!menu->actions().last()->isEnabled()); // nothing to paste
    }

    // No menu is made for the up-one-level row. The window's actions passed to SetCommonActions
    // appear in the list menu, tagged with data 0 for the list, and triggering one runs it on the
    // list's selection.
    void contextMenuOfTheList() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        f.add(parent->Node(), "child", kAll);
        f.list.resize(300, 300);
        f.view->SelectNode(parent->Node());
        const QPoint upPos = f.list.visualItemRect(f.list.topLevelItem(0)).center();
        QVERIFY(!f.view->CreateContextMenu(TProjectTree::Side::List, upPos));

        QAction cut, copy, del;
        f.view->SetCommonActions(&cut, &copy, &del);
        const QPoint childPos = f.list.visualItemRect(f.listItemWithText("child")).center();
        std::unique_ptr<QMenu> menu = f.view->CreateContextMenu(TProjectTree::Side::List, childPos);
        QVERIFY(menu);
        QVERIFY(f.listItemWithText("child")->isSelected());
        QVERIFY(menu->actions().contains(&cut));
        QCOMPARE(cut.data().toInt(), 0); // the tag of the list
        // The window's action runs on the list: the child is cut.
        cut.trigger();
        QCOMPARE(f.data().ClipboardEntries().size(), 1);
        QVERIFY(f.data().ClipboardEntries().first().startsWith("OPER_TYPE=0;OBJECT_TYPE=17;"));
    }

    // Double-clicking a child's list row selects that child's tree node. The up-one-level row then
    // leads back to its parent.
    void doubleClickInTheList() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        TTestNode* child = f.add(parent->Node(), "child", kAll);
        f.view->SelectNode(parent->Node());
        f.view->ListDoubleClicked(f.listItemWithText("child"));
        QCOMPARE(f.tree.currentItem(), child->Node());
        f.view->ListDoubleClicked(f.list.topLevelItem(0)); // up one level
        QCOMPARE(f.tree.currentItem(), parent->Node());
    }

    // Errors from handlers reached through widget signals are collected in f.errors and not thrown
    // into Qt. The tree double-click opens the properties of parent, which throws. The list
    // double-click on child only selects child's tree node. A direct call and the static
    // RunGuarded differ: the first throws, the second shows.
    void errorsOfHandlersAreShown() {
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        TTestNode* parent = f.add(root->Node(), "parent", kAll);
        f.add(parent->Node(), "child", kAll);
        f.view->SelectNode(parent->Node());
        // Through the widgets' signals, as Qt delivers them: shown, never thrown into Qt.
        emit f.tree.itemDoubleClicked(parent->Node(), 0);
        emit f.list.itemDoubleClicked(f.listItemWithText("child"),
                                      0); // bound to a tree node: selects
        QCOMPARE(f.errors, QStringList{"no dialog for parent"});
        QCOMPARE(f.tree.currentItem(), parent->Node()->child(0));
        // A direct call throws to its caller.
        QVERIFY_THROWS_EXCEPTION(EVexorError, f.view->TreeDoubleClicked());
        // So does a node's own guarded menu handler.
        f.errors.clear();
        parent->RunGuarded([parent] { parent->OpenProperties(nullptr); });
        QCOMPARE(f.errors, QStringList{"no dialog for parent"});
    }

    // A refill asked for inside a handler waits until the handler has returned, so that the
    // handler never frees its own (list-only) object while it runs; outside a handler it runs
    // at once.
    void refillsWaitForTheHandler() {
        // The list-only item "own" is not among root's children, so any real refill drops it and
        // frees its object. That makes the moment of the refill visible.
        Fixture f;
        TTestNode* root = f.add(nullptr, "root", kAll);
        f.add(root->Node(), "child", kAll);
        f.view->SelectNode(root->Node());
        const auto addListOnly = [&] {
            auto* item = new TSoItem(&f.list);
            item->setText(0, "own");
            auto* own = new TTestNode(f.data());
            own->Attach(item);
            return std::weak_ptr<int>(own->alive);
        };
        std::weak_ptr<int> alive = addListOnly();
        bool aliveAfterRefill = false;
        QStringList listDuring;
        // Both requests, the outer one and the nested one, are held. During the handler the list
        // still shows "child" and "own" and the object lives. The refill runs once the outer
        // handler returns.
        TSetupObject::RunGuarded(f.data(), [&] {
            NodeSupport::refillSelected(f.data());
            // A nested handler's refill waits for the outer one too.
            TSetupObject::RunGuarded(f.data(), [&] { NodeSupport::refillSelected(f.data()); });
            aliveAfterRefill = !alive.expired();
            listDuring = f.listNames();
        });
        QVERIFY(aliveAfterRefill);
        QCOMPARE(listDuring, (QStringList{"child", "own"}));
        QVERIFY(alive.expired());
        QCOMPARE(f.listNames(), QStringList{"child"});

        // A handler that fails still gets its refill, after the error is shown.
        alive = addListOnly();
        // The thrown error is shown first, and the held refill still runs, freeing the list-only
        // object.
        TSetupObject::RunGuarded(f.data(), [&] {
            NodeSupport::refillSelected(f.data());
            throw EVexorError("failed");
        });
        QCOMPARE(f.errors, QStringList{"failed"});
        QVERIFY(alive.expired());

        // Outside a handler the refill runs at once.
        alive = addListOnly();
        NodeSupport::refillSelected(f.data());
        QVERIFY(alive.expired());
        QCOMPARE(f.listNames(), QStringList{"child"});
    }

    // Each listed index must hold an icon; index 0 and the others not listed are not checked. The
    // 21 indexes of the second loop must give 21 different 16x16 pixel hashes, so no two of them
    // draw the same picture.
    void imagesHaveTheFixedIndexes() {
        const QList<QIcon>& images = CommonImages::images();
        QCOMPARE(images.size(), int(CommonImages::Count));
        for (int i : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 32, 34})
            QVERIFY2(!images[i].isNull(), qPrintable(QString::number(i)));
        // Each heading and each painted picture differs from the others.
        QSet<qint64> seen;
        for (int i :
             {1, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 20, 21, 22, 23, 24, 25, 30, 32, 34}) {
            const QImage img = images[i].pixmap(16, 16).toImage();
            seen.insert(qHashBits(img.constBits(), img.sizeInBytes()));
        }
        QCOMPARE(seen.size(), 21);
        QCOMPARE(CommonImages::commandImage(3), 34);
        QCOMPARE(CommonImages::commandImage(9), 17);
    }

    // After a reset the temporary images match the common ones in count. The first new extension
    // appends one image at index Count. Extensions compare without case, so EXE and exe share an
    // image, while another extension gets its own. A reset drops the added images.
    void tempImagesFollowTheCommonOnes() {
        Fixture f;
        f.view->ResetTempImages();
        QCOMPARE(f.view->TempImages().size(), int(CommonImages::Count));
        const int a = f.view->FileTypeImage("setup.EXE");
        QCOMPARE(a, int(CommonImages::Count));
        QCOMPARE(f.view->FileTypeImage("other.exe"), a); // by extension
        QVERIFY(f.view->FileTypeImage("readme.txt") != a);
        f.view->ResetTempImages();
        QCOMPARE(f.view->TempImages().size(), int(CommonImages::Count));
    }

    // targetId -1 and iconFile -5 stand for no target and no icon file. Uppercase MAILTO: still
    // counts as mail, while the bare word mailto gets the same result as a web page.
    void shortcutImages_data() {
        QTest::addColumn<int>("iconIndex");
        QTest::addColumn<QString>("target"); // "file", "folder" or "none"
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("expected"); // -1: a new temporary image
        QTest::newRow("to a file") << -1 << "file"
                                   << "" << -1;
        QTest::newRow("to a folder") << -1 << "folder"
                                     << "" << 13;
        QTest::newRow("mail") << -1 << "none"
                              << "MAILTO:me@example.com" << 14;
        QTest::newRow("mail, short") << -1 << "none"
                                     << "mailto" << 15;
        QTest::newRow("a page") << -1 << "none"
                                << "http://example.com" << 15;
        QTest::newRow("icon of a missing file") << 0 << "none"
                                                << "" << 0;
        QTest::newRow("icon of a file without icons") << 2 << "file"
                                                      << "" << -1;
    }
    // NewProject gives at least one folder row, and a file row is added under it with a path that
    // does not exist. When expected is -1 the call must append one temporary image and return its
    // index, which is the size before the call.
    void shortcutImages() {
        QFETCH(int, iconIndex);
        QFETCH(QString, target);
        QFETCH(QString, url);
        QFETCH(int, expected);
        Fixture f;
        TSetupData& d = f.data();
        d.NewProject();
        d.Folders()->setFiltered(false);
        d.Folders()->first();
        const int folder = d.Folders()->asInteger(TableField::Id);
        d.Files()->append();
        d.Files()->setValue(TableField::FolderId, folder);
        d.Files()->setValue(TableField::FileName, "/nonexistent/readme.txt");
        d.Files()->post();
        const int file = d.Files()->asInteger(TableField::Id);
        const int targetId = target == "file" ? file : target == "folder" ? folder : -1;
        const int iconFile = target == "file" ? file : -5;
        const int before = int(f.view->TempImages().size());
        const int got = f.view->ShortcutImage(iconIndex, targetId, iconFile, url);
        if (expected < 0) {
            QCOMPARE(got, before);
            QCOMPARE(int(f.view->TempImages().size()), before + 1);
        } else {
            QCOMPARE(got, expected);
        }
    }
};

// A QObject with Q_OBJECT in a .cpp needs the generated moc file included here, and QTEST_MAIN
// creates the application and runs every private slot as a test.
QTEST_MAIN(TstSetupObject)
#include "tst_setupobject.moc"
