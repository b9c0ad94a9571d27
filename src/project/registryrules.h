#pragma once

#include "ruleslistener.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class TMemTable;
class TSetupData;

// A registry value row's values as the value dialog edits them and the imports add them.
// Type codes (the named list RegValueTypes): 0 boolean ("TRUE"/"FALSE"), 1 currency, 2 date/time
// (day number since 1899-12-30 with the time as fraction), 3 float, 4 integer (signed 32-bit
// decimal), 5 string, 6 binary (hex digits, two per byte), 7 expandable string.
struct TRegValue {
    QString name;
    int type = 5;
    QString value;
};

// Besides the deleted rows (rowRemoved with SoType::RegistryKey or SoType::RegistryValue), the
// registry rules tell about keys they add and move and about keys whose values change.
class TRegistryChangeListener : public TRulesListener {
public:
    // Key row `keyId` was appended below key `parentId`; `parentId` is 0 for a root key of the
    // package `packageId`.
    virtual void keyAdded(int packageId, int parentId, int keyId) = 0;
    // Key `keyId` (with its sub-keys) became the last sub-key of `newParentId`.
    virtual void keyMoved(int keyId, int newParentId) = 0;
    // A value of key `keyId` was added, changed, moved in or out.
    virtual void valuesChanged(int keyId) = 0;
};

// The rules of a package's registry keys and values, and of its two ODBC data source roots, on
// the RegistryKeys and RegistryValues tables. A key row's parent_id is 0 for a registry root
// (HKEY_...), 1 for the user and 2 for the system data source root, otherwise the parent key's
// id. Reads never move a table's cursor; rows that no longer exist make an operation do nothing
// unless it says otherwise.
class TRegistryRules {
public:
    // The five registry roots offered for root keys, in menu order (tags 1 .. 5).
    static const QStringList& rootNames();
    // Parent ids of the two data source roots.
    static constexpr int UserSourcesParent = 1;
    static constexpr int SystemSourcesParent = 2;
    // Deepest key path (in keys below the root) that Windows allows.
    static constexpr int MaxKeyDepth = 512;

    explicit TRegistryRules(TSetupData& data, TRegistryChangeListener* listener = nullptr);

    TSetupData& data() const { return m_data; }
    TRegistryChangeListener* listener() const { return m_listener; }

    // --- Reading ---------------------------------------------------------------------------
    bool keyExists(int keyId) const;
    QString keyName(int keyId) const;
    // The package of a key, 0 when the key is missing.
    int keyPackage(int keyId) const;
    // The package's keys directly below the registry roots (parent_id 0), in table order.
    QList<int> rootKeys(int packageId) const;
    // The first root key of the package with exactly this name; 0 when there is none.
    int findRootKey(int packageId, const QString& name) const;
    // The package's data source root of `parent` (UserSourcesParent / SystemSourcesParent);
    // 0 when there is none.
    int dataSourceRoot(int packageId, int parent) const;
    // Sub-keys and values of a key, in table order.
    QList<int> subKeys(int keyId) const;
    QList<int> values(int keyId) const;
    // Every key's sub-keys (table order) by parent id, in one pass over the table, for building
    // whole key trees.
    QHash<int, QList<int>> subKeyMap() const;
    // The first sub-key of `keyId` named exactly `name`; 0 when there is none.
    int findSubKey(int keyId, const QString& name) const;
    // Whether the key row is a registry root or a data source root (isRoot).
    bool isRootKey(int keyId) const;
    // Whether the key is a data source root or lies below one.
    bool inDataSources(int keyId) const;
    // Whether the key can be cut, copied and renamed: neither a root nor part of the data
    // sources.
    bool isEditableKey(int keyId) const {
        return keyExists(keyId) && !isRootKey(keyId) && !inDataSources(keyId);
    }

    std::optional<TRegValue> value(int valueId) const;
    // The key of a value, 0 when the value is missing.
    int valueKey(int valueId) const;

