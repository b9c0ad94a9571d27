#pragma once

// The Authenticode signature of a signed setup (docs/signing.md). Plain C++ and the standard
// library only: the Windows setup runtime and the host tests both compile it.
//
// Signing appends the signature as the PE certificate table, named by the security directory
// (data directory 4, a file offset and a size), after the trailer of volume 0. The volume reader
// takes volume 0's own bytes to end where that table begins.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct TCertificateTable {
    std::uint64_t offset = 0; // file offset of the table
    std::uint64_t size = 0;   // its size in bytes; 0: the file is not signed
};

// The certificate table of the PE file in `file` (`fileSize` bytes), read from its security
// directory. A file that is not a PE file, or has no security directory entry, has none
// (size 0). Throws EReaderError (BadTrailer, naming `path`) when the table runs past the end of
// the file or starts before the PE headers end.
TCertificateTable ReadCertificateTable(std::istream& file, std::uint64_t fileSize,
                                       const std::string& path);

// Where volume 0's own bytes (the runtime image, the container, the trailer) end: the start of
// a certificate table that reaches exactly to the end of the file, else the end of the file (a
// table inside the runtime image belongs to the image).
std::uint64_t UnsignedLength(const TCertificateTable& table, std::uint64_t fileSize);

// The runtime image cut from a signed setup (the first data-start bytes, which the installed
// setup writes as its uninstaller) still carries the setup's security directory, naming the
// setup's certificate table beyond the image's end. This points it back at the image's own
// table, which a signed runtime image ends with (found by its header: length up to the image's
// end, revision 2.0, PKCS#7 type, at a multiple of 8 bytes), and sets the PE checksum again, so
// that the image is the signed runtime byte for byte. Without a table of its own the directory
// is cleared. True when the image keeps a signature. Images that are not PE files, or whose
// directory already lies inside them, stay as they are.
bool RestoreImageSignature(std::vector<char>& image);
