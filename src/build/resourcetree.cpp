/*
 * Walks the resource directory of a portable executable file, with every offset taken relative to
 * the section's raw data start. A caller calls directory on the root offset and then on each entry
 * that IsDirectory, and calls data on each leaf. One object keeps the set of directories already
 * read and a running entry count across all of these calls, so a single instance should serve one
 * whole walk.
 */
#include "resourcetree.h"

#include "base/errors.h"
#include "peformat.h"

using namespace PeFormat;

TResourceTree::TResourceTree(const TBoundedReader& reader, qint64 rawPointer)
    : m_reader(reader), m_rawPointer(rawPointer) {}

QList<TResourceEntry> TResourceTree::directory(quint32 offset) {
    // The offset is marked before any bounds check, so a loop that returns to any directory
    // already read fails here rather than recursing forever.
    if (m_visited.contains(offset))
        throw EStreamError(
            QStringLiteral("The resource directory at offset %1 is referenced twice (the "
                           "resource tree loops)")
                .arg(offset));
    m_visited.insert(offset);

    const qint64 pos = m_rawPointer + offset;
    if (!m_reader.contains(pos, kResDirHeaderSize))
        throw EStreamError(
            QStringLiteral("The resource directory at offset %1 lies outside the file").arg(pos));
    const QByteArray header = m_reader.read(pos, kResDirHeaderSize);
    const qint64 named = TBoundedReader::u16(header, kResDirNamedCount);
    // Both counts are 16-bit, so one directory can hold up to 131070 entries.
    const qint64 count = named + TBoundedReader::u16(header, kResDirIdCount);
    // The count is summed across every directory of the walk, so many small directories together
    // still hit the 1 << 18 (262144) limit.
    m_entriesRead += count;
    if (m_entriesRead > kMaxEntries)
        throw EStreamError(QStringLiteral("The resource directory has too many entries"));
    // The whole entry block is checked before it is read, at 8 bytes per entry (name word, target
    // word).
    if (!m_reader.contains(pos + kResDirHeaderSize, count * kResDirEntrySize))
        throw EStreamError(
            QStringLiteral("The resource directory at offset %1 runs past the end of the file")
                .arg(pos));
    const QByteArray block = m_reader.read(pos + kResDirHeaderSize, count * kResDirEntrySize);

    QList<TResourceEntry> entries;
    entries.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const quint32 name = TBoundedReader::u32(block, i * kResDirEntrySize);
        const quint32 target = TBoundedReader::u32(block, i * kResDirEntrySize + 4);
        TResourceEntry e;
        // Named entries come first in the block, so an entry counts as named by its position, not
        // by the string flag. That flag is only masked off the name.
        e.Named = i < named;
        e.NameOrId = name & ~kResNameIsString;
        e.IsDirectory = (target & kResOffsetIsDirectory) != 0;
        e.Offset = target & ~kResOffsetIsDirectory;
        entries.append(e);
    }
    return entries;
}

// No visit tracking here: the same data entry may be read any number of times. Only the entry
// itself is bounds-checked, not the address and size it reports.
TResourceData TResourceTree::data(quint32 offset) const {
    const qint64 pos = m_rawPointer + offset;
    if (!m_reader.contains(pos, kResDataEntrySize))
        throw EStreamError(
            QStringLiteral("The resource data entry at offset %1 lies outside the file").arg(pos));
    const QByteArray block = m_reader.read(pos, kResDataEntrySize);
    return TResourceData{TBoundedReader::u32(block, 0), TBoundedReader::u32(block, 4)};
}