    // --- Keys --------------------------------------------------------------------------------
    // Appends a root key (isRoot) named `rootName` to the package; returns its id.
    int addRoot(int packageId, const QString& rootName);
    // Walks the backslash-separated `path` below `keyId`, adding each component that is missing
    // (exact names); `driverName` goes only on the first component and only when that key is
    // new. Returns the id of the last component handled (`keyId` itself for an empty path).
    // FailToAddRegistryKey when `keyId` does not exist.
    int findOrAddSubKey(int keyId, const QString& path, const QString& driverName = {});
    // The package's root key named `rootName` (added when missing), then findOrAddSubKey(path).
    int findOrAddKeyPath(int packageId, const QString& rootName, const QString& path);
    // "新项#" (key NewKey) followed by the first number 1, 2, 3, ... that no sub-key of `keyId`
    // has as its name.
    QString newKeyName(int keyId) const;
    // Stores a renamed key's name. Refuses a blank name (BlankNameError) and one holding a
    // backslash (RegistryKeyNameWrongChar), since neither can name a Windows registry key.
    // False when the key does not exist.
    bool renameKey(int keyId, const QString& name);

    // Whether `draggedId` may go into `targetId`: not into itself nor below itself.
    bool canDropOn(int draggedId, int targetId) const;
    // Copies the key with its sub-keys and values into `targetId`, merging into a sub-key of the
    // same name. Returns the id of the key that received the copy, 0 when nothing happened.
    int copyKey(int keyId, int targetId);
    // Makes the key the last sub-key of `targetId`; the key and everything below it take the
    // target's package. False when refused (canDropOn) or when the target already has a sub-key
    // of that name, or a row is missing.
    bool moveKey(int keyId, int targetId);
    // The key with its sub-keys and values (listener: rowRemoved for each value and key).
    void deleteKey(int keyId);
    // Deletes the package's data source roots with everything below them and clears the
    // package's ODBC flag.
    void deleteDataSources(int packageId);

    // --- Values ------------------------------------------------------------------------------
    // Appends a value row to the key; returns its id. FailToAddRegistryKey when the key is
    // missing.
    int addValue(int keyId, const TRegValue& value);
    bool updateValue(int valueId, const TRegValue& value);
    // Stores a renamed value's name; refuses a blank one (BlankNameError).
    bool renameValue(int valueId, const QString& name);
    // Unless the target key has a value of the same name: a copy with the same name, type and
    // text. Returns the new id, 0 when nothing was copied.
    int copyValue(int valueId, int targetKeyId);
    // Unless the target key has a value of the same name, the value moves there.
    bool moveValue(int valueId, int targetKeyId);
    void deleteValue(int valueId);

    // Whether a text fits the Value field (its size in bytes of the ANSI code page).
    bool fitsValueField(const QString& text) const;

    // --- Bulk imports ------------------------------------------------------------------------
    // While on, sub-keys are found through an index of (parent, name) built once from the table
    // and kept up to date by this object's own additions, so that importing many keys does not
    // scan the table for each one. Only for imports that do nothing but add keys and values
    // through this object; any other change through it drops the index.
    void setIndexed(bool on);

private:
    TMemTable* keyTable() const;
    TMemTable* valueTable() const;
    QString text(const char* key, const char* def) const;
    [[noreturn]] void failToAdd() const;
    int appendKey(int packageId, int parentId, const QString& name, bool isRoot,
                  const QString& driverName);
    // The sub-key of that exact name (not split at backslashes), added when missing.
    int findOrAddChild(int keyId, const QString& name, const QString& driverName);
    void notifyRemoved(int objectType, int id);
    void dropIndex();

    TSetupData& m_data;
    TRegistryChangeListener* m_listener;
    bool m_indexed = false;
    bool m_indexBuilt = false;
    QHash<QPair<int, QString>, int> m_childIndex;
};
