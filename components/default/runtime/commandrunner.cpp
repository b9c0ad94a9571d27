/*
 * Carries out a setup's commands on Windows: opening a file or URL through the shell, starting a
 * program and waiting for it, deleting a file, registering a library, and rewriting a text file
 * with replacements. TSetupCommands receives records through Take, plans and schedules the command
 * records, and writes the files of chosen commands into a per-process temporary folder made by
 * extract. Run hands each scheduled command of a stage to RunCommand. FinishBeforeInstall runs the
 * before-install stage once and removes that folder; the destructor removes it as well.
 * RunBeforeUninstall replays the before-uninstall commands kept in the install log. Helpers report
 * failure as false plus a reason string; only a failure that FailsTheInstall accepts becomes
 * ECommandFailure.
 */
#include "commandrunner.h"

#include "containerreader.h"
#include "foldertree.h"
#include "wintext.h"

#include <shlobj.h>
#include <windows.h>

namespace {

// Both separators count. "C:\a\b.exe" gives "C:\a". A bare name such as "setup.exe" gives an empty
// string, which callers read as "no working folder".
std::wstring parentOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// "C:\a\b.txt" gives "b.txt", and a path without a separator comes back whole. A path ending in a
// separator gives an empty name, which extract refuses.
std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Any readable attributes count, so a folder also "exists". A path whose attributes cannot be read
// counts as missing.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// COM for the shell and for libraries that register themselves; balanced on every exit.
class TComScope {
public:
    // The HRESULT is kept so that the destructor pairs CoUninitialize only with a call that
    // succeeded. S_FALSE, for a thread already initialised in this mode, is a success and is
    // balanced too. A failed call, such as a thread in another apartment mode, is left alone.
    TComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~TComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    // Copying is deleted so that one CoInitializeEx can never be balanced twice.
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    HRESULT m_result;
};

// Used only for the command's log line. The empty string covers a value outside the switch.
const wchar_t* stageName(TCommandStage stage) {
    switch (stage) {
    case TCommandStage::AfterCopying:
        return L"after copying";
    case TCommandStage::BeforeInstall:
        return L"before installation";
    case TCommandStage::AfterInstall:
        return L"after installation";
    case TCommandStage::BeforeUninstall:
        return L"before uninstallation";
    }
    return L"";
}

const wchar_t* actionName(TCommandAction action) {
    switch (action) {
    case TCommandAction::Open:
        return L"open";
    case TCommandAction::Execute:
        return L"execute";
    case TCommandAction::Delete:
        return L"delete";
    case TCommandAction::Register:
        return L"register";
    case TCommandAction::ProcessText:
        return L"text processing";
    }
    return L"";
}

// Always eight upper-case hex digits after "0x": 255 gives "0x000000FF". The ten characters and
// the terminator fit in the 16-character buffer.
std::wstring hex(std::uint32_t value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(value));
    return text;
}

// Starts a program and waits for it; its exit code in `code`.
bool startAndWait(const std::wstring& program, const std::wstring& arguments, bool hidden,
                  DWORD& code, std::wstring& error) {
    // The program is quoted so that a path with spaces stays one argument in the command line the
    // child sees. CreateProcessW may write into that buffer, so a mutable string's data() is
    // passed.
    std::wstring line = L"\"" + program + L"\"";
    if (!arguments.empty())
        line += L" " + arguments;
    // The program starts in its own folder. With no folder in the path, it inherits the current
    // one.
    const std::wstring folder = parentOf(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION process{};
    // No handles are inherited. When hidden, CREATE_NO_WINDOW also keeps a console program from
    // opening a console.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        hidden ? CREATE_NO_WINDOW : 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        error = L"cannot start " + program + L": " + ErrorText(GetLastError());
        return false;
    }
    // Only the process handle is needed, for waiting and for the exit code.
    CloseHandle(process.hThread);
    // Waits without a timeout. The install is blocked until the program ends.
    WaitForSingleObject(process.hProcess, INFINITE);
    code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return true;
}

// A 32-bit library through the 32-bit regsvr32 ("/s" silent, "/u" unregister).
bool registerIn32Bit(const std::wstring& path, bool unregister, std::wstring& error) {
    wchar_t folder[MAX_PATH];
    // Returns 0 on a system without a 32-bit folder, and a length of MAX_PATH or more when the
    // path would not fit. Both cases report the same bad-format error the load gave.
    const UINT n = GetSystemWow64DirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        error = L"not a library for this system: " + ErrorText(ERROR_BAD_EXE_FORMAT);
        return false;
    }
    DWORD code = 0;
    const std::wstring tool = std::wstring(folder, n) + L"\\regsvr32.exe";
    // "/s" keeps regsvr32 from showing dialogs, and the library path is quoted for spaces. The
    // tool runs hidden.
    if (!startAndWait(tool, std::wstring(unregister ? L"/s /u \"" : L"/s \"") + path + L"\"", true,
                      code, error))
        return false;
    // regsvr32 signals failure only through a nonzero exit code.
    if (code != 0) {
        error = L"32-bit regsvr32 ended with exit code " + std::to_wstring(code);
        return false;
    }
    return true;
}

