// Windows setup runtime of the default setup component.
//   Setup.exe /?       version, size of the setup data resource, usage
//   Setup.exe /verify  reads the whole appended setup and prints a summary
//   Setup.exe /list    the same, printing every record first
//   Setup.exe /S [/LOG=file] [/D=folder]   installs the default packages without a window
//   Uninstall.exe /S [/LOG=file]           removes what the install made
//   Setup.exe [/LOG=file] [/D=folder]      the installer pages (Uninstall.exe: its window)
// Output is UTF-8. The program is a GUI program (no console window when it is opened from the
// desktop); the switches that print write to the standard handles it was given, else to the
// console of the program that started it.
#include "installer.h"
#include "pagetexts.h"
#include "setupcheck.h"
#include "setupoptions.h"
#include "setupwizard.h"
#include "uninstallwindow.h"
#include "version.h"
#include "windowutil.h"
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
    std::printf("Usage: Setup.exe [/? | /verify | /list | [/S] [/LOG=file] [/SQLSERVER=server] "
                "[/D=folder]]\n");
    std::printf("       Uninstall.exe [/S] [/LOG=file]\n");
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

bool usable(DWORD standardHandle) {
    return GetFileType(GetStdHandle(standardHandle)) != FILE_TYPE_UNKNOWN;
}

// Output and error of the switches that print: the handles the caller gave (a pipe, a file, a
// terminal), else the console of the parent process (a command prompt), else nowhere. Whether
// error messages reach the user that way.
bool useConsole() {
    const bool out = usable(STD_OUTPUT_HANDLE);
    const bool err = usable(STD_ERROR_HANDLE);
    bool attached = false;
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        attached = true;
        if (!out)
            std::freopen("CONOUT$", "w", stdout);
        if (!err)
            std::freopen("CONOUT$", "w", stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
    return err || attached;
}

} // namespace

int main() {
    const std::wstring line = GetCommandLineW();
    const TSetupOptions options = ParseSetupCommandLine(Utf16(line));
    const bool pages = !options.silent && !options.verify && !options.list && !options.help &&
                       options.unknown.empty();
    if (pages) {
        const std::wstring self = ownPathWide();
        if (isUninstaller(self))
            return RunUninstallWindow(options, self);
        return RunSetupWizard(options, self);
    }
    const bool console = useConsole();
    const bool only = options.logFile.empty() && options.folder.empty() &&
                      options.sqlServer.empty() && options.unknown.empty();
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
    // A command line the program does not understand: the usage, in a window when there is
    // nowhere to print it.
    printVersion();
    const std::wstring argument = Wide(options.unknown);
    std::fprintf(stderr, "This command line is not understood%s%s; see the usage above.\n",
                 argument.empty() ? "" : ": ", ToUtf8(argument).c_str());
    if (!console) {
        const bool chinese = UiChinese();
        const std::wstring text =
            FillText(PageText(TPageText::UnknownArgument, chinese),
                     {{L"argument", argument.empty() ? std::wstring(line) : argument}});
        MessageBoxW(nullptr, text.c_str(), PageText(TPageText::SetupCaption, chinese),
                    MB_OK | MB_ICONERROR);
    }
    return 1;
}
