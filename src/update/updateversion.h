#pragma once

#include <QString>

// Versions of the tool as the update server announces them: dot-separated decimal numbers
// ("261216", "2.10"), compared number by number. A text of another form is no version.
namespace UpdateVersion {

// True when `text` (blanks and line ends around it ignored) is one or more dot-separated runs
// of decimal digits.
bool isVersion(const QString& text);

// Negative, zero or positive as `a` is older than, the same as or newer than `b`. Numbers are
// compared by value (2.10 is newer than 2.9, 007 is 7) and missing trailing numbers count as 0
// (2.1 is the same as 2.1.0); an empty text is version 0. Both texts must be versions (or
// empty); anything else compares as the same.
int compare(const QString& a, const QString& b);

// True when the server's `answer` names a newer version than the running `local` one. An answer
// that is not a version (a failed request, an error page) never announces an update.
bool isNewer(const QString& local, const QString& answer);

} // namespace UpdateVersion
