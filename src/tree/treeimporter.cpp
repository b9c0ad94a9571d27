/*
 * Adapts the rules importer for the wizard. Each import builds a sync object over the document on
 * the stack and passes it to the base class's matching ...With method, so the sync lives only for
 * that one call.
 */
#include "treeimporter.h"

#include "build/peexports.h"
#include "foldertreesync.h"
#include "registrytreesync.h"

TTreeImporter::TTreeImporter(TSetupData& data, TFolderChangeListener* listener)
    : TRulesImporter(data, &PeExports::registerOnInstall, listener) {}

void TTreeImporter::importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) {
    TFolderTreeSync sync(data());
    // A listener given to the constructor takes precedence; the local folder sync is used only
    // when there is none.
    importDirectoryWith(listener() ? listener() : &sync, applicationFolderId, answers);
}

void TTreeImporter::importOdbcSources(const QStringList& sources) {
    TRegistryTreeSync sync(data());
    importOdbcSourcesWith(&sync, sources);
}

void TTreeImporter::importRegFile(const QString& fileName) {
    TRegistryTreeSync sync(data());
    importRegFileWith(&sync, fileName);
}
