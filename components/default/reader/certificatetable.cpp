/*
 * Finds the Authenticode certificate table of a PE file through data directory 4 of its optional
 * header. It also derives where volume 0's own bytes end and repoints a cut-out runtime image at
 * its own table. ReadCertificateTable walks the headers in a stream: the MZ header, the PE offset
 * at 60, the "PE\0\0" signature, the COFF header, and the optional-header magic. That magic
 * decides where the directory count lies. RestoreImageSignature makes the same walk over an
 * in-memory image, then searches backwards for a certificate header and rewrites the directory and
 * the PE checksum. UnsignedLength only inspects a table already read.
 */
#include "certificatetable.h"

#include "readererror.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kPeHeaderOffsetPos = 60;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kCoffHeaderSize = 20;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kDataDirectorySize = 8;

// Reads 1 to 4 bytes little-endian, the byte at p[bytes - 1] being most significant: 0B 01 gives
// 0x10B.
std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Reads `count` bytes at `offset`; false when the file holds fewer.
bool readAt(std::istream& file, std::uint64_t fileSize, std::uint64_t offset, unsigned char* out,
            std::size_t count) {
    // Testing offset > fileSize first keeps the subtraction from wrapping.
    if (offset > fileSize || fileSize - offset < count)
        return false;
    // Clearing before the seek lets a stream left at EOF by an earlier read seek again. Clearing
    // afterwards leaves it usable for the next call.
    file.clear();
    file.seekg(std::streamoff(offset));
    file.read(reinterpret_cast<char*>(out), std::streamsize(count));
    const bool ok = file.gcount() == std::streamsize(count);
    file.clear();
    return ok;
}

} // namespace

