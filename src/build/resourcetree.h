#pragma once

#include "boundedreader.h"

#include <QList>
#include <QSet>

// One entry of a resource directory of a portable executable.
struct TResourceEntry {
    bool Named = false;       // among the named entries of its directory, else an id entry
    quint32 NameOrId = 0;     // the id, or the name's offset for a named entry
    bool IsDirectory = false; // points to a sub-directory, else to a data entry
    quint32 Offset = 0;       // relative to the resource section, directory flag removed
};

// The data entry a resource leaf points to.
struct TResourceData {
    quint32 Address = 0; // virtual address of the data
    quint32 Size = 0;
};

// Reads the resource directory tree of a section whose raw data starts at file offset R.
// Guards against hostile files: every read is bounds-checked, a directory is read at most once
// (reading one again means the tree loops back on itself) and the total number of entries read
// is limited. Violations throw EStreamError.
class TResourceTree {
public:
    static constexpr int kMaxEntries = 1 << 18;

    TResourceTree(const TBoundedReader& reader, qint64 rawPointer);

    // The entries of the directory at `offset` (relative to R): named entries first, then id
    // entries, in directory order.
    QList<TResourceEntry> directory(quint32 offset);

    // The data entry at `offset` (relative to R).
    TResourceData data(quint32 offset) const;

private:
    const TBoundedReader& m_reader;
    qint64 m_rawPointer;
    QSet<quint32> m_visited;
    qint64 m_entriesRead = 0;
};
