/*
 * Serializes a list of key/value entries into the block layout the header describes and parses it
 * back, checking every length against both its limit and the bytes left. Encode appends
 * little-endian fields through put16 and put32 and closes with the CRC-32 of all bytes before it.
 * Decode walks the same layout through Cursor, which throws Error rather than read past the end,
 * then compares the checksum and rejects anything after it.
 */
#include "settingsblock.h"

#include <array>
#include <cstring>

namespace SettingsBlock {

namespace {

// Each of the 256 entries is the CRC remainder of one byte value, found by eight shift-and-xor
// steps with the reflected polynomial.
std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Low byte first; put32 writes the low half first, so 0x12345678 becomes 78 56 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

// Bounds-checked reading from the front of the block.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t position() const { return m_pos; }
    std::size_t left() const { return m_size - m_pos; }

    // Comparing n with left() instead of adding n to m_pos keeps a huge n from overflowing the
    // check.
    const std::uint8_t* take(std::size_t n, const char* what) {
        if (n > left())
            throw Error(std::string("settings block truncated in ") + what);
        const std::uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    std::uint32_t u16(const char* what) {
        const std::uint8_t* p = take(2, what);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    }
    std::uint32_t u32(const char* what) {
        const std::uint8_t* p = take(4, what);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // The function-local static builds the table once, on the first call.
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    // Starting from all ones and inverting the result is the usual CRC-32 conditioning, matching
    // zlib's crc32.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> Encode(const std::vector<Entry>& entries) {
    // The limits checked here also keep the casts below exact: 1024 entries fit the u16 count, 256
    // key bytes the u16 key length.
    if (entries.size() > MaxEntries)
        throw Error("too many settings");
    std::vector<std::uint8_t> out(Magic, Magic + 4);
    put16(out, Version);
    put16(out, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        if (e.key.size() > MaxKeyBytes)
            throw Error("setting name too long: " + e.key.substr(0, 32));
        if (e.value.size() > MaxValueBytes)
            throw Error("setting value too long: " + e.key);
        put16(out, std::uint32_t(e.key.size()));
        out.insert(out.end(), e.key.begin(), e.key.end());
        put32(out, std::uint32_t(e.value.size()));
        out.insert(out.end(), e.value.begin(), e.value.end());
    }
    // The checksum covers magic, version, count and every entry, the same prefix Decode recomputes
    // over.
    put32(out, Crc32(out.data(), out.size()));
    return out;
}

std::vector<Entry> Decode(const std::uint8_t* data, std::size_t size) {
    Cursor in(data, size);
    if (std::memcmp(in.take(4, "magic"), Magic, 4) != 0)
        throw Error("not a settings block");
    if (in.u16("version") != Version)
        throw Error("unknown settings block version");
    const std::uint32_t count = in.u16("entry count");
    if (count > MaxEntries)
        throw Error("settings block entry count too large");

    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        const std::uint32_t keyLength = in.u16("key length");
        if (keyLength > MaxKeyBytes)
            throw Error("settings block key length too large");
        const std::uint8_t* key = in.take(keyLength, "key");
        e.key.assign(reinterpret_cast<const char*>(key), keyLength);
        const std::uint32_t valueLength = in.u32("value length");
        // Checking against left() here makes an oversized length fail as "value length too large"
        // before take would report truncation.
        if (valueLength > MaxValueBytes || valueLength > in.left())
            throw Error("settings block value length too large");
        const std::uint8_t* value = in.take(valueLength, "value");
        e.value.assign(reinterpret_cast<const char*>(value), valueLength);
        entries.push_back(std::move(e));
    }
    // The position just before the checksum, i.e. exactly the bytes Encode passed to Crc32.
    const std::size_t checked = in.position();
    if (in.u32("checksum") != Crc32(data, checked))
        throw Error("settings block checksum mismatch");
    // Trailing bytes are rejected, so a block must be exactly one encoding.
    if (in.left() != 0)
        throw Error("bytes after the settings block");
    return entries;
}

} // namespace SettingsBlock
