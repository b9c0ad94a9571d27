/*
 * Builds and edits the registry part of the project tree: a package heading whose children are
 * root keys with their whole key trees, key nodes whose list shows their values, and values that
 * appear only in lists. Every change to rows goes through TRegistryRules. When the tree must
 * follow a change, a TRegistryTreeSync is handed to the rules as their listener. It adds, moves or
 * removes nodes as the rules report changes, and refills the selected list once when it goes out
 * of scope. Attaching the heading or a key builds the whole key tree below it at once, while
 * AttachNew attaches a key that has no sub-keys yet.
 */
#include "registrynodes.h"

#include "base/errors.h"
#include "clipboardentry.h"
#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "gui/standardprompts.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "platform/folders.h"
#include "project/memtable.h"
#include "project/namedlists.h"
#include "project/regfileimport.h"
#include "project/registrycopy.h"
#include "project/registryrules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "projecttree.h"
#include "registrytreesync.h"

#include <QDate>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>

#include <cmath>
#include <vector>

namespace {

// Option mask for a key the rules call editable: every command, including rename.
constexpr quint8 kEditableKey =
    SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename | SoOption::Paste;
// Option mask for any other key: it can only be deleted or receive a paste, so Cut, Copy and
// Rename stay off.
constexpr quint8 kFixedKey = SoOption::Delete | SoOption::Paste;

// The key object behind a tree node, or null when the node has no object or holds another type, so
// callers can return null rather than a wrong type.
TsoRegistryKey* keyObjectOf(QTreeWidgetItem* node) {
    TSetupObject* obj = TSetupObject::objectOf(node);
    return obj && obj->Is<TsoRegistryKey>() ? static_cast<TsoRegistryKey*>(obj) : nullptr;
}

// Same check as keyObjectOf, but on an object; copy, move and drop targets that are not keys turn
// into null and the operation does nothing.
TsoRegistryKey* keyOf(TSetupObject* target) {
    return target && target->Is<TsoRegistryKey>() ? static_cast<TsoRegistryKey*>(target) : nullptr;
}

// Binds a key object to its node: images and Options. KeyNotExist when the row is missing.
void bindKey(TsoRegistryKey& key, const TRegistryRules& rules) {
    // Nodes that are not TSoItem get no images but are still checked and given options.
    if (auto* item = dynamic_cast<TSoItem*>(key.Node()))
        item->setImages(CommonImages::Folder, CommonImages::FolderSelected);
    // The images are set before the check, so a node whose row is gone still shows a folder when
    // the error is raised.
    if (!rules.keyExists(key.Id()))
        throw EVexorError(
            key.SetupData().GetText(QStringLiteral("KeyNotExist"), QStringLiteral("项不存在")));
    key.SetOptions(rules.isEditableKey(key.Id()) ? kEditableKey : kFixedKey);
}

// The nodes of the key tree below `node` (the key `keyId`'s node), built without recursion.
void addSubKeyNodes(TSetupData& data, QTreeWidgetItem* node, int keyId,
                    const QHash<int, QList<int>>& subKeys) {
    // One rules object serves the whole subtree, so the rules are not rebuilt for each node.
    const TRegistryRules rules(data);
    // A depth-first stack of (node, key id) pairs waiting to get their children. For example, with
    // subKeys {1:[2,3], 2:[4]} starting at 1, nodes 2 and 3 are made under 1, then 3 is popped (no
    // children), then 2 gets 4.
    std::vector<std::pair<QTreeWidgetItem*, int>> pending{{node, keyId}};
    // With a looping map such as {1:[2], 2:[1]}, key 1 is not made again under 2.
    QSet<int> shown{keyId}; // a damaged project's looping parent chain is shown once
    while (!pending.empty()) {
        const auto [parent, parentId] = pending.back();
        pending.pop_back();
        for (int id : subKeys.value(parentId)) {
            if (shown.contains(id))
                continue;
            shown.insert(id);
            // The node is made and captioned before Attach, and each new node is pushed so its own
            // sub-keys come later.
            auto* item = new TSoItem(parent);
            auto* key = new TsoRegistryKey(data);
            key->SetId(id);
            item->setText(0, key->GetCaption());
            key->TSetupObject::Attach(item);
            // A missing row throws here and stops the whole build, leaving the nodes made so far
            // in the tree.
            bindKey(*key, rules);
            pending.emplace_back(item, id);
        }
    }
}

} // namespace

