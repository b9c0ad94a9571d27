/*
 * Keeps a package's folder tree, files and shortcuts consistent on the Folders, Files and
 * ShortCuts tables, and touches Commands, Optionals and Packages when it deletes. Lookups that
 * must leave a cursor alone use rowById or forEachRow scans, and dataPosition maps field names to
 * positions in each scanned row's value vector. Changes locate a row or append one, set values and
 * finish with PostOrCancel. Copy, move and delete work on whole subtrees that collectSubtree
 * gathers. Deletes remove dependent commands and shortcuts, then files, then folders with children
 * before parents, each followed by its Optionals row and a listener notice. Paste sends a cut or a
 * copy to the matching move or copy method.
 */
#include "folderrules.h"

#include "base/errors.h"
#include "memtable.h"
#include "objecttypes.h"
#include "pathtext.h"
#include "platform/fileattributes.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "specialfolders.h"
#include "tablefields.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

using namespace TableField;

// Position of a data field in the value vectors of TMemTable::forEachRow; -1 when missing.
int dataPosition(const TMemTable& t, const QString& field) {
    // forEachRow only passes the data fields' values, so the field's table-wide index must be
    // found among dataFieldIndexes. For example, with dataFieldIndexes {0, 2, 5} and a field index
    // of 5, the position is 2.
    const int index = t.fieldIndex(field);
    const std::vector<int> data = t.dataFieldIndexes();
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == index)
            return int(i);
    return -1;
}

int intAt(const std::vector<QVariant>& values, int pos) {
    // Positions outside the vector, including -1, read as 0, which is also the value used for "no
    // parent".
    return pos >= 0 && size_t(pos) < values.size() ? values[size_t(pos)].toInt() : 0;
}

} // namespace

TFolderRules::TFolderRules(TSetupData& data, TFolderChangeListener* listener,
                           TRegisterTest registerTest)
    : m_data(data), m_listener(listener), m_registerTest(std::move(registerTest)) {}

// This dereferences without a check, so every method below needs the Folders table to exist; the
// same holds for Files and ShortCuts below.
TMemTable& TFolderRules::folders() const {
    return *m_data.Folders();
}

TMemTable& TFolderRules::files() const {
    return *m_data.Files();
}

TMemTable& TFolderRules::shortcuts() const {
    return *m_data.ShortCuts();
}

// LocateId moves the table's cursor. Later asString, edit and deleteRow calls act on whatever row
// it left current.
bool TFolderRules::locate(TMemTable& t, int id) const {
    return LocateId(&t, id);
}

// The default is decoded as UTF-8 because the built-in defaults contain non-ASCII text.
QString TFolderRules::text(const char* key, const char* def) const {
    return m_data.GetText(QString::fromLatin1(key), QString::fromUtf8(def));
}

void TFolderRules::notifyRemoved(int objectType, int id) {
    if (m_listener)
        m_listener->rowRemoved(objectType, id);
}

// Optionals entries share the id of the object they belong to. A missing table or row is skipped.
void TFolderRules::deleteOptional(int id) {
    TMemTable* optionals = m_data.Optionals();
    if (optionals && locate(*optionals, id))
        optionals->deleteRow();
}

// When either field is absent, the result is an empty list instead of rows matched against 0.
QList<int> TFolderRules::rowIdsWhere(TMemTable& t, const QString& field, int value) const {
    QList<int> ids;
    const int idPos = dataPosition(t, Id);
    const int keyPos = dataPosition(t, field);
    if (idPos < 0 || keyPos < 0)
        return ids;
    t.forEachRow([&](const std::vector<QVariant>& values) {
        if (intAt(values, keyPos) == value)
            ids.append(intAt(values, idPos));
    });
    return ids;
}

QList<int> TFolderRules::subfolderIds(int folderId) const {
    QList<int> ids = rowIdsWhere(folders(), ParentId, folderId);
    std::sort(ids.begin(), ids.end()); // the tree shows subfolders in id order
    return ids;
}

