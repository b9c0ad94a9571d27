#pragma once

#include "platform/registry.h"
#include "setupobject.h"

class TsoRegistryKey;

// The registry heading of a package (Id = the package id). Below it hang the package's root
// keys (HKEY_...), each with its whole key tree.
class TsoRegistrys : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoRegistrys, TSoGroup, SoType::None)
    explicit TsoRegistrys(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 2; }
    QString GetCaption() override;
    // Images 5; one key node per root key row of the package (table order); expanded.
    void Attach(QTreeWidgetItem* node) override;
    // miAddRootKey (a submenu of the five roots; a root the package has is disabled), then
    // miImportFromRegFile.
    void BuildMenu(QMenu* menu) override;

    // Appends a root key named `rootName` with its node; returns its object (null without a
    // node of its own).
    TsoRegistryKey* AddRoot(const QString& rootName);
    // The id of the key ROOT\path, added where missing (the root key by its exact name).
    int FindOrAddKeyPath(const QString& rootName, const QString& path);
    // Imports a .reg file (TRegFileImport). Rows imported before an error stay and are shown.
    // Returns the message listing the entries that were left out (empty when none).
    QString ImportRegFile(const QString& fileName);
    // The menu command: asks for a .reg file (filter RegFileFilter), imports it and shows the
    // entries left out in an information box. Cancelling does nothing.
    void ImportRegFileCommand();
};

// A registry key (row of RegistryKeys), a tree node; its list shows its sub-keys and values.
class TsoRegistryKey : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoRegistryKey, TSetupObject, SoType::RegistryKey)
    explicit TsoRegistryKey(TSetupData& data, const QString& text = {});

    // The row's name.
    QString GetCaption() override;
    // Base, then the row's name; refuses a blank name and one holding "\".
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Images 3/2; Options 20 (delete, paste) for a root key and for keys of the data sources,
    // else 31; then the node of every sub-key, the whole tree below at once. KeyNotExist when
    // the row is missing.
    void Attach(QTreeWidgetItem* node) override;
    // Attach without building sub-key nodes: for a key row that was just added and has none.
    void AttachNew(QTreeWidgetItem* node);
    // Options by the row's place (after the key moved into or out of the data sources).
    void UpdateOptions();
    // The key with its sub-keys and values, their nodes and list items.
    static void DeleteItem(TSetupData& data, int id);
    // Into another key (merging into a same-named sub-key), never into itself or below.
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    // Into another key unless that has a sub-key of the same name; never into itself or below.
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // A key that takes a paste, and that is neither the dragged key nor below it.
    static bool CanDropOn(int draggedId, TSetupObject* target);
    QString GetClipboardEntry() override;
    // Base, then miAddRegKey, miAddRegValue and miEdit (enabled with the rename bit).
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row and the sub-keys, then one TsoRegistryValue per value (table order).
    void FillList(QTreeWidget* listView) override;
    // A key or value in the clipboard.
    bool CanPaste() override;
    // Cut entries move here, copied ones are copied here.
    void Paste(QObject* sender = nullptr) override;

    // Walks or adds the backslash-separated path below this key (the driver name on its first
    // component when that is new); returns the node object of the last component (null when
    // the tree does not show it).
    TsoRegistryKey* FindOrAddSubKey(const QString& path, const QString& driverName = {});
    // Appends a value row; returns its id.
    int AddValue(const QString& name, int type, const QString& value);
    // Copies root\keyPath of this machine's registry below this key (TRegistryCopy). False when
    // that key cannot be opened.
    bool ImportFromRegistry(TRegistryRoot root, const QString& keyPath);

    // A new sub-key named 新项#n (key NewKey), selected and being renamed. Returns its id.
    int AddRegKey();
    // The value dialog for a new value (新值, string); OK appends it. Returns the new id, 0 on
    // Cancel.
    int AddRegValue();
    // Starts in-place editing of the key's tree node.
    void EditCaption();
};

// A value of a key (row of RegistryValues), shown only in its key's list.
class TsoRegistryValue : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoRegistryValue, TSetupObject, SoType::RegistryValue)
    explicit TsoRegistryValue(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    // Base (the list item shows the new name), then the row's name; refuses a blank one.
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Options 15, image 16, the type's name and the value (a date as yyyy-mm-dd).
    void Attach(QTreeWidgetItem* node) override;
    static void DeleteItem(TSetupData& data, int id);
    // Into another key unless it has a value of the same name.
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // The value dialog over the row; OK stores it and shows it anew.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;

    // The list's data column of a value: the day number of a date as yyyy-mm-dd, any other
    // value as it is stored.
    static QString DisplayValue(int type, const QString& value);
};
