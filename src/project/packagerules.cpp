/*
 * Applies the package rules to the tables of TSetupData. Lookups read rows by id without moving
 * cursors, while edits locate the row, change it and post it. The helpers deleteRow,
 * deleteWithChildren and postEdited hold the shared steps. Each delete method calls them with the
 * parent table, the dependent child table and whether Optionals rows go too. A failed locate makes
 * an operation do nothing or return false. Deleting a registry key tree is handed to
 * TRegistryRules.
 */
#include "packagerules.h"

#include "base/errors.h"
#include "memtable.h"
#include "registryrules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

namespace {

// Deletes row `id` of `table` (and its Optionals row when `optional`).
void deleteRow(TPackageRules& rules, TMemTable* table, int id, bool optional) {
    // LocateId makes the row current and deleteRow removes the current row. A missing id deletes
    // nothing from the table, but the Optionals row is still removed when asked.
    if (LocateId(table, id))
        table->deleteRow();
    if (optional)
        rules.deleteOptional(id);
}

// Rows of `table` with field = value, and for each the rows of `child` that point to it.
void deleteWithChildren(TPackageRules& rules, TMemTable* table, const QString& field, int value,
                        TMemTable* child, const QString& childField, bool optional) {
    // Each row's children go before the row itself. Child rows are deleted without touching
    // Optionals.
    for (int id : IdsWhere(table, field, value)) {
        if (child)
            for (int c : IdsWhere(child, childField, id))
                deleteRow(rules, child, c, false);
        deleteRow(rules, table, id, optional);
    }
}

// Runs `edit` on the row that is current in edit or insert mode; posts on true, cancels on
// false or an exception.
bool postEdited(TMemTable& table, const std::function<bool()>& edit) {
    // With no edit callback the row counts as accepted and is posted as preset.
    bool ok = true;
    try {
        if (edit)
            ok = edit();
    } catch (...) {
        // Cancelling before the rethrow keeps the table from staying in edit or insert mode.
        table.cancel();
        throw;
    }
    if (!ok) {
        table.cancel();
        return false;
    }
    PostOrCancel(table);
    return true;
}

} // namespace

QString TPackageRules::headingFlag(int tag) {
    // The order follows the Heading enum from 1, so tag - 1 is the index: hODBC (5) gives "ODBC".
    static const char* const flags[] = {"Files", "Registrys", "Commands",    "FileTypes",
                                        "ODBC",  "RunTimes",  "MSDatabases", "MTS"};
    // Tags outside hFiles..hMTS give an empty flag, which the callers here treat as an unknown
    // tag.
    if (tag < hFiles || tag > hMTS)
        return {};
    return QString::fromLatin1(flags[tag - 1]);
}

bool TPackageRules::hasHeadingFlag(int packageId, int tag) const {
    const TMemTable* packages = m_data.Packages();
    const QString flag = headingFlag(tag);
    if (!packages || flag.isEmpty())
        return false;
    const TRowRef row = packages->rowById(packageId);
    return row && row.asBoolean(flag);
}

QList<int> TPackageRules::subPackages(int parentId) const {
    QList<int> ids;
    const TMemTable* packages = m_data.Packages();
    if (!packages)
        return ids;
    // A row that is its own parent is not returned as its own sub-package.
    for (int id : IdsWhere(packages, ParentId, parentId))
        if (id != parentId)
            ids.append(id);
    return ids;
}

QString TPackageRules::packageName(int packageId) const {
    const TMemTable* packages = m_data.Packages();
    const TRowRef row = packages ? packages->rowById(packageId) : TRowRef();
    return row ? row.asString(Name) : QString();
}

bool TPackageRules::packageExists(int packageId) const {
    const TMemTable* packages = m_data.Packages();
    return packages && packages->rowById(packageId);
}

int TPackageRules::addPackage(int parentId, const std::function<bool()>& edit) {
    TMemTable* packages = m_data.Packages();
    if (!packages)
        return 0;
    // The defaults are set before edit runs, so the callback sees them and can override them.
    packages->append();
    packages->setValue(ParentId, parentId);
    packages->setValue(Name,
                       m_data.GetText(QStringLiteral("NewPackage"), QStringLiteral("新可选包")));
    packages->setValue(Visible, true);
    packages->setValue(Default, true);
    packages->setValue(Customizable, true);
    if (!postEdited(*packages, edit))
        return 0;
    return packages->asInteger(Id);
}

bool TPackageRules::editPackage(int packageId, const std::function<bool()>& edit) {
    TMemTable* packages = m_data.Packages();
    if (!LocateId(packages, packageId))
        return false;
    packages->edit();
    return postEdited(*packages, edit);
}

bool TPackageRules::renamePackage(int packageId, const QString& caption) {
    TMemTable* packages = m_data.Packages();
    if (!LocateId(packages, packageId))
        return false;
    // Refused like the package dialog refuses it: a blank name is no name.
    if (caption.trimmed().isEmpty())
        throw EVexorError(
            m_data.GetText(QStringLiteral("BlankNameError"), QStringLiteral("名称不能为空")));
    packages->edit();
    packages->setValue(Name, caption);
    // A caption with only blanks was refused above; an accepted caption is stored as given,
    // without trimming.
    PostOrCancel(packages);
    return true;
}

