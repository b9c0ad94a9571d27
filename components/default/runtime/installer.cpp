/*
 * Runs one install of a setup container and can undo it. TInstaller first reads the whole setup to
 * refuse what this machine cannot take, asks the SQL Server about the databases, and picks the
 * installation folder. It then streams the records in order: folders, files, shortcuts and
 * registry keys are applied here, and commands, databases, BDE aliases, MDAC and COM+ go to their
 * own helpers. Each change goes into m_changes with what undoing it needs. On any exception Run
 * rolls back in reverse order; on success commit deletes the moved-aside originals. The silent
 * entry points wrap this, and the uninstall walks the written install log backwards.
 */
#include "installer.h"

#include "certificatetable.h"
#include "commandrunner.h"
#include "complusinstall.h"
#include "containerreader.h"
#include "databaseinstall.h"
#include "foldertree.h"
#include "installlog.h"
#include "installplan.h"
#include "readererror.h"
#include "runtimeinstall.h"
#include "volumereader.h"
#include "wintext.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

// A failure carrying the text to log; Run catches it, rolls back and returns SetupExit::Failed.
struct EInstallFailure {
    std::wstring message;
};

// The user cancelled: rolled back like a failure, with its own exit code.
struct EInstallCancelled {};

// The default code is GetLastError() taken at the call, so callers that make other API calls first
// save the code and pass it, as moveAside and file() do.
[[noreturn]] void failWin32(const std::wstring& what, DWORD code = GetLastError()) {
    throw EInstallFailure{what + L": " + ErrorText(code)};
}

// Everything before the last backslash or slash: C:\App\a.dll gives C:\App, C:\a gives C:, and a
// name with no separator gives an empty string.
std::wstring parentOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring withoutTrailingSlash(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

// Paths and registry names compare without regard to case.
std::wstring upper(std::wstring text) {
    // Uppercases in place by the user locale's rules; the check keeps a zero-length buffer from
    // being passed.
    if (!text.empty())
        CharUpperBuffW(text.data(), DWORD(text.size()));
    return text;
}

bool sameFolder(const std::wstring& a, const std::wstring& b) {
    return upper(withoutTrailingSlash(a)) == upper(withoutTrailingSlash(b));
}

// The special folders behind the path macros (docs/install.md).
struct TSpecialFolder {
    const char16_t* macro;
    int csidl;
};
// A macro maps to one folder, but one folder may have two macros: <SENTTO> and <SENT_TO> both give
// CSIDL_SENDTO.
constexpr TSpecialFolder SpecialFolders[] = {
    {u"<PROGRAMS>", CSIDL_PROGRAMS},
    {u"<DESKTOP>", CSIDL_DESKTOPDIRECTORY},
    {u"<SYSTEM>", CSIDL_SYSTEM},
    {u"<START_MENU>", CSIDL_STARTMENU},
    {u"<COMMON_DESKTOP>", CSIDL_COMMON_DESKTOPDIRECTORY},
    {u"<COMMON_START_MENU>", CSIDL_COMMON_STARTMENU},
    {u"<COMMON_PROGRAMS>", CSIDL_COMMON_PROGRAMS},
    {u"<COMMON_STARTUP>", CSIDL_COMMON_STARTUP},
    {u"<COMMON_FILES>", CSIDL_PROGRAM_FILES_COMMON},
    {u"<FONTS>", CSIDL_FONTS},
    {u"<PROGRAM_FILES>", CSIDL_PROGRAM_FILES},
    {u"<APPLICATION_DATA>", CSIDL_APPDATA},
    {u"<FAVORITES>", CSIDL_FAVORITES},
    {u"<SENTTO>", CSIDL_SENDTO},
    {u"<SENT_TO>", CSIDL_SENDTO},
    {u"<STARTUP>", CSIDL_STARTUP},
    {u"<TEMPLATES>", CSIDL_TEMPLATES},
    {u"<WINDOWS>", CSIDL_WINDOWS},
};

// Each macro gets a value only when the shell returns its path; CSIDL_FLAG_CREATE makes a missing
// folder first. A macro whose lookup fails gets no value from here.
void setSpecialFolders(TInstallPlanner& planner, const std::wstring& setupPath) {
    wchar_t buffer[MAX_PATH];
    for (const TSpecialFolder& f : SpecialFolders) {
        if (SUCCEEDED(SHGetFolderPathW(nullptr, f.csidl | CSIDL_FLAG_CREATE, nullptr, 0, buffer)))
            planner.SetFolder(f.macro, Utf16(buffer));
    }
    // GetTempPathW returns the length without the terminator, or the needed size when the buffer
    // is too small, hence n < MAX_PATH.
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    if (n > 0 && n < MAX_PATH)
        planner.SetFolder(u"<TEMP>", Utf16(std::wstring(buffer, n)));
    planner.SetFolder(u"<SETUP_SOURCE>", Utf16(parentOf(setupPath)));
}

// Local MS-DOS date and time to a file time (UTC).
bool dosTimeToFileTime(std::uint32_t dos, FILETIME& out) {
    // The high 16 bits are the DOS date and the low 16 the time. If either conversion fails the
    // result is false, and file() then neither compares times nor sets one.
    FILETIME local;
    return DosDateTimeToFileTime(WORD(dos >> 16), WORD(dos & 0xFFFF), &local) &&
           LocalFileTimeToFileTime(&local, &out);
}

// Everything the install changed, in order, with what rollback needs.
struct TChange {
    // The kind decides what rollback does, and the whole entry is what the install log stores for
    // the uninstall.
    TLogEntry entry;
    std::wstring backup;   // File, Shortcut: the file it replaced, moved aside
    bool logged = true;    // written to the install log (false: uninstaller, log itself)
    bool hadValue = false; // Value: the value existed before
    // Value only: the type and bytes before the write, put back by rollback when hadValue is set.
    DWORD oldType = 0;
    std::vector<BYTE> oldData;
};

// Holds the state of one install run. Run calls install(), and any exception it throws turns into
// a rollback of m_changes. The counters and caches are never reset, so one object serves one run.
class TInstaller {
public:
    // The request is held by reference and must outlive the installer; m_setup copies the setup
    // path.
    TInstaller(const TInstallRequest& request, TInstallObserver& observer, TProgressLog& log)
        : m_request(request), m_setup(request.setupPath), m_observer(observer), m_log(log) {}

    int Run();

private:
    void install();
    // Called between records and pieces of work; the EInstallCancelled it throws reaches Run,
    // which rolls back and returns SetupExit::Cancelled.
    void checkCancel() {
        if (m_observer.CancelRequested())
            throw EInstallCancelled{};
    }
    void ensureFolder(const std::wstring& path);
    void folder(const TPlanFolder& f);
    void file(const TPlanFile& f, TContainerReader& reader);
    void shortcut(const TPlanShortcut& s);
    void registry(const TPlanRegistryKey& k);
    bool tryMoveAside(const std::wstring& path, std::wstring& backup, DWORD& error);
    std::wstring moveAside(const std::wstring& path);
    TVolumeLocator locator();
    void chooseFolder(const TInstallPlanner& planner);
    void takeOverPreviousFolder();
    std::vector<TLogEntry> installLogEntries() const;
    std::uint64_t installedBytes(std::uint32_t imageSize) const;
    void writeUninstaller(std::uint32_t imageSize);
    void writeInstallLog();
    void rollback();
    void commit();

    const TInstallRequest& m_request;
    std::wstring m_setup;
    TInstallObserver& m_observer;
    TProgressLog& m_log;
    std::wstring m_installFolder;
    // The folder of the installed product when this install goes elsewhere: its install log
    // is taken over (docs/install.md, "Installing again").
    std::wstring m_previousFolder;
    // The entries of the previous folder's install log; they come first in the new log.
    std::vector<TLogEntry> m_previousEntries;
    std::map<std::string, std::string> m_located; // volumes the observer located, by the missing
    std::vector<TChange> m_changes;
    // Set when a file in use was scheduled to be replaced at restart; Run then returns
    // SetupExit::Restart.
    bool m_restart = false;
    bool m_fileTypes = false; // a file type key changed: the shell is told at the end
    // Shared by backup and temporary file names and only ever incremented, so no two names made in
    // one run repeat.
    int m_temp = 0;
    std::uint64_t m_done = 0;  // content bytes handled, for the progress
    std::uint64_t m_total = 0; // content bytes of the chosen packages
    // Declared after m_log and m_observer, so both references are already bound when this member
    // is built from them.
    TDatabaseInstall m_databases{m_log, m_observer};
};

// Renames path to a free name beside it, e.g. app.exe becomes app.exe.~vx1234-7 for process 1234
// and the seventh name. The read-only bit is cleared for the move, and the old attributes go back
// onto whichever name holds the file. On failure the error is returned, backup is emptied and the
// result is false.
bool TInstaller::tryMoveAside(const std::wstring& path, std::wstring& backup, DWORD& error) {
    // Skips names that already exist, such as ones left by an earlier run that had the same
    // process id.
    do {
        backup = path + L".~vx" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++m_temp);
    } while (exists(backup));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (MoveFileExW(path.c_str(), backup.c_str(), 0)) {
        SetFileAttributesW(backup.c_str(), attributes);
        return true;
    }
    error = GetLastError();
    SetFileAttributesW(path.c_str(), attributes);
    backup.clear();
    return false;
}

