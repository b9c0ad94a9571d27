#pragma once

#include "project/newprojectimporter.h"

class TSetupData;
class TFolderChangeListener;

// The wizard's importer: imports the source folder into the application folder through the
// folder rules. Without a listener of its own it keeps the document's project tree (if any) in
// step, so the new subfolders appear under the application folder's node. Importing ODBC data
// sources and .reg files is not available yet and fails with ImportNotAvailable.
class TTreeImporter : public TNewProjectImporter {
public:
    explicit TTreeImporter(TSetupData& data, TFolderChangeListener* listener = nullptr)
        : m_data(data), m_listener(listener) {}

    void setListener(TFolderChangeListener* listener) { m_listener = listener; }

    void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) override;
    void importOdbcSources(const QStringList& sources) override;
    void importRegFile(const QString& fileName) override;

private:
    [[noreturn]] void notAvailable() const;

    TSetupData& m_data;
    TFolderChangeListener* m_listener;
};
