/*
 * Keeps the project's registry keys and values in two in-memory tables. Keys form a tree through
 * ParentId: root keys have IsRoot set and ParentId 0, or, for data sources, ParentId
 * UserSourcesParent or SystemSourcesParent. Values point at their key through KeyId. Each change
 * locates or appends a row, sets its fields, posts it with PostOrCancel and then tells the
 * optional listener. When setIndexed is on, findSubKey uses a (parent, name) index that is built
 * lazily; appendKey keeps it current, and each key rename, move, copy or delete drops it so the
 * next lookup rebuilds it.
 */
#include "registryrules.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

#include <QSet>

#include <utility>
#include <vector>

using namespace TableField;

namespace {

// A missing table gives an empty row reference, so the readers return 0, false or empty text
// instead of failing.
TRowRef rowOf(const TMemTable* table, int id) {
    return table ? table->rowById(id) : TRowRef();
}

} // namespace

// The five long root names, built once and shared by all callers.
const QStringList& TRegistryRules::rootNames() {
    static const QStringList names = {
        QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
        QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
        QStringLiteral("HKEY_CURRENT_CONFIG")};
    return names;
}

TRegistryRules::TRegistryRules(TSetupData& data, TRegistryChangeListener* listener)
    : m_data(data), m_listener(listener) {}

TMemTable* TRegistryRules::keyTable() const {
    return m_data.RegistryKeys();
}

TMemTable* TRegistryRules::valueTable() const {
    return m_data.RegistryValues();
}

// Looks the message up in the setup data by key; `def` is the UTF-8 fallback text.
QString TRegistryRules::text(const char* key, const char* def) const {
    return m_data.GetText(QString::fromLatin1(key), QString::fromUtf8(def));
}

// Throws, so the code after a failToAdd call runs only when its check passed.
void TRegistryRules::failToAdd() const {
    throw EVexorError(text("FailToAddRegistryKey", "增加注册表项失败"));
}

void TRegistryRules::notifyRemoved(int objectType, int id) {
    if (m_listener)
        m_listener->rowRemoved(objectType, id);
}

// --- Reading -----------------------------------------------------------------------------------

bool TRegistryRules::keyExists(int keyId) const {
    return bool(rowOf(keyTable(), keyId));
}

QString TRegistryRules::keyName(int keyId) const {
    const TRowRef row = rowOf(keyTable(), keyId);
    return row ? row.asString(Name) : QString();
}

int TRegistryRules::keyPackage(int keyId) const {
    const TRowRef row = rowOf(keyTable(), keyId);
    return row ? row.asInteger(PackageId) : 0;
}

// Only keys with ParentId 0 count; data-source roots hang below a sources parent and are not
// listed.
QList<int> TRegistryRules::rootKeys(int packageId) const {
    QList<int> roots;
    const TMemTable* keys = keyTable();
    for (int id : IdsWhere(keys, PackageId, packageId))
        if (keys->rowById(id).asInteger(ParentId) == 0)
            roots.append(id);
    return roots;
}

// Exact, case-sensitive comparison; 0 when no root of the package has the name.
int TRegistryRules::findRootKey(int packageId, const QString& name) const {
    const TMemTable* keys = keyTable();
    for (int id : rootKeys(packageId))
        if (keys->rowById(id).asString(Name) == name)
            return id;
    return 0;
}

// The first key of the package, in IdsWhere's order, whose parent is `parent`; 0 when there is
// none.
int TRegistryRules::dataSourceRoot(int packageId, int parent) const {
    const TMemTable* keys = keyTable();
    for (int id : IdsWhere(keys, PackageId, packageId))
        if (keys->rowById(id).asInteger(ParentId) == parent)
            return id;
    return 0;
}

QList<int> TRegistryRules::subKeys(int keyId) const {
    // Id 0 would match every root key, so it gives no sub-keys.
    return keyId == 0 ? QList<int>() : IdsWhere(keyTable(), ParentId, keyId);
}

QList<int> TRegistryRules::values(int keyId) const {
    return IdsWhere(valueTable(), KeyId, keyId);
}