// --- TsoRegistrys ------------------------------------------------------------------------------

TsoRegistrys::TsoRegistrys(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoRegistrys::GetCaption() {
    return GetText(QStringLiteral("Registry"), QStringLiteral("注册表"));
}

// Builds the heading's node and, unless it sits in a list, every root key with its full subtree.
void TsoRegistrys::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    // The heading itself allows no cut, copy, delete, rename or paste.
    SetOptions(0);
    auto* item = dynamic_cast<TSoItem*>(node);
    if (!item)
        return;
    item->setImages(CommonImages::RegistryHeading, CommonImages::RegistryHeading);
    // As a list item the heading shows only its image; the key tree is built only for a node in
    // the main tree.
    if (NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    const TRegistryRules rules(data);
    // The sub-key map is taken once and shared by every root's subtree walk.
    const QHash<int, QList<int>> subKeys = rules.subKeyMap();
    // Each root key gets a node and then its descendants, in the order rootKeys returns them.
    for (int id : rules.rootKeys(Id())) {
        auto* child = new TSoItem(item);
        auto* key = new TsoRegistryKey(data);
        key->SetId(id);
        child->setText(0, key->GetCaption());
        key->TSetupObject::Attach(child);
        bindKey(*key, rules);
        addSubKeyNodes(data, child, id, subKeys);
    }
    item->setExpanded(true);
}

void TsoRegistrys::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    QMenu* roots = AddSubmenu(menu, QStringLiteral("miAddRootKey"),
                              GetText(QStringLiteral("AddRootKey"), QStringLiteral("添加根项")));
    // The rules are read once for the whole submenu, to see which roots already exist.
    const TRegistryRules rules(SetupData());
    const QStringList& names = TRegistryRules::rootNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        // The name is captured by value, so each entry adds its own root even after the loop ends.
        QAction* action = AddMenuEntry(
            roots, QStringLiteral("miAddRoot%1").arg(i + 1), name, [this, name] { AddRoot(name); },
            CommonImages::Folder);
        // Entries carry a 1-based index into rootNames, e.g. the third name gets data 3.
        action->setData(i + 1);
        // findRootKey returns 0 when the package has no such root, so only absent roots can be
        // added.
        action->setEnabled(rules.findRootKey(Id(), name) == 0);
    }
    AddMenuEntry(menu, QStringLiteral("miImportFromRegFile"),
                 GetText(QStringLiteral("ImportFromRegFile"), QStringLiteral("从Reg文件导入")),
                 [this] { ImportRegFileCommand(); });
}

// The sync records the node that addRoot's keyAdded made; without a heading node in the tree none
// is made and the result is null.
TsoRegistryKey* TsoRegistrys::AddRoot(const QString& rootName) {
    TRegistryTreeSync sync(SetupData());
    TRegistryRules(SetupData(), &sync).addRoot(Id(), rootName);
    return keyObjectOf(sync.lastAdded());
}

// The sync gives any keys added along the path their nodes; the id comes from the rules, whether
// or not a node was made.
int TsoRegistrys::FindOrAddKeyPath(const QString& rootName, const QString& path) {
    TRegistryTreeSync sync(SetupData());
    return TRegistryRules(SetupData(), &sync).findOrAddKeyPath(Id(), rootName, path);
}

// The sync lives for the whole import, so keys added before a failure get their nodes, and its
// refill runs during unwinding as well.
QString TsoRegistrys::ImportRegFile(const QString& fileName) {
    TSetupData& data = SetupData();
    TRegistryTreeSync sync(data);
    TRegistryRules rules(data, &sync);
    TRegFileImport import(rules, Id());
    try {
        import.importFile(fileName);
    } catch (const EVexorError& e) {
        // What was left out before the malformed line is told with the error.
        const QString skipped = TRegFileImport::skippedMessage(data, import.result().skipped);
        // With nothing skipped, the original error is passed on unchanged.
        if (skipped.isEmpty())
            throw;
        // The skipped list is appended to the error after a blank line.
        throw EVexorError(e.message() + QStringLiteral("\r\n\r\n") + skipped);
    }
    return TRegFileImport::skippedMessage(data, import.result().skipped);
}

