#pragma once

#include <QString>

class TMemTable;

// Texts made from the paths stored in the project tables.
namespace PathText {

// The file-name part of a stored path: what follows the last "/" or "\" (the whole text when
// it has neither).
QString fileNameOf(const QString& path);

// The display names from the top-level folder down to folder `folderId`, joined by "\"; empty
// when a folder of the chain is missing. Reads the Folders rows without moving the cursor or
// heeding a filter; a broken parent chain ends after as many steps as there are rows.
QString folderDisplayPath(const TMemTable& folders, int folderId);

} // namespace PathText
