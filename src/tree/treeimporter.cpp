#include "treeimporter.h"

#include "build/peexports.h"
#include "foldertreesync.h"

TTreeImporter::TTreeImporter(TSetupData& data, TFolderChangeListener* listener)
    : TRulesImporter(data, &PeExports::registerOnInstall, listener) {}

void TTreeImporter::importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) {
    TFolderTreeSync sync(data());
    importDirectoryWith(listener() ? listener() : &sync, applicationFolderId, answers);
}
