#pragma once

// Conversions for the tests of the setup runtime's portable parts, which keep their texts in
// UTF-16 (std::u16string) and take a UTF-8 decoder from their caller.

#include <QString>

#include <string>
#include <string_view>

namespace U16Text {

// The decoder the runtime's plans are given for a container's UTF-8 texts.
inline std::u16string decodeUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

inline QString q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

inline std::u16string u(const QString& text) {
    return text.toStdU16String();
}

} // namespace U16Text
