#pragma once

#include "ruleslistener.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMemTable;
class TSetupData;

// What a view of the project tree has to know about the rows the folder rules add, move and
// delete. The tree nodes implement it over the main tree and list; without a view the rules
// work on the tables alone. Deleted rows come as rowRemoved with the object type SoType::Folder,
// File, ShortCut or Command.
class TFolderChangeListener : public TRulesListener {
public:
    // A subfolder row `folderId` was appended under folder `parentId`.
    virtual void folderAdded(int parentId, int folderId) = 0;
    // Folder `folderId` became the last subfolder of `newParentId`.
    virtual void folderMoved(int folderId, int newParentId) = 0;
};

// Decides the `register` flag of a file added to a folder: whether the file registers itself
// when installed. The tree and the import pass the build library's export reader
// (PeExports::registerOnInstall); rules without one add every file unregistered.
using TRegisterTest = std::function<bool(const QString& path)>;

// The folder, file and shortcut rules of a package's files heading, on the project tables:
// special and custom top-level folders, subfolders and their default names, renaming, adding
// files (with the self-registration test), shortcuts, and copying, moving and deleting folders,
// files and shortcuts. Rows are found by id whatever filter a table has; folderExists and
// folderPackage leave the folder row current. Rows that no longer exist make an operation do
// nothing.
class TFolderRules {
public:
    explicit TFolderRules(TSetupData& data, TFolderChangeListener* listener = nullptr,
                          TRegisterTest registerTest = {});

    TSetupData& data() const { return m_data; }
    TFolderChangeListener* listener() const { return m_listener; }
    void setRegisterTest(TRegisterTest test) { m_registerTest = std::move(test); }

    // --- Captions and names ------------------------------------------------------------------

    // Caption of a top-level folder under the files heading: the current display name of its
    // special folder, or the row's DisplayName for a custom folder (or an unknown Name).
    QString headingCaption(int folderId) const;
    // Whether a subfolder name has none of / \ : * ? " < > |.
    static bool isValidFolderName(const QString& name);
    // Stores a renamed folder's text, trimmed, in DisplayName. Like the folder dialog it refuses
    // a blank name (BlankFolderNameError); a custom top-level folder takes any other text (it is
    // a path), any other folder refuses the forbidden characters with
    // FolderNameContainsWrongChar. False when the folder does not exist.
    bool renameFolder(int folderId, const QString& caption);
    // Stores a renamed shortcut's text, trimmed, in DisplayName; like the shortcut dialog it
    // refuses a blank name (BlankNameError). False when the shortcut does not exist.
    bool renameShortcut(int shortcutId, const QString& caption);

    // --- Top-level folders -------------------------------------------------------------------

    // Whether the package already has a folder whose Name is the macro of special folder `tag`
    // (1 .. 20; 20 is the custom folder).
    bool hasSpecialFolder(int packageId, int tag) const;
    // Appends the top-level folder of entry `tag` (1 .. 20) of the special folder menu. For the
    // custom folder (20) `editCustom` is called while the appended row is current and in
    // insert mode (its Name already "<CUSTOM>"); when it returns false the row is cancelled.
    // Returns the new id, or 0 when nothing was added.
    int addSpecialFolder(int packageId, int tag, const std::function<bool()>& editCustom = {});

    // --- Subfolders --------------------------------------------------------------------------

    // "新文件夹" (key NewFolder), or that text followed by 1, 2, 3 ... when the folder already
    // has a subfolder of that DisplayName.
    QString newFolderName(int parentId) const;
    // The first subfolder of `parentId` whose DisplayName is exactly `name`; 0 when none.
    int findSubfolder(int parentId, const QString& name) const;
    // The existing subfolder of that name, or a new one in the parent's package with the given
    // uninstall option (listener: folderAdded). FailToAddFolder when the parent is missing.
    int addSubfolder(int parentId, const QString& name, int uninstallOption);
    // Whether folder `draggedId` may go into `targetId`: not into itself nor into one of its
    // own subfolders.
    bool canDropOn(int draggedId, int targetId) const;

    // --- Files -------------------------------------------------------------------------------