// Groups every non-root key of all packages under its parent id; keys with IsRoot set, data-source
// roots included, are not in the map.
QHash<int, QList<int>> TRegistryRules::subKeyMap() const {
    QHash<int, QList<int>> map;
    if (const TMemTable* keys = keyTable())
        for (const TRowRef& row : keys->rows())
            if (!row.asBoolean(IsRoot))
                map[row.asInteger(ParentId)].append(row.asInteger(Id));
    return map;
}

int TRegistryRules::findSubKey(int keyId, const QString& name) const {
    // With the index off, each lookup scans the key's children. With it on, the first lookup after
    // a drop reads the whole table once. In both paths names compare exactly, so "Run" and "run"
    // are different keys.
    if (m_indexed) {
        if (!m_indexBuilt) {
            // The index is only a cache, so this const lookup may fill it.
            auto* self = const_cast<TRegistryRules*>(this);
            self->m_childIndex.clear();
            if (const TMemTable* keys = keyTable())
                for (const TRowRef& row : keys->rows()) {
                    const QPair<int, QString> k(row.asInteger(ParentId), row.asString(Name));
                    // When two siblings share a name, the earlier row keeps the entry.
                    if (!self->m_childIndex.contains(k)) // the first one counts
                        self->m_childIndex.insert(k, row.asInteger(Id));
                }
            self->m_indexBuilt = true;
        }
        return m_childIndex.value(qMakePair(keyId, name), 0);
    }
    const TMemTable* keys = keyTable();
    for (int id : subKeys(keyId))
        if (keys->rowById(id).asString(Name) == name)
            return id;
    return 0;
}

bool TRegistryRules::isRootKey(int keyId) const {
    const TRowRef row = rowOf(keyTable(), keyId);
    return row && row.asBoolean(IsRoot);
}

bool TRegistryRules::inDataSources(int keyId) const {
    const TMemTable* keys = keyTable();
    int id = keyId;
    // A chain longer than the table is a loop.
    for (int depth = 0; keys && depth <= keys->rowCount(); ++depth) {
        const TRowRef row = keys->rowById(id);
        if (!row)
            return false;
        const int parent = row.asInteger(ParentId);
        // The walk climbs to the first root key. Example: key → parent → a root whose ParentId is
        // SystemSourcesParent gives true; a root with ParentId 0 gives false.
        if (row.asBoolean(IsRoot))
            return parent == UserSourcesParent || parent == SystemSourcesParent;
        id = parent;
    }
    return false;
}

// Copies the row's name, type and value; nullopt when the id has no row.
std::optional<TRegValue> TRegistryRules::value(int valueId) const {
    const TRowRef row = rowOf(valueTable(), valueId);
    if (!row)
        return std::nullopt;
    TRegValue v;
    v.name = row.asString(Name);
    v.type = row.asInteger(Type);
    v.value = row.asString(Value);
    return v;
}

int TRegistryRules::valueKey(int valueId) const {
    const TRowRef row = rowOf(valueTable(), valueId);
    return row ? row.asInteger(KeyId) : 0;
}

// --- Keys --------------------------------------------------------------------------------------

void TRegistryRules::setIndexed(bool on) {
    // Switching either way drops the index, so turning it on starts from a fresh build.
    m_indexed = on;
    dropIndex();
}

void TRegistryRules::dropIndex() {
    m_indexBuilt = false;
    m_childIndex.clear();
}

// Appends and posts one key row. A missing table throws through failToAdd. The driver name is
// written only when it is given.
int TRegistryRules::appendKey(int packageId, int parentId, const QString& name, bool isRoot,
                              const QString& driverName) {
    TMemTable* keys = keyTable();
    if (!keys)
        failToAdd();
    keys->append();
    keys->setValue(PackageId, packageId);
    keys->setValue(ParentId, parentId);
    keys->setValue(Name, name);
    keys->setValue(IsRoot, isRoot);
    if (!driverName.isEmpty())
        keys->setValue(DriverName, driverName);
    // The new row's id and its name as stored are read before posting, from the row being added.
    const int id = keys->asInteger(Id);
    // The name as stored (cut to the field's size) is what later lookups compare.
    const QString stored = keys->asString(Name);
    PostOrCancel(keys);
    // An index that was never built is left alone; it is built in full on the next lookup. An
    // existing (parent, name) entry keeps its id, as in the full build.
    if (m_indexBuilt) {
        const QPair<int, QString> k(parentId, stored);
        if (!m_childIndex.contains(k))
            m_childIndex.insert(k, id);
    }
    if (m_listener)
        m_listener->keyAdded(packageId, parentId, id);
    return id;
}

