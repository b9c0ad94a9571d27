// A program for the command tests: each start appends
//   run TAB <arguments joined by "|"> TAB <working folder> TAB <its own file> TAB hidden|shown
// to C:\recorder.log. An argument "exit=N" makes it end with exit code N.
#include "callrecord.h"

#include <shellapi.h>
#include <windows.h>

#include <cwchar>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring joined;
    int code = 0;
    for (int i = 1; i < count; ++i) {
        joined += (i > 1 ? L"|" : L"") + std::wstring(arguments[i]);
        if (std::wcsncmp(arguments[i], L"exit=", 5) == 0)
            code = _wtoi(arguments[i] + 5);
    }
    LocalFree(arguments);
    wchar_t folder[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, folder);
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE;
    appendRecord(L"run\t" + joined + L"\t" + folder + L"\t" + self + L"\t" +
                 (hidden ? L"hidden" : L"shown"));
    return code;
}
