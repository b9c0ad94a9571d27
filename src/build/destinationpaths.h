#pragma once

#include "base/textlookup.h"

#include <QString>

class TSetupData;

// Destination paths on the target machine, in the Windows form with "\" and the path macros
// left unexpanded:
//   folder F   the parent's path + "\" + the own part (Name unless empty or "<CUSTOM>", else
//              DisplayName); a top-level folder (Parent_id 0) is its own part alone; one
//              trailing "\" is removed; empty when no folder row has id F.
//   file X     its folder's path + "\" + the file name part of file_name; empty when no file
//              row has id X.
// Lookups go by id and ignore table filters; no table cursor moves.
class TDestinationPaths {
public:
    explicit TDestinationPaths(const TSetupData& data, TTextLookup text = {});

    // Throws EVexorError when the folder's parent chain loops.
    QString FolderPath(int folderId) const;
    QString FilePath(int fileId) const;

    // The file name part of a source path (after the last "/").
    static QString FileNamePart(const QString& sourcePath);

private:
    const TSetupData& m_data;
    TTextLookup m_text;
};
