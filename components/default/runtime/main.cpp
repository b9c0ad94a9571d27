// Windows setup runtime of the default setup component.
//   Setup.exe /?       version, size of the setup data resource, usage
//   Setup.exe /verify  reads the whole appended setup and prints a summary
//   Setup.exe /list    the same, printing every record first
// Output is UTF-8. The installer pages come later; without a switch the program says so.
#include "setupcheck.h"
#include "version.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size of the named RCDATA resource that points at the appended setup data; -1 if missing.
long setupDataResourceSize() {
    HRSRC resource = FindResourceW(nullptr, L"SETUPDATA", MAKEINTRESOURCEW(10));
    return resource ? long(SizeofResource(nullptr, resource)) : -1;
}

void printVersion() {
    std::printf("Vexor Setup %s (zlib %s)\n", VEXOR_SETUP_VERSION, zlibVersion());
    std::printf("SETUPDATA resource: %ld bytes\n", setupDataResourceSize());
    std::printf("Usage: Setup.exe [/? | /verify | /list]\n");
}

std::string toUtf8(const wchar_t* text, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

// The path of this program's own file as UTF-8.
std::string ownPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return toUtf8(buffer.data(), int(n));
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// Record texts are in the ANSI code page of the machine that built the setup.
std::string ansiToUtf8(const std::string& ansi) {
    if (ansi.empty())
        return ansi;
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    if (n <= 0)
        return ansi;
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide.data(), n);
    return toUtf8(wide.data(), n);
}

bool isSwitch(const char* argument, const char* name) {
    return (argument[0] == '/' || argument[0] == '-') && _stricmp(argument + 1, name) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    SetConsoleOutputCP(CP_UTF8);
    if (argc == 2 && isSwitch(argv[1], "?")) {
        printVersion();
        return 0;
    }
    if (argc == 2 && (isSwitch(argv[1], "verify") || isSwitch(argv[1], "list")))
        return CheckSetup(ownPath(), isSwitch(argv[1], "list"), stdout, stderr, ansiToUtf8);
    printVersion();
    std::fprintf(stderr, "This setup program has no installer pages yet; use /verify or /list.\n");
    return 1;
}