// Reads in 64 KiB chunks until ReadFile reports zero bytes, which is end of file. A failing
// ReadFile ends the loop with ok false. FILE_SHARE_READ lets others read the file meanwhile but
// not write it.
bool readWhole(const std::wstring& path, std::string& bytes, std::wstring& error) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = L"cannot read " + path + L": " + ErrorText(GetLastError());
        return false;
    }
    bytes.clear();
    char buffer[65536];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr)) && n > 0)
        bytes.append(buffer, n);
    // Taken before CloseHandle, which may change the last error.
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok)
        error = L"cannot read " + path + L": " + ErrorText(code);
    return ok;
}

// Replaces a file's bytes through a temporary file renamed into place; its attributes stay.
bool rewrite(const std::wstring& path, const std::string& bytes, std::wstring& error) {
    // The temporary file sits next to the target, so MoveFileExW only renames it within one
    // volume. For example, "a.ini" in process 420 becomes "a.ini.~vx420".
    const std::wstring temp = path + L".~vx" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // A short write counts as failure, just like a failed WriteFile or CreateFileW.
    const bool ok = h != INVALID_HANDLE_VALUE &&
                    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // Taken before CloseHandle can change it. It is replaced later if the move fails.
    DWORD code = GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    // Attributes are read before the replace and cleared at the next step, so that a read-only
    // target can be replaced. They are put back whether the move succeeds or fails.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (ok) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            if (attributes != INVALID_FILE_ATTRIBUTES)
                SetFileAttributesW(path.c_str(), attributes);
            return true;
        }
        code = GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesW(path.c_str(), attributes);
    }
    // Every failure path ends here, so the temporary file never stays behind.
    DeleteFileW(temp.c_str());
    error = L"cannot write " + path + L": " + ErrorText(code);
    return false;
}

// Decoding and encoding use the command's code page, or the system ANSI page when it is 0.
// ProcessText returns one of four outcomes. Only Changed rewrites the file. Unchanged is a success
// with a log line, and the other two fail with a reason naming the code page.
bool processText(const TPlanCommand& c, TProgressLog& log, std::wstring& error) {
    const std::wstring path = Wide(c.target);
    std::string bytes;
    if (!readWhole(path, bytes, error))
        return false;
    const UINT codePage = c.codePage ? c.codePage : CP_ACP;
    std::string out;
    switch (ProcessText(
        bytes, c.replacements,
        [codePage](std::string_view text) { return DecodeAnsi16(codePage, text); },
        [codePage](std::u16string_view text, std::string& encoded) {
            return EncodeAnsi16(codePage, text, encoded);
        },
        out)) {
    case TTextProcessing::Unchanged:
        log.Line(L"Nothing to replace in " + path);
        return true;
    case TTextProcessing::NotText:
        error = path + L" is not text of code page " + std::to_wstring(codePage);
        return false;
    case TTextProcessing::NotEncodable:
        error = L"a replacement in " + path + L" cannot be written in code page " +
                std::to_wstring(codePage);
        return false;
    case TTextProcessing::Changed:
        break;
    }
    if (!rewrite(path, out, error))
        return false;
    log.Line(L"Text processed: " + path);
    return true;
}

// COM stays initialised for the whole call because shell handlers may need it. SEE_MASK_NOASYNC
// makes ShellExecuteExW finish its work before returning, that is, before the COM scope ends.
// SEE_MASK_FLAG_NO_UI suppresses error dialogs, so failures arrive only through GetLastError. A
// URL gets no working folder.
bool openTarget(const TPlanCommand& c, TProgressLog& log, std::wstring& error) {
    TComScope com;
    const std::wstring target = Wide(c.target);
    const std::wstring arguments = Wide(c.arguments);
    const std::wstring folder = c.url ? std::wstring() : parentOf(target);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = c.hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        error = L"cannot open " + target + L": " + ErrorText(GetLastError());
        return false;
    }
    log.Line(L"Opened: " + target);
    return true;
}

// A missing file is a success with a log line. Attributes are cleared so that a read-only file can
// be deleted, and they are restored if the delete still fails.
bool deleteTarget(const std::wstring& path, TProgressLog& log, std::wstring& error) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        log.Line(L"Nothing to delete: " + path);
        return true;
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) {
        const DWORD code = GetLastError();
        SetFileAttributesW(path.c_str(), attributes);
        error = L"cannot delete " + path + L": " + ErrorText(code);
        return false;
    }
    log.Line(L"Deleted: " + path);
    return true;
}

} // namespace

// LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own folder the first place searched for its
// dependencies. COM is initialised around the entry call. The library is freed right after the
// call, before the HRESULT is examined.
bool RegisterServer(const std::wstring& path, bool unregister, std::wstring& error) {
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    TComScope com;
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        const DWORD code = GetLastError();
        if (code == ERROR_BAD_EXE_FORMAT)
            return registerIn32Bit(path, unregister, error);
        error = L"cannot load " + path + L": " + ErrorText(code);
        return false;
    }
    using TEntry = HRESULT(STDAPICALLTYPE*)();
    // The cast goes through a plain function pointer type to turn GetProcAddress's result into the
    // entry's signature.
    const auto call =
        reinterpret_cast<TEntry>(reinterpret_cast<void (*)()>(GetProcAddress(library, entry)));
    if (!call) {
        FreeLibrary(library);
        error = path + L" has no " + FromUtf8(entry);
        return false;
    }
    const HRESULT result = call();
    FreeLibrary(library);
    if (FAILED(result)) {
        // A failure code is shown as its raw HRESULT in hex, for example "0x000000FF" for 255.
        error = FromUtf8(entry) + L" of " + path + L" failed: " + hex(std::uint32_t(result));
        return false;
    }
    return true;
}

// Every command is logged first, with its stage, action, target and arguments. A URL target takes
// its own branch before the action switch. A register command here always registers and never
// unregisters. An exit code is only logged, so Execute fails only when the program cannot start.
bool RunCommand(const TPlanCommand& c, TProgressLog& log, std::wstring& error) {
    const std::wstring target = Wide(c.target);
    log.Line(L"Command (" + std::wstring(stageName(c.stage)) + L"): " + actionName(c.action) +
             L" " + target + (c.arguments.empty() ? L"" : L" " + Wide(c.arguments)));
    if (c.url) {
        // A URL opens in the browser, whether the command opens or executes it.
        if (c.action == TCommandAction::Open || c.action == TCommandAction::Execute)
            return openTarget(c, log, error);
        error =
            std::wstring(L"a URL cannot be the target of ") + actionName(c.action) + L": " + target;
        return false;
    }
    switch (c.action) {
    case TCommandAction::Open:
        return openTarget(c, log, error);
    case TCommandAction::Execute: {
        DWORD code = 0;
        if (!startAndWait(target, Wide(c.arguments), c.hidden, code, error))
            return false;
        log.Line(L"Exit code " + std::to_wstring(code) + L": " + target);
        return true;
    }
    case TCommandAction::Delete:
        return deleteTarget(target, log, error);
    case TCommandAction::Register:
        // Passes false for unregister, so this path only ever calls DllRegisterServer.
        if (!RegisterServer(target, false, error))
            return false;
        log.Line(L"Registered: " + target);
        return true;
    case TCommandAction::ProcessText:
        return processText(c, log, error);
    }
    return false;
}

void NotifyFileTypesChanged(TProgressLog& log) {
    // SHCNE_ASSOCCHANGED tells the shell that file associations changed, so it refreshes them.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    log.Line(L"File types changed; the shell was told.");
}

TSetupCommands::TSetupCommands(TProgressLog& log, const TInstallPlanner& planner, unsigned codePage)
    : m_log(log), m_planner(planner), m_codePage(codePage) {}

// Runs even if FinishBeforeInstall was never called or threw, so the extracted files never outlive
// the object.
TSetupCommands::~TSetupCommands() {
    removeFolder();
}

// A command record is planned, marked chosen by its package and scheduled. A plan without a target
// is logged by ID and dropped, but the record still counts as used. Any other record is used only
// when the schedule names a command owning it as its file. False hands the record back to the
// caller. TPlanError is rethrown as ECommandFailure with the same message.
bool TSetupCommands::Take(const TContainerRecord& record, TContainerReader& reader) {
    try {
        if (record.kind == TRecordKind::Command) {
            std::optional<TPlanCommand> command = PlanCommand(m_planner, record, m_codePage);
            if (!command) {
                m_log.Line(L"Command without a target left out: ID " +
                           FromUtf8(record.Value("ID")));
                return true;
            }
            command->chosen = m_planner.IsChosen(command->packageId);
            m_schedule.Add(std::move(*command));
            return true;
        }
        // The file is written only for a chosen command. Otherwise it is skipped, yet the record
        // is still reported as used.
        if (TPlanCommand* owner = m_schedule.FileOwner(record)) {
            if (owner->chosen)
                extract(*owner, record, reader);
            return true; // the content of a file not chosen is skipped by the next record
        }
    } catch (const TPlanError& e) {
        throw ECommandFailure(e.message);
    }
    return false;
}

