/*
 * Win32 helpers for the setup windows: the UI language, a window's DPI, sized icons, reading
 * control text, CR LF line breaks, and the temporary progress log whose "Error: " lines become
 * display text. The only state kept is the cached GetDpiForWindow pointer.
 */
#include "windowutil.h"

#include "wintext.h"

bool UiChinese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

UINT WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, so the program still runs where user32 has no GetDpiForWindow; the
    // static resolves it once for all calls.
    static const auto getDpi = reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi && window) {
        if (const UINT dpi = getDpi(window))
            return dpi;
    }
    // Fallback to the device context's horizontal DPI; a non-positive answer becomes 96.
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return dpi > 0 ? UINT(dpi) : 96;
}

HICON LoadIconSized(int id, int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra slot for the terminating null; the string is then cut to the number of characters
    // actually copied, so a zero return gives an empty string.
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ItemText(HWND dialog, int id) {
    return WindowText(GetDlgItem(dialog, id));
}

std::wstring WindowsLineBreaks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            out += L"\r\n";
            // A CR LF pair is emitted once, so "a\r\nb", "a\nb" and "a\rb" all become "a\r\nb";
            // "\n\r" counts as two breaks.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring TemporaryLogPath() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t file[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    // With unique 0, GetTempFileNameW creates the file, so the returned path names an existing
    // empty file.
    if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"vxs", 0, file))
        return {};
    return file;
}

std::wstring LogErrors(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string all;
    char buffer[16384];
    DWORD got = 0;
    // Stops after 16 MiB (1 << 24 bytes), at end of file, or on a read error.
    while (all.size() < (1u << 24) && ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got)
        all.append(buffer, got);
    CloseHandle(h);
    std::wstring errors;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only lines starting exactly with "Error: " count; the seven-character prefix is dropped
        // and the rest is decoded as UTF-8.
        if (line.rfind("Error: ", 0) == 0)
            errors += (errors.empty() ? L"" : L"\r\n") + FromUtf8(line.substr(7));
        start = end + 1;
    }
    return errors;
}

std::wstring ParentFolder(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}
