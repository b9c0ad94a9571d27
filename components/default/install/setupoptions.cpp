/*
 * Parses the setup's command line into TSetupOptions. The program name is skipped first, and each
 * further argument is read by nextArgument, where double quotes toggle grouping and are dropped.
 * Switches start with "/" or "-" and are matched without ASCII case. "/D=" takes the rest of the
 * line as the folder and ends parsing, so anything after it is never seen as a switch. Of the
 * arguments not understood, only the first is kept.
 */
#include "setupoptions.h"

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Folds ASCII letters only; other UTF-16 units compare unchanged.
char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i]))
            return false;
    return true;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// One argument from `line` at `pos`: quotes group blanks and are removed.
std::u16string nextArgument(std::u16string_view line, std::size_t& pos) {
    std::u16string out;
    bool quoted = false;
    for (; pos < line.size(); ++pos) {
        const char16_t c = line[pos];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && isBlank(c))
            break;
        else
            out += c;
    }
    return out;
}

void skipBlanks(std::u16string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
}

} // namespace

TSetupOptions ParseSetupCommandLine(std::u16string_view line) {
    TSetupOptions options;
    std::size_t pos = 0;
    skipBlanks(line, pos);
    // A quoted program name containing blanks is skipped as one argument.
    nextArgument(line, pos); // the program itself
    for (;;) {
        skipBlanks(line, pos);
        if (pos >= line.size())
            break;
        std::u16string_view rest = line.substr(pos);
        // A launcher that quotes arguments with blanks hands over "/D=C:\a b" in quotes.
        const bool quoted = rest[0] == u'"';
        // One leading quote is ignored here, so a quoted "/D=..." is still recognised.
        const std::u16string_view bare = quoted ? rest.substr(1) : rest;
        if (!bare.empty() && (bare[0] == u'/' || bare[0] == u'-') &&
            startsWithNoCase(bare.substr(1), u"D=")) {
            // substr(3) drops the switch sign, the D and the "=". Trailing blanks, CR and LF are
            // cut, then one closing quote if the argument opened with one: "/D=C:\a b" in quotes
            // gives C:\a b.
            std::u16string folder(bare.substr(3));
            while (!folder.empty() &&
                   (isBlank(folder.back()) || folder.back() == u'\r' || folder.back() == u'\n'))
                folder.pop_back();
            if (quoted && !folder.empty() && folder.back() == u'"')
                folder.pop_back();
            options.folder = folder;
            break;
        }
        // A quoted switch such as "/LOG=C:\a b" still counts as a switch. nextArgument strips its
        // quotes, so the argument starts with the sign that name then skips.
        const bool isSwitch = rest[0] == u'/' || rest[0] == u'-' ||
                              (quoted && rest.size() > 1 && (rest[1] == u'/' || rest[1] == u'-'));
        const std::u16string argument = nextArgument(line, pos);
        const std::u16string_view name =
            isSwitch ? std::u16string_view(argument).substr(1) : std::u16string_view();
        // Only the switch names ignore case; the LOG= and SQLSERVER= values keep theirs, may be
        // empty, and a repeated switch overwrites the earlier value.
        if (isSwitch && equalsNoCase(name, u"S"))
            options.silent = true;
        else if (isSwitch && startsWithNoCase(name, u"LOG="))
            options.logFile = std::u16string(name.substr(4));
        else if (isSwitch && startsWithNoCase(name, u"SQLSERVER="))
            options.sqlServer = std::u16string(name.substr(10));
        else if (isSwitch && equalsNoCase(name, u"verify"))
            options.verify = true;
        else if (isSwitch && equalsNoCase(name, u"list"))
            options.list = true;
        else if (isSwitch && equalsNoCase(name, u"?"))
            options.help = true;
        else if (options.unknown.empty())
            options.unknown = argument;
    }
    return options;
}