void TFolderRules::collectSubtree(int folderId, QList<int>& out) const {
    // One scan builds a parent-to-children map. A depth-first walk from folderId then fills out,
    // starting with folderId, and every folder comes after its parent; deleteFolder relies on this
    // order when it deletes in reverse. For example, with 5 having children 7 and 9, and 9 having
    // child 11, the walk takes 9 (the last pending entry) before 7 and yields [5, 9, 11, 7].
    QMultiHash<int, int> children;
    const int idPos = dataPosition(folders(), Id);
    const int parentPos = dataPosition(folders(), ParentId);
    folders().forEachRow([&](const std::vector<QVariant>& values) {
        children.insert(intAt(values, parentPos), intAt(values, idPos));
    });
    QSet<int> seen;
    QList<int> pending{folderId};
    while (!pending.isEmpty()) {
        const int id = pending.takeLast();
        if (seen.contains(id))
            continue; // a damaged table with a parent cycle
        seen.insert(id);
        out.append(id);
        pending.append(children.values(id));
    }
}

// --- Captions and names ------------------------------------------------------------------------

QString TFolderRules::headingCaption(int folderId) const {
    // Special folders numbered 1 up to sfCustom−1 show the localized name from NamedLists; the
    // custom folder and ordinary folders show DisplayName.
    if (!locate(folders(), folderId))
        return QString();
    const QString name = folders().asString(Name);
    const int number = specialFolderNumber(name);
    if (number >= 1 && number < sfCustom)
        return m_data.NamedLists().specialFolderName(number);
    return folders().asString(DisplayName);
}

