#pragma once

// Rows of a small project for the build tests, added straight into the data module's tables.

#include "project/dmmain.h"
#include "project/memtable.h"

#include <QString>
#include <QVariant>

namespace BuildFixture {

inline void set(TMemTable& t, const QList<QPair<const char*, QVariant>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.setValue(QString::fromLatin1(field), value);
    t.post();
}

inline void addPackage(TdmMain& dm, int id, int parent, const QString& name,
                       const QString& language = {}, bool visible = true, bool isDefault = true,
                       bool customizable = false) {
    set(dm.cdPackage, {{"id", id},
                       {"parent_id", parent},
                       {"name", name},
                       {"Language", language},
                       {"visible", visible},
                       {"default", isDefault},
                       {"Customizable", customizable}});
}

inline void addFolder(TdmMain& dm, int id, int package, int parent, const QString& name,
                      const QString& displayName, int option = 0, bool readOnly = false,
                      bool hidden = false) {
    set(dm.cdFolder, {{"id", id},
                      {"Package_id", package},
                      {"Parent_id", parent},
                      {"Name", name},
                      {"DisplayName", displayName},
                      {"UninstallOption", option},
                      {"ReadOnly", readOnly},
                      {"Hidden", hidden}});
}

inline void addFile(TdmMain& dm, int id, int folder, const QString& fileName, bool visible = true,
                    bool readOnly = false, bool registerFile = false, bool uninstall = true,
                    int replaceOption = 0) {
    set(dm.cdFile, {{"id", id},
                    {"folder_id", folder},
                    {"file_name", fileName},
                    {"visible", visible},
                    {"readonly", readOnly},
                    {"register", registerFile},
                    {"Uninstall", uninstall},
                    {"ReplaceOption", replaceOption}});
}

inline void addShortcut(TdmMain& dm, int id, int folder, int target, const QString& displayName,
                        int iconFile = 0, int iconIndex = 0, const QString& params = {},
                        const QString& url = {}) {
    set(dm.cdShortCut, {{"id", id},
                        {"folder_id", folder},
                        {"target_id", target},
                        {"DisplayName", displayName},
                        {"Icon_file_id", iconFile},
                        {"icon_index", iconIndex},
                        {"params", params},
                        {"URL", url}});
}

inline void addCommand(TdmMain& dm, int id, int executeType) {
    set(dm.cdCommands,
        {{"id", id}, {"package_id", 1}, {"sequence", id}, {"ExecuteType", executeType}});
}

} // namespace BuildFixture
