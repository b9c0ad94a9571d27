#pragma once

// The default setup component's block: its settings as the setup runtime reads them from the
// container. Plain C++ only: the server program writes it and the Windows runtime reads it.
// Layout (docs/default-component.md), all integers little-endian:
//   "VXSB", u16 version (1), u16 entry count,
//   per entry: u16 key length, key (UTF-8), u32 value length, value (UTF-8),
//   u32 CRC-32 of every byte before it.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace SettingsBlock {

inline constexpr char Magic[4] = {'V', 'X', 'S', 'B'};
inline constexpr std::uint16_t Version = 1;
inline constexpr std::size_t MaxEntries = 1024;
inline constexpr std::size_t MaxKeyBytes = 256;
inline constexpr std::size_t MaxValueBytes = 16u * 1024 * 1024;

struct Entry {
    std::string key;   // UTF-8
    std::string value; // UTF-8
    bool operator==(const Entry&) const = default;
};

// A block that cannot be read; what() tells why.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CRC-32 (the polynomial of zlib and PNG) of `size` bytes.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// Throws Error when there are more than MaxEntries entries or a key or value exceeds its limit.
std::vector<std::uint8_t> Encode(const std::vector<Entry>& entries);

// Throws Error for a wrong magic, an unknown version, a count, key or value length beyond the
// limits or the data, a checksum mismatch, and bytes after the checksum.
std::vector<Entry> Decode(const std::uint8_t* data, std::size_t size);

} // namespace SettingsBlock
