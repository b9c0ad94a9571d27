#pragma once

#include "folderrules.h"
#include "newprojectimporter.h"
#include "regfileimport.h"

class TRegistryChangeListener;
class TSetupData;

// The new-project import on the tables alone: imports the source folder into the application
// folder through the folder rules (telling `listener`, if any, about new subfolders), with
// `registerTest` deciding the register flag of each file; the ODBC data sources of the answers
// from this machine's registry (TOdbcDataSources, the document's WinePrefix setting) into the
// default package's data source roots; and a .reg file into the registry of the first package
// that has one (TRegFileImport).
class TRulesImporter : public TNewProjectImporter {
public:
    TRulesImporter(TSetupData& data, TRegisterTest registerTest,
                   TFolderChangeListener* listener = nullptr)
        : m_data(data), m_registerTest(std::move(registerTest)), m_listener(listener) {}

    void setListener(TFolderChangeListener* listener) { m_listener = listener; }

    void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) override;
    void importOdbcSources(const QStringList& sources) override;
    void importRegFile(const QString& fileName) override;

    // What the last .reg import left out (TRegFileImport::skippedMessage makes the message).
    const QList<TRegFileSkipped>& skippedRegEntries() const { return m_skipped; }

protected:
    // The directory import with the given listener (may be null).
    void importDirectoryWith(TFolderChangeListener* listener, int applicationFolderId,
                             const TNewProjectAnswers& answers);
    void importOdbcSourcesWith(TRegistryChangeListener* listener, const QStringList& sources);
    void importRegFileWith(TRegistryChangeListener* listener, const QString& fileName);
    TSetupData& data() const { return m_data; }
    TFolderChangeListener* listener() const { return m_listener; }

private:
    TSetupData& m_data;
    TRegisterTest m_registerTest;
    TFolderChangeListener* m_listener;
    QList<TRegFileSkipped> m_skipped;
};
