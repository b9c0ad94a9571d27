#include "runtimeinstall.h"

#include "wintext.h"

#include <windows.h>

#include <functional>

namespace {

// The BDE's interface: results are 16-bit codes, 0 = success.
using DbiInitFn = WORD(WINAPI*)(void* env);
using DbiAddAliasFn = WORD(WINAPI*)(void* config, char* name, char* driver, char* params,
                                    BOOL persist);
using DbiExitFn = WORD(WINAPI*)();

std::wstring readMachineString(const wchar_t* key, const wchar_t* value) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

} // namespace

std::string TRuntimeInstall::InstalledMdacVersion() {
    return ToUtf8(readMachineString(L"Software\\Microsoft\\DataAccess", L"FullInstallVer"));
}

void TRuntimeInstall::Finish(const std::wstring& installFolder, unsigned codePage,
                             const std::function<void(const std::wstring&)>& notice) {
    if (!m_aliases.empty())
        createAliases(codePage);
    for (const TPlanMdac& mdac : m_mdac)
        installMdac(mdac, installFolder, notice);
}

void TRuntimeInstall::createAliases(unsigned codePage) {
    std::wstring folder = readMachineString(L"Software\\Borland\\Database Engine", L"DllPath");
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    const std::wstring library =
        (folder.empty() ? std::wstring() : folder + L"\\") + L"idapi32.dll";
    const std::wstring first = DecodeAnsi(codePage, m_aliases.front().name);
    if (folder.empty())
        throw ERuntimeFailure{L"the BDE alias \"" + first +
                              L"\" cannot be created: the BDE is not installed on this machine"};
    HMODULE bde = LoadLibraryW(library.c_str());
    if (!bde)
        throw ERuntimeFailure{L"the BDE alias \"" + first +
                              L"\" cannot be created: the BDE's interface " + library +
                              L" cannot be loaded: " + ErrorText(GetLastError())};
    const auto init =
        reinterpret_cast<DbiInitFn>(reinterpret_cast<void (*)()>(GetProcAddress(bde, "DbiInit")));
    const auto add = reinterpret_cast<DbiAddAliasFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(bde, "DbiAddAlias")));
    const auto exit =
        reinterpret_cast<DbiExitFn>(reinterpret_cast<void (*)()>(GetProcAddress(bde, "DbiExit")));
    if (!init || !add || !exit) {
        FreeLibrary(bde);
        throw ERuntimeFailure{L"the BDE's interface " + library +
                              L" lacks DbiInit, DbiAddAlias "
                              L"or DbiExit"};
    }
    if (const WORD code = init(nullptr); code != 0) {
        FreeLibrary(bde);
        throw ERuntimeFailure{L"the BDE cannot be started (error " + std::to_wstring(code) + L")"};
    }
    std::wstring failure;
    for (TPlanBdeAlias& alias : m_aliases) {
        std::string params = BdeParamList(alias);
        if (const WORD code =
                add(nullptr, alias.name.data(), alias.driver.data(), params.data(), TRUE);
            code != 0) {
            failure = L"the BDE alias \"" + DecodeAnsi(codePage, alias.name) +
                      L"\" cannot be created (BDE error " + std::to_wstring(code) + L")";
            break;
        }
        m_log.Line(L"BDE alias created: " + DecodeAnsi(codePage, alias.name));
    }
    exit();
    FreeLibrary(bde);
    if (!failure.empty())
        throw ERuntimeFailure{failure};
}

void TRuntimeInstall::installMdac(const TPlanMdac& mdac, const std::wstring& installFolder,
                                  const std::function<void(const std::wstring&)>& notice) {
    const std::string installed = InstalledMdacVersion();
    const std::wstring wanted = FromUtf8(mdac.version);
    if (!MdacNeeded(mdac, installed.empty() ? std::nullopt : std::optional(installed))) {
        m_log.Line(L"MDAC " + FromUtf8(installed) + L" is installed; " + wanted +
                   L" is needed: not installed again");
        return;
    }
    if (!mdac.includeFile) {
        const std::wstring text = L"This program needs Microsoft Data Access Components (MDAC) " +
                                  wanted + L" or later, which this setup does not carry. Get it " +
                                  L"from " + FromUtf8(MdacDownloadUrl) + L" and install it.";
        m_log.Line(text);
        if (notice)
            notice(text);
        return;
    }
    const std::wstring program = installFolder + L"\\" + Wide(MdacInstallerName);
    std::wstring line = L"\"" + program + L"\" /q /C:\"setup /QNT\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        installFolder.c_str(), &startup, &process))
        throw ERuntimeFailure{L"the MDAC installer " + program + L" cannot be started: " +
                              ErrorText(GetLastError())};
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    m_log.Line(L"MDAC installer ran: " + program + L" (exit code " + std::to_wstring(code) + L")");
    // 3010: installed, a restart completes it.
    if (code != 0 && code != 3010)
        throw ERuntimeFailure{L"the MDAC installer " + program + L" failed (exit code " +
                              std::to_wstring(code) + L")"};
}