TCertificateTable ReadCertificateTable(std::istream& file, std::uint64_t fileSize,
                                       const std::string& path) {
    std::array<unsigned char, 64> dos{};
    if (!readAt(file, fileSize, 0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z')
        return {};
    const std::uint64_t pe = le(dos.data() + kPeHeaderOffsetPos, 4);
    // 4 signature bytes, the 20-byte COFF header, and the 2-byte magic that opens the optional
    // header.
    std::array<unsigned char, 4 + kCoffHeaderSize + 2> head{};
    if (!readAt(file, fileSize, pe, head.data(), head.size()) || head[0] != 'P' || head[1] != 'E' ||
        head[2] != 0 || head[3] != 0)
        return {};
    // SizeOfOptionalHeader lies 16 bytes into the COFF header.
    const std::uint32_t optionalSize = le(head.data() + 4 + 16, 2);
    const std::uint64_t optional = pe + 4 + kCoffHeaderSize;
    const std::uint32_t magic = le(head.data() + 4 + kCoffHeaderSize, 2);
    std::uint32_t countPos = 0;
    // NumberOfRvaAndSizes sits at offset 92 of a PE32 optional header and 108 of a PE32+ one; the
    // data directories follow it.
    if (magic == kPe32Magic)
        countPos = 92;
    else if (magic == kPe32PlusMagic)
        countPos = 108;
    else
        return {};
    // Directory 4 starts 4 + 4 * 8 bytes after the count, for example 92 + 36 = 128 for PE32, so
    // the optional header must be at least 136 bytes.
    const std::uint32_t entryPos = countPos + 4 + kSecurityDirectory * kDataDirectorySize;
    if (optionalSize < entryPos + kDataDirectorySize)
        return {};
    unsigned char count[4];
    unsigned char entry[kDataDirectorySize];
    // The count must exceed 4, or directory 4 is not present even if its bytes are.
    if (!readAt(file, fileSize, optional + countPos, count, sizeof count) ||
        le(count, 4) <= kSecurityDirectory ||
        !readAt(file, fileSize, optional + entryPos, entry, sizeof entry))
        return {};
    // Unlike other directories, the security entry holds a file offset, not an RVA, followed by
    // the size.
    TCertificateTable table{le(entry, 4), le(entry + 4, 4)};
    if (table.size == 0)
        return {};
    // The table must start after the optional header and lie wholly inside the file; the
    // overflow-safe ordering matches readAt.
    if (table.offset < optional + optionalSize || table.offset > fileSize ||
        fileSize - table.offset < table.size)
        throw EReaderError(TReaderErrorKind::BadTrailer,
                           "文件" + path + "的签名表无效：位置 " + std::to_string(table.offset) +
                               "，长度 " + std::to_string(table.size) + "，文件长度 " +
                               std::to_string(fileSize));
    return table;
}

// Only a table ending exactly at the file's end is cut off: offset 1000 and size 200 give 1000 for
// a 1200-byte file, and 1300 for a 1300-byte file.
std::uint64_t UnsignedLength(const TCertificateTable& table, std::uint64_t fileSize) {
    if (table.size != 0 && table.offset + table.size == fileSize)
        return table.offset;
    return fileSize;
}

namespace {

constexpr std::uint32_t kChecksumPos = 64; // in the optional header
constexpr std::uint32_t kCertificateHeaderSize = 8;
constexpr std::uint16_t kCertificateRevision = 0x0200;
constexpr std::uint16_t kCertificatePkcs7 = 0x0002;
constexpr std::size_t kTableSearch = 256 * 1024;

std::uint32_t get(const std::vector<char>& b, std::size_t pos, int bytes) {
    return le(reinterpret_cast<const unsigned char*>(b.data()) + pos, bytes);
}

void put32(std::vector<char>& b, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[pos + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
}

// The PE checksum: 16-bit words summed with carry, the checksum field left out, plus the length.
std::uint32_t peChecksum(const std::vector<char>& b, std::size_t checksumPos) {
    // Carries are folded back after every addition, so the sum stays within 17 bits. A trailing
    // odd byte counts as a word with a zero high byte.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 2) {
        if (i >= checksumPos && i < checksumPos + 4)
            continue;
        std::uint32_t word = std::uint8_t(b[i]);
        if (i + 1 < b.size())
            word |= std::uint32_t(std::uint8_t(b[i + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint32_t(sum + b.size());
}

} // namespace

bool RestoreImageSignature(std::vector<char>& image) {
    const std::size_t size = image.size();
    // 64 bytes are needed before the PE offset at 60 can be read.
    if (size < 64 || image[0] != 'M' || image[1] != 'Z')
        return false;
    const std::size_t pe = get(image, kPeHeaderOffsetPos, 4);
    // The signature and the magic are only read after the bounds check shows the 26 bytes from pe
    // lie in the image.
    if (pe > size || size - pe < 4 + kCoffHeaderSize + 2 || image[pe] != 'P' ||
        image[pe + 1] != 'E' || image[pe + 2] != 0 || image[pe + 3] != 0)
        return false;
    const std::size_t optional = pe + 4 + kCoffHeaderSize;
    const std::uint32_t optionalSize = get(image, pe + 4 + 16, 2);
    const std::uint32_t magic = get(image, optional, 2);
    const std::uint32_t countPos = magic == kPe32Magic ? 92 : magic == kPe32PlusMagic ? 108 : 0;
    const std::uint32_t entryPos = countPos + 4 + kSecurityDirectory * kDataDirectorySize;
    // Requiring the whole optional header inside the image keeps the later writes to the checksum
    // and to the directory entry in range.
    if (countPos == 0 || optionalSize < entryPos + kDataDirectorySize ||
        size - optional < optionalSize || get(image, optional + countPos, 4) <= kSecurityDirectory)
        return false;
    const std::size_t entry = optional + entryPos;
    const std::uint64_t offset = get(image, entry, 4);
    const std::uint64_t length = get(image, entry + 4, 4);
    if (length == 0)
        return false;
    // A directory already inside the image is left alone and counts as signed.
    if (offset + length <= size)
        return true; // the image's own table

    // The image's own table: the last 8-byte aligned place whose header fits, searched back from
    // the end over at most kTableSearch bytes and never into the headers.
    std::size_t found = 0;
    // The search never goes below the end of the optional header, nor more than kTableSearch back,
    // nor below 8. Because of that floor, found == 0 can mean no table.
    const std::size_t lowest =
        std::max({std::size_t(optional + optionalSize),
                  size > kTableSearch ? size - kTableSearch : 0, std::size_t(8)});
    // The search starts at the last 8-aligned place where an 8-byte header fits: a 1005-byte image
    // starts at 992. A hit must have a length field reaching exactly to the image's end.
    for (std::size_t at = (size - kCertificateHeaderSize) & ~std::size_t(7); at >= lowest;
         at -= 8) {
        if (get(image, at, 4) == size - at && get(image, at + 4, 2) == kCertificateRevision &&
            get(image, at + 6, 2) == kCertificatePkcs7) {
            found = at;
            break;
        }
    }
    // The directory is written before the checksum, because the checksum covers the directory
    // bytes. With no table found, offset and size both become 0.
    put32(image, entry, std::uint32_t(found));
    put32(image, entry + 4, found == 0 ? 0 : std::uint32_t(size - found));
    put32(image, optional + kChecksumPos, peChecksum(image, optional + kChecksumPos));
    return found != 0;
}
