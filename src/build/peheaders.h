#pragma once

#include "boundedreader.h"

#include <QByteArray>
#include <optional>

// One section header of a portable executable.
struct TPeSection {
    QByteArray Name; // up to the first zero byte of the 8-byte field
    quint32 VirtualSize = 0;
    quint32 VirtualAddress = 0;
    quint32 RawSize = 0;
    quint32 RawPointer = 0;
};

// The headers of a portable executable that locate its sections and data directories.
struct TPeHeaders {
    qint64 SignatureOffset = 0;
    quint16 SectionCount = 0;
    quint16 OptionalHeaderSize = 0;
    qint64 OptionalHeaderOffset = 0;
    qint64 SectionTableOffset = 0;

    // Reads the signature at the offset stored at byte 60 and the file header. Throws
    // EStreamError with the "not a valid PE" message when the signature is missing or out of
    // range, and EStreamError when the file header is cut off.
    static TPeHeaders read(const TBoundedReader& reader);

    // File offset of the data directory table: byte 96 of a PE32 optional header, byte 112 of
    // a PE32+ one (by its magic; any other magic is read as PE32).
    qint64 dataDirectoriesOffset(const TBoundedReader& reader) const;

    // The first section whose name equals `name` (ASCII case ignored when asked), reading the
    // section headers in order; none when no header matches. Throws EStreamError when the
    // section table runs past the end of the file before a match.
    std::optional<TPeSection> findSection(const TBoundedReader& reader, const QByteArray& name,
                                          bool ignoreCase) const;
};