// The throwing form, for callers where a file that cannot be moved must stop the install.
std::wstring TInstaller::moveAside(const std::wstring& path) {
    std::wstring backup;
    DWORD error = 0;
    if (!tryMoveAside(path, backup, error))
        failWin32(L"cannot move aside " + path, error);
    return backup;
}

// Creates path and any missing parents, recording a Folder change for each one created, parents
// first, so the reverse rollback removes children before parents. A file standing at the path
// fails the install; a folder that already exists is left unrecorded.
void TInstaller::ensureFolder(const std::wstring& path) {
    if (path.empty())
        return;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw EInstallFailure{L"not a folder: " + path};
        return;
    }
    // A drive or share root either exists or cannot be made.
    const std::wstring parent = parentOf(path);
    // Recursion stops at a drive and at a path without a backslash. For C:\A\B, the parent C:\A is
    // ensured, and its parent C: is not.
    if (!parent.empty() && parent.back() != L':' && parent.find(L'\\') != std::wstring::npos)
        ensureFolder(parent);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        failWin32(L"cannot create the folder " + path);
    TChange c;
    c.entry.kind = TLogKind::Folder;
    c.entry.path = path;
    m_changes.push_back(std::move(c));
    m_log.Line(L"Folder created: " + path);
}

void TInstaller::folder(const TPlanFolder& f) {
    const std::wstring path = Wide(f.path);
    ensureFolder(path);
    // The option belongs to the folder the record names, and only when this install made it.
    for (TChange& c : m_changes)
        if (c.entry.kind == TLogKind::Folder &&
            CompareStringOrdinal(c.entry.path.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL)
            c.entry.option = int(f.option);
    // The flags are added to the folder's current attributes, whether or not this install made the
    // folder.
    if (f.readOnly || f.hidden) {
        DWORD a = GetFileAttributesW(path.c_str());
        if (f.readOnly)
            a |= FILE_ATTRIBUTE_READONLY;
        if (f.hidden)
            a |= FILE_ATTRIBUTE_HIDDEN;
        SetFileAttributesW(path.c_str(), a);
    }
}

// A file on disk is kept when the record says Never, or when it says AskWhenNewer, the disk copy
// is newer and the observer declines. Otherwise the content is streamed to a temporary file in the
// target folder, the old file is moved aside, and the temporary is renamed into place. Returning
// early leaves this record's content unread in the reader.
void TInstaller::file(const TPlanFile& f, TContainerReader& reader) {
    const std::wstring path = Wide(f.path);
    m_observer.Step(path);
    ensureFolder(parentOf(path));
    FILETIME time{};
    // Without a DOS time, or when it does not convert, the newer-file test is off and the written
    // file keeps its own write time.
    const bool hasTime = f.dosTime && dosTimeToFileTime(*f.dosTime, time);
    WIN32_FILE_ATTRIBUTE_DATA existing;
    const bool present = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &existing);
    if (present && (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw EInstallFailure{L"a folder stands where the file goes: " + path};
    if (present && f.replace == TReplaceOption::Never) {
        m_log.Line(L"File kept (never replaced): " + path);
        return;
    }
    // Asks only when the disk copy is strictly newer; without a record time the file is replaced
    // without asking.
    if (present && f.replace == TReplaceOption::AskWhenNewer && hasTime &&
        CompareFileTime(&existing.ftLastWriteTime, &time) > 0 && !m_observer.ReplaceNewer(path)) {
        m_log.Line(L"File kept (the one on disk is newer): " + path);
        return;
    }

    // Written beside its place under a temporary name, then renamed into place.
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    // CREATE_NEW fails with ERROR_FILE_EXISTS on a name already taken, and the counter then moves
    // on until a name is free; any other error stops the install.
    while (h == INVALID_HANDLE_VALUE) {
        temp = parentOf(path) + L"\\~vx" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++m_temp) + L".tmp";
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            failWin32(L"cannot write " + path);
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    DWORD code = 0;
    try {
        // ReadContent returns 0 at the end of this record's content. Progress and cancellation are
        // checked after each 64 KiB chunk.
        while (std::size_t n = reader.ReadContent(buffer.data(), buffer.size())) {
            DWORD written = 0;
            if (!WriteFile(h, buffer.data(), DWORD(n), &written, nullptr) || written != n) {
                ok = false;
                code = GetLastError();
                break;
            }
            m_done += n;
            m_observer.Progress(m_done, m_total);
            if (m_observer.CancelRequested()) {
                CloseHandle(h);
                DeleteFileW(temp.c_str());
                throw EInstallCancelled{};
            }
        }
    } catch (...) {
        CloseHandle(h);
        DeleteFileW(temp.c_str());
        throw;
    }
    // The record's time goes onto the open handle before it closes; a failed SetFileTime is
    // ignored.
    if (ok && hasTime)
        SetFileTime(h, nullptr, nullptr, &time);
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(temp.c_str());
        failWin32(L"cannot write " + path, code);
    }

    TChange c;
    c.entry.kind = TLogKind::File;
    c.entry.path = path;
    // A file not marked for uninstall stays out of the install log, but rollback still undoes it.
    c.logged = f.uninstall;
    if (present) {
        DWORD err = 0;
        // The existing file is moved aside before the rename; rollback puts it back and commit
        // deletes it.
        if (!tryMoveAside(path, c.backup, err)) {
            // When the file is locked, the new content is scheduled to replace it at restart, and
            // no change is recorded for it.
            if ((err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED) &&
                MoveFileExW(temp.c_str(), path.c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
                // In use: replaced at the next restart.
                m_restart = true;
                m_log.Line(L"File in use, replaced at the next restart: " + path);
                return;
            }
            DeleteFileW(temp.c_str());
            failWin32(L"cannot replace " + path, err);
        }
    }
    // If the rename fails, the moved-aside file goes back to its place so the path holds what it
    // held before, and no change is recorded.
    if (!MoveFileExW(temp.c_str(), path.c_str(), 0)) {
        const DWORD err = GetLastError();
        DeleteFileW(temp.c_str());
        if (!c.backup.empty())
            MoveFileExW(c.backup.c_str(), path.c_str(), 0);
        failWin32(L"cannot write " + path, err);
    }
    // Recorded only once the file is in place, so rollback deletes it and restores the backup.
    m_changes.push_back(std::move(c));
    DWORD attributes = 0;
    if (f.readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (f.hidden)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // The attributes are set outright, so a file with neither flag becomes FILE_ATTRIBUTE_NORMAL.
    SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    m_log.Line(L"File installed: " + path);
    // A failed registration throws after the change is recorded, so rollback still deletes the
    // file; registered is still false then, so rollback does not unregister it.
    if (f.registerServer) {
        std::wstring error;
        if (!RegisterServer(path, false, error))
            throw EInstallFailure{L"cannot register " + path + L": " + error};
        m_changes.back().entry.registered = true; // unregistered by rollback and uninstall
        m_log.Line(L"Registered: " + path);
    }
}

// Writes either an Internet shortcut as a text file or a shell link through IShellLinkW, after
// moving any existing file aside.
void TInstaller::shortcut(const TPlanShortcut& s) {
    const std::wstring path = Wide(s.path);
    m_observer.Step(path);
    ensureFolder(parentOf(path));
    TChange c;
    c.entry.kind = TLogKind::Shortcut;
    c.entry.path = path;
    if (exists(path))
        c.backup = moveAside(path);
    m_changes.push_back(c); // rollback removes a half-written shortcut too
    if (s.url) {
        // The .url text is an [InternetShortcut] section with URL and optional IconFile and
        // IconIndex lines, in UTF-8 with CRLF line ends.
        std::string text = "[InternetShortcut]\r\nURL=" + ToUtf8(Wide(s.target)) + "\r\n";
        if (!s.iconFile.empty())
            text += "IconFile=" + ToUtf8(Wide(s.iconFile)) +
                    "\r\nIconIndex=" + std::to_string(s.iconIndex) + "\r\n";
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool ok = h != INVALID_HANDLE_VALUE &&
                        WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) &&
                        written == text.size();
        // Read before CloseHandle, which could change the last error.
        const DWORD err = GetLastError();
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        if (!ok)
            failWin32(L"cannot write the shortcut " + path, err);
    } else {
        // Needs COM on this thread, which RunInstall sets up; a failed HRESULT is passed as the
        // code that ErrorText turns into text.
        IShellLinkW* link = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&link));
        if (FAILED(hr))
            failWin32(L"cannot create the shortcut " + path, DWORD(hr));
        // The setters' results are not checked; only QueryInterface and Save decide failure.
        link->SetPath(Wide(s.target).c_str());
        if (!s.arguments.empty())
            link->SetArguments(Wide(s.arguments).c_str());
        if (!s.workingFolder.empty())
            link->SetWorkingDirectory(Wide(s.workingFolder).c_str());
        if (!s.iconFile.empty())
            link->SetIconLocation(Wide(s.iconFile).c_str(), s.iconIndex);
        IPersistFile* file = nullptr;
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr)) {
            hr = file->Save(path.c_str(), TRUE);
            file->Release();
        }
        link->Release();
        if (FAILED(hr))
            failWin32(L"cannot write the shortcut " + path, DWORD(hr));
    }
    m_log.Line(L"Shortcut created: " + path);
}