    // Appends one file row to the folder unless the folder has it already (compared exactly,
    // or without regard to letter case when `caseInsensitive`). Directories, devices and other
    // non-regular files, and paths too long for file_name, are not added; `register` is set by
    // the register test. True when a row was added; a row that cannot be posted is cancelled
    // and gives false.
    bool addFile(int folderId, const QString& path, bool caseInsensitive);
    // The add-files command: each path in order, duplicates (any letter case) skipped.
    // Returns the number of rows added.
    int addFiles(int folderId, const QStringList& paths);
    // Whether a file row of the folder other than `exceptFileId` has exactly this source path
    // (the key of the Files table's unique index). Reads the rows without moving the cursor, so
    // it may be asked while a row is being edited.
    bool otherFileHasPath(int folderId, const QString& path, int exceptFileId) const;

    // --- Shortcuts ---------------------------------------------------------------------------

    // A shortcut to the file in the file's own folder, named by key ShortcutOfFile, default
    // icon. Returns its id, 0 when the file does not exist.
    int addShortcutToFile(int fileId);
    // The uninstall shortcut of the folder (key UninstallProject, target "<UNINSTALL>").
    // Returns its id, 0 when the folder does not exist.
    int addUninstallShortcut(int folderId);
    // Appends a shortcut row with the given values; returns its id, 0 when the folder is gone.
    int addShortcut(int folderId, const QString& displayName, int targetId, int iconFileId,
                    int iconIndex, const QString& params, const QString& url);

    // --- Copy, move, delete ------------------------------------------------------------------

    void copyFolder(int folderId, int targetFolderId);
    // False when nothing moved (refused target, a subfolder of the same name in the target,
    // rows missing). Moving into another package deletes the shortcuts of the moved subtree and
    // moves the whole subtree into the target's package.
    bool moveFolder(int folderId, int targetFolderId);
    void deleteFolder(int folderId);

    void copyFile(int fileId, int targetFolderId);
    bool moveFile(int fileId, int targetFolderId);
    // Deletes the file row, the shortcuts and commands that target it and its Optionals row.
    void deleteFile(int fileId);

    // Copies only within the shortcut's package.
    void copyShortcut(int shortcutId, int targetFolderId);
    // Within the package the shortcut moves; into another package's folder it is deleted.
    void moveShortcut(int shortcutId, int targetFolderId);
    void deleteShortcut(int shortcutId);

    // Deletes every top-level folder of the package and clears its Files flag.
    void deleteFilesHeading(int packageId);

    // --- Paste -------------------------------------------------------------------------------

    // Whether a clipboard entry of this kind can be pasted into the folder: folders and files
    // always, shortcuts only from the folder's own package. False when the folder is missing.
    bool acceptsEntry(int folderId, int objectType, int id) const;
    // Carries out one clipboard entry (op 0 cut: move; op 1 copy) into the folder; other object
    // types are ignored.
    void pasteEntry(int folderId, int op, int objectType, int id);

    // --- Row helpers -------------------------------------------------------------------------

    struct TFolderEntry {
        int id = 0;
        QString name;        // Name (macro, "<CUSTOM>" or empty)
        QString displayName; // DisplayName
    };
    // The top-level folders of a package, in id order.
    QList<TFolderEntry> topLevelFolders(int packageId) const;
    // Every folder's subfolders in id order, by parent id: one pass over the table, for building
    // whole subtrees.
    QHash<int, QList<TFolderEntry>> subfolderMap() const;
    // Package of a folder row, 0 when the folder does not exist.
    int folderPackage(int folderId) const;
    bool folderExists(int folderId) const;

private:
    TMemTable& folders() const;
    TMemTable& files() const;
    TMemTable& shortcuts() const;
    bool locate(TMemTable& t, int id) const;
    QString text(const char* key, const char* def) const;
    void deleteOptional(int id);
    void notifyRemoved(int objectType, int id);
    QList<int> subfolderIds(int folderId) const;
    QList<int> rowIdsWhere(TMemTable& t, const QString& field, int value) const;
    void collectSubtree(int folderId, QList<int>& out) const;

    TSetupData& m_data;
    TFolderChangeListener* m_listener;
    TRegisterTest m_registerTest;
};