void TsoRegistrys::ImportRegFileCommand() {
    QWidget* parent = NodeSupport::dialogParent(*this);
    const QString file = StandardPrompts::openFile(
        parent, GetText(QStringLiteral("ImportFromRegFile"), QStringLiteral("从Reg文件导入")),
        GetText(QStringLiteral("RegFileFilter"),
                QStringLiteral("RegFile(*.reg)|*.reg|所有文件(*.*)|*.*")));
    if (file.isEmpty())
        return;
    // Errors from the import are not caught here; only the skipped entries of an import that
    // succeeded are shown.
    const QString skipped = ImportRegFile(file);
    if (!skipped.isEmpty())
        StandardPrompts::information(parent, skipped);
}

// --- TsoRegistryKey ----------------------------------------------------------------------------

TsoRegistryKey::TsoRegistryKey(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoRegistryKey::GetCaption() {
    return TRegistryRules(SetupData()).keyName(Id());
}

// The base is called first, so the node shows the new text before the row is renamed.
void TsoRegistryKey::SetCaption(const QString& caption) {
    TSetupObject::SetCaption(caption);
    TRegistryRules(SetupData()).renameKey(Id(), caption);
}

// The limit follows the Name field of the RegistryKeys table.
int TsoRegistryKey::CaptionLimit() {
    return TByteLimitValidator::fieldLimit(SetupData().RegistryKeys(), TableField::Name);
}

// Used when a key node is attached outside the sync, e.g. by keyMoved for a key whose old place
// was not shown: the whole subtree is built below it.
void TsoRegistryKey::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    TSetupData& data = SetupData();
    const TRegistryRules rules(data);
    bindKey(*this, rules);
    // A key shown as a list item gets options and images but no child nodes.
    if (!node || NodeIsListItem())
        return;
    addSubKeyNodes(data, node, Id(), rules.subKeyMap());
}

// Used by TRegistryTreeSync::keyAdded; it skips the sub-key walk that Attach would do.
void TsoRegistryKey::AttachNew(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    bindKey(*this, TRegistryRules(SetupData()));
}

// Called by TRegistryTreeSync::RefreshKeyOptions after a subtree moves, since editability depends
// on where the key now sits.
void TsoRegistryKey::UpdateOptions() {
    SetOptions(TRegistryRules(SetupData()).isEditableKey(Id()) ? kEditableKey : kFixedKey);
}

void TsoRegistryKey::DeleteItem(TSetupData& data, int id) {
    {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).deleteKey(id);
    }
    // A node whose row has gone already still leaves the views.
    RemoveListItem<TsoRegistryKey>(data, id);
    RemoveTreeNode<TsoRegistryKey>(data, id);
}

// Only a key target is accepted; any other target leaves the data unchanged.
void TsoRegistryKey::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    if (TsoRegistryKey* key = keyOf(target)) {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).copyKey(id, key->Id());
    }
}

// As with CopyItem, a non-key target does nothing; the sync moves or removes the node as keyMoved
// reports.
void TsoRegistryKey::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (TsoRegistryKey* key = keyOf(target)) {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).moveKey(id, key->Id());
    }
}

bool TsoRegistryKey::CanDropOn(int draggedId, TSetupObject* target) {
    // A key that takes no paste (a data source root) takes no drop either.
    TsoRegistryKey* key = keyOf(target);
    return key && key->HasOption(SoOption::Paste) &&
           TRegistryRules(key->SetupData()).canDropOn(draggedId, key->Id());
}

QString TsoRegistryKey::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoRegistryKey::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddRegKey"),
        GetText(QStringLiteral("AddRegKey"), QStringLiteral("增加项")), [this] { AddRegKey(); },
        CommonImages::Folder);
    AddMenuEntry(
        menu, QStringLiteral("miAddRegValue"),
        GetText(QStringLiteral("AddRegValue"), QStringLiteral("增加值")), [this] { AddRegValue(); },
        CommonImages::RegistryValue);
    AddMenuEntry(menu, QStringLiteral("miEdit"),
                 GetText(QStringLiteral("Edit"), QStringLiteral("修改")), [this] { EditCaption(); })
        ->setEnabled(HasOption(SoOption::Rename));
}