// Creates the key one level at a time, so each level that did not exist becomes a Key change of
// its own. For Software\A\B where only Software exists, Software\A and then Software\A\B are
// recorded. The deepest handle receives the values, and each value's old type and data are kept
// for rollback.
void TInstaller::registry(const TPlanRegistryKey& k) {
    const std::wstring rootName = FromUtf8(k.root);
    HKEY root = RegistryRoot(rootName);
    const std::wstring key = Wide(k.key);
    m_observer.Step(rootName + L"\\" + key);
    const std::size_t changesBefore = m_changes.size();
    // Each level of the path, so that uninstall removes every key this install created.
    HKEY h = nullptr;
    std::size_t start = 0;
    // level is the prefix up to each backslash, then the whole key. An empty level, from a leading
    // backslash, or one ending in a backslash, from doubled separators, is skipped.
    for (;;) {
        const std::size_t slash = key.find(L'\\', start);
        const std::wstring level = key.substr(0, slash);
        if (!level.empty() && level.back() != L'\\') {
            HKEY next = nullptr;
            DWORD disposition = 0;
            const LONG rc = RegCreateKeyExW(root, level.c_str(), 0, nullptr, 0,
                                            KEY_READ | KEY_WRITE, nullptr, &next, &disposition);
            if (rc != ERROR_SUCCESS)
                failWin32(L"cannot create the registry key " + rootName + L"\\" + level, DWORD(rc));
            if (disposition == REG_CREATED_NEW_KEY) {
                TChange c;
                c.entry.kind = TLogKind::Key;
                c.entry.root = rootName;
                c.entry.path = level;
                m_changes.push_back(std::move(c));
            }
            if (h)
                RegCloseKey(h);
            h = next;
        }
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    // An empty key, or one made only of separators, opened nothing.
    if (!h)
        throw EInstallFailure{L"registry record without a key below " + rootName};
    for (const TRegistryData& v : k.values) {
        const std::wstring name = Wide(v.name);
        TChange c;
        c.entry.kind = TLogKind::Value;
        c.entry.root = rootName;
        c.entry.path = key;
        c.entry.name = name;
        DWORD size = 0;
        // The first query only asks for the size; the second reads the bytes, and the resize trims
        // to what came back.
        if (RegQueryValueExW(h, name.c_str(), nullptr, &c.oldType, nullptr, &size) ==
            ERROR_SUCCESS) {
            c.hadValue = true;
            c.oldData.resize(size);
            RegQueryValueExW(h, name.c_str(), nullptr, &c.oldType, c.oldData.data(), &size);
            c.oldData.resize(size);
        }
        const LONG rc =
            RegSetValueExW(h, name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size()));
        // Values written earlier by this record are already recorded, so rollback still restores
        // them after this failure.
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(h);
            failWin32(L"cannot write the registry value " + rootName + L"\\" + key + L"\\" + name,
                      DWORD(rc));
        }
        m_changes.push_back(std::move(c));
    }
    RegCloseKey(h);
    // The shell is told only when this record changed something under a file type key.
    m_fileTypes =
        m_fileTypes || (m_changes.size() != changesBefore && IsFileTypeKey(k.root, k.key));
    m_log.Line(L"Registry key written: " + rootName + L"\\" + key);
}

