/*
 * Turns the VALUES text of a registry record into registry values and the bytes stored for each.
 * SplitRegistryValues cuts the text into name/typed-text pairs. ConvertRegistryValue then reads
 * the type prefix before the first ":" of each pair and picks a parser for it. Booleans and
 * integers become 4-byte DWORDs, floats and date-times 8-byte IEEE doubles, currency an 8-byte
 * integer scaled by 10000, and hex text raw bytes. The string kinds become NUL-terminated UTF-16
 * through the caller's decoder. All multi-byte numbers are written little-endian, and the helpers
 * in the unnamed namespace compare without ASCII case and trim only spaces and tabs.
 */
#include "registrydata.h"

#include "recordvocabulary.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::string_view Separator = "#13#10";

// Only ASCII a-z are folded to upper case; every other byte, including bytes of multibyte
// characters, must match exactly. A text shorter than the prefix never matches.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// The equal-length test turns the prefix match into a whole-text match without case, so "bool"
// equals "BOOL" but "BOOLEAN" does not.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// Only spaces and tabs are removed; CR, LF and other blanks stay part of the text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value is widened to 64 bits before shifting, so the shift by 8*i is defined for every T up
// to 8 bytes. Signed values keep their two's-complement bits, so int64 -1 gives eight 0xFF bytes.
template <typename T> void appendLittleEndian(std::vector<std::uint8_t>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(std::uint8_t(std::uint64_t(value) >> (8 * i)));
}

void appendDouble(std::vector<std::uint8_t>& out, double value) {
    std::uint64_t bits = 0;
    // memcpy takes the IEEE bit pattern without breaking aliasing rules; 1.0 is stored as 00 00 00
    // 00 00 00 F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian(out, bits);
}

// Each code unit becomes two little-endian bytes, followed by a zero unit: "ab" gives 61 00 62 00
// 00 00. The reserve counts that terminator.
std::vector<std::uint8_t> utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2 + 2);
    for (char16_t c : text)
        appendLittleEndian(out, std::uint16_t(c));
    appendLittleEndian(out, std::uint16_t(0));
    return out;
}

// A decimal number in the C locale's form; the whole text must be used. Blank is 0.
bool parseDouble(std::string_view text, double& out) {
    text = trimmed(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    // strtod needs a NUL-terminated string, which a string_view does not guarantee, so the trimmed
    // text is copied first.
    const std::string copy(text);
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen afterwards can only come from this call.
    errno = 0;
    out = std::strtod(copy.c_str(), &end);
    // Rejects trailing characters such as "1.5x", results strtod reports as out of range, and the
    // "inf"/"nan" texts strtod would otherwise accept.
    return end == copy.c_str() + copy.size() && errno != ERANGE && std::isfinite(out);
}

bool parseInteger(std::string_view text, std::int64_t& out) {
    text = trimmed(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    // Base 10 with an optional sign; like parseDouble, the whole trimmed text must be used, and
    // overflow past 64 bits fails through ERANGE.
    const long long v = std::strtoll(copy.c_str(), &end, 10);
    if (end != copy.c_str() + copy.size() || errno == ERANGE)
        return false;
    out = v;
    return true;
}

// Currency: the value times 10000 as a 64-bit integer, rounded half away from zero. Plain
// decimal texts are converted digit by digit so that no binary fraction creeps in.
bool parseCurrency(std::string_view text, std::int64_t& out) {
    text = trimmed(text);
    bool negative = false;
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Plain means only digits and at most one dot after the sign, and not a lone dot. Texts with
    // exponents such as "1e-4", and blank texts, go through the double path instead.
    const bool plain = !rest.empty() &&
                       rest.find_first_not_of("0123456789.") == std::string_view::npos &&
                       rest.find('.') == rest.rfind('.') && rest != ".";
    if (!plain) {
        double d = 0;
        if (!parseDouble(text, d))
            return false;
        // For example, "1e-4" gives 0.0001 * 10000 = 1. std::round rounds halves away from zero,
        // matching the digit path.
        const double scaled = std::round(d * 10000.0);
        // 9.2e18 stays below the int64 maximum (about 9.22e18), so the cast is defined. Because
        // the test is negated, a NaN also fails.
        if (!(std::fabs(scaled) < 9.2e18))
            return false;
        out = std::int64_t(scaled);
        return true;
    }
    const std::size_t dot = rest.find('.');
    const std::string_view whole = rest.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    constexpr std::uint64_t Limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t v = 0;
    for (char c : whole) {
        // The guard keeps v * 10 + 9 within the int64 maximum, so the unsigned accumulator never
        // exceeds what the final signed value can hold.
        if (v > (Limit - 9) / 10)
            return false;
        v = v * 10 + std::uint64_t(c - '0');
    }
    // Exactly four fraction digits are appended, padding with zeros: "12.5" gives 12, then 1250000
    // / 100 = 125000, i.e. 12.5 * 10000.
    for (int i = 0; i < 4; ++i) {
        if (v > (Limit - 9) / 10)
            return false;
        v = v * 10 + (std::size_t(i) < fraction.size() ? std::uint64_t(fraction[i] - '0') : 0);
    }
    // Only the fifth fraction digit decides rounding: "0.00005" gives 1, while "0.000049" gives 0,
    // because later digits are ignored.
    if (fraction.size() > 4 && fraction[4] >= '5') {
        if (v >= Limit)
            return false;
        ++v;
    }
    // v is at most the int64 maximum here, so both v and its negation fit in int64.
    out = negative ? -std::int64_t(v) : std::int64_t(v);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Pairs of hex digits; an odd count is read as if a "0" stood in front.
bool parseHex(std::string_view text, std::vector<std::uint8_t>& out) {
    text = trimmed(text);
    std::string digits;
    // An odd digit count is padded at the front: "ABC" becomes "0ABC" and gives the bytes 0A BC.
    if (text.size() % 2)
        digits = "0";
    digits.append(text);
    // The digit string has even length here, so digits[i + 1] is always in range. On a bad digit,
    // the bytes already decoded stay appended to out.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(std::uint8_t(high * 16 + low));
    }
    return true;
}

} // namespace

// Entries are cut at the literal six-character separator text, for example "a=1#13#10b=2" gives
// {a,1} and {b,2}. Names are not trimmed, and "=x" is kept with an empty name. A trailing
// separator adds no entry, because the loop ends on empty input.
std::vector<TRegistryValueText> SplitRegistryValues(std::string_view values) {
    std::vector<TRegistryValueText> out;
    while (!values.empty()) {
        const std::size_t end = values.find(Separator);
        const std::string_view entry = values.substr(0, end);
        values = end == std::string_view::npos ? std::string_view()
                                               : values.substr(end + Separator.size());
        const std::size_t eq = entry.find('=');
        if (entry.empty() || eq == std::string_view::npos)
            continue;
        out.push_back({std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1))});
    }
    return out;
}

