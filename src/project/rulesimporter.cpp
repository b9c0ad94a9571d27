/*
 * Carries out the new-project imports on the tables. Each call builds a short-lived rules object
 * over m_data (TFolderRules or TRegistryRules) and hands it to the matching importer:
 * TDirectoryImport, TOdbcDataSources or TRegFileImport. The public calls pass the stored folder
 * listener, or no registry listener at all, while the protected ...With variants let a caller
 * supply its own. The .reg import records what the importer skipped, even when the import throws.
 */
#include "rulesimporter.h"

#include "directoryimport.h"
#include "memtable.h"
#include "newprojectanswers.h"
#include "odbcdatasources.h"
#include "registryrules.h"
#include "setupdata.h"
#include "tablefields.h"

void TRulesImporter::importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) {
    importDirectoryWith(m_listener, applicationFolderId, answers);
}

void TRulesImporter::importDirectoryWith(TFolderChangeListener* listener, int applicationFolderId,
                                         const TNewProjectAnswers& answers) {
    // The register test is passed to the folder rules, which decide each imported file's register
    // flag with it.
    TFolderRules rules(m_data, listener, m_registerTest);
    TDirectoryImport import(rules);
    TDirectoryImportOptions options;
    options.directory = answers.sourceFolder;
    options.includeSubFolders = answers.includeSubFolders;
    options.includeList = answers.includeExtensions;
    options.extensions = answers.extensions;
    import.importInto(applicationFolderId, options);
}

void TRulesImporter::importOdbcSources(const QStringList& sources) {
    importOdbcSourcesWith(nullptr, sources);
}

void TRulesImporter::importRegFile(const QString& fileName) {
    importRegFileWith(nullptr, fileName);
}

void TRulesImporter::importOdbcSourcesWith(TRegistryChangeListener* listener,
                                           const QStringList& sources) {
    TRegistryRules rules(m_data, listener);
    TOdbcDataSources(m_data).importAnswers(rules, 1, sources);
}

void TRulesImporter::importRegFileWith(TRegistryChangeListener* listener, const QString& fileName) {
    // Cleared first, so a run that finds no package with a registry reports nothing skipped rather
    // than the previous run's list.
    m_skipped.clear();
    // The registry of the first package that shows one: the default package's in a new project.
    int package = 0;
    if (const TMemTable* packages = m_data.Packages())
        for (const TRowRef& row : packages->rows())
            if (row.asBoolean(TableField::Registrys)) {
                package = row.asInteger(TableField::Id);
                break;
            }
    // No package shows a registry, so nothing is imported and no error is raised.
    if (package == 0)
        return;
    TRegistryRules rules(m_data, listener);
    TRegFileImport import(rules, package);
    try {
        import.importFile(fileName);
    } catch (...) {
        // The skipped list is taken before rethrowing, so skippedRegEntries still tells what the
        // failed run had left out up to the error.
        m_skipped = import.result().skipped;
        throw;
    }
    m_skipped = import.result().skipped;
}
