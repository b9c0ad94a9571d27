/*
 * Holds the folder page's rules: NormalFolder makes a typed path usable or empty, and
 * BrowsedFolder joins the folder picked in the dialog with the last part of the proposed folder.
 */
#include "folderfield.h"

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t folded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

// Splits at the last backslash only; "/" is no separator here.
std::u16string_view lastPart(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::u16string NormalFolder(std::u16string_view typed) {
    while (!typed.empty() && isBlank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && isBlank(typed.back()))
        typed.remove_suffix(1);
    std::u16string text(typed);
    for (char16_t& c : text)
        if (c == u'/')
            c = u'\\';
    // Trailing slashes stop at three characters, so "C:\\\" becomes "C:\" and "\\srv\share\"
    // becomes "\\srv\share".
    while (text.size() > 3 && text.back() == u'\\')
        text.pop_back();
    const bool drive =
        text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == u':' && text[2] == u'\\';
    // A share needs a character after the two slashes that is no slash, so "\\" and "\\\x" are
    // refused.
    const bool share = text.size() > 2 && text[0] == u'\\' && text[1] == u'\\' && text[2] != u'\\';
    if (!drive && !share)
        return {};
    // The scan starts after the drive's colon, so any later ':' refuses the path: "C:\a:b" gives
    // empty.
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' ||
            c == u':')
            return {};
    }
    return text;
}

std::u16string BrowsedFolder(std::u16string_view chosen, std::u16string_view proposed) {
    std::u16string folder(chosen);
    while (folder.size() > 3 && folder.back() == u'\\')
        folder.pop_back();
    // A proposed folder without a backslash has no part to append, so the chosen folder is
    // returned as it is.
    const std::u16string_view leaf = proposed.find(u'\\') == std::u16string_view::npos
                                         ? std::u16string_view()
                                         : lastPart(proposed);
    if (leaf.empty() || folder.empty() || sameName(lastPart(folder), leaf))
        return folder;
    // A root such as "C:\" already ends in a slash: with "...\Hello" it gives "C:\Hello".
    if (folder.back() != u'\\')
        folder += u'\\';
    return folder + std::u16string(leaf);
}
