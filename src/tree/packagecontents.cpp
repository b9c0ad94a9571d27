/*
 * Deletes what hangs below a package's headings, each part through its class's deleteItem: first
 * the files heading, then each registry root of the package, then the commands, file types, ODBC,
 * runtimes, databases and COM+ headings. Tags without a class are skipped.
 */
#include "packagecontents.h"

#include "project/packagerules.h"
#include "projectnodes.h"
#include "setupobject.h"

namespace TPackageContents {

void DeleteHeadings(TSetupData& data, int packageId) {
    using H = TsoPackage::Heading;
    const auto run = [&](int tag) {
        if (const TSoClass* cls = TsoPackage::HeadingClass(tag))
            cls->deleteItem(data, packageId);
    };
    run(H::hFiles);
    // Registry contents are deleted per root row of the package, through the registry key class.
    if (const TSoClass* keyClass = TSoClass::ofObjectType(SoType::RegistryKey))
        for (int id : TPackageRules(data).registryRoots(packageId))
            keyClass->deleteItem(data, id);
    for (int tag : {H::hCommands, H::hFileTypes, H::hODBC, H::hRunTimes, H::hMSDatabases, H::hMTS})
        run(tag);
}

} // namespace TPackageContents
