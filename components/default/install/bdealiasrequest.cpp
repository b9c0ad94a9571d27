/*
 * Writes and reads two line-based text messages, a request and a result. The request is a header
 * line, a LIBRARY line, then one ADD or DELETE line per action. The result is a header, an
 * optional FAIL line, then one DONE line with a number per action. Lines end in CR LF and fields
 * are split by tabs. When request text holds a tab, CR, LF or NUL, `Format` refuses it; the
 * result's `Format` turns those characters into blanks. Both `Parse` functions split text with
 * `linesOf` and `fieldsOf` and give nothing as soon as one line does not fit, so a message is
 * taken whole or not at all.
 */
#include "bdealiasrequest.h"

#include <charconv>

namespace {

constexpr std::string_view kRequestHeader = "VEXOR-BDEALIAS\t1";
constexpr std::string_view kResultHeader = "VEXOR-BDEALIAS-RESULT\t1";

// The view is built with an explicit length of 4 so that it includes the NUL; a plain literal
// would stop at it.
bool carriable(std::string_view s) {
    return s.find_first_of(std::string_view("\t\r\n\0", 4)) == std::string_view::npos;
}

// The lines of a text written with CR LF (a lone LF is taken too); the last may lack its end.
std::vector<std::string_view> linesOf(std::string_view text) {
    // The loop stops when no text is left, so a final CR LF adds no empty last line. For example,
    // "H\r\nX\r\n" and "H\r\nX" both give "H" and "X". An empty line in the middle, as in
    // "a\r\n\r\nb", gives an empty entry, and `Parse` rejects that entry.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// At least one field is always returned, so `f[0]` in `Parse` is always valid. An empty line gives
// one empty field, "a\t\tb" gives "a", "", "b", and a trailing tab adds a trailing empty field.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

std::optional<std::string> TBdeAliasRequest::Format() const {
    if (!carriable(library))
        return std::nullopt;
    std::string text = std::string(kRequestHeader) + "\r\nLIBRARY\t" + library + "\r\n";
    for (const TBdeAliasAction& a : actions) {
        if (!carriable(a.name) || !carriable(a.driver) || !carriable(a.params))
            return std::nullopt;
        // An ADD line always has four fields, even when `params` is empty; `Parse` accepts an
        // empty fourth field.
        text += a.add ? "ADD\t" + a.name + "\t" + a.driver + "\t" + a.params : "DELETE\t" + a.name;
        text += "\r\n";
    }
    return text;
}

std::optional<TBdeAliasRequest> TBdeAliasRequest::Parse(std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    // The header and the LIBRARY line are required. A request with no action lines is accepted.
    if (lines.size() < 2 || lines[0] != kRequestHeader)
        return std::nullopt;
    TBdeAliasRequest r;
    const std::vector<std::string_view> library = fieldsOf(lines[1]);
    if (library.size() != 2 || library[0] != "LIBRARY" || library[1].empty())
        return std::nullopt;
    r.library = library[1];
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        TBdeAliasAction a;
        // An ADD line needs a non-empty name and driver; its params may be empty. A DELETE line
        // keeps the other fields at their defaults.
        if (f[0] == "ADD" && f.size() == 4 && !f[1].empty() && !f[2].empty()) {
            a.name = f[1];
            a.driver = f[2];
            a.params = f[3];
        } else if (f[0] == "DELETE" && f.size() == 2 && !f[1].empty()) {
            a.add = false;
            a.name = f[1];
        } else {
            return std::nullopt;
        }
        r.actions.push_back(std::move(a));
    }
    return r;
}

std::string TBdeAliasResult::Format() const {
    std::string text = std::string(kResultHeader) + "\r\n";
    // An empty `failure` writes no FAIL line. Any other failure text is flattened so it stays one
    // field on one line.
    if (!failure.empty()) {
        std::string line = failure;
        for (char& c : line)
            if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
                c = ' ';
        text += "FAIL\t" + line + "\r\n";
    }
    for (const int code : codes)
        text += "DONE\t" + std::to_string(code) + "\r\n";
    return text;
}

std::optional<TBdeAliasResult> TBdeAliasResult::Parse(std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    if (lines.empty() || lines[0] != kResultHeader)
        return std::nullopt;
    TBdeAliasResult r;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        // FAIL is accepted only on the first line after the header. A FAIL line anywhere else goes
        // on to the DONE check and rejects the whole result.
        if (f[0] == "FAIL" && f.size() == 2 && i == 1 && !f[1].empty()) {
            r.failure = f[1];
            continue;
        }
        int code = 0;
        if (f[0] != "DONE" || f.size() != 2 || f[1].empty())
            return std::nullopt;
        // `from_chars` accepts a leading minus but no plus sign or blanks. The `end` check also
        // rejects trailing characters, so "12x" fails.
        const auto [end, error] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), code);
        if (error != std::errc() || end != f[1].data() + f[1].size())
            return std::nullopt;
        r.codes.push_back(code);
    }
    // A failure and codes together are rejected, so a parsed result has one or the other.
    if (!r.failure.empty() && !r.codes.empty())
        return std::nullopt;
    return r;
}
