/*
 * Helpers that find or append rows in a project's tables by field name, for the example
 * generators. Each adder appends a row, sets its fields, posts it and returns the id of the
 * current row, so a returned id can be passed on as the parent or folder of later rows. The
 * lookups clear the table's filter first, so they search every row, and they throw EVexorError
 * when no row matches.
 */
#pragma once

// Rows of the example projects' tables, shared by the example generators (make_hello,
// make_suite). Every failure throws EVexorError.

#include "base/errors.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QString>

namespace ExampleTables {

// The folder with this display name below `parentId` in the package.
inline int folderId(TMemTable& folders, int packageId, int parentId, const QString& displayName) {
    // Without this, a filter left on the table would hide rows from locate.
    folders.setFiltered(false);
    if (!folders.locate(QStringLiteral("Package_id;Parent_id;DisplayName"),
                        {packageId, parentId, displayName}))
        throw EVexorError(QStringLiteral("no folder ") + displayName);
    return folders.asInteger(QStringLiteral("id"));
}

// Top-level folders have Parent_id 0 and are matched by their macro Name, such as "<INSTALL>",
// rather than by display name.
inline int topFolderId(TMemTable& folders, int packageId, const QString& macro) {
    folders.setFiltered(false);
    if (!folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {packageId, 0, macro}))
        throw EVexorError(QStringLiteral("no folder ") + macro);
    return folders.asInteger(QStringLiteral("id"));
}

inline int addFolder(TSetupData& data, int packageId, int parentId, const QString& name,
                     const QString& displayName) {
    TMemTable& t = *data.Folders();
    t.append();
    t.setValue(QStringLiteral("Package_id"), packageId);
    t.setValue(QStringLiteral("Parent_id"), parentId);
    // An empty name stores a null value rather than an empty string.
    t.setValue(QStringLiteral("Name"), name.isEmpty() ? QVariant() : QVariant(name));
    t.setValue(QStringLiteral("DisplayName"), displayName);
    t.setValue(QStringLiteral("UninstallOption"), 0);
    t.post();
    // The id is read from the current row after posting, so the new row must still be current.
    return t.asInteger(QStringLiteral("id"));
}

// A file row; `path` as the project stores it (relative to the project file, or absolute).
inline int addFile(TSetupData& data, int folder, const QString& path) {
    TMemTable& t = *data.Files();
    t.append();
    t.setValue(QStringLiteral("folder_id"), folder);
    t.setValue(QStringLiteral("file_name"), path);
    t.setValue(QStringLiteral("visible"), true);
    t.setValue(QStringLiteral("readonly"), false);
    t.setValue(QStringLiteral("register"), false);
    t.setValue(QStringLiteral("Uninstall"), true);
    t.setValue(QStringLiteral("ReplaceOption"), 0);
    t.post();
    return t.asInteger(QStringLiteral("id"));
}

inline void addShortcut(TSetupData& data, int folder, int target, const QString& displayName) {
    TMemTable& t = *data.ShortCuts();
    t.append();
    t.setValue(QStringLiteral("folder_id"), folder);
    t.setValue(QStringLiteral("target_id"), target);
    t.setValue(QStringLiteral("DisplayName"), displayName);
    t.setValue(QStringLiteral("Icon_file_id"), -1);
    t.setValue(QStringLiteral("icon_index"), -1);
    t.post();
}

} // namespace ExampleTables
