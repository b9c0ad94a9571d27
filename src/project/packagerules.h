#pragma once

#include <QList>
#include <QString>

#include <functional>

class TSetupData;

// The rules of packages on the Packages table and of what a package holds: new packages,
// renaming, moving under another package, the heading flags, and deleting a package's rows
// family by family (with the Optionals rows of the deleted objects). Reads never move a
// table's cursor; rows that no longer exist make an operation do nothing.
class TPackageRules {
public:
    // Heading tags of the package's add menu.
    enum Heading {
        hFiles = 1,
        hRegistrys = 2,
        hCommands = 3,
        hFileTypes = 4,
        hODBC = 5,
        hRunTimes = 6,
        hMSDatabases = 7,
        hMTS = 8
    };

    explicit TPackageRules(TSetupData& data) : m_data(data) {}

    // The Packages flag of a heading tag ("Files" .. "MTS"); empty for other tags.
    static QString headingFlag(int tag);
    // Whether the package row has the heading's flag set; false when the row is missing.
    bool hasHeadingFlag(int packageId, int tag) const;

    // --- Packages ------------------------------------------------------------------------------

    // The packages whose parent is `parentId` (0: the top level), in table order; a row that is
    // its own parent is left out.
    QList<int> subPackages(int parentId) const;
    QString packageName(int packageId) const;
    bool packageExists(int packageId) const;
    // Appends a package (key NewPackage, visible, default, customizable) under `parentId`.
    // `edit` is called while the appended row is current and in insert mode; when it returns
    // false (or throws) the row is cancelled. Returns the new id, 0 when nothing was added.
    int addPackage(int parentId, const std::function<bool()>& edit = {});
    // Puts the package row into edit mode and calls `edit`; true posts it, false (or an
    // exception) cancels it. False when the row is missing or the edit was cancelled.
    bool editPackage(int packageId, const std::function<bool()>& edit);
    // Stores a renamed package's text in name. Like the package dialog it refuses a blank name
    // (BlankNameError). False when the package does not exist.
    bool renamePackage(int packageId, const QString& caption);
    // Makes `newParentId` the package's parent; false when the package does not exist.
    bool movePackage(int packageId, int newParentId);
    // Sets the heading's flag; the ODBC heading also gets the two ODBC.INI registry roots.
    // False when the tag is unknown or the package does not exist.
    bool addHeading(int packageId, int tag);
    // Sets a heading flag of the package row to false (nothing when the row is missing).
    void clearHeadingFlag(int packageId, const QString& flag);
    // Deletes the package row and its Optionals row (not its contents nor its sub-packages).
    void deletePackageRow(int packageId);

    // --- Contents ------------------------------------------------------------------------------

    // Deletes the Optionals row of an object id, if there is one.
    void deleteOptional(int id);
    // Per family, every row of the package (with the rows that depend on them and the Optionals
    // rows of the deleted objects).
    void deleteCommands(int packageId);
    void deleteFileTypes(int packageId);
    void deleteRunTimes(int packageId);
    void deleteSQLDBs(int packageId);
    void deleteMTSApplications(int packageId);
    // The package's registry keys directly below the roots (parent_id 0).
    QList<int> registryRoots(int packageId) const;
    // The package's registry keys whose parent_id is one of `parents`, each with its subkeys and
    // the values of all of them.
    void deleteRegistryKeys(int packageId, const QList<int>& parents);
    // A registry key row with its subkeys and values (TRegistryRules::deleteKey).
    void deleteRegistryKey(int keyId);
    // Deletes every row that still belongs to the package in the content tables (folders with
    // their files and shortcuts, registry keys with their values, commands, file types with
    // their verbs, runtimes, SQL Server databases, COM+ applications with their components),
    // together with the Optionals rows of the deleted objects. Rows of other packages stay.
    void deleteRemainingRows(int packageId);

private:
    TSetupData& m_data;
};
