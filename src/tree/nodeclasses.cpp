// The class records by object type and by heading tag. A node family becomes reachable from
// clipboard entries, Optionals rows and the package's heading flags by being listed here.
#include "commandnodes.h"
#include "filenodes.h"
#include "filetypenodes.h"
#include "foldernodes.h"
#include "groupheadings.h"
#include "odbcnodes.h"
#include "optionalnodes.h"
#include "projectnodes.h"
#include "registrynodes.h"
#include "runtimenodes.h"
#include "setupobject.h"

// Maps an object type to the class record of its node family, which is how callers reach a
// family's static members such as deleteItem without naming the class (DeleteHeadings does this
// for registry keys). Any type not listed gives null, so callers must test the result before using
// it.
const TSoClass* TSoClass::ofObjectType(int objectType) {
    switch (objectType) {
    case SoType::Package:
        return &TsoPackage::StaticClass();
    case SoType::Folder:
        return &TsoFolder::StaticClass();
    case SoType::File:
        return &TsoFile::StaticClass();
    case SoType::ShortCut:
        return &TsoShortCut::StaticClass();
    case SoType::RegistryKey:
        return &TsoRegistryKey::StaticClass();
    case SoType::RegistryValue:
        return &TsoRegistryValue::StaticClass();
    case SoType::Command:
        return &TsoCommand::StaticClass();
    case SoType::FileType:
        return &TsoFileType::StaticClass();
    case SoType::RunTime:
        return &TsoRunTime::StaticClass();
    case SoType::MSDatabase:
        return &TsoMSDatabase::StaticClass();
    case SoType::MTSApp:
        return &TsoMTSApp::StaticClass();
    default:
        return nullptr;
    }
}

// The same mapping for the package's heading tags, for example hODBC gives TsoODBC's record. An
// unlisted tag gives null, and DeleteHeadings then skips that tag without doing anything.
const TSoClass* TsoPackage::HeadingClass(int tag) {
    switch (tag) {
    case hFiles:
        return &TsoFiles::StaticClass();
    case hRegistrys:
        return &TsoRegistrys::StaticClass();
    case hCommands:
        return &TsoCommands::StaticClass();
    case hFileTypes:
        return &TsoFileTypes::StaticClass();
    case hODBC:
        return &TsoODBC::StaticClass();
    case hRunTimes:
        return &TsoRunTimes::StaticClass();
    case hMSDatabases:
        return &TsoMSDatabases::StaticClass();
    case hMTS:
        return &TsoMTS::StaticClass();
    default:
        return nullptr;
    }
}