bool TFolderRules::isValidFolderName(const QString& name) {
    // The check runs per character, so an empty name passes here; renameFolder rejects blank names
    // separately.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

bool TFolderRules::renameFolder(int folderId, const QString& caption) {
    if (!locate(folders(), folderId))
        return false;
    const QString name = caption.trimmed();
    // The name is trimmed first, so a name of spaces counts as blank. Bad input throws, while
    // false is kept for a missing row.
    if (name.isEmpty())
        throw EVexorError(text("BlankFolderNameError", "文件夹名称不能为空"));
    // The custom folder's display name is a target path, so separators and ':' must stay allowed
    // for it.
    const bool custom = folders().asString(Name) == MacroCustom;
    if (!custom && !isValidFolderName(name))
        throw EVexorError(
            text("FolderNameContainsWrongChar", "文件夹名称不能包括以下字符:/\\:*?\"|<>"));
    folders().edit();
    folders().setValue(DisplayName, name);
    PostOrCancel(folders());
    return true;
}

bool TFolderRules::renameShortcut(int shortcutId, const QString& caption) {
    if (!locate(shortcuts(), shortcutId))
        return false;
    const QString name = caption.trimmed();
    if (name.isEmpty())
        throw EVexorError(text("BlankNameError", "名称不能为空"));
    shortcuts().edit();
    shortcuts().setValue(DisplayName, name);
    PostOrCancel(shortcuts());
    return true;
}

// --- Top-level folders ---------------------------------------------------------------------------

bool TFolderRules::hasSpecialFolder(int packageId, int tag) const {
    const QString macro = specialFolderMacro(tag);
    if (macro.isEmpty())
        return false;
    // The composite key "PackageId;Name" is matched against {packageId, macro}.
    return !folders().rowsWhere(PackageId + QLatin1Char(';') + Name, {packageId, macro}).empty();
}

int TFolderRules::addSpecialFolder(int packageId, int tag,
                                   const std::function<bool()>& editCustom) {
    const QString macro = specialFolderMacro(tag);
    // An unknown tag (empty macro) and a special folder the package already has both return 0
    // without appending, so each package keeps at most one row per macro.
    if (macro.isEmpty() || hasSpecialFolder(packageId, tag))
        return 0;
    TMemTable& t = folders();
    t.append();
    t.setValue(PackageId, packageId);
    t.setValue(ParentId, 0);
    // This starts at 1 and is reset to 0 below for the install and custom folders.
    t.setValue(UninstallOption, 1);
    t.setValue(Name, macro);
    // The custom folder's display name is the target path the user types into the dialog.
    if (tag != sfCustom || !editCustom)
        t.setValue(DisplayName, m_data.NamedLists().specialFolderName(tag));
    // editCustom runs while the appended row is current and not yet posted, so the dialog edits
    // that new row. An exception cancels the append and is rethrown; a false result cancels it and
    // returns 0.
    if (tag == sfCustom && editCustom) {
        bool confirmed = false;
        try {
            confirmed = editCustom();
        } catch (...) {
            t.cancel();
            throw;
        }
        if (!confirmed) {
            t.cancel();
            return 0;
        }
    }
    if (macro == MacroInstall || macro == MacroCustom)
        t.setValue(UninstallOption, 0);
    PostOrCancel(t);
    return t.asInteger(Id);
}

// --- Subfolders ----------------------------------------------------------------------------------

QString TFolderRules::newFolderName(int parentId) const {
    // The name gets 1, 2, … appended until no sibling has that display name. For example, with
    // base and base1 taken, the result is base2.
    const QString base = text("NewFolder", "新文件夹");
    QString name = base;
    for (int n = 1; findSubfolder(parentId, name) != 0; ++n)
        name = base + QString::number(n);
    return name;
}

int TFolderRules::findSubfolder(int parentId, const QString& name) const {
    // This matches DisplayName, not Name, and the first row found wins.
    const std::vector<TRowRef> found =
        folders().rowsWhere(ParentId + QLatin1Char(';') + DisplayName, {parentId, name});
    return found.empty() ? 0 : found.front().asInteger(Id);
}

int TFolderRules::addSubfolder(int parentId, const QString& name, int uninstallOption) {
    // A same-named sibling is returned instead of a new row, so copying into a folder merges with
    // an existing folder of that name.
    if (const int existing = findSubfolder(parentId, name))
        return existing;
    if (!locate(folders(), parentId))
        throw EVexorError(text("FailToAddFolder", "增加文件夹失败"));
    // A subfolder takes its parent's package.
    const int packageId = folders().asInteger(PackageId);
    TMemTable& t = folders();
    t.append();
    // Ordinary subfolders have no special-folder macro, so Name is null.
    t.setValue(Name, QVariant());
    t.setValue(DisplayName, name);
    t.setValue(PackageId, packageId);
    t.setValue(ParentId, parentId);
    t.setValue(UninstallOption, uninstallOption);
    t.setValue(ReadOnly, false);
    t.setValue(Hidden, false);
    PostOrCancel(t);
    const int id = t.asInteger(Id);
    // folderAdded is sent only for a new row, never when an existing sibling was returned above.
    if (m_listener)
        m_listener->folderAdded(parentId, id);
    return id;
}

bool TFolderRules::canDropOn(int draggedId, int targetId) const {
    int id = targetId;
    // The walk goes from the target up its ParentId chain. Meeting the dragged folder means the
    // target is that folder or lies inside it. The guard caps the walk at rowCount+1 steps so a
    // parent cycle cannot loop forever, and a missing row ends the walk with true. For example,
    // dragging 5 onto 11 with 11→9→5 gives false.
    for (int guard = folders().rowCount() + 1; id != 0 && guard > 0; --guard) {
        if (id == draggedId)
            return false;
        if (!locate(folders(), id))
            break;
        id = folders().asInteger(ParentId);
    }
    return true;
}

// --- Files ---------------------------------------------------------------------------------------

bool TFolderRules::addFile(int folderId, const QString& path, bool caseInsensitive) {
    // The result is false for a missing folder, a path that is not an existing file, or a path the
    // folder already holds (compared case-insensitively if asked).
    if (!folderExists(folderId) || !QFileInfo(path).isFile())
        return false;
    if (!files()
             .rowsWhere(FolderId + QLatin1Char(';') + FileName, {folderId, path}, caseInsensitive)
             .empty())
        return false;
    TMemTable& t = files();
    t.append();
    try {
        t.setValue(FolderId, folderId);
        t.setValue(FileName, path);
        if (t.asString(FileName) != path) {
            // Longer than the field holds: a cut path would name another file.
            t.cancel();
            return false;
        }
        t.setValue(ReadOnly, PlatformFileAttributes::isReadOnly(path));
        t.setValue(Visible, !PlatformFileAttributes::isHidden(path));
        t.setValue(Uninstall, true);
        t.setValue(ReplaceOption, 0);
        // The Register flag comes from the injected test; without one it is false.
        t.setValue(Register, m_registerTest ? m_registerTest(path) : false);
        PostOrCancel(t);
    } catch (const EVexorError&) {
        t.cancel();
        return false;
    }
    return true;
}

// The path comparison is exact and case-sensitive. The row exceptFileId is skipped so that a file
// never matches itself.
bool TFolderRules::otherFileHasPath(int folderId, const QString& path, int exceptFileId) const {
    const TMemTable& t = files();
    const int idAt = dataPosition(t, Id);
    const int folderAt = dataPosition(t, FolderId);
    const int nameAt = dataPosition(t, FileName);
    if (idAt < 0 || folderAt < 0 || nameAt < 0)
        return false;
    bool found = false;
    t.forEachRow([&](const std::vector<QVariant>& values) {
        if (!found && intAt(values, folderAt) == folderId && intAt(values, idAt) != exceptFileId &&
            values[size_t(nameAt)].toString() == path)
            found = true;
    });
    return found;
}

int TFolderRules::addFiles(int folderId, const QStringList& paths) {
    if (!folderExists(folderId))
        return 0;
    // One pass over the table instead of a case-insensitive scan per file.
    QSet<QString> present;
    const int folderPos = dataPosition(files(), FolderId);
    const int namePos = dataPosition(files(), FileName);
    files().forEachRow([&](const std::vector<QVariant>& values) {
        if (intAt(values, folderPos) == folderId)
            present.insert(values[size_t(namePos)].toString().toCaseFolded());
    });
    int added = 0;
    for (const QString& path : paths) {
        // Paths are compared case-folded, so "A.txt" and "a.TXT" count as one. A path repeated
        // within `paths` is added only once, because each success goes into `present`.
        const QString key = path.toCaseFolded();
        if (present.contains(key))
            continue;
        // false is passed because `present` already did the case-insensitive check; addFile still
        // does its exact one.
        if (addFile(folderId, path, false)) {
            present.insert(key);
            ++added;
        }
    }
    return added;
}

// --- Shortcuts -----------------------------------------------------------------------------------

int TFolderRules::addShortcut(int folderId, const QString& displayName, int targetId,
                              int iconFileId, int iconIndex, const QString& params,
                              const QString& url) {
    // The result is 0 for a missing folder; otherwise it is the new row's id.
    if (!folderExists(folderId))
        return 0;
    TMemTable& t = shortcuts();
    t.append();
    t.setValue(FolderId, folderId);
    t.setValue(DisplayName, displayName);
    t.setValue(TargetId, targetId);
    t.setValue(IconFileId, iconFileId);
    t.setValue(IconIndex, iconIndex);
    t.setValue(Params, params);
    t.setValue(Url, url);
    PostOrCancel(t);
    return t.asInteger(Id);
}

int TFolderRules::addShortcutToFile(int fileId) {
    if (!locate(files(), fileId))
        return 0;
    const int folderId = files().asInteger(FolderId);
    QString name = text("ShortcutOfFile", "快捷方式 <FILE_NAME>");
    // <FILE_NAME> becomes the file-name part of the stored path. The shortcut goes into the file's
    // own folder with no icon, parameters or URL.
    name.replace(QLatin1String("<FILE_NAME>"), PathText::fileNameOf(files().asString(FileName)));
    return addShortcut(folderId, name, fileId, -1, -1, QString(), QString());
}

int TFolderRules::addUninstallShortcut(int folderId) {
    QString name = text("UninstallProject", "卸载 <PROJECT>");
    // <PROJECT> becomes the product name.
    name.replace(QLatin1String("<PROJECT>"), m_data.ProductName());
    return addShortcut(folderId, name, -2, -1, -1, QString(), MacroUninstall.toString());
}

// --- Copy, move, delete --------------------------------------------------------------------------

void TFolderRules::copyFolder(int folderId, int targetFolderId) {
    // canDropOn refuses copying a folder into itself or its own subtree, where the recursion would
    // keep copying the copies it adds.
    if (!canDropOn(folderId, targetFolderId) || !folderExists(targetFolderId))
        return;
    if (!locate(folders(), folderId))
        return;
    const int option = folders().asInteger(UninstallOption);
    const QString name = folders().asString(DisplayName);
    // The source's contents as they are before anything is added.
    const QList<int> subfolders = subfolderIds(folderId);
    const QList<int> fileIds = rowIdsWhere(files(), FolderId, folderId);
    const QList<int> shortcutIds = rowIdsWhere(shortcuts(), FolderId, folderId);
    // addSubfolder may return an existing same-named folder, so the contents then merge into it.
    const int copy = addSubfolder(targetFolderId, name, option);
    for (const int sub : subfolders)
        copyFolder(sub, copy);
    // copyFile skips paths the target already has, so a merge does not duplicate files.
    for (const int file : fileIds)
        copyFile(file, copy);
    // copyShortcut only copies shortcuts whose LookupPackageId matches the target folder's
    // package.
    for (const int shortcut : shortcutIds)
        copyShortcut(shortcut, copy);
}

bool TFolderRules::moveFolder(int folderId, int targetFolderId) {
    if (!canDropOn(folderId, targetFolderId))
        return false;
    if (!locate(folders(), targetFolderId))
        return false;
    // The target's package is read first because the next locate moves the cursor to the dragged
    // folder.
    const int targetPackage = folders().asInteger(PackageId);
    if (!locate(folders(), folderId))
        return false;
    // Top-level folders stay under their files heading.
    if (folders().asInteger(ParentId) == 0)
        return false;
    const int package = folders().asInteger(PackageId);
    const QString name = folders().asString(DisplayName);
    // A name clash in the target refuses the move instead of merging, unlike copyFolder.
    if (findSubfolder(targetFolderId, name) != 0)
        return false;

    // When the move crosses packages, every shortcut in the moved subtree is deleted, with its
    // Optionals row and listener notice, and every descendant folder takes the target package.
    if (package != targetPackage) {
        QList<int> subtree;
        collectSubtree(folderId, subtree);
        const QSet<int> inside(subtree.begin(), subtree.end());
        const int idPos = dataPosition(shortcuts(), Id);
        const int folderPos = dataPosition(shortcuts(), FolderId);
        QList<int> doomed;
        shortcuts().forEachRow([&](const std::vector<QVariant>& values) {
            if (inside.contains(intAt(values, folderPos)))
                doomed.append(intAt(values, idPos));
        });
        for (const int id : doomed)
            deleteShortcut(id);
        // Subfolders belong to the package of the folder they are in.
        for (const int id : subtree) {
            // The moved folder itself is skipped here; it gets its package and new parent below.
            if (id != folderId && locate(folders(), id)) {
                folders().edit();
                folders().setValue(PackageId, targetPackage);
                PostOrCancel(folders());
            }
        }
    }
    // The folder is located again because the loop above left the cursor elsewhere.
    if (!locate(folders(), folderId))
        return false;
    folders().edit();
    folders().setValue(PackageId, targetPackage);
    folders().setValue(ParentId, targetFolderId);
    PostOrCancel(folders());
    if (m_listener)
        m_listener->folderMoved(folderId, targetFolderId);
    return true;
}

void TFolderRules::deleteFolder(int folderId) {
    if (!folderExists(folderId))
        return;
    // Children before their parents, as deleting each subfolder first would do, but with one
    // pass over each table instead of one per folder.
    QList<int> subtree;
    // subtree starts with folderId, and every parent comes before its children.
    collectSubtree(folderId, subtree);
    const QSet<int> inside(subtree.begin(), subtree.end());

    QList<int> fileIds;
    QSet<int> fileSet;
    {
        const int idPos = dataPosition(files(), Id);
        const int folderPos = dataPosition(files(), FolderId);
        files().forEachRow([&](const std::vector<QVariant>& values) {
            if (inside.contains(intAt(values, folderPos))) {
                fileIds.append(intAt(values, idPos));
                fileSet.insert(intAt(values, idPos));
            }
        });
    }
    QList<int> shortcutIds;
    {
        const int idPos = dataPosition(shortcuts(), Id);
        const int folderPos = dataPosition(shortcuts(), FolderId);
        const int targetPos = dataPosition(shortcuts(), TargetId);
        shortcuts().forEachRow([&](const std::vector<QVariant>& values) {
            // Shortcuts outside the subtree are removed too when they point at one of its files.
            if (inside.contains(intAt(values, folderPos)) ||
                fileSet.contains(intAt(values, targetPos)))
                shortcutIds.append(intAt(values, idPos));
        });
    }
    QList<int> commandIds;
    // Commands whose TargetId is one of the subtree's files are removed. A project without a
    // Commands table skips this step.
    if (TMemTable* commands = m_data.Commands()) {
        const int idPos = dataPosition(*commands, Id);
        const int targetPos = dataPosition(*commands, TargetId);
        commands->forEachRow([&](const std::vector<QVariant>& values) {
            if (fileSet.contains(intAt(values, targetPos)))
                commandIds.append(intAt(values, idPos));
        });
        // The ids were collected first, so each deletion locates its row again; the deletes move
        // the cursor and change the rows.
        for (const int id : commandIds) {
            if (locate(*commands, id))
                commands->deleteRow();
            deleteOptional(id);
            notifyRemoved(SoType::Command, id);
        }
    }
    for (const int id : shortcutIds)
        deleteShortcut(id);
    for (const int id : fileIds) {
        if (locate(files(), id))
            files().deleteRow();
        deleteOptional(id);
        notifyRemoved(SoType::File, id);
    }
    // Reverse order deletes each folder after all of its descendants.
    for (auto it = subtree.crbegin(); it != subtree.crend(); ++it) {
        if (locate(folders(), *it))
            folders().deleteRow();
        deleteOptional(*it);
        notifyRemoved(SoType::Folder, *it);
    }
}

void TFolderRules::copyFile(int fileId, int targetFolderId) {
    if (!folderExists(targetFolderId) || !locate(files(), fileId))
        return;
    TMemTable& t = files();
    const QString name = t.asString(FileName);
    // The source's shared values are saved before the duplicate check, because t.locate may move
    // the cursor off the source row.
    QVariantList values;
    const QStringList copied{Visible, ReadOnly, Register, Uninstall, ReplaceOption};
    for (const QString& field : copied)
        values.append(t.value(field));
    // A file with the same path already in the target is left alone.
    if (t.locate(FolderId + QLatin1Char(';') + FileName, {targetFolderId, name}))
        return;
    t.append();
    t.setValue(FolderId, targetFolderId);
    t.setValue(FileName, name);
    for (int i = 0; i < copied.size(); ++i)
        t.setValue(copied[i], values[i]);
    try {
        PostOrCancel(t);
    } catch (const EVexorError&) {
        // A row the table refuses is left out like a duplicate; the table stays usable.
    }
}

bool TFolderRules::moveFile(int fileId, int targetFolderId) {
    if (!folderExists(targetFolderId) || !locate(files(), fileId))
        return false;
    const QString name = files().asString(FileName);
    if (files().locate(FolderId + QLatin1Char(';') + FileName, {targetFolderId, name}))
        return false;
    // The source row is located again because the lookup above may have moved the cursor.
    locate(files(), fileId);
    files().edit();
    files().setValue(FolderId, targetFolderId);
    PostOrCancel(files());
    return true;
}

void TFolderRules::deleteFile(int fileId) {
    if (!locate(files(), fileId))
        return;
    // Dependent shortcuts and commands are found by TargetId, so deleting the file row first does
    // not hide them.
    files().deleteRow();
    for (const int id : rowIdsWhere(shortcuts(), TargetId, fileId))
        deleteShortcut(id);
    if (TMemTable* commands = m_data.Commands()) {
        for (const int id : rowIdsWhere(*commands, TargetId, fileId)) {
            if (locate(*commands, id))
                commands->deleteRow();
            deleteOptional(id);
            notifyRemoved(SoType::Command, id);
        }
    }
    deleteOptional(fileId);
    notifyRemoved(SoType::File, fileId);
}

void TFolderRules::copyShortcut(int shortcutId, int targetFolderId) {
    const int package = folderPackage(targetFolderId);
    if (package == 0 || !locate(shortcuts(), shortcutId))
        return;
    TMemTable& t = shortcuts();
    // Shortcuts with no LookupPackageId, or one for another package, are not copied.
    if (t.value(LookupPackageId).toInt() != package || t.isNull(LookupPackageId))
        return;
    addShortcut(targetFolderId, t.asString(DisplayName), t.asInteger(TargetId),
                t.asInteger(IconFileId), t.asInteger(IconIndex), t.asString(Params),
                t.asString(Url));
}

void TFolderRules::moveShortcut(int shortcutId, int targetFolderId) {
    const int package = folderPackage(targetFolderId);
    if (package == 0 || !locate(shortcuts(), shortcutId))
        return;
    TMemTable& t = shortcuts();
    // A shortcut that cannot belong to the target's package is deleted, so a cut always removes it
    // from where it was.
    if (t.isNull(LookupPackageId) || t.value(LookupPackageId).toInt() != package) {
        deleteShortcut(shortcutId);
        return;
    }
    t.edit();
    t.setValue(FolderId, targetFolderId);
    PostOrCancel(t);
}

void TFolderRules::deleteShortcut(int shortcutId) {
    if (!locate(shortcuts(), shortcutId))
        return;
    shortcuts().deleteRow();
    deleteOptional(shortcutId);
    notifyRemoved(SoType::ShortCut, shortcutId);
}

void TFolderRules::deleteFilesHeading(int packageId) {
    // This removes every top-level folder of the package with its contents, then clears the
    // package's Files flag.
    QList<int> topLevel;
    const int idPos = dataPosition(folders(), Id);
    const int packagePos = dataPosition(folders(), PackageId);
    const int parentPos = dataPosition(folders(), ParentId);
    folders().forEachRow([&](const std::vector<QVariant>& values) {
        if (intAt(values, packagePos) == packageId && intAt(values, parentPos) == 0)
            topLevel.append(intAt(values, idPos));
    });
    for (const int id : topLevel)
        deleteFolder(id);
    TMemTable* packages = m_data.Packages();
    if (packages && locate(*packages, packageId)) {
        packages->edit();
        packages->setValue(Files, false);
        PostOrCancel(packages);
    }
}

// --- Paste ---------------------------------------------------------------------------------------

bool TFolderRules::acceptsEntry(int folderId, int objectType, int id) const {
    // Folders and files are accepted in any folder that has a package. Shortcuts are accepted only
    // when their LookupPackageId equals that package. Other types, and missing folders, are
    // refused.
    const int package = folderPackage(folderId);
    if (package == 0)
        return false;
    if (objectType == SoType::Folder || objectType == SoType::File)
        return true;
    if (objectType == SoType::ShortCut) {
        const TRowRef shortcut = shortcuts().rowById(id);
        return shortcut && !shortcut.isNull(LookupPackageId) &&
               shortcut.asInteger(LookupPackageId) == package;
    }
    return false;
}

void TFolderRules::pasteEntry(int folderId, int op, int objectType, int id) {
    // op 0 is a cut and op 1 is a copy; other values do nothing. Results of the move and copy
    // calls are dropped.
    const bool cut = op == 0;
    if (op != 0 && op != 1)
        return;
    switch (objectType) {
    case SoType::Folder:
        if (cut)
            moveFolder(id, folderId);
        else
            copyFolder(id, folderId);
        break;
    case SoType::File:
        if (cut)
            moveFile(id, folderId);
        else
            copyFile(id, folderId);
        break;
    case SoType::ShortCut:
        if (cut)
            moveShortcut(id, folderId);
        else
            copyShortcut(id, folderId);
        break;
    default:
        break;
    }
}

// --- Row helpers ---------------------------------------------------------------------------------

int TFolderRules::folderPackage(int folderId) const {
    // rowById leaves the cursor alone. A missing folder gives 0, which callers also read as "no
    // package".
    const TRowRef folder = folders().rowById(folderId);
    return folder ? folder.asInteger(PackageId) : 0;
}

bool TFolderRules::folderExists(int folderId) const {
    return bool(folders().rowById(folderId));
}

// Only folders with ParentId 0 are listed, sorted by id.
QList<TFolderRules::TFolderEntry> TFolderRules::topLevelFolders(int packageId) const {
    QList<TFolderEntry> out;
    const int idPos = dataPosition(folders(), Id);
    const int packagePos = dataPosition(folders(), PackageId);
    const int parentPos = dataPosition(folders(), ParentId);
    const int namePos = dataPosition(folders(), Name);
    const int displayPos = dataPosition(folders(), DisplayName);
    folders().forEachRow([&](const std::vector<QVariant>& values) {
        if (intAt(values, packagePos) == packageId && intAt(values, parentPos) == 0)
            out.append({intAt(values, idPos), values[size_t(namePos)].toString(),
                        values[size_t(displayPos)].toString()});
    });
    std::sort(out.begin(), out.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.id < b.id; });
    return out;
}

// This maps each parent id to its children sorted by id; top-level folders (ParentId 0) are left
// out.
QHash<int, QList<TFolderRules::TFolderEntry>> TFolderRules::subfolderMap() const {
    QHash<int, QList<TFolderEntry>> map;
    const int idPos = dataPosition(folders(), Id);
    const int parentPos = dataPosition(folders(), ParentId);
    const int namePos = dataPosition(folders(), Name);
    const int displayPos = dataPosition(folders(), DisplayName);
    folders().forEachRow([&](const std::vector<QVariant>& values) {
        const int parent = intAt(values, parentPos);
        if (parent != 0)
            map[parent].append({intAt(values, idPos), values[size_t(namePos)].toString(),
                                values[size_t(displayPos)].toString()});
    });
    for (auto it = map.begin(); it != map.end(); ++it)
        std::sort(it->begin(), it->end(),
                  [](const TFolderEntry& a, const TFolderEntry& b) { return a.id < b.id; });
    return map;
}
