/*
 * Fills the data module's package, folder, file, shortcut and command tables for the build tests.
 * Each add function turns its arguments into field/value pairs for set(), which appends, writes
 * and posts one row. Every row gets its Id and its links (parent, package, folder, target, icon
 * file) from the caller, so a test keeps those ids consistent itself.
 */
#pragma once

// Rows of a small project for the build tests, added straight into the data module's tables.

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/tablefields.h"

#include <QString>
#include <QVariant>

namespace BuildFixture {

// Fields are written in the order listed; a field that is not listed keeps whatever append() gave
// the new row.
inline void set(TMemTable& t, const QList<QPair<QString, QVariant>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.setValue(field, value);
    t.post();
}

// Without the optional arguments the row has an empty Language, Visible and Default true and
// Customizable false.
inline void addPackage(TdmMain& dm, int id, int parent, const QString& name,
                       const QString& language = {}, bool visible = true, bool isDefault = true,
                       bool customizable = false) {
    set(dm.cdPackage, {{TableField::Id, id},
                       {TableField::ParentId, parent},
                       {TableField::Name, name},
                       {TableField::Language, language},
                       {TableField::Visible, visible},
                       {TableField::Default, isDefault},
                       {TableField::Customizable, customizable}});
}

// `package` and `parent` go straight into PackageId and ParentId; `option` is stored as
// UninstallOption, 0 unless given.
inline void addFolder(TdmMain& dm, int id, int package, int parent, const QString& name,
                      const QString& displayName, int option = 0, bool readOnly = false,
                      bool hidden = false) {
    set(dm.cdFolder, {{TableField::Id, id},
                      {TableField::PackageId, package},
                      {TableField::ParentId, parent},
                      {TableField::Name, name},
                      {TableField::DisplayName, displayName},
                      {TableField::UninstallOption, option},
                      {TableField::ReadOnly, readOnly},
                      {TableField::Hidden, hidden}});
}

// Without the optional arguments: Visible true, ReadOnly false, Register false, Uninstall true,
// ReplaceOption 0.
inline void addFile(TdmMain& dm, int id, int folder, const QString& fileName, bool visible = true,
                    bool readOnly = false, bool registerFile = false, bool uninstall = true,
                    int replaceOption = 0) {
    set(dm.cdFile, {{TableField::Id, id},
                    {TableField::FolderId, folder},
                    {TableField::FileName, fileName},
                    {TableField::Visible, visible},
                    {TableField::ReadOnly, readOnly},
                    {TableField::Register, registerFile},
                    {TableField::Uninstall, uninstall},
                    {TableField::ReplaceOption, replaceOption}});
}

// `target` and `iconFile` are stored as plain ids in TargetId and IconFileId; IconIndex, Params
// and Url default to 0 and empty.
inline void addShortcut(TdmMain& dm, int id, int folder, int target, const QString& displayName,
                        int iconFile = 0, int iconIndex = 0, const QString& params = {},
                        const QString& url = {}) {
    set(dm.cdShortCut, {{TableField::Id, id},
                        {TableField::FolderId, folder},
                        {TableField::TargetId, target},
                        {TableField::DisplayName, displayName},
                        {TableField::IconFileId, iconFile},
                        {TableField::IconIndex, iconIndex},
                        {TableField::Params, params},
                        {TableField::Url, url}});
}

// The package is always 1 and the Sequence equals the id, e.g. addCommand(dm, 3, 2) gives Id 3,
// PackageId 1, Sequence 3, ExecuteType 2.
inline void addCommand(TdmMain& dm, int id, int executeType) {
    set(dm.cdCommands, {{TableField::Id, id},
                        {TableField::PackageId, 1},
                        {TableField::Sequence, id},
                        {TableField::ExecuteType, executeType}});
}

} // namespace BuildFixture