int TRegistryRules::addRoot(int packageId, const QString& rootName) {
    return appendKey(packageId, 0, rootName, true, {});
}

// The new key takes its parent's package; a parent id without a row throws.
int TRegistryRules::findOrAddChild(int keyId, const QString& name, const QString& driverName) {
    if (const int found = findSubKey(keyId, name))
        return found;
    const TRowRef parent = rowOf(keyTable(), keyId);
    if (!parent)
        failToAdd();
    return appendKey(parent.asInteger(PackageId), keyId, name, false, driverName);
}

// Splits `path` at backslashes and walks down one component at a time. Example: "A\B" below key 7
// finds or adds A below 7, passing driverName, then B below A with no driver name. An empty path
// returns keyId, and a trailing backslash, as in "A\", ends at A.
int TRegistryRules::findOrAddSubKey(int keyId, const QString& path, const QString& driverName) {
    if (!keyExists(keyId))
        failToAdd();
    int current = keyId;
    QString driver = driverName;
    qsizetype start = 0;
    while (start < path.size()) {
        const qsizetype slash = path.indexOf(QLatin1Char('\\'), start);
        const QString component = path.mid(start, slash < 0 ? -1 : slash - start);
        current = findOrAddChild(current, component, driver);
        if (slash < 0)
            break;
        start = slash + 1;
        driver.clear();
    }
    return current;
}

int TRegistryRules::findOrAddKeyPath(int packageId, const QString& rootName, const QString& path) {
    // The root is added when the package has none of that name.
    int root = findRootKey(packageId, rootName);
    if (!root)
        root = addRoot(packageId, rootName);
    return findOrAddSubKey(root, path);
}

// Returns the base text with the lowest number not used by a sub-key. Example: with base+"1" and
// base+"2" taken, base+"3" is returned. The loop ends because a key has finitely many sub-keys.
QString TRegistryRules::newKeyName(int keyId) const {
    const QString base = text("NewKey", "新项#");
    QSet<QString> taken;
    const TMemTable* keys = keyTable();
    for (int id : subKeys(keyId))
        taken.insert(keys->rowById(id).asString(Name));
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

bool TRegistryRules::renameKey(int keyId, const QString& name) {
    TMemTable* keys = keyTable();
    if (!keyExists(keyId))
        return false;
    // A key name is one path component, so blank names and names containing a backslash are
    // refused.
    if (name.trimmed().isEmpty())
        throw EVexorError(text("BlankNameError", "名称不能为空"));
    if (name.contains(QLatin1Char('\\')))
        throw EVexorError(text("RegistryKeyNameWrongChar", "项的名称不能包含“\\”"));
    LocateId(keys, keyId);
    keys->edit();
    keys->setValue(Name, name);
    PostOrCancel(keys);
    // The index still holds the old name, so it is dropped.
    dropIndex();
    return true;
}

// Walks up from the target. The drop is refused when the dragged key is the target itself or one
// of its ancestors, so a key never goes into its own subtree. Reaching a root or a missing row
// ends the walk with true.
bool TRegistryRules::canDropOn(int draggedId, int targetId) const {
    const TMemTable* keys = keyTable();
    int id = targetId;
    for (int depth = 0; keys && depth <= keys->rowCount(); ++depth) {
        if (id == draggedId)
            return false;
        const TRowRef row = keys->rowById(id);
        if (!row || row.asBoolean(IsRoot))
            return true;
        id = row.asInteger(ParentId);
    }
    return false; // a loop in the parent chain
}

// Returns the id of the copied top key below targetId, or 0 when the drop is refused. A key of the
// same name already below the target is reused. Values whose names already exist there are skipped
// by copyValue.
int TRegistryRules::copyKey(int keyId, int targetId) {
    if (!canDropOn(keyId, targetId) || !keyExists(keyId) || !keyExists(targetId))
        return 0;
    dropIndex();
    // Depth first, as a recursive copy would go: each key's sub-keys (each with everything below
    // it), then its values. The sub-keys and values of a key are listed before anything is
    // added, so copying a key into its own parent merges it with itself and adds nothing.
    struct Frame {
        int source;
        int copy;
        QList<int> subKeys;
        qsizetype next = 0;
    };
    // Finds or adds the copy of `source` below `target` and lists the source's sub-keys at that
    // moment.
    const auto open = [&](int source, int target) {
        Frame f;
        f.source = source;
        f.copy = findOrAddChild(target, keyName(source), {});
        f.subKeys = subKeys(source);
        return f;
    };
    std::vector<Frame> stack;
    stack.push_back(open(keyId, targetId));
    // The top copy's id is kept before the stack changes.
    const int result = stack.back().copy;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.subKeys.size()) {
            const int sub = top.subKeys[top.next++];
            // A parent chain that loops (a damaged project) cannot make the walk endless.
            if (keyExists(sub) && canDropOn(sub, top.copy) &&
                stack.size() <= size_t(keyTable()->rowCount())) {
                Frame next = open(sub, top.copy);
                // `top` is not used after this push, which may move the frames.
                stack.push_back(std::move(next));
            }
            continue;
        }
        // A key's values are copied only after all of its sub-keys are done.
        const int source = top.source;
        const int copy = top.copy;
        stack.pop_back();
        for (int v : values(source))
            copyValue(v, copy);
    }
    return result;
}

