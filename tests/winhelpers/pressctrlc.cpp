// A Windows helper of the install tests, cross-built with mingw-w64 and run under wine:
//
//   pressctrlc.exe <log file> <text> <program> [arguments...]
//
// runs the program in a console of its own and, once the log file holds the text, presses
// Ctrl+C in that console the way a user at the keyboard does (GenerateConsoleCtrlEvent to every
// process attached to it; this helper ignores the event itself). Returns the program's exit
// code; 100 when it cannot be started, 101 when it ended before the text appeared, 102 when the
// event could not be sent, 103 for bad arguments.
//
// Why Ctrl+C to the whole console rather than Ctrl+Break to a new process group: wine (8.0)
// delivers only CTRL_C_EVENT, and a process started with CREATE_NEW_PROCESS_GROUP ignores
// Ctrl+C. Why a console of its own: a program that wine starts with pipes for its standard
// handles is attached to a console that takes no control events.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

BOOL WINAPI ignoreControl(DWORD) {
    return TRUE;
}

// An argument as CommandLineToArgvW reads it back: quoted when it holds blanks or is empty.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    return L"\"" + argument + L"\"";
}

std::string contentOf(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string all;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        all.append(buffer, n);
    CloseHandle(h);
    return all;
}

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pressctrlc <log file> <text> <program> [arguments...]\n");
        return 103;
    }
    const std::wstring log = argv[1];
    const std::string text = utf8(argv[2]);
    std::wstring command;
    for (int i = 3; i < argc; ++i)
        command += (command.empty() ? L"" : L" ") + quoted(argv[i]);
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');

    DeleteFileW(log.c_str()); // an earlier run's text must not count
    FreeConsole();
    AllocConsole();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "pressctrlc: cannot start the program (error %lu)\n", GetLastError());
        return 100;
    }
    CloseHandle(process.hThread);
    // Waits for the text while the program runs; the log is read a few hundred times a second.
    while (contentOf(log).find(text) == std::string::npos) {
        if (WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            std::fprintf(stderr,
                         "pressctrlc: the program ended (exit code %lu) before the log "
                         "showed the text\n",
                         code);
            return 101;
        }
    }
    SetConsoleCtrlHandler(ignoreControl, TRUE);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "pressctrlc: cannot send Ctrl+C (error %lu)\n", GetLastError());
        TerminateProcess(process.hProcess, 102);
        return 102;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return int(code);
}
