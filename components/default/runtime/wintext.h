#pragma once

// Text conversions of the Windows setup runtime.

#include <windows.h>

#include <string>
#include <string_view>

// Bytes of `codePage` as UTF-16. The one place where record texts are decoded.
std::wstring DecodeAnsi(UINT codePage, std::string_view bytes);
std::u16string DecodeAnsi16(UINT codePage, std::string_view bytes);
// UTF-16 as bytes of `codePage`; false when a character has no place in it.
bool EncodeAnsi16(UINT codePage, std::u16string_view text, std::string& out);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

inline std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}
inline std::u16string Utf16(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

// The system's message for a Win32 error code, without the line end.
std::wstring ErrorText(DWORD code);
