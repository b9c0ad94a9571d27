#pragma once

#include "project/rulesimporter.h"

class TSetupData;

// The wizard's importer: the rules import with the export reader's register test. Without a
// listener of its own it keeps the document's project tree (if any) in step, so the new
// subfolders appear under the application folder's node and the imported registry keys and
// data sources under their package's headings.
class TTreeImporter : public TRulesImporter {
public:
    explicit TTreeImporter(TSetupData& data, TFolderChangeListener* listener = nullptr);

    void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) override;
    void importOdbcSources(const QStringList& sources) override;
    void importRegFile(const QString& fileName) override;
};
