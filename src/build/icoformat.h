#pragma once

#include <QtGlobal>

// Layout of icon directories: the ICO file and the icon group resource of an executable share the
// 6-byte header and the first twelve bytes of each entry. All values are little-endian.
namespace IcoFormat {

// Header: reserved (16-bit, 0), type (16-bit, 1 for icons), count (16-bit).
constexpr qint64 kHeaderSize = 6;
constexpr qint64 kHeaderReserved = 0;
constexpr qint64 kHeaderType = 2;
constexpr qint64 kHeaderCount = 4;
constexpr quint16 kTypeIcon = 1;

// Entry fields common to both directories.
constexpr qint64 kEntryWidth = 0;      // 8-bit
constexpr qint64 kEntryHeight = 1;     // 8-bit
constexpr qint64 kEntryColorCount = 2; // 8-bit
constexpr qint64 kEntryReserved = 3;   // 8-bit, written 0
constexpr qint64 kEntryPlanes = 4;     // 16-bit, written 1
constexpr qint64 kEntryBitCount = 6;   // 16-bit
constexpr qint64 kEntryBytesInRes = 8; // 32-bit
constexpr quint16 kPlanes = 1;

// ICO file entry: then the 32-bit offset of the image data in the file.
constexpr qint64 kFileEntrySize = 16;
constexpr qint64 kFileEntryOffset = 12;

// Icon group resource entry: then the 16-bit id of the image's icon resource.
constexpr qint64 kGroupEntrySize = 14;
constexpr qint64 kGroupEntryId = 12;

} // namespace IcoFormat
