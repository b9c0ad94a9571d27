#pragma once

// The record file of the Windows test helpers: each call appends one UTF-8 line to
// C:\recorder.log. Writers take the file for themselves (no sharing), waiting for each other, so
// that the lines of programs running side by side do not mix.

#include <windows.h>

#include <string>

inline std::string helperUtf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

inline void appendRecord(const std::wstring& line) {
    const std::string bytes = helperUtf8(line + L"\r\n");
    for (int attempt = 0; attempt < 500; ++attempt) {
        HANDLE h = CreateFileW(L"C:\\recorder.log", FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            CloseHandle(h);
            return;
        }
        Sleep(20);
    }
}
