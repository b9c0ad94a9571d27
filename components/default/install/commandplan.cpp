/*
 * Turns COMMAND records into `TPlanCommand` items, runs text processing on file bytes, and writes
 * commands to and reads them from install-log fields. `PlanCommand` checks the record's numbers
 * and resolves the target, and for text processing it builds replacements from PARAMS and then the
 * planner's macros. `ProcessText` picks an encoding from a byte order mark, decodes to UTF-16,
 * runs `ReplaceText` and encodes back in the same encoding. `CommandLogFields` and
 * `CommandFromLogFields` are a pair that carries a command through UTF-8 fields.
 * `TCommandSchedule` keeps commands in the order added, and `FileOwner` looks only at the last
 * one.
 */
#include "commandplan.h"

#include "recordvalues.h"
#include "utf16text.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Only spaces and tabs are stripped; other whitespace stays.
std::u16string trimBlanks(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return std::u16string(text);
}

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool fromUtf8(std::string_view bytes, std::u16string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit in `bytes`. With 3 bytes left and `extra == 2`, the test is
        // 0 + 2 >= 3, which is false, so decoding goes on.
        if (i + std::size_t(extra) >= bytes.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            // Six bits are added per continuation byte. For example, E2 82 AC gives 0x2, then
            // 0x82, then 0x20AC.
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // Characters above U+FFFF become a surrogate pair. For example, U+1F600 leaves 0xF600
        // after the subtraction and becomes D83D DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += std::size_t(extra) + 1;
    }
    return true;
}

