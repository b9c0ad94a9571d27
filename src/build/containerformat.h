#pragma once

// Constants of the setup container and of the volume set that carries it. Plain C++ only: the
// writer in this program and the reader in the Windows setup runtime both include this header.
// The formats are described in docs/container.md and docs/volumes.md.

#include <cstdint>

namespace ContainerFormat {

// Every text record and file content length is stored XORed with this mask. The setup component
// block's length is stored as it is.
inline constexpr std::uint32_t LengthMask = 0x5A3C96E1u;

// zlib levels selected by the project's CompressionLevel 0..3 (2, the default, is zlib's own).
inline constexpr int ZlibLevels[4] = {0, 1, -1, 9};
inline constexpr int DefaultCompressionLevel = 2;

// The record that closes the container.
inline constexpr char EndRecord[] = "END";

// The first line of the project summary names the ANSI code page that every text of the
// container was encoded with: "AnsiCodePage=<number>" CR LF. Containers written before the
// line existed have none and were written in DefaultCodePage. Only the first line counts; a
// project parameter of the same name further down is an ordinary parameter.
inline constexpr char CodePageKey[] = "AnsiCodePage";
inline constexpr unsigned DefaultCodePage = 936;
// A recorded value is 1 to 5 decimal digits, 1..MaxCodePage (Windows code page identifiers).
inline constexpr unsigned MaxCodePage = 65535;

} // namespace ContainerFormat

namespace VolumeFormat {

// Trailer at the end of volume 0: data start, then the low 32 bits of the logical length.
inline constexpr int TrailerSize = 8;
// Bytes moved by one read or write of a volume file.
inline constexpr int ChunkSize = 5120;
// Named RCDATA resource of the runtime image that the writer points at the appended data.
inline constexpr char16_t ResourceName[] = u"SETUPDATA";
inline constexpr int ResourceNameMaxLength = 64;
inline constexpr std::uint16_t RcDataType = 10;
// Volume names: Disk<i+1>\Setup.exe for volume 0, Disk<i+1>\Setup.T<ii> for the others.
inline constexpr char FirstVolumeName[] = "Setup.exe";
inline constexpr char VolumeFolderPrefix[] = "Disk";
inline constexpr char VolumeBaseName[] = "Setup";
// A signed setup's certificate table starts on a multiple of this many bytes; the build makes
// volume 0 end on it, so that the table follows the trailer directly (docs/signing.md).
inline constexpr int SignatureAlignment = 8;

} // namespace VolumeFormat
