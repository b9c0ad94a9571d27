/*
 * Reads and edits single rows of the ShortCuts table in the setup data. caption and shortcut look
 * a row up by id, and the package is taken from the row in Folders that the shortcut's folder_id
 * names. updateShortcut instead moves the table's cursor to the row, edits its fields in place and
 * ends through PostOrCancel.
 */
#include "shortcutrules.h"

#include "memtable.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

QString TShortcutRules::caption(int shortcutId) const {
    const TMemTable* shortcuts = m_data.ShortCuts();
    // A missing table gives an empty row reference, so a missing table and a missing id both end
    // in an empty caption.
    const TRowRef row = shortcuts ? shortcuts->rowById(shortcutId) : TRowRef();
    return row ? row.asString(DisplayName) : QString();
}

std::optional<TShortcutValues> TShortcutRules::shortcut(int shortcutId) const {
    const TMemTable* shortcuts = m_data.ShortCuts();
    const TMemTable* folders = m_data.Folders();
    const TRowRef row = shortcuts ? shortcuts->rowById(shortcutId) : TRowRef();
    if (!row || !folders)
        return std::nullopt;
    // The package is not kept on the shortcut row. A folder_id that names no folder row gives no
    // values at all, not values with a zero package.
    const TRowRef folder = folders->rowById(row.asInteger(FolderId));
    if (!folder)
        return std::nullopt;
    TShortcutValues v;
    v.packageId = folder.asInteger(PackageId);
    v.targetId = row.asInteger(TargetId);
    v.iconFileId = row.asInteger(IconFileId);
    v.iconIndex = row.asInteger(IconIndex);
    v.name = row.asString(DisplayName);
    v.params = row.asString(Params);
    v.url = row.asString(Url);
    return v;
}

bool TShortcutRules::updateShortcut(int shortcutId, const TShortcutValues& v) {
    TMemTable* shortcuts = m_data.ShortCuts();
    // The edit and setValue calls below act on the table's current row, so the row must be located
    // first. An id that is not found leaves the table unedited.
    if (!LocateId(shortcuts, shortcutId))
        return false;
    shortcuts->edit();
    shortcuts->setValue(DisplayName, v.name);
    shortcuts->setValue(TargetId, v.targetId);
    shortcuts->setValue(IconFileId, v.iconFileId);
    shortcuts->setValue(IconIndex, v.iconIndex);
    shortcuts->setValue(Params, v.params);
    shortcuts->setValue(Url, v.url);
    PostOrCancel(shortcuts);
    return true;
}