bool TPackageRules::movePackage(int packageId, int newParentId) {
    TMemTable* packages = m_data.Packages();
    if (!LocateId(packages, packageId))
        return false;
    packages->edit();
    packages->setValue(ParentId, newParentId);
    PostOrCancel(packages);
    return true;
}

bool TPackageRules::addHeading(int packageId, int tag) {
    const QString flag = headingFlag(tag);
    TMemTable* packages = m_data.Packages();
    if (flag.isEmpty() || !LocateId(packages, packageId))
        return false;
    packages->edit();
    packages->setValue(flag, true);
    PostOrCancel(packages);

    // Besides the flag, the ODBC heading adds one root key row for the current-user ODBC.INI path
    // and one for the local-machine path.
    if (tag == hODBC) {
        TMemTable* keys = m_data.RegistryKeys();
        const struct {
            int parent;
            const char* name;
            int type;
        } roots[] = {{1, "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI", 1},
                     {2, "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI", 2}};
        // Each root is appended and posted on its own. Nothing checks for existing roots, so
        // adding the ODBC heading again appends the pair again.
        for (const auto& r : roots) {
            keys->append();
            keys->setValue(PackageId, packageId);
            keys->setValue(ParentId, r.parent);
            keys->setValue(Name, QString::fromLatin1(r.name));
            keys->setValue(IsRoot, true);
            keys->setValue(Type, r.type);
            PostOrCancel(keys);
        }
    }
    return true;
}

// flag is used as a field name as given; unlike in addHeading, it is not checked through
// headingFlag.
void TPackageRules::clearHeadingFlag(int packageId, const QString& flag) {
    TMemTable* packages = m_data.Packages();
    if (!LocateId(packages, packageId))
        return;
    packages->edit();
    packages->setValue(flag, false);
    PostOrCancel(packages);
}

void TPackageRules::deletePackageRow(int packageId) {
    deleteRow(*this, m_data.Packages(), packageId, true);
}

void TPackageRules::deleteOptional(int id) {
    TMemTable* optionals = m_data.Optionals();
    // An Optionals row has the same id as its object, so the object id locates it.
    if (LocateId(optionals, id))
        optionals->deleteRow();
}

void TPackageRules::deleteCommands(int packageId) {
    deleteWithChildren(*this, m_data.Commands(), PackageId, packageId, nullptr, {}, true);
}

void TPackageRules::deleteFileTypes(int packageId) {
    // The verbs in FileTypeCommands are found by FileTypeId and deleted before their file type.
    deleteWithChildren(*this, m_data.FileTypes(), PackageId, packageId, m_data.FileTypeCommands(),
                       FileTypeId, true);
}

void TPackageRules::deleteRunTimes(int packageId) {
    deleteWithChildren(*this, m_data.RunTimes(), PackageId, packageId, nullptr, {}, true);
}

void TPackageRules::deleteSQLDBs(int packageId) {
    deleteWithChildren(*this, m_data.SQLDBs(), PackageId, packageId, nullptr, {}, true);
}

void TPackageRules::deleteMTSApplications(int packageId) {
    deleteWithChildren(*this, m_data.MTSApplications(), PackageId, packageId,
                       m_data.MTSComponents(), ApplicationId, true);
}

QList<int> TPackageRules::registryRoots(int packageId) const {
    QList<int> roots;
    const TMemTable* keys = m_data.RegistryKeys();
    for (int id : IdsWhere(keys, PackageId, packageId))
        if (keys->rowById(id).asInteger(ParentId) == 0)
            roots.append(id);
    return roots;
}

void TPackageRules::deleteRegistryKey(int keyId) {
    TRegistryRules(m_data).deleteKey(keyId);
}

void TPackageRules::deleteRegistryKeys(int packageId, const QList<int>& parents) {
    const TMemTable* keys = m_data.RegistryKeys();
    QList<int> roots;
    // All matching ids are gathered before any deletion, so removing one key's subtree does not
    // change which keys were chosen.
    for (int id : IdsWhere(keys, PackageId, packageId))
        if (parents.contains(keys->rowById(id).asInteger(ParentId)))
            roots.append(id);
    for (int id : roots)
        deleteRegistryKey(id);
}

void TPackageRules::deleteRemainingRows(int packageId) {
    // Files and shortcuts are found by folder, not by package, and each is deleted before its
    // folder.
    for (int folder : IdsWhere(m_data.Folders(), PackageId, packageId)) {
        for (int file : IdsWhere(m_data.Files(), FolderId, folder))
            deleteRow(*this, m_data.Files(), file, true);
        for (int shortcut : IdsWhere(m_data.ShortCuts(), FolderId, folder))
            deleteRow(*this, m_data.ShortCuts(), shortcut, true);
        deleteRow(*this, m_data.Folders(), folder, true);
    }
    // Every key row with this package id, at any depth, is deleted with the values whose KeyId
    // points to it. This goes by package id, not through TRegistryRules::deleteKey.
    deleteWithChildren(*this, m_data.RegistryKeys(), PackageId, packageId, m_data.RegistryValues(),
                       KeyId, true);
    deleteCommands(packageId);
    deleteFileTypes(packageId);
    deleteRunTimes(packageId);
    deleteSQLDBs(packageId);
    deleteMTSApplications(packageId);
}