// A field of the install log: no TAB, CR or LF inside.
std::string logText(std::u16string_view text) {
    std::string out = Utf8ForMessage(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return out;
}

bool utf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
    // An odd byte count cannot be UTF-16. Surrogates are not checked, so any 16-bit unit is
    // accepted.
    if (bytes.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // In little-endian, the bytes 41 00 give 0x0041.
        out += bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    return true;
}

std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (char16_t c : text) {
        const char hi = char(c >> 8), lo = char(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

} // namespace

// For " a = x|| b=y ", the result is ("a", " x") and ("b", "y"). Each pair is trimmed, so the
// value keeps only its leading blanks. The empty piece between the bars is skipped.
std::vector<TTextReplacement> ParseReplacementPairs(std::u16string_view params) {
    std::vector<TTextReplacement> pairs;
    for (;;) {
        const std::size_t bar = params.find(u'|');
        const std::u16string pair = trimBlanks(params.substr(0, bar));
        if (!pair.empty()) {
            const std::size_t eq = pair.find(u'=');
            TTextReplacement r;
            if (eq != std::u16string::npos) {
                r.name = trimBlanks(std::u16string_view(pair).substr(0, eq));
                r.value = pair.substr(eq + 1);
            }
            // A pair without "=" leaves the name empty and gets the same error as "=x".
            if (r.name.empty())
                throw TPlanError{"text processing: \"" + Utf8ForMessage(pair) +
                                 "\" is not a name=value pair (pairs are separated by \"|\")"};
            pairs.push_back(std::move(r));
        }
        if (bar == std::u16string_view::npos)
            return pairs;
        params.remove_prefix(bar + 1);
    }
}

std::optional<TPlanCommand> PlanCommand(const TInstallPlanner& planner,
                                        const TContainerRecord& record, unsigned codePage) {
    TPlanCommand c;
    c.id = RecordNumber(record.Value(RecordKey::Id), 0);
    c.packageId = RecordNumber(record.Value(RecordKey::PackageId), 0);
    const std::string idText = "command " + std::to_string(c.id);
    // -1 is passed as the default because it lies outside 0 to 4, so a TYPE that `RecordNumber`
    // cannot read falls back to -1 and fails the range check.
    const int type = RecordNumber(record.Value(RecordKey::Type), -1);
    if (type < 0 || type > 4)
        throw TPlanError{idText + ": unknown TYPE=" + record.Value(RecordKey::Type)};
    c.action = TCommandAction(type);
    const int stage = RecordNumber(record.Value(RecordKey::ExecuteType), -1);
    if (stage < 0 || stage > 3)
        throw TPlanError{idText + ": unknown EXECUTE_TYPE=" + record.Value(RecordKey::ExecuteType)};
    c.stage = TCommandStage(stage);
    c.hidden = RecordTrue(record.Value(RecordKey::Hidden));
    c.codePage = codePage;
    const std::string target = record.Value(RecordKey::Target);
    // This check comes before the target is resolved, so an empty or "\" target never reaches
    // `planner.Path`.
    if (target.empty() || target == "\\")
        return std::nullopt;
    c.url = RecordTrue(record.Value(RecordKey::Url));
    c.target = c.url ? planner.Text(target) : planner.Path(record, RecordKey::Target);
    if (c.action == TCommandAction::ProcessText) {
        // Names are taken as written; values have their macros expanded.
        c.replacements = ParseReplacementPairs(planner.Decode(record.Value(RecordKey::Params)));
        for (TTextReplacement& r : c.replacements)
            r.value = planner.Expand(r.value);
        // Macros are appended after the PARAMS pairs. `ReplaceText` takes the first of equally
        // long names, so a pair named like a macro wins over the macro.
        for (auto& [macro, value] : planner.Macros())
            c.replacements.push_back({macro, value});
    } else {
        c.arguments = planner.Text(record.Value(RecordKey::Params));
    }
    return c;
}

bool FailsTheInstall(const TPlanCommand& command) {
    // AfterInstall and BeforeUninstall commands never fail the install, whatever their action.
    if (command.stage != TCommandStage::BeforeInstall &&
        command.stage != TCommandStage::AfterCopying)
        return false;
    return command.action == TCommandAction::Execute ||
           command.action == TCommandAction::Register ||
           command.action == TCommandAction::ProcessText;
}

std::u16string ReplaceText(std::u16string_view text,
                           const std::vector<TTextReplacement>& replacements, bool* changed) {
    // The replacements whose name starts with a character, looked at only there.
    std::vector<const TTextReplacement*> ordered;
    for (const TTextReplacement& r : replacements)
        if (!r.name.empty())
            ordered.push_back(&r);
    // `firsts` holds each distinct first character of the names. The scan can then jump straight
    // to positions where some name could start; if every name is empty, the whole text is copied
    // and nothing changes.
    std::u16string firsts;
    for (const TTextReplacement* r : ordered)
        if (firsts.find(r->name.front()) == std::u16string::npos)
            firsts += r->name.front();
    std::u16string out;
    bool any = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = text.find_first_of(firsts, i);
        if (next == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, next - i));
        i = next;
        const TTextReplacement* best = nullptr;
        // The strict > keeps the first of equally long names. For "abcd" with names "ab" and
        // "abc", "abc" is chosen and the scan goes on at "d".
        for (const TTextReplacement* r : ordered)
            if ((!best || r->name.size() > best->name.size()) &&
                text.substr(i, r->name.size()) == r->name)
                best = r;
        if (best) {
            out += best->value;
            i += best->name.size();
            any = true;
        } else {
            // When no name matches, one character is copied and the scan goes on from the next
            // one.
            out += text[i++];
        }
    }
    if (changed)
        *changed = any;
    return out;
}

TTextProcessing ProcessText(std::string_view bytes,
                            const std::vector<TTextReplacement>& replacements,
                            const TAnsiDecoder& decode, const TAnsiEncoder& encode,
                            std::string& out) {
    enum class TEncoding { Ansi, Utf8, Utf16LE, Utf16BE } encoding = TEncoding::Ansi;
    std::size_t markSize = 0;
    // The three-byte UTF-8 mark is checked first. A file with no mark is taken as ANSI.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = TEncoding::Utf8;
        markSize = 3;
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        encoding = TEncoding::Utf16LE;
        markSize = 2;
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        encoding = TEncoding::Utf16BE;
        markSize = 2;
    }
    const std::string_view mark = bytes.substr(0, markSize);
    // The mark is kept aside and put back in front of the new bytes.
    const std::string_view body = bytes.substr(markSize);

    std::u16string text;
    switch (encoding) {
    case TEncoding::Utf8:
        if (!fromUtf8(body, text))
            return TTextProcessing::NotText;
        break;
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
        if (!utf16(body, encoding == TEncoding::Utf16BE, text))
            return TTextProcessing::NotText;
        break;
    case TEncoding::Ansi: {
        // Decoding and encoding again must give back the original bytes. Otherwise a byte the code
        // page cannot represent would be changed when the file is written.
        text = decode(body);
        // Bytes that are not text of the code page would not come back as they were.
        std::string again;
        if (!encode(text, again) || again != body)
            return TTextProcessing::NotText;
        break;
    }
    }
    bool changed = false;
    const std::u16string result = ReplaceText(text, replacements, &changed);
    // `out` is assigned only when the result is `Changed`; in every other case it keeps whatever
    // it held.
    if (!changed)
        return TTextProcessing::Unchanged;
    std::string encoded;
    switch (encoding) {
    case TEncoding::Utf8:
        if (!Utf16ToUtf8(result, encoded))
            return TTextProcessing::NotEncodable;
        break;
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
        encoded = utf16Bytes(result, encoding == TEncoding::Utf16BE);
        break;
    case TEncoding::Ansi:
        if (!encode(result, encoded))
            return TTextProcessing::NotEncodable;
        break;
    }
    out = std::string(mark) + encoded;
    return TTextProcessing::Changed;
}

