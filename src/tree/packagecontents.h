#pragma once

class TSetupData;

// Removal of what a package holds, used when the package itself is deleted. The table changes
// are the package rules' (TPackageRules); this part goes through the heading classes so that
// their nodes leave the views too.
namespace TPackageContents {

// Deletes the package's contents through the classes of its headings, in the fixed order:
// files, the registry keys below the roots, commands, file types, ODBC, runtimes, SQL Server
// databases, COM+. Headings whose classes are not part of the program are skipped here.
void DeleteHeadings(TSetupData& data, int packageId);

} // namespace TPackageContents
