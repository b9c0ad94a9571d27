// The class records by object type and by heading tag. A node family becomes reachable from
// clipboard entries, Optionals rows and the package's heading flags by being listed here.
#include "optionalnodes.h"
#include "projectnodes.h"
#include "setupobject.h"

#if __has_include("foldernodes.h")
#include "foldernodes.h"
#define VEXOR_HAVE_FOLDER_NODES 1
#endif
#if __has_include("filenodes.h")
#include "filenodes.h"
#define VEXOR_HAVE_FILE_NODES 1
#endif

const TSoClass* TSoClass::ofObjectType(int objectType) {
    switch (objectType) {
    case SoType::Package:
        return &TsoPackage::StaticClass();
#ifdef VEXOR_HAVE_FOLDER_NODES
    case SoType::Folder:
        return &TsoFolder::StaticClass();
#endif
#ifdef VEXOR_HAVE_FILE_NODES
    case SoType::File:
        return &TsoFile::StaticClass();
    case SoType::ShortCut:
        return &TsoShortCut::StaticClass();
#endif
    default:
        return nullptr;
    }
}

const TSoClass* TsoPackage::HeadingClass(int tag) {
    switch (tag) {
#ifdef VEXOR_HAVE_FOLDER_NODES
    case hFiles:
        return &TsoFiles::StaticClass();
#endif
    default:
        return nullptr;
    }
}