// Values go into the list only when this key has a node of its own and is not itself a list item.
void TsoRegistryKey::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    if (!listView || !Node() || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    // Each value gets a new object and a new list item; Attach fills in its columns.
    for (int id : TRegistryRules(data).values(Id())) {
        auto* value = new TsoRegistryValue(data);
        value->SetId(id);
        value->Attach(new TSoItem(listView));
    }
}

// A single key or value entry is enough, even among entries of other types.
bool TsoRegistryKey::CanPaste() {
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries()))
        if (e.objectType == SoType::RegistryKey || e.objectType == SoType::RegistryValue)
            return true;
    return false;
}

// Each entry is handled by its own class's move or copy, using the class-level functions rather
// than an object.
void TsoRegistryKey::Paste(QObject* sender) {
    TSetupObject::Paste(sender);
    TSetupData& data = SetupData();
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(data.ClipboardEntries())) {
        const TSoClass* cls = e.objectType == SoType::RegistryKey ? &TsoRegistryKey::StaticClass()
                              : e.objectType == SoType::RegistryValue
                                  ? &TsoRegistryValue::StaticClass()
                                  : nullptr;
        // Entries of other types are skipped, so a mixed clipboard pastes only its registry parts.
        if (!cls)
            continue;
        if (e.operation == TClipboardEntry::Cut)
            cls->moveItem(data, e.id, this);
        else
            cls->copyItem(data, e.id, this);
    }
    // The list is refilled after all entries, so values copied in show up when this key is
    // selected.
    RefreshListIfSelected();
}

TsoRegistryKey* TsoRegistryKey::FindOrAddSubKey(const QString& path, const QString& driverName) {
    TSetupData& data = SetupData();
    int id = 0;
    {
        TRegistryTreeSync sync(data);
        id = TRegistryRules(data, &sync).findOrAddSubKey(Id(), path, driverName);
    }
    return keyObjectOf(TRegistryTreeSync::KeyNode(data, id));
}

// The sync tells the views about the new value; the value is built from the three arguments as
// they are given.
int TsoRegistryKey::AddValue(const QString& name, int type, const QString& value) {
    TRegistryTreeSync sync(SetupData());
    TRegValue v;
    v.name = name;
    v.type = type;
    v.value = value;
    return TRegistryRules(SetupData(), &sync).addValue(Id(), v);
}

// The copy runs with a sync as listener, so keys it adds get nodes as they appear; the result is
// what copyInto returns.
bool TsoRegistryKey::ImportFromRegistry(TRegistryRoot root, const QString& keyPath) {
    TSetupData& data = SetupData();
    TRegistryTreeSync sync(data);
    TRegistryRules rules(data, &sync);
    return TRegistryCopy(rules, data.Settings().winePrefix(), PlatformFolders::systemFolder())
        .copyInto(Id(), root, keyPath);
}

int TsoRegistryKey::AddRegKey() {
    TSetupData& data = SetupData();
    QTreeWidgetItem* node = nullptr;
    int id = 0;
    {
        TRegistryTreeSync sync(data);
        TRegistryRules rules(data, &sync);
        // findOrAddSubKey with a name from newKeyName adds a new key, and lastAdded gives its node
        // when the tree shows this key.
        id = rules.findOrAddSubKey(Id(), rules.newKeyName(Id()));
        node = sync.lastAdded();
    }
    TProjectTree* tree = Tree();
    // Without a tree, a view or a node, the key is still added and its id returned.
    if (node && tree && tree->TreeView()) {
        tree->SelectNode(node);
        if (tree->CanRename(tree->TreeView(), node))
            tree->TreeView()->editItem(node, 0);
    }
    return id;
}

int TsoRegistryKey::AddRegValue() {
    TSetupData& data = SetupData();
    TRegValue value;
    // The dialog starts from this default name and type and may change both before anything is
    // stored.
    value.name = GetText(QStringLiteral("NewValue"), QStringLiteral("新值"));
    value.type = 5;
    // A cancelled dialog returns 0 before any sync or rules object is made, so nothing changes.
    if (!NodeSupport::editors(*this).editRegistryValue(NodeSupport::dialogParent(*this), data,
                                                       value))
        return 0;
    TRegistryTreeSync sync(data);
    return TRegistryRules(data, &sync).addValue(Id(), value);
}