// The uninstaller is the first imageSize bytes of the setup executable, written under
// UninstallerName in the installation folder. It is recorded unlogged before writing, so rollback
// removes it or puts back the file it replaced.
void TInstaller::writeUninstaller(std::uint32_t imageSize) {
    const std::wstring path = m_installFolder + L"\\" + UninstallerName;
    HANDLE in = CreateFileW(m_setup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        failWin32(L"cannot read " + m_setup);
    std::vector<char> image(imageSize);
    DWORD got = 0;
    // A short read fails the install, because the whole image is needed.
    const bool ok = ReadFile(in, image.data(), imageSize, &got, nullptr) && got == imageSize;
    CloseHandle(in);
    if (!ok)
        failWin32(L"cannot read " + m_setup);
    // Cut from a signed setup, the image names the setup's signature: point it back at its own.
    RestoreImageSignature(image);
    TChange c;
    c.entry.kind = TLogKind::File;
    c.entry.path = path;
    c.logged = false;
    if (exists(path))
        c.backup = moveAside(path);
    m_changes.push_back(c);
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool wrote = out != INVALID_HANDLE_VALUE &&
                       WriteFile(out, image.data(), imageSize, &written, nullptr) &&
                       written == imageSize;
    const DWORD err = GetLastError();
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!wrote)
        failWin32(L"cannot write " + path, err);
}

// The install log after this install: the taken-over log of the previous folder, the log that
// was in the installation folder, then what this install made; each entry once.
std::vector<TLogEntry> TInstaller::installLogEntries() const {
    std::vector<TLogEntry> entries;
    std::set<std::wstring> seen;
    // The keys join kind, root, path and name in upper case, so the first entry wins and later
    // ones that differ only in case are dropped. A file that the earlier install logged and this
    // one wrote again appears once, at its earlier place.
    const auto add = [&](const TLogEntry& e) {
        // A command is the same command when its whole line is; anything else by what it names.
        const std::wstring key = e.kind == TLogKind::Command
                                     ? FromUtf8(FormatLogEntry(e))
                                     : std::to_wstring(int(e.kind)) + L"\t" + upper(e.root) +
                                           L"\t" + upper(e.path) + L"\t" + upper(e.name);
        if (seen.insert(key).second)
            entries.push_back(e);
    };
    for (const TLogEntry& e : m_previousEntries)
        add(e);
    std::vector<TLogEntry> earlier;
    ReadInstallLog(m_installFolder + L"\\" + InstallLogName, earlier);
    for (const TLogEntry& e : earlier)
        add(e);
    // The uninstaller, the log itself and files not marked for uninstall are unlogged and left
    // out.
    for (const TChange& c : m_changes)
        if (c.logged)
            add(c.entry);
    return entries;
}

// The size of the installation: the files its log lists, as they are now, and the uninstaller.
std::uint64_t TInstaller::installedBytes(std::uint32_t imageSize) const {
    std::uint64_t bytes = imageSize;
    for (const TLogEntry& e : installLogEntries()) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Files that no longer exist add nothing. The two halves of the size join, e.g. high 1 and
        // low 5 give 4294967301.
        if (e.kind == TLogKind::File &&
            GetFileAttributesExW(e.path.c_str(), GetFileExInfoStandard, &data))
            bytes += std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    return bytes;
}

void TInstaller::writeInstallLog() {
    const std::wstring path = m_installFolder + L"\\" + InstallLogName;
    // Installing again keeps what the earlier install made.
    const std::vector<TLogEntry> entries = installLogEntries();
    // The entries are gathered first, because installLogEntries reads the earlier log at the path
    // that is moved aside next. The log's own change is unlogged, so rollback puts the earlier log
    // back.
    TChange self;
    self.entry.kind = TLogKind::File;
    self.entry.path = path;
    self.logged = false;
    self.backup = exists(path) ? moveAside(path) : std::wstring();
    m_changes.push_back(self);
    if (!WriteInstallLog(path, entries))
        failWin32(L"cannot write the install log " + path);
}

