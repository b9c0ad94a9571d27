#pragma once

#include <QtGlobal>

// Layout of the Portable Executable format: the parts that the icon reader and writer and the
// export test use. All values are little-endian; offsets are in bytes.
namespace PeFormat {

// DOS header: a file must be longer than this to carry a new header.
constexpr qint64 kDosHeaderSize = 64;
// 32-bit file offset of the "PE\0\0" signature.
constexpr qint64 kNewHeaderOffsetField = 60;
constexpr char kSignature[4] = {'P', 'E', '\0', '\0'};
constexpr qint64 kSignatureSize = 4;

// File header (after the signature).
constexpr qint64 kFileHeaderSize = 20;
constexpr qint64 kFileHeaderSectionCount = 2;  // 16-bit number of sections
constexpr qint64 kFileHeaderOptionalSize = 16; // 16-bit size of the optional header

// Optional header (after the file header).
constexpr quint16 kOptionalMagicPe32 = 0x10b;
constexpr quint16 kOptionalMagicPe32Plus = 0x20b;
constexpr qint64 kDataDirectoriesPe32 = 96;      // start of the data directory table, PE32
constexpr qint64 kDataDirectoriesPe32Plus = 112; // start of the data directory table, PE32+
constexpr int kDataDirectoryCount = 16;
constexpr qint64 kDataDirectorySize = 8; // 32-bit address, 32-bit size
constexpr int kDirectoryExport = 0;
constexpr int kDirectoryResource = 2;

// Section header (after the optional header).
constexpr qint64 kSectionHeaderSize = 40;
constexpr qint64 kSectionNameSize = 8;
constexpr qint64 kSectionVirtualSize = 8;
constexpr qint64 kSectionVirtualAddress = 12;
constexpr qint64 kSectionRawSize = 16;
constexpr qint64 kSectionRawPointer = 20;
constexpr char kResourceSectionName[] = ".rsrc";
constexpr char kExportSectionName[] = ".edata";

// Resource directory: a 16-byte header, then named entries, then id entries, 8 bytes each.
constexpr qint64 kResDirHeaderSize = 16;
constexpr qint64 kResDirNamedCount = 12; // 16-bit
constexpr qint64 kResDirIdCount = 14;    // 16-bit
constexpr qint64 kResDirEntrySize = 8;   // 32-bit name or id, 32-bit offset
constexpr quint32 kResNameIsString = 0x80000000;
constexpr quint32 kResOffsetIsDirectory = 0x80000000;
// Resource data entry: 32-bit data address (virtual), 32-bit size, code page, reserved.
constexpr qint64 kResDataEntrySize = 16;

// Resource type ids.
constexpr quint32 kRtIcon = 3;
constexpr quint32 kRtGroupIcon = 14;

// Export directory.
constexpr qint64 kExportDirectorySize = 40;
constexpr qint64 kExportNameCount = 24;     // 32-bit number of names
constexpr qint64 kExportNameAddresses = 32; // 32-bit address of the name-address table

// Message of a file that is not a portable executable.
constexpr char kNotPeMessage[] = "This is not a valid PE format File";

} // namespace PeFormat