void TsoRegistryKey::EditCaption() {
    TProjectTree* tree = Tree();
    // Only a main tree node with the rename bit is edited in place; list items and fixed keys are
    // left alone.
    if (!tree || !tree->TreeView() || !NodeIsMainTreeNode() || !HasOption(SoOption::Rename))
        return;
    QTreeWidgetItem* node = Node();
    // The node is selected first when needed, so the edit opens on the current item.
    if (tree->TreeView()->currentItem() != node)
        tree->SelectNode(node);
    tree->TreeView()->editItem(node, 0);
}

// --- TsoRegistryValue --------------------------------------------------------------------------

TsoRegistryValue::TsoRegistryValue(TSetupData& data, const QString& text)
    : TSetupObject(data, text) {}

QString TsoRegistryValue::GetCaption() {
    const std::optional<TRegValue> v = TRegistryRules(SetupData()).value(Id());
    // A missing row gives an empty caption rather than an error.
    return v ? v->name : QString();
}

void TsoRegistryValue::SetCaption(const QString& caption) {
    // The list's editor does not write the item: the base shows the new text.
    TSetupObject::SetCaption(caption);
    TRegistryRules(SetupData()).renameValue(Id(), caption);
}

// The limit follows the Name field of the RegistryValues table.
int TsoRegistryValue::CaptionLimit() {
    return TByteLimitValidator::fieldLimit(SetupData().RegistryValues(), TableField::Name);
}

// Only type 2 is changed; a stored text that does not parse, is not finite or lies beyond 3e6 days
// is shown as it is.
QString TsoRegistryValue::DisplayValue(int type, const QString& value) {
    if (type != 2)
        return value;
    bool ok = false;
    const double day = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(day) || std::abs(day) > 3e6)
        return value;
    // The whole days are counted from the base date, rounding down. For example, "1" shows the day
    // after it, and "-0.5" floors to -1, the day before it.
    return QDate(1899, 12, 30)
        .addDays(qint64(std::floor(day)))
        .toString(QStringLiteral("yyyy-MM-dd"));
}

void TsoRegistryValue::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // Values never take a paste: Paste is the only option left out.
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename);
    if (!node)
        return;
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::RegistryValue, CommonImages::RegistryValue);
    // Columns 0, 1 and 2 are filled only when the row exists; otherwise the node keeps whatever
    // text it already had.
    const std::optional<TRegValue> v = TRegistryRules(SetupData()).value(Id());
    if (!v)
        return;
    node->setText(0, v->name);
    // Column 1 shows the type's name taken from the project's named lists, not the number.
    node->setText(1, SetupData().NamedLists().regValueType(v->type));
    node->setText(2, DisplayValue(v->type, v->value));
}

// The sync's rowRemoved takes the value's list item away.
void TsoRegistryValue::DeleteItem(TSetupData& data, int id) {
    TRegistryTreeSync sync(data);
    TRegistryRules(data, &sync).deleteValue(id);
}

// Values are copied only into keys; other targets leave the data unchanged.
void TsoRegistryValue::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    if (TsoRegistryKey* key = keyOf(target)) {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).copyValue(id, key->Id());
    }
}

void TsoRegistryValue::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (TsoRegistryKey* key = keyOf(target)) {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).moveValue(id, key->Id());
    }
}

void TsoRegistryValue::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    // These rules have no listener: the only view update is the Attach at the end.
    TRegistryRules rules(data);
    // The dialog edits a copy of the row, and the row is written only through updateValue.
    std::optional<TRegValue> value = rules.value(Id());
    if (!value)
        return;
    // A cancelled dialog, or an update the rules refuse, leaves the node as it was.
    if (!NodeSupport::editors(*this).editRegistryValue(NodeSupport::dialogParent(*this), data,
                                                       *value) ||
        !rules.updateValue(Id(), *value))
        return;
    Attach(Node()); // shows the stored values anew
}

QString TsoRegistryValue::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoRegistryValue::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
