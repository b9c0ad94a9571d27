/*
 * Carries out the runtime part of an install and its reverse. Finish first sends every queued BDE
 * alias to the helper in one request, then handles each queued MDAC entry in turn. RemoveAliases
 * deletes the aliases recorded in log entries, for rollback or uninstall. Creation stops at the
 * first problem by throwing ERuntimeFailure, but aliases already confirmed stay in m_created so
 * the caller can undo them. Removal logs each alias it cannot delete instead of throwing. MDAC is
 * skipped when the installed version is enough, reported through `notice` when the setup carries
 * no installer, and otherwise run from the install folder and waited for.
 */
#include "runtimeinstall.h"

#include "bdehelper.h"
#include "wintext.h"

#include <windows.h>

#include <functional>

namespace {

// Reads a string value under HKEY_LOCAL_MACHINE into a fixed buffer. Any failure gives an empty
// string, which InstalledMdacVersion reports as "not installed": a missing key or value, another
// value type, or a value longer than the buffer. RRF_NOEXPAND returns an expandable string as
// stored, without expanding variables.
std::wstring readMachineString(const wchar_t* key, const wchar_t* value) {
    wchar_t buffer[1024];
    // RegGetValueW takes the buffer size in bytes, not characters: 2048 here for 1024 wchar_t.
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

// Aliases come first, so a failing alias throws before any MDAC installer runs.
void TRuntimeInstall::Finish(const std::wstring& installFolder, unsigned codePage,
                             const std::function<void(const std::wstring&)>& notice) {
    if (!m_aliases.empty())
        createAliases(codePage);
    for (const TPlanMdac& mdac : m_mdac)
        installMdac(mdac, installFolder, notice);
}

// All aliases go to the helper in one request. Its per-action codes are matched to m_aliases by
// index, so the actions must stay in the order of m_aliases.
void TRuntimeInstall::createAliases(unsigned codePage) {
    // Only used to name the failure when the whole request fails, since no single alias is to
    // blame then.
    const std::wstring first = DecodeAnsi(codePage, m_aliases.front().name);
    const std::wstring library = TBdeHelper::LibraryPath();
    if (library.empty())
        throw ERuntimeFailure{L"the BDE alias \"" + first +
                              L"\" cannot be created: the BDE is not installed on this machine"};
    TBdeAliasRequest request;
    request.library = ToUtf8(library);
    // The leading flag is true here, where aliases are created. RemoveAliases sends false, with
    // only the name.
    for (const TPlanBdeAlias& alias : m_aliases)
        request.actions.push_back({true, alias.name, alias.driver, BdeParamList(alias)});
    TBdeAliasResult result;
    std::wstring error;
    if (!TBdeHelper::Run(request, result, error))
        throw ERuntimeFailure{L"the BDE alias \"" + first + L"\" cannot be created: " + error};
    if (!result.failure.empty())
        throw ERuntimeFailure{L"the BDE alias \"" + first + L"\" cannot be created: " +
                              FromUtf8(result.failure)};
    for (std::size_t i = 0; i < m_aliases.size(); ++i) {
        const TPlanBdeAlias& alias = m_aliases[i];
        const std::wstring name = DecodeAnsi(codePage, alias.name);
        // Fewer codes than aliases means the helper stopped early. The first alias without a code
        // is reported as not created.
        if (i >= result.codes.size())
            throw ERuntimeFailure{L"the BDE alias \"" + name +
                                  L"\" cannot be created: the BDE helper stopped before it"};
        if (result.codes[i] != 0)
            throw ERuntimeFailure{L"the BDE alias \"" + name + L"\" cannot be created (BDE error " +
                                  std::to_wstring(result.codes[i]) + L")"};
        // Each success is recorded before the next alias is checked. When a later alias throws,
        // the earlier ones are already in m_created, ready for rollback.
        TCreatedBdeAlias created;
        created.entry.kind = TLogKind::BdeAlias;
        // The code page travels in the log entry, so RemoveAliases can turn the wide name back
        // into the same ANSI bytes.
        created.entry.option = int(codePage);
        created.entry.name = name;
        created.uninstall = alias.uninstall;
        m_created.push_back(created);
        m_log.Line(L"BDE alias created: " + name);
    }
}

// Entries of other kinds are skipped. `names` lists exactly the aliases placed in the request, in
// request order, so names[i] pairs with result.codes[i].
void TRuntimeInstall::RemoveAliases(const std::vector<TLogEntry>& entries, TProgressLog& log) {
    TBdeAliasRequest request;
    std::vector<std::wstring> names;
    for (const TLogEntry& e : entries) {
        if (e.kind != TLogKind::BdeAlias)
            continue;
        std::string bytes;
        // A name that does not fit the stored code page is logged and left out of both the request
        // and `names`, which keeps the two aligned.
        if (!EncodeAnsi16(UINT(e.option), Utf16(e.name), bytes)) {
            log.Line(L"Cannot remove the BDE alias \"" + e.name +
                     L"\": its name has no place in code page " + std::to_wstring(e.option));
            continue;
        }
        request.actions.push_back({false, bytes, {}, {}});
        names.push_back(e.name);
    }
    // With no alias to remove, the helper is not started at all.
    if (names.empty())
        return;
    const std::wstring library = TBdeHelper::LibraryPath();
    TBdeAliasResult result;
    std::wstring error;
    // When the library is missing, `error` is set and each alias gets a line with that reason.
    if (library.empty())
        error = L"the BDE is not installed on this machine";
    else
        request.library = ToUtf8(library);
    // When Run returns false it fills `error` itself. When it succeeds, a non-empty result.failure
    // becomes the error for all aliases.
    if (error.empty() && TBdeHelper::Run(request, result, error) && !result.failure.empty())
        error = FromUtf8(result.failure);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!error.empty())
            log.Line(L"Cannot remove the BDE alias \"" + names[i] + L"\": " + error);
        else if (i < result.codes.size() && result.codes[i] == 0)
            log.Line(L"BDE alias removed: " + names[i]);
        else
            log.Line(L"Cannot remove the BDE alias \"" + names[i] + L"\" (BDE error " +
                     std::to_wstring(i < result.codes.size() ? result.codes[i] : -1) + L")");
    }
}