bool ConvertRegistryValue(const TRegistryValueText& value, const TRegistryTextDecoder& convert,
                          TRegistryData& out, std::string* error) {
    // Starting from a fresh value means no name, type or bytes from an earlier call survive into
    // this one.
    out = TRegistryData();
    // Only the exact, case-sensitive "(Default)" maps to the empty name; every other name is
    // decoded through convert.
    out.name = value.name == "(Default)" ? std::u16string() : convert(value.name);
    const std::string_view typed = value.typed;
    // Only the first colon splits, so "STRING:a:b" stores "a:b". Without a colon, the prefix is
    // empty and the whole typed text is the value.
    const std::size_t colon = typed.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : typed.substr(0, colon);
    const std::string_view text = colon == std::string_view::npos ? typed : typed.substr(colon + 1);
    const auto fail = [&](const char* what) {
        if (error)
            *error = "value \"" + value.name + "\": \"" + std::string(text) + "\" is not " + what;
        return false;
    };

    // "TRUE" (any case) or "1" gives 1; "FALSE", "0" or blank gives 0. Any other text fails.
    if (equalsNoCase(prefix, RegistryValueType::Bool)) {
        out.type = RegData::DWord;
        const std::string_view t = trimmed(text);
        std::uint32_t v = 0;
        if (equalsNoCase(t, "TRUE") || t == "1")
            v = 1;
        else if (!equalsNoCase(t, "FALSE") && t != "0" && !t.empty())
            return fail("a boolean");
        appendLittleEndian(out.data, v);
        return true;
    }
    if (equalsNoCase(prefix, RegistryValueType::Integer)) {
        out.type = RegData::DWord;
        std::int64_t v = 0;
        // The range -2^31 through 2^32-1 admits both signed and unsigned 32-bit texts, so "-1" and
        // "4294967295" both store FF FF FF FF.
        if (!parseInteger(text, v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
            return fail("a 32-bit integer");
        appendLittleEndian(out.data, std::uint32_t(v));
        return true;
    }
    // Float and DateTime values are both stored as the 8 bytes of a double, under REG_BINARY.
    if (equalsNoCase(prefix, RegistryValueType::Float) ||
        equalsNoCase(prefix, RegistryValueType::DateTime)) {
        out.type = RegData::Binary;
        double v = 0;
        if (!parseDouble(text, v))
            return fail("a number");
        appendDouble(out.data, v);
        return true;
    }
    if (equalsNoCase(prefix, RegistryValueType::Currency)) {
        out.type = RegData::Binary;
        std::int64_t v = 0;
        if (!parseCurrency(text, v))
            return fail("a currency amount");
        appendLittleEndian(out.data, v);
        return true;
    }
    if (equalsNoCase(prefix, RegistryValueType::Hex)) {
        out.type = RegData::Binary;
        if (!parseHex(text, out.data))
            return fail("hexadecimal bytes");
        return true;
    }
    // The text goes through convert like a plain string, but is stored as REG_EXPAND_SZ.
    if (equalsNoCase(prefix, RegistryValueType::Expandable)) {
        out.type = RegData::ExpandString;
        out.data = utf16Bytes(convert(text));
        return true;
    }
    // STRING:, and a text without a known prefix as a whole.
    out.type = RegData::String;
    // With an unknown or missing prefix, the whole typed text is stored, prefix included, so
    // "C:\dir" keeps its drive letter and colon.
    out.data = utf16Bytes(convert(equalsNoCase(prefix, RegistryValueType::String) ? text : typed));
    return true;
}
