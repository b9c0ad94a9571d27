#include "certificatetable.h"

#include "readererror.h"

#include <array>

namespace {

constexpr std::uint32_t kPeHeaderOffsetPos = 60;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kCoffHeaderSize = 20;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kDataDirectorySize = 8;

std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Reads `count` bytes at `offset`; false when the file holds fewer.
bool readAt(std::istream& file, std::uint64_t fileSize, std::uint64_t offset, unsigned char* out,
            std::size_t count) {
    if (offset > fileSize || fileSize - offset < count)
        return false;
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
    std::array<unsigned char, 4 + kCoffHeaderSize + 2> head{};
    if (!readAt(file, fileSize, pe, head.data(), head.size()) || head[0] != 'P' || head[1] != 'E' ||
        head[2] != 0 || head[3] != 0)
        return {};
    const std::uint32_t optionalSize = le(head.data() + 4 + 16, 2);
    const std::uint64_t optional = pe + 4 + kCoffHeaderSize;
    const std::uint32_t magic = le(head.data() + 4 + kCoffHeaderSize, 2);
    std::uint32_t countPos = 0;
    if (magic == kPe32Magic)
        countPos = 92;
    else if (magic == kPe32PlusMagic)
        countPos = 108;
    else
        return {};
    const std::uint32_t entryPos = countPos + 4 + kSecurityDirectory * kDataDirectorySize;
    if (optionalSize < entryPos + kDataDirectorySize)
        return {};
    unsigned char count[4];
    unsigned char entry[kDataDirectorySize];
    if (!readAt(file, fileSize, optional + countPos, count, sizeof count) ||
        le(count, 4) <= kSecurityDirectory ||
        !readAt(file, fileSize, optional + entryPos, entry, sizeof entry))
        return {};
    TCertificateTable table{le(entry, 4), le(entry + 4, 4)};
    if (table.size == 0)
        return {};
    if (table.offset < optional + optionalSize || table.offset > fileSize ||
        fileSize - table.offset < table.size)
        throw EReaderError(TReaderErrorKind::BadTrailer,
                           "文件" + path + "的签名表无效：位置 " + std::to_string(table.offset) +
                               "，长度 " + std::to_string(table.size) + "，文件长度 " +
                               std::to_string(fileSize));
    return table;
}

std::uint64_t UnsignedLength(const TCertificateTable& table, std::uint64_t fileSize) {
    if (table.size != 0 && table.offset + table.size == fileSize)
        return table.offset;
    return fileSize;
}
