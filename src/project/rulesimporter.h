#pragma once

#include "folderrules.h"
#include "newprojectimporter.h"

class TSetupData;

// The new-project import on the tables alone: imports the source folder into the application
// folder through the folder rules (telling `listener`, if any, about new subfolders), with
// `registerTest` deciding the register flag of each file. Importing ODBC data sources and .reg
// files is not available yet and fails with ImportNotAvailable.
class TRulesImporter : public TNewProjectImporter {
public:
    TRulesImporter(TSetupData& data, TRegisterTest registerTest,
                   TFolderChangeListener* listener = nullptr)
        : m_data(data), m_registerTest(std::move(registerTest)), m_listener(listener) {}

    void setListener(TFolderChangeListener* listener) { m_listener = listener; }

    void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) override;
    void importOdbcSources(const QStringList& sources) override;
    void importRegFile(const QString& fileName) override;

protected:
    // The directory import with the given listener (may be null).
    void importDirectoryWith(TFolderChangeListener* listener, int applicationFolderId,
                             const TNewProjectAnswers& answers);
    TSetupData& data() const { return m_data; }
    TFolderChangeListener* listener() const { return m_listener; }

private:
    [[noreturn]] void notAvailable() const;

    TSetupData& m_data;
    TRegisterTest m_registerTest;
    TFolderChangeListener* m_listener;
};
