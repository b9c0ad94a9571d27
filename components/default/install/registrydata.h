#pragma once

// Registry values of a REGISTRY record turned into the bytes Windows stores (docs/install.md).
// Plain C++: the Windows setup runtime and the host tests both compile it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The value kinds the runtime writes (the numbers Windows uses).
namespace RegData {
constexpr std::uint32_t String = 1;       // REG_SZ
constexpr std::uint32_t ExpandString = 2; // REG_EXPAND_SZ
constexpr std::uint32_t Binary = 3;       // REG_BINARY
constexpr std::uint32_t DWord = 4;        // REG_DWORD
} // namespace RegData

// One entry of a VALUES line: the name as stored ("(Default)" for the default value) and the
// typed text ("INTEGER:5", "String:abc", ...).
struct TRegistryValueText {
    std::string name;
    std::string typed;
};

// Splits a VALUES text at the literal "#13#10" separators; each entry is split at its first "=".
// Empty entries and entries without "=" are left out.
std::vector<TRegistryValueText> SplitRegistryValues(std::string_view values);

struct TRegistryData {
    std::u16string name; // empty for the default value
    std::uint32_t type = RegData::String;
    std::vector<std::uint8_t> data;
};

// Turns texts of the record's code page into UTF-16 and expands path macros in them.
using TRegistryTextDecoder = std::function<std::u16string(std::string_view)>;

// Converts one value. Returns false with a UTF-8 message in *error when the text does not fit
// its type (a number that does not parse, a binary text with a character that is not a hex
// digit). `convert` decodes and expands the string kinds and the name.
bool ConvertRegistryValue(const TRegistryValueText& value, const TRegistryTextDecoder& convert,
                          TRegistryData& out, std::string* error);