// Moves the key below targetId. It is refused when the target already has a child of the same
// name. Moving a key onto its current parent is therefore refused too, because the key finds
// itself.
bool TRegistryRules::moveKey(int keyId, int targetId) {
    if (!canDropOn(keyId, targetId))
        return false;
    TMemTable* keys = keyTable();
    const TRowRef target = rowOf(keys, targetId);
    const TRowRef row = rowOf(keys, keyId);
    if (!target || !row)
        return false;
    if (findSubKey(targetId, row.asString(Name)))
        return false;
    const int package = target.asInteger(PackageId);
    dropIndex();
    LocateId(keys, keyId);
    keys->edit();
    keys->setValue(PackageId, package);
    keys->setValue(ParentId, targetId);
    PostOrCancel(keys);
    // What hangs below the key goes with it into the target's package.
    QList<int> pending = subKeys(keyId);
    QSet<int> seen{keyId};
    while (!pending.isEmpty()) {
        const int id = pending.takeFirst();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // Rows that are already in the target package are not edited.
        if (keys->rowById(id).asInteger(PackageId) != package && LocateId(keys, id)) {
            keys->edit();
            keys->setValue(PackageId, package);
            PostOrCancel(keys);
        }
        pending << subKeys(id);
    }
    if (m_listener)
        m_listener->keyMoved(keyId, targetId);
    return true;
}

// Deletes the key and everything below it. An id without a row does nothing.
void TRegistryRules::deleteKey(int keyId) {
    TMemTable* keys = keyTable();
    if (!rowOf(keys, keyId))
        return;
    dropIndex();
    // Children first; a broken parent chain cannot loop.
    QList<int> order;
    QList<int> pending{keyId};
    QSet<int> seen;
    while (!pending.isEmpty()) {
        const int id = pending.takeFirst();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // Prepending reverses the breadth-first order, so descendants come before their ancestors.
        // Example: A with child B and grandchild C gives the order C, B, A.
        order.prepend(id);
        pending << subKeys(id);
    }
    TPackageRules packages(m_data);
    for (int id : order) {
        // A key's values are deleted before the key row, and the listener hears of each value and
        // then of each key.
        for (int v : values(id))
            deleteValue(v);
        if (LocateId(keys, id))
            keys->deleteRow();
        packages.deleteOptional(id);
        notifyRemoved(SoType::RegistryKey, id);
    }
}

