#pragma once

#include <QList>
#include <QString>

class TMemTable;
class TSetupData;

// Removal of what a package holds, used when the package itself is deleted.
namespace TPackageContents {

// Deletes the package's contents through the classes of its headings, in the fixed order:
// files, the registry keys below the roots, commands, file types, ODBC, runtimes, SQL Server
// databases, COM+. Headings whose classes are not part of the program are skipped here.
void DeleteHeadings(TSetupData& data, int packageId);

// Deletes every row that still belongs to the package in the content tables (folders with
// their files and shortcuts, registry keys with their values, commands, file types with their
// verbs, runtimes, SQL Server databases, COM+ applications with their components), together
// with the Optionals rows of the deleted objects. Rows of other packages stay.
void DeleteRemainingRows(TSetupData& data, int packageId);

// Deletes the Optionals row of an object id, if there is one.
void DeleteOptional(TSetupData& data, int id);

// Per family, every row of the package (with the rows that depend on them and the Optionals
// rows of the deleted objects).
void DeleteCommands(TSetupData& data, int packageId);
void DeleteFileTypes(TSetupData& data, int packageId);
void DeleteRunTimes(TSetupData& data, int packageId);
void DeleteSQLDBs(TSetupData& data, int packageId);
void DeleteMTSApplications(TSetupData& data, int packageId);
// The package's registry keys whose parent_id is one of `parents`, each with its subkeys and
// the values of all of them.
void DeleteRegistryKeys(TSetupData& data, int packageId, const QList<int>& parents);
// A registry key row with its subkeys and values.
void DeleteRegistryKey(TSetupData& data, int keyId);
// Sets a heading flag of the package row to false (nothing when the row is missing).
void ClearHeadingFlag(TSetupData& data, int packageId, const QString& flag);

// Ids of the rows whose integer field equals value (filter removed), in walk order.
QList<int> IdsWhere(TMemTable* table, const QString& field, int value);

} // namespace TPackageContents
