#pragma once

#include <QString>
#include <QStringList>

// Writes a corpus of mixed files for the build benchmark below `folder`: source-like text,
// structured binary data, random bytes and files that are already deflate-compressed, about
// `megabytes` in all. Deterministic (fixed seeds). Returns the files written, sorted. A folder
// that already holds a complete corpus of that size is used as it is.
QStringList GenerateBuildCorpus(const QString& folder, int megabytes);
