#pragma once

#include "project/rulesimporter.h"

class TSetupData;

// The wizard's importer: the rules import with the export reader's register test. Without a
// listener of its own it keeps the document's project tree (if any) in step, so the new
// subfolders appear under the application folder's node.
class TTreeImporter : public TRulesImporter {
public:
    explicit TTreeImporter(TSetupData& data, TFolderChangeListener* listener = nullptr);

    void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) override;
};