// Undoes in reverse: the databases first, then the BDE aliases and COM+ applications through their
// helpers, then the recorded changes from last to first. Failures of the plain changes are
// ignored. m_changes is emptied at the end.
void TInstaller::rollback() {
    // The databases were made after everything else but the uninstaller and the log.
    m_databases.Rollback();
    // Aliases first: they were made last, and the BDE files they need are still in place.
    std::vector<TLogEntry> aliases;
    for (const TChange& c : m_changes)
        if (c.entry.kind == TLogKind::BdeAlias)
            aliases.push_back(c.entry);
    TRuntimeInstall::RemoveAliases(aliases, m_log);
    // COM+ applications while their DLLs are still there.
    std::vector<TLogEntry> comPlusApps;
    for (const TChange& c : m_changes)
        if (c.entry.kind == TLogKind::ComPlusApp)
            comPlusApps.push_back(c.entry);
    TComPlusInstall::RemoveApplications(comPlusApps, m_log);
    // Values were recorded after the keys that hold them, and subkeys after their parents, so each
    // key is emptied before RegDeleteKeyW reaches it; that call fails on a key that still has
    // subkeys.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        const TChange& c = *it;
        switch (c.entry.kind) {
        case TLogKind::File:
        case TLogKind::Shortcut:
            if (std::wstring error;
                c.entry.registered && !RegisterServer(c.entry.path, true, error))
                m_log.Line(L"Cannot unregister " + c.entry.path + L": " + error);
            // The new file is deleted, then its backup is renamed back; a file scheduled for
            // restart has no change here.
            SetFileAttributesW(c.entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(c.entry.path.c_str());
            if (!c.backup.empty())
                MoveFileExW(c.backup.c_str(), c.entry.path.c_str(), 0);
            break;
        case TLogKind::Folder:
            // RemoveDirectoryW removes only an empty folder, so a folder still holding anything is
            // left.
            SetFileAttributesW(c.entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            RemoveDirectoryW(c.entry.path.c_str());
            break;
        case TLogKind::Key:
            RegDeleteKeyW(RegistryRoot(c.entry.root), c.entry.path.c_str());
            break;
        case TLogKind::Value: {
            HKEY h = nullptr;
            if (RegOpenKeyExW(RegistryRoot(c.entry.root), c.entry.path.c_str(), 0, KEY_SET_VALUE,
                              &h) == ERROR_SUCCESS) {
                if (c.hadValue)
                    RegSetValueExW(h, c.entry.name.c_str(), 0, c.oldType, c.oldData.data(),
                                   DWORD(c.oldData.size()));
                else
                    RegDeleteValueW(h, c.entry.name.c_str());
                RegCloseKey(h);
            }
            break;
        }
        // Commands are not undone, and the aliases and COM+ applications were removed above.
        case TLogKind::Command:
        case TLogKind::BdeAlias:
        case TLogKind::ComPlusApp:
            break;
        }
    }
    m_changes.clear();
    if (m_fileTypes)
        NotifyFileTypesChanged(m_log);
    m_log.Line(L"Rolled back.");
}

// Run calls this only after install() returned; the moved-aside originals are deleted, and
// rollback can no longer restore them.
void TInstaller::commit() {
    for (const TChange& c : m_changes)
        if (!c.backup.empty()) {
            SetFileAttributesW(c.backup.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(c.backup.c_str());
        }
}

// Reads the whole setup once before anything is changed: refuses one with records this machine
// cannot take (naming each with the reason), and learns the content sizes for the progress.
// `databases` tells what the target's SQL Server cannot take (TDatabaseInstall::Check).
TContainerScan
scanSetup(const std::wstring& setup, TVolumeLocator locate,
          const std::function<std::vector<std::wstring>(const TContainerScan&)>& databases) {
    TVolumeReader volumes(ToUtf8(setup), std::move(locate));
    TContainerReader reader(volumes);
    TContainerScan scan = ScanContainer(reader);
    // The callback gets the full scan, so the database check sees every MSDB record before
    // anything is installed.
    const std::vector<std::wstring> refused = databases(scan);
    // The COM+ catalog is consulted only when something was refused or left unhandled.
    if (scan.unhandled.empty() && refused.empty())
        return scan;
    // COM+ records by what the catalog says of them, one reason per record (empty: installable).
    const UINT codePage = reader.CodePage();
    const std::vector<std::string> comPlus =
        TComPlusInstall::Check(scan.comPlusRecords, [codePage](std::string_view bytes) {
            return DecodeAnsi16(codePage, bytes);
        });
    // comPlus has one reason per COM+ record, taken in the order the MtsApp and MtsComponent
    // entries appear in unhandled. With reasons "" and "x", the first record is installable and
    // skipped, and the second is listed.
    std::size_t nextComPlus = 0;
    std::wstring list;
    for (const std::wstring& text : refused)
        list += (list.empty() ? L"" : L"; ") + text;
    for (std::size_t i = 0; i < scan.unhandled.size(); ++i) {
        // The scan leaves only COM+ records here (the databases are checked into `refused`),
        // each with the catalog's reason: empty where it can be installed.
        const TRecordKind kind = scan.unhandledKinds[i];
        std::string reason = "this setup runtime cannot install it";
        if (kind == TRecordKind::MtsApp || kind == TRecordKind::MtsComponent) {
            reason = nextComPlus < comPlus.size() ? comPlus[nextComPlus] : std::string();
            ++nextComPlus;
            if (reason.empty())
                continue;
        }
        list +=
            (list.empty() ? L"" : L"; ") + FromUtf8(scan.unhandled[i]) + L": " + FromUtf8(reason);
    }
    // Everything left was installable COM+ and nothing was refused, so the setup goes on.
    if (list.empty())
        return scan;
    throw EInstallFailure{L"this setup holds records this machine cannot take; nothing was "
                          L"changed: " +
                          list};
}

// A later volume that is not found is asked for through the observer, once for both readings.
TVolumeLocator TInstaller::locator() {
    // Only non-empty answers are cached, so a volume the observer did not find is asked for again
    // next time. The lambda captures this, so the locator must not outlive the installer.
    return [this](const std::string& missing) {
        const auto known = m_located.find(missing);
        if (known != m_located.end())
            return known->second;
        const std::string path = ToUtf8(m_observer.LocateVolume(FromUtf8(missing)));
        if (!path.empty())
            m_located[missing] = path;
        return path;
    };
}

// The installation folder: an update's is that of the installed product; any other install
// goes to /D= (or the folder the pages chose), else where the product is installed, else to the
// default folder.
void TInstaller::chooseFolder(const TInstallPlanner& planner) {
    // Empty when there is no uninstall entry, or when its folder is gone.
    const std::wstring installed = InstalledFolder(planner.UninstallKey());
    if (planner.IsPatch()) {
        if (installed.empty())
            throw EInstallFailure{
                L"this is an update of " + Wide(planner.SummaryValue("ProductName")) +
                L", which is not installed (no Add/Remove Programs entry HKEY_LOCAL_MACHINE\\" +
                Wide(planner.UninstallKey()) +
                L" with an existing InstallLocation); nothing was changed"};
        if (!m_request.folder.empty())
            m_log.Line(L"/D= is ignored: an update installs into the existing installation");
        m_installFolder = installed;
        m_log.Line(L"Updating the installation in " + installed);
        return;
    }
    if (!m_request.folder.empty())
        m_installFolder = m_request.folder;
    else if (!installed.empty())
        m_installFolder = installed;
    else
        m_installFolder = Wide(planner.DefaultInstallFolder());
    m_installFolder = withoutTrailingSlash(m_installFolder);
    // A '<' left in the path means a macro such as <PROGRAM_FILES> was not replaced.
    if (m_installFolder.empty() || m_installFolder.find(L'<') != std::wstring::npos)
        throw EInstallFailure{L"no installation folder: " + m_installFolder};
    // A first install has no previous folder and no log to take over.
    if (installed.empty())
        return;
    if (sameFolder(installed, m_installFolder)) {
        m_log.Line(L"Installed before in " + installed + L": updating it");
    } else {
        m_previousFolder = installed;
        m_log.Line(L"Installed before in " + installed + L": its install log moves to " +
                   m_installFolder);
    }
}

// The previous folder's install log becomes part of this installation's, so that one uninstall
// removes both; its log and uninstaller go (put back by a rollback).
void TInstaller::takeOverPreviousFolder() {
    if (m_previousFolder.empty())
        return;
    // Read before the log is moved aside below, since the read uses its own path.
    ReadInstallLog(m_previousFolder + L"\\" + InstallLogName, m_previousEntries);
    // Each file present is moved aside unlogged; rollback moves it back, and commit deletes the
    // copy, so after success the old folder holds neither.
    for (const wchar_t* name : {InstallLogName, UninstallerName}) {
        const std::wstring path = m_previousFolder + L"\\" + name;
        if (!exists(path))
            continue;
        TChange c;
        c.entry.kind = TLogKind::File;
        c.entry.path = path;
        c.logged = false;
        c.backup = moveAside(path);
        m_changes.push_back(std::move(c));
    }
}

// The order matters: scan and check before any change, folder choice before <INSTALL> is set, the
// records in stream order, then the runtimes, databases, COM+ and commands. The uninstall entry,
// the uninstaller and the log come last, so the log lists everything.
void TInstaller::install() {
    TVolumeReader volumes(ToUtf8(m_setup), locator());
    TContainerReader reader(volumes);
    const UINT codePage = reader.CodePage(); // the build's code page; 936 when not recorded
    TInstallPlanner planner(reader.Header(), [codePage](std::string_view bytes) {
        return DecodeAnsi16(codePage, bytes);
    });
    // The folder macros are set before the scan and the records use the planner.
    setSpecialFolders(planner, m_setup);
    if (m_request.chosen)
        planner.Choose(*m_request.chosen);
    // The whole setup is read, and the databases of the chosen packages checked on the SQL
    // Server, before anything changes.
    const TContainerScan scan = scanSetup(m_setup, locator(), [&](const TContainerScan& s) {
        return m_databases.Check(s.databases, planner, m_request.sqlServer);
    });
    // The scan has read the setup a second time through its own reader; m_located is shared, so a
    // volume the user located is not asked for again.
    checkCancel();
    m_databases.ChooseFolders();
    // m_total counts only the content of chosen packages, and it is the total in every Progress
    // call.
    for (const auto& [package, bytes] : scan.contentBytes)
        if (planner.IsChosen(package))
            m_total += bytes;
    chooseFolder(planner);
    // <INSTALL> is known only now, after the scan and the folder choice.
    planner.SetFolder(u"<INSTALL>", Utf16(m_installFolder));
    m_log.Line(L"Installing " + Wide(planner.SummaryValue("ProductName")) + L" into " +
               m_installFolder);

    // Commands wait for their stage; those before installation run before the first record that
    // installs anything, and only then is the installation folder made.
    TSetupCommands commands(m_log, planner, codePage);
    TRuntimeInstall runtimes(m_log);
    // COM+ applications, once their DLLs are written and registered.
    TComPlusInstall comPlus(
        m_log, [codePage](std::string_view bytes) { return DecodeAnsi16(codePage, bytes); },
        [&planner](const TContainerRecord& file) { return planner.File(file).path; },
        [&planner](int package) { return planner.IsChosen(package); });
    TContainerRecord record;
    // Each record goes in turn to the commands, the databases, COM+ and then the plain kinds; the
    // first taker consumes it and its content.
    while (reader.Next(record)) {
        checkCancel();
        // Content a command takes counts toward progress only for chosen packages, matching
        // m_total.
        if (commands.Take(record, reader)) {
            if (record.kind == TRecordKind::File &&
                planner.IsChosen(std::atoi(record.Value("PACKAGE_ID").c_str()))) {
                m_done += record.contentSize; // a file a command runs before installation
                m_observer.Progress(m_done, m_total);
            }
            continue;
        }
        // Repeating ensureFolder is harmless: an existing folder returns without a new change.
        if (commands.FinishBeforeInstall())
            ensureFolder(m_installFolder);
        // MSDB, the backup FILE of one to restore and its SCRIPT: kept for after the files.
        if (m_databases.Take(record, reader, planner, [this](std::uint64_t bytes) {
                m_done += bytes;
                m_observer.Progress(m_done, m_total);
                checkCancel();
            }))
            continue;
        if (record.kind == TRecordKind::Script)
            continue;
        // A planning error from COM+ names the record in the failure text.
        try {
            if (comPlus.Take(record))
                continue;
        } catch (const TPlanError& e) {
            throw EInstallFailure{FromUtf8(UnhandledRecordText(record) + ": " + e.message)};
        }
        if (record.kind != TRecordKind::Folder && record.kind != TRecordKind::File &&
            record.kind != TRecordKind::Shortcut && record.kind != TRecordKind::Registry &&
            record.kind != TRecordKind::BdeAlias && record.kind != TRecordKind::Mdac)
            throw EInstallFailure{L"this setup runtime cannot install " +
                                  FromUtf8(RecordKindName(record.kind)) +
                                  L" records"}; // refused before the install already
        const int package = std::atoi(record.Value("PACKAGE_ID").c_str());
        if (!planner.IsChosen(package))
            continue; // a File record's content is skipped by the next Next()
        try {
            switch (record.kind) {
            case TRecordKind::Folder:
                folder(planner.Folder(record));
                break;
            case TRecordKind::File: {
                // A kept file's content is skipped, and counts as done all the same.
                const std::uint64_t done = m_done + record.contentSize;
                file(planner.File(record), reader);
                m_done = done;
                m_observer.Progress(m_done, m_total);
                break;
            }
            case TRecordKind::Shortcut:
                shortcut(planner.Shortcut(record));
                break;
            case TRecordKind::Registry:
                registry(planner.Registry(record));
                break;
            case TRecordKind::BdeAlias:
                runtimes.Take(BdeAliasPlan(record));
                break;
            case TRecordKind::Mdac:
                runtimes.Take(MdacPlan(record));
                break;
            default:
                break;
            }
        } catch (const TPlanError& e) {
            throw EInstallFailure{FromUtf8(e.message)};
        }
    }
    // Repeated after the loop for a setup whose records were all taken by commands, so the folder
    // is still made.
    if (commands.FinishBeforeInstall())
        ensureFolder(m_installFolder);
    // BDE aliases and MDAC, once the files and keys they rely on are in place.
    // The aliases created are changes like any other, also when a later one fails.
    const auto takeAliases = [&] {
        for (const TCreatedBdeAlias& alias : runtimes.CreatedAliases()) {
            TChange c;
            c.entry = alias.entry;
            c.logged = alias.uninstall;
            m_changes.push_back(std::move(c));
        }
    };
    try {
        runtimes.Finish(m_installFolder, codePage,
                        [this](const std::wstring& text) { m_observer.Notice(text); });
    } catch (const ERuntimeFailure& e) {
        takeAliases();
        throw EInstallFailure{e.message};
    }
    takeAliases();
    // The SQL Server databases, once the files are in place.
    m_databases.Finish([this] { checkCancel(); });
    // The COM+ applications created are changes too, also when a later one fails.
    const auto takeComPlus = [&] {
        for (const TLogEntry& created : comPlus.Created()) {
            TChange c;
            c.entry = created;
            m_changes.push_back(std::move(c));
        }
    };
    try {
        comPlus.Finish([this](const std::wstring& what) { m_observer.Step(what); });
    } catch (const EComPlusFailure& e) {
        takeComPlus();
        throw EInstallFailure{e.message};
    }
    takeComPlus();
    // A library this install wrote and a command registered is unregistered by rollback and
    // uninstall, like a file marked REGISTER.
    commands.Run(TCommandStage::AfterCopying, [this](const std::wstring& library) {
        // Every recorded File change with that path, compared without regard to case, is marked; a
        // library this install did not write is not marked.
        for (TChange& c : m_changes)
            if (c.entry.kind == TLogKind::File &&
                CompareStringOrdinal(c.entry.path.c_str(), -1, library.c_str(), -1, TRUE) ==
                    CSTR_EQUAL)
                c.entry.registered = true;
    });
    // The Add/Remove Programs entry, when the project allows uninstall; its values are logged
    // like those of any registry record, so the uninstall removes it.
    takeOverPreviousFolder();
    // takeOverPreviousFolder runs first, so the size counts the previous folder's logged files
    // too; it includes the uninstaller image.
    if (const std::optional<TPlanRegistryKey> entry =
            planner.UninstallEntry(installedBytes(volumes.DataStart())))
        registry(*entry);
    // From here only the uninstaller, the command entries, the log, the shell notice and the
    // AfterInstall commands remain.
    writeUninstaller(volumes.DataStart());
    // Logged so that the uninstaller finds them; rollback skips Command changes.
    for (const TPlanCommand& command : commands.Stage(TCommandStage::BeforeUninstall)) {
        TChange c; // for the uninstaller, which runs it first
        c.entry.kind = TLogKind::Command;
        c.entry.command = command;
        m_changes.push_back(std::move(c));
    }
    // Written after every other change, so the Add/Remove Programs values and the BeforeUninstall
    // commands are in it.
    writeInstallLog();
    if (m_fileTypes)
        NotifyFileTypesChanged(m_log);
    commands.Run(TCommandStage::AfterInstall); // failures are logged only
}

// Every caught exception leads to the same rollback; only the logged text and the exit code
// differ.
int TInstaller::Run() {
    try {
        install();
    } catch (const EInstallCancelled&) {
        m_log.Error(L"cancelled by the user");
        rollback();
        return SetupExit::Cancelled;
    } catch (const EInstallFailure& e) {
        m_log.Error(e.message);
        rollback();
        return SetupExit::Failed;
    } catch (const EDatabaseFailure& e) {
        m_log.Error(e.message);
        rollback();
        return SetupExit::Failed;
    } catch (const EReaderError& e) {
        // A missing volume is reported by its path, and any other reader error by the reader's own
        // text.
        m_log.Error(e.kind() == TReaderErrorKind::MissingVolume
                        ? L"cannot find the setup volume " + FromUtf8(e.path())
                        : FromUtf8(e.what()));
        rollback();
        return SetupExit::Failed;
    } catch (const std::exception& e) {
        m_log.Error(FromUtf8(e.what()));
        rollback();
        return SetupExit::Failed;
    }
    commit();
    m_log.Line(m_restart ? L"Installed; restart needed." : L"Installed.");
    return m_restart ? SetupExit::Restart : SetupExit::Installed;
}

// Applies a folder's uninstall option. Never counts as done; WithContent deletes the tree first
// and leaves locked items. Any other option removes the folder only when it is empty. Returns
// whether the folder is gone, so the caller can try again.
bool removeFolder(const TLogEntry& e) {
    if (e.option == int(TFolderUninstall::Never))
        return true;
    if (e.option == int(TFolderUninstall::WithContent))
        RemoveTree(e.path, TLockedEntries::Leave);
    SetFileAttributesW(e.path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(e.path.c_str());
    return !exists(e.path);
}

} // namespace

// Reads InstallLocation from the uninstall key under HKEY_LOCAL_MACHINE. The result is empty when
// the key or value is missing, the value is not a string, or the path is not an existing folder.
std::wstring InstalledFolder(const std::u16string& uninstallKey) {
    if (uninstallKey.empty())
        return {};
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(uninstallKey).c_str(), 0, KEY_READ, &h) !=
        ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 0;
    std::wstring folder;
    if (RegQueryValueExW(h, L"InstallLocation", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(wchar_t)) {
        // One extra zeroed wchar_t keeps the string terminated when the stored value has no
        // terminator; a 10-byte value gets a buffer of 6.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(h, L"InstallLocation", nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
            folder = buffer.data();
    }
    RegCloseKey(h);
    folder = withoutTrailingSlash(folder);
    const DWORD attributes =
        folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return folder;
}

int RunInstall(const TInstallRequest& request, TInstallObserver& observer, TProgressLog& log) {
    // COM is needed for the shell links. CoUninitialize runs only on success, S_FALSE included, so
    // a thread already set to another mode is left as it was.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TInstaller installer(request, observer, log);
    const int code = installer.Run();
    if (SUCCEEDED(com))
        CoUninitialize();
    return code;
}

// Gives callers outside this file the same folder macros the install uses.
void SetSpecialFolders(TInstallPlanner& planner, const std::wstring& setupPath) {
    setSpecialFolders(planner, setupPath);
}

namespace {

// Silent mode: Ctrl+C or Ctrl+Break (or closing the console) cancels.
std::atomic<bool> silentCancel{false};

// Returning TRUE marks the event handled, so the default handler does not end the process; the
// install sees the flag at its next cancellation check.
BOOL WINAPI onConsoleControl(DWORD) {
    silentCancel = true;
    return TRUE;
}

// Overrides only CancelRequested, which reads the flag the console handler sets.
class TSilentObserver : public TInstallObserver {
public:
    bool CancelRequested() override { return silentCancel; }
};

} // namespace

// A log file that cannot be opened is reported on stderr but does not stop the install. The
// console handler is in place only while RunInstall runs.
int RunSilentInstall(const TSetupOptions& options, const std::wstring& setupPath) {
    TProgressLog log;
    if (!options.logFile.empty() && !log.Open(Wide(options.logFile)))
        std::fprintf(stderr, "cannot write the log file\n");
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    TInstallRequest request;
    request.setupPath = setupPath;
    request.folder = Wide(options.folder);
    request.sqlServer = Wide(options.sqlServer);
    TSilentObserver observer;
    const int code = RunInstall(request, observer, log);
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    return code;
}

// Reads the install log beside the uninstaller and undoes it from the last entry to the first,
// after the before-uninstall commands, the BDE aliases and the COM+ applications. Unlike rollback,
// it restores nothing: files and values are simply removed.
int RunSilentUninstall(const TSetupOptions& options, const std::wstring& uninstallerPath) {
    TProgressLog log;
    if (!options.logFile.empty() && !log.Open(Wide(options.logFile)))
        std::fprintf(stderr, "cannot write the log file\n");
    const std::wstring folder = parentOf(uninstallerPath);
    const std::wstring logPath = folder + L"\\" + InstallLogName;
    std::vector<TLogEntry> entries;
    // Without a readable log nothing is removed.
    if (!ReadInstallLog(logPath, entries)) {
        log.Error(L"no install log: " + logPath);
        return SetupExit::Failed;
    }
    log.Line(L"Uninstalling from " + folder);
    // The commands logged for before uninstall run first, while everything they use is still in
    // place.
    RunBeforeUninstall(entries, log);
    // The aliases marked for removal, while the BDE files they need are still there.
    TRuntimeInstall::RemoveAliases(entries, log);
    // COM+ applications before the DLLs they use go.
    TComPlusInstall::RemoveApplications(entries, log);
    bool fileTypes = false;         // a file type key removed: the shell is told at the end
    std::vector<TLogEntry> folders; // tried again once the uninstaller and its log are gone
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const TLogEntry& e = *it;
        switch (e.kind) {
        case TLogKind::File:
        case TLogKind::Shortcut:
            // Unregistration is tried only while the file exists; a failure is logged and the file
            // is deleted anyway.
            if (std::wstring error; e.registered && exists(e.path)) {
                if (RegisterServer(e.path, true, error))
                    log.Line(L"Unregistered: " + e.path);
                else
                    log.Line(L"Cannot unregister " + e.path + L": " + error);
            }
            SetFileAttributesW(e.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A file that is already gone counts as removed.
            if (DeleteFileW(e.path.c_str()) || !exists(e.path))
                log.Line(L"Removed: " + e.path);
            else
                log.Line(L"Cannot remove " + e.path + L": " + ErrorText(GetLastError()));
            break;
        case TLogKind::Value: {
            HKEY h = nullptr;
            if (HKEY root = RegistryRoot(e.root);
                root &&
                RegOpenKeyExW(root, e.path.c_str(), 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
                RegDeleteValueW(h, e.name.c_str());
                RegCloseKey(h);
                fileTypes = fileTypes || IsFileTypeKey(ToUtf8(e.root), Utf16(e.path));
            }
            break;
        }
        case TLogKind::Key: {
            // Only when nothing else was put into it.
            HKEY root = RegistryRoot(e.root);
            HKEY h = nullptr;
            if (root && RegOpenKeyExW(root, e.path.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
                DWORD keys = 0, values = 0;
                // A failed query counts as not empty, so the key stays.
                const bool empty =
                    RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                    keys == 0 && values == 0;
                RegCloseKey(h);
                if (empty && RegDeleteKeyW(root, e.path.c_str()) == ERROR_SUCCESS)
                    fileTypes = fileTypes || IsFileTypeKey(ToUtf8(e.root), Utf16(e.path));
            }
            break;
        }
        case TLogKind::Folder:
            // A folder that cannot go yet, for instance one still holding the uninstaller or its
            // log, is kept for the second pass.
            if (!removeFolder(e))
                folders.push_back(e);
            break;
        case TLogKind::Command:
        case TLogKind::BdeAlias:
        case TLogKind::ComPlusApp:
            break; // done first
        }
    }
    if (fileTypes)
        NotifyFileTypesChanged(log);
    // The log goes before the second pass, so its folder can become empty.
    DeleteFileW(logPath.c_str());
    // The running uninstaller: removed now where the system allows it, else at the next restart
    // together with the folders that only it kept.
    bool selfGone = DeleteFileW(uninstallerPath.c_str()) != 0;
    if (!selfGone)
        MoveFileExW(uninstallerPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    // Second pass. A folder that still cannot go, while the uninstaller itself waits for restart,
    // is scheduled for deletion at the next restart as well.
    for (const TLogEntry& e : folders) {
        if (removeFolder(e))
            continue;
        if (!selfGone)
            MoveFileExW(e.path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    log.Line(selfGone ? L"Uninstalled."
                      : L"Uninstalled; the uninstaller goes at the next restart.");
    // Reported as success even when some entries could not be removed; those are only logged.
    return SetupExit::Installed;
}