// Has three outcomes: not needed (logged only), needed but not carried (logged and passed to
// `notice`), or the carried installer is run and must end with code 0 or 3010.
void TRuntimeInstall::installMdac(const TPlanMdac& mdac, const std::wstring& installFolder,
                                  const std::function<void(const std::wstring&)>& notice) {
    const std::string installed = InstalledMdacVersion();
    const std::wstring wanted = FromUtf8(mdac.version);
    // An empty registry value is passed as no version, and MdacNeeded decides for a machine
    // without MDAC.
    if (!MdacNeeded(mdac, installed.empty() ? std::nullopt : std::optional(installed))) {
        m_log.Line(L"MDAC " + FromUtf8(installed) + L" is installed; " + wanted +
                   L" is needed: not installed again");
        return;
    }
    // A missing installer does not fail the install. The user hears of it through `notice`, when
    // one is given, and through the log.
    if (!mdac.includeFile) {
        const std::wstring text = L"This program needs Microsoft Data Access Components (MDAC) " +
                                  wanted + L" or later, which this setup does not carry. Get it " +
                                  L"from " + FromUtf8(MdacDownloadUrl) + L" and install it.";
        m_log.Line(text);
        if (notice)
            notice(text);
        return;
    }
    // The installer is looked for among the installed files in the install folder, which is also
    // its working directory.
    const std::wstring program = installFolder + L"\\" + Wide(MdacInstallerName);
    // CreateProcessW may write into the command line buffer, so the data of a mutable string is
    // passed.
    std::wstring line = L"\"" + program + L"\" /q /C:\"setup /QNT\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        installFolder.c_str(), &startup, &process))
        throw ERuntimeFailure{L"the MDAC installer " + program + L" cannot be started: " +
                              ErrorText(GetLastError())};
    // Only the process handle is needed to wait and read the exit code, so the thread handle is
    // closed at once.
    CloseHandle(process.hThread);
    // Waits without a time limit, blocking this install until the installer exits.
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
