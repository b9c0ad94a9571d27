/*
 * Converts between code-page bytes, UTF-8 and wide strings with MultiByteToWideChar and
 * WideCharToMultiByte, each in two passes: one sizes the result, one fills it. It also formats
 * Win32 error codes as text.
 */
#include "wintext.h"

std::wstring DecodeAnsi(UINT codePage, std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    // When the bytes cannot be decoded, each byte becomes one wide character of the same value
    // instead of failing.
    if (n <= 0)
        return std::wstring(bytes.begin(), bytes.end());
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), n);
    return wide;
}

std::u16string DecodeAnsi16(UINT codePage, std::string_view bytes) {
    return Utf16(DecodeAnsi(codePage, bytes));
}

bool EncodeAnsi16(UINT codePage, std::u16string_view text, std::string& out) {
    out.clear();
    if (text.empty())
        return true;
    const std::wstring wide(text.begin(), text.end());
    // The UTF code pages take no default character (a lone surrogate fails UTF-8 instead).
    const bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
    // UTF-8 rejects invalid input through WC_ERR_INVALID_CHARS. Other code pages refuse best-fit
    // lookalikes, so a character without an exact match sets the used-default flag and the call
    // returns false.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : utf ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For the UTF code pages the used-default pointer must be null, which WideCharToMultiByte
    // requires for them.
    BOOL* used = utf ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, used);
    if (n <= 0 || usedDefault)
        return false;
    out.resize(std::size_t(n));
    WideCharToMultiByte(codePage, flags, wide.data(), int(wide.size()), out.data(), n, nullptr,
                        used);
    return !usedDefault;
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    // A failed size query gives an empty string instead of a negative size.
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    return DecodeAnsi(CP_UTF8, text);
}

std::wstring ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // System messages end in CR LF, sometimes after a space; these are trimmed so the result reads
    // "error 5: <message>" on one line, or just "error 5" when the system has no text.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return L"error " + std::to_wstring(code) + (text.empty() ? L"" : L": " + text);
}