void TSetupCommands::extract(TPlanCommand& command, const TContainerRecord& record,
                             TContainerReader& reader) {
    // Made lazily on the first extracted file. The suffix counts up from 1 past folders that
    // already exist, so two runs in one process never share a folder. Any other CreateDirectoryW
    // error throws.
    if (m_folder.empty()) {
        // A folder of this install's own below the temporary folder, never the shared root.
        wchar_t temp[MAX_PATH];
        const DWORD n = GetTempPathW(MAX_PATH, temp);
        // GetTempPathW returns the needed size when the buffer is too small, so n >= MAX_PATH
        // means the path does not fit.
        if (n == 0 || n >= MAX_PATH)
            throw ECommandFailure(ToUtf8(L"no temporary folder: " + ErrorText(GetLastError())));
        for (int i = 1;; ++i) {
            const std::wstring folder = std::wstring(temp, n) + L"vx" +
                                        std::to_wstring(GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(i);
            if (CreateDirectoryW(folder.c_str(), nullptr)) {
                m_folder = folder;
                break;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw ECommandFailure(ToUtf8(L"cannot create the folder " + folder + L": " +
                                             ErrorText(GetLastError())));
        }
    }
    std::wstring name = fileNameOf(Wide(m_planner.Decode(record.Value("DESTINATION"))));
    if (name.empty())
        throw ECommandFailure("no file name in the file of command " + record.Value("ID"));
    // Two commands' files of the same name: the later one gets a folder named after its command.
    std::wstring path = m_folder + L"\\" + name;
    // For example, a second "setup.exe" belonging to command 7 goes to "<folder>\7\setup.exe".
    if (exists(path)) {
        const std::wstring folder = m_folder + L"\\" + std::to_wstring(command.id);
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\" + name;
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw ECommandFailure(ToUtf8(L"cannot write " + path + L": " + ErrorText(GetLastError())));
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    DWORD code = 0;
    try {
        // ReadContent returns 0 at the end of the file's content, which ends the loop. An
        // exception from the reader closes the handle before it propagates.
        while (std::size_t n = reader.ReadContent(buffer.data(), buffer.size())) {
            DWORD written = 0;
            if (!WriteFile(h, buffer.data(), DWORD(n), &written, nullptr) || written != n) {
                ok = false;
                code = GetLastError();
                break;
            }
        }
    } catch (...) {
        CloseHandle(h);
        throw;
    }
    CloseHandle(h);
    if (!ok)
        throw ECommandFailure(ToUtf8(L"cannot write " + path + L": " + ErrorText(code)));
    // The command now points at the extracted copy, so RunCommand runs that copy instead of the
    // path from the plan. hasFile records that a file was extracted.
    command.target = Utf16(path);
    command.hasFile = true;
}

// The flag is set before running, so a call that throws is not repeated by a later call. The
// folder is removed both after success and after a throw.
bool TSetupCommands::FinishBeforeInstall() {
    if (m_beforeInstallDone)
        return false;
    m_beforeInstallDone = true;
    try {
        Run(TCommandStage::BeforeInstall);
    } catch (...) {
        removeFolder();
        throw;
    }
    removeFolder();
    return true;
}

// Runs the stage's commands in schedule order. After a successful non-URL register, `registered`
// receives the library path. A failure throws as UTF-8 only when FailsTheInstall says so.
// Otherwise it is logged and the loop goes on to the next command.
void TSetupCommands::Run(TCommandStage stage,
                         const std::function<void(const std::wstring&)>& registered) {
    for (const TPlanCommand& command : m_schedule.Stage(stage)) {
        std::wstring error;
        if (RunCommand(command, m_log, error)) {
            if (registered && command.action == TCommandAction::Register && !command.url)
                registered(Wide(command.target));
            continue;
        }
        if (FailsTheInstall(command))
            throw ECommandFailure(ToUtf8(error));
        m_log.Line(L"Command failed, the install goes on: " + error);
    }
}

// Clearing m_folder makes later calls, including the destructor's, do nothing. A later extract
// then makes a fresh folder.
void TSetupCommands::removeFolder() {
    if (m_folder.empty())
        return;
    // Passes TLockedEntries::RemoveAtRestart for entries that RemoveTree cannot remove now.
    RemoveTree(m_folder, TLockedEntries::RemoveAtRestart);
    m_folder.clear();
}

// Only log entries of kind Command at the BeforeUninstall stage run, in log order. A failure is
// logged and never stops the loop.
void RunBeforeUninstall(const std::vector<TLogEntry>& entries, TProgressLog& log) {
    for (const TLogEntry& e : entries) {
        if (e.kind != TLogKind::Command || e.command.stage != TCommandStage::BeforeUninstall)
            continue;
        std::wstring error;
        if (!RunCommand(e.command, log, error))
            log.Line(L"Command failed, the uninstall goes on: " + error);
    }
}