void TRegistryRules::deleteDataSources(int packageId) {
    const TMemTable* keys = keyTable();
    QList<int> roots;
    // The roots are collected first, so the deletes do not change the table while it is being
    // scanned.
    for (int id : IdsWhere(keys, PackageId, packageId)) {
        const int parent = keys->rowById(id).asInteger(ParentId);
        if (parent == UserSourcesParent || parent == SystemSourcesParent)
            roots.append(id);
    }
    for (int id : roots)
        deleteKey(id);
    // The package's Odbc heading flag is cleared even when no data-source root was found.
    TPackageRules(m_data).clearHeadingFlag(packageId, Odbc);
}

// --- Values ------------------------------------------------------------------------------------

int TRegistryRules::addValue(int keyId, const TRegValue& value) {
    TMemTable* values = valueTable();
    if (!values || !keyExists(keyId))
        failToAdd();
    values->append();
    values->setValue(KeyId, keyId);
    values->setValue(Name, value.name);
    values->setValue(Type, value.type);
    values->setValue(Value, value.value);
    const int id = values->asInteger(Id);
    PostOrCancel(values);
    if (m_listener)
        m_listener->valuesChanged(keyId);
    return id;
}

bool TRegistryRules::updateValue(int valueId, const TRegValue& value) {
    TMemTable* values = valueTable();
    if (!LocateId(values, valueId))
        return false;
    // The key id is read before the edit, so the listener is told about the value's key.
    const int keyId = values->asInteger(KeyId);
    values->edit();
    values->setValue(Name, value.name);
    values->setValue(Type, value.type);
    values->setValue(Value, value.value);
    PostOrCancel(values);
    if (m_listener)
        m_listener->valuesChanged(keyId);
    return true;
}

// Blank names are refused. A backslash is allowed here, unlike in key names.
bool TRegistryRules::renameValue(int valueId, const QString& name) {
    TMemTable* values = valueTable();
    if (!rowOf(values, valueId))
        return false;
    if (name.trimmed().isEmpty())
        throw EVexorError(text("BlankNameError", "名称不能为空"));
    LocateId(values, valueId);
    values->edit();
    values->setValue(Name, name);
    PostOrCancel(values);
    return true;
}

// Returns 0 when the value or the target is missing, or when the target already has a value of the
// same name (exact comparison). Otherwise it returns the new value's id.
int TRegistryRules::copyValue(int valueId, int targetKeyId) {
    const std::optional<TRegValue> v = value(valueId);
    if (!v || !keyExists(targetKeyId))
        return 0;
    for (int other : values(targetKeyId))
        if (valueTable()->rowById(other).asString(Name) == v->name)
            return 0;
    return addValue(targetKeyId, *v);
}

// Refused when the target has a value of the same name, so moving a value onto its own key returns
// false. Both the old key and the new key are reported to the listener.
bool TRegistryRules::moveValue(int valueId, int targetKeyId) {
    TMemTable* values = valueTable();
    const TRowRef row = rowOf(values, valueId);
    if (!row || !keyExists(targetKeyId))
        return false;
    const QString name = row.asString(Name);
    const int from = row.asInteger(KeyId);
    for (int other : this->values(targetKeyId))
        if (values->rowById(other).asString(Name) == name)
            return false;
    LocateId(values, valueId);
    values->edit();
    values->setValue(KeyId, targetKeyId);
    PostOrCancel(values);
    if (m_listener) {
        m_listener->valuesChanged(from);
        m_listener->valuesChanged(targetKeyId);
    }
    return true;
}

void TRegistryRules::deleteValue(int valueId) {
    TMemTable* values = valueTable();
    if (LocateId(values, valueId))
        values->deleteRow();
    // The listener is told even when no row had the id.
    notifyRemoved(SoType::RegistryValue, valueId);
}

// Compares the text's byte length in the ANSI code page with the Value field's size; a size of 0
// or less means no limit. Example: a 300-byte text against a size of 255 gives false. A missing
// table or field also gives false.
bool TRegistryRules::fitsValueField(const QString& text) const {
    const TMemTable* values = valueTable();
    const int index = values ? values->fieldIndex(Value) : -1;
    if (index < 0)
        return false;
    const int size = values->fieldDefs().at(index).size;
    return size <= 0 || AnsiCodec::byteLength(text) <= size;
}
