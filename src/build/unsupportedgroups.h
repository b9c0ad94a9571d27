#pragma once

#include "base/textlookup.h"

#include <QStringList>

class TSetupData;

// Object groups that a project can hold but a build cannot carry yet, because their records have
// no writer: SQL Server databases and COM+ applications. A build of a project with rows
// in any of them fails before it writes anything, rather than leave them out without a word.

// The captions of the groups that have rows (in container order: databases, COM+).
QStringList UnsupportedGroupsInUse(const TSetupData& data, const TTextLookup& text);

// Throws EVexorError with one line (CompileGroupNotSupported) per group that has rows.
void RefuseUnsupportedGroups(const TSetupData& data, const TTextLookup& text);