TPlanCommand* TCommandSchedule::FileOwner(const TContainerRecord& file) {
    if (m_commands.empty() || file.kind != TRecordKind::File)
        return nullptr;
    // Only the last command is examined, because a command's FILE record comes directly after it
    // in the stream. Once `hasFile` is set on that command, a later FILE record with the same ID
    // is not given to it.
    TPlanCommand& last = m_commands.back();
    if (last.stage != TCommandStage::BeforeInstall || last.url || last.hasFile ||
        RecordNumber(file.Value(RecordKey::Id), -1) != last.id)
        return nullptr;
    return &last;
}

std::vector<TPlanCommand> TCommandSchedule::Stage(TCommandStage stage) const {
    std::vector<TPlanCommand> commands;
    // Commands are copied out; unchosen ones are left out and the rest keep the order they were
    // added.
    for (const TPlanCommand& c : m_commands)
        if (c.stage == stage && c.chosen)
            commands.push_back(c);
    return commands;
}

std::vector<std::string> CommandLogFields(const TPlanCommand& c) {
    std::string flags;
    if (c.hidden)
        flags = "HIDDEN";
    // With both flags set, the field is "HIDDEN,URL"; with neither, it is empty.
    if (c.url)
        flags += flags.empty() ? "URL" : ",URL";
    std::vector<std::string> fields{std::to_string(int(c.stage)),
                                    std::to_string(int(c.action)),
                                    flags,
                                    std::to_string(c.codePage),
                                    logText(c.target),
                                    logText(c.arguments)};
    for (const TTextReplacement& r : c.replacements)
        fields.push_back(logText(r.name) + "=" + logText(r.value));
    return fields;
}

std::optional<TPlanCommand> CommandFromLogFields(const std::vector<std::string>& fields) {
    if (fields.size() < 6)
        return std::nullopt;
    // Fields 0 to 5 are fixed; every field after them is one replacement.
    const int stage = RecordNumber(fields[0], -1);
    const int action = RecordNumber(fields[1], -1);
    const int codePage = RecordNumber(fields[3], -1);
    if (stage < 0 || stage > 3 || action < 0 || action > 4 || codePage < 0 || codePage > 65535)
        return std::nullopt;
    TPlanCommand c;
    c.stage = TCommandStage(stage);
    c.action = TCommandAction(action);
    c.codePage = unsigned(codePage);
    std::string_view flags = fields[2];
    while (!flags.empty()) {
        const std::size_t comma = flags.find(',');
        const std::string_view flag = flags.substr(0, comma);
        // Unknown flags are skipped without error.
        if (flag == "HIDDEN")
            c.hidden = true;
        else if (flag == "URL")
            c.url = true;
        flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
    }
    // Text is read back as UTF-8. A TAB, CR or LF that `logText` turned into a blank comes back as
    // a blank.
    if (!fromUtf8(fields[4], c.target) || c.target.empty() || !fromUtf8(fields[5], c.arguments))
        return std::nullopt;
    for (std::size_t i = 6; i < fields.size(); ++i) {
        // The name ends at the first "=", so "a=b=c" gives the name "a" and the value "b=c". `eq
        // == 0` would mean an empty name.
        const std::size_t eq = fields[i].find('=');
        TTextReplacement r;
        if (eq == std::string::npos || eq == 0 ||
            !fromUtf8(std::string_view(fields[i]).substr(0, eq), r.name) ||
            !fromUtf8(std::string_view(fields[i]).substr(eq + 1), r.value))
            return std::nullopt;
        c.replacements.push_back(std::move(r));
    }
    return c;
}
