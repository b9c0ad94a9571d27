#include "packagecontents.h"

#include "project/memtable.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"

#include "projectnodes.h"
#include "setupobject.h"
#include <QSet>

namespace TPackageContents {

QList<int> IdsWhere(TMemTable* table, const QString& field, int value) {
    QList<int> ids;
    if (!table || table->fieldIndex(field) < 0)
        return ids;
    table->setFiltered(false);
    for (table->first(); !table->eof(); table->next())
        if (table->asInteger(field) == value)
            ids.append(table->asInteger(QStringLiteral("id")));
    return ids;
}

void DeleteOptional(TSetupData& data, int id) {
    TMemTable* optionals = data.Optionals();
    if (!optionals)
        return;
    optionals->setFiltered(false);
    if (optionals->locate(QStringLiteral("id"), id))
        optionals->deleteRow();
}

namespace {

void deleteRow(TSetupData& data, TMemTable* table, int id, bool optional) {
    if (!table)
        return;
    table->setFiltered(false);
    if (table->locate(QStringLiteral("id"), id))
        table->deleteRow();
    if (optional)
        DeleteOptional(data, id);
}

// Rows of `table` with field = value, and for each the rows of `child` that point to it.
void deleteWithChildren(TSetupData& data, TMemTable* table, const QString& field, int value,
                        TMemTable* child, const QString& childField, bool optional) {
    for (int id : IdsWhere(table, field, value)) {
        if (child)
            for (int c : IdsWhere(child, childField, id))
                deleteRow(data, child, c, false);
        deleteRow(data, table, id, optional);
    }
}

} // namespace

void DeleteCommands(TSetupData& data, int packageId) {
    deleteWithChildren(data, data.Commands(), QStringLiteral("package_id"), packageId, nullptr, {},
                       true);
}

void DeleteFileTypes(TSetupData& data, int packageId) {
    deleteWithChildren(data, data.FileTypes(), QStringLiteral("package_id"), packageId,
                       data.FileTypeCommands(), QStringLiteral("file_type_id"), true);
}

void DeleteRunTimes(TSetupData& data, int packageId) {
    deleteWithChildren(data, data.RunTimes(), QStringLiteral("package_id"), packageId, nullptr, {},
                       true);
}

void DeleteSQLDBs(TSetupData& data, int packageId) {
    deleteWithChildren(data, data.SQLDBs(), QStringLiteral("package_id"), packageId, nullptr, {},
                       true);
}

void DeleteMTSApplications(TSetupData& data, int packageId) {
    deleteWithChildren(data, data.MTSApplications(), QStringLiteral("package_id"), packageId,
                       data.MTSComponents(), QStringLiteral("application_id"), true);
}

void DeleteRegistryKey(TSetupData& data, int keyId) {
    TMemTable* keys = data.RegistryKeys();
    if (!keys)
        return;
    // Iteratively, children first; a broken parent chain cannot loop.
    QList<int> order;
    QList<int> pending{keyId};
    QSet<int> seen;
    while (!pending.isEmpty()) {
        const int id = pending.takeFirst();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        order.prepend(id);
        pending << IdsWhere(keys, QStringLiteral("parent_id"), id);
    }
    for (int id : order) {
        for (int v : IdsWhere(data.RegistryValues(), QStringLiteral("key_id"), id))
            deleteRow(data, data.RegistryValues(), v, false);
        deleteRow(data, keys, id, true);
    }
}

void DeleteRegistryKeys(TSetupData& data, int packageId, const QList<int>& parents) {
    TMemTable* keys = data.RegistryKeys();
    QList<int> roots;
    for (int id : IdsWhere(keys, QStringLiteral("package_id"), packageId))
        if (parents.contains(
                keys->lookupValue(QStringLiteral("id"), id, QStringLiteral("parent_id")).toInt()))
            roots.append(id);
    for (int id : roots)
        DeleteRegistryKey(data, id);
}

void ClearHeadingFlag(TSetupData& data, int packageId, const QString& flag) {
    TMemTable* packages = data.Packages();
    if (!packages)
        return;
    packages->setFiltered(false);
    if (!packages->locate(QStringLiteral("id"), packageId))
        return;
    packages->edit();
    packages->setValue(flag, false);
    PostOrCancel(packages);
}

void DeleteHeadings(TSetupData& data, int packageId) {
    using H = TsoPackage::Heading;
    const auto run = [&](int tag) {
        if (const TSoClass* cls = TsoPackage::HeadingClass(tag))
            cls->deleteItem(data, packageId);
    };
    run(H::hFiles);
    if (const TSoClass* keyClass = TSoClass::ofObjectType(SoType::RegistryKey)) {
        QList<int> roots;
        for (int id : IdsWhere(data.RegistryKeys(), QStringLiteral("package_id"), packageId))
            if (data.RegistryKeys()
                    ->lookupValue(QStringLiteral("id"), id, QStringLiteral("parent_id"))
                    .toInt() == 0)
                roots.append(id);
        for (int id : roots)
            keyClass->deleteItem(data, id);
    }
    for (int tag : {H::hCommands, H::hFileTypes, H::hODBC, H::hRunTimes, H::hMSDatabases, H::hMTS})
        run(tag);
}

void DeleteRemainingRows(TSetupData& data, int packageId) {
    const QString packageField = QStringLiteral("package_id");
    for (int folder : IdsWhere(data.Folders(), packageField, packageId)) {
        for (int file : IdsWhere(data.Files(), QStringLiteral("folder_id"), folder))
            deleteRow(data, data.Files(), file, true);
        for (int shortcut : IdsWhere(data.ShortCuts(), QStringLiteral("folder_id"), folder))
            deleteRow(data, data.ShortCuts(), shortcut, true);
        deleteRow(data, data.Folders(), folder, true);
    }
    deleteWithChildren(data, data.RegistryKeys(), packageField, packageId, data.RegistryValues(),
                       QStringLiteral("key_id"), true);
    deleteWithChildren(data, data.Commands(), packageField, packageId, nullptr, {}, true);
    deleteWithChildren(data, data.FileTypes(), packageField, packageId, data.FileTypeCommands(),
                       QStringLiteral("file_type_id"), true);
    deleteWithChildren(data, data.RunTimes(), packageField, packageId, nullptr, {}, true);
    deleteWithChildren(data, data.SQLDBs(), packageField, packageId, nullptr, {}, true);
    deleteWithChildren(data, data.MTSApplications(), packageField, packageId, data.MTSComponents(),
                       QStringLiteral("application_id"), true);
}

} // namespace TPackageContents
