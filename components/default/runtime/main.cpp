// Windows setup runtime of the default setup component.
//   Setup.exe /?       version, size of the setup data resource, usage
//   Setup.exe /verify  reads the whole appended setup and prints a summary
//   Setup.exe /list    the same, printing every record first
//   Setup.exe /S [/LOG=file] [/D=folder]   installs the default packages without a window
//   Uninstall.exe /S [/LOG=file]           removes what the install made
// Output is UTF-8. The installer pages come later; without /S the program says so.
#include "installer.h"
#include "setupcheck.h"
#include "setupoptions.h"
#include "version.h"
#include "wintext.h"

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
    std::printf("Usage: Setup.exe [/? | /verify | /list | /S [/LOG=file] [/D=folder]]\n");
    std::printf("       Uninstall.exe /S [/LOG=file]\n");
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

// Record texts are in the ANSI code page the build recorded in the container.
std::string ansiToUtf8(const std::string& ansi, unsigned codePage) {
    return ToUtf8(DecodeAnsi(UINT(codePage), ansi));
}

std::wstring ownPathWide() {
    return FromUtf8(ownPath());
}

// Run as "Uninstall.exe" (any case), the runtime is the uninstaller.
bool isUninstaller(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return CompareStringOrdinal(name.c_str(), -1, L"Uninstall.exe", -1, TRUE) == CSTR_EQUAL;
}

} // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    const std::wstring line = GetCommandLineW();
    const TSetupOptions options = ParseSetupCommandLine(Utf16(line));
    const bool only = options.logFile.empty() && options.folder.empty() && options.unknown.empty();
    if (options.help && only && !options.silent && !options.verify && !options.list) {
        printVersion();
        return 0;
    }
    if ((options.verify || options.list) && only && !options.silent && !options.help)
        return CheckSetup(ownPath(), options.list, stdout, stderr, ansiToUtf8);
    if (options.silent && options.unknown.empty() && !options.verify && !options.list) {
        const std::wstring self = ownPathWide();
        if (isUninstaller(self))
            return RunSilentUninstall(options, self);
        return RunSilentInstall(options, self);
    }
    printVersion();
    std::fprintf(stderr, "This setup program has no installer pages yet; use /S, /verify or "
                         "/list.\n");
    return 1;
}
