#pragma once

// UTF-16 texts of the install plan turned into UTF-8 (messages, text processing output). Plain
// C++, shared by the plans.

#include <string>
#include <string_view>

// UTF-16 to UTF-8 into `out`; false for a lone surrogate (then `out` holds what came before it).
bool Utf16ToUtf8(std::u16string_view text, std::string& out);
// For messages: a lone surrogate becomes "?".
std::string Utf8ForMessage(std::u16string_view text);
