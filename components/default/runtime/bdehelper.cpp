/*
 * Runs the BDE alias helper, carried as an RCDATA resource, as a separate process and returns its
 * parsed answer; it also finds the BDE library through the registry. Run formats the request and
 * writes the helper program and request.txt into a fresh folder under the temporary folder. It
 * then starts the helper with the request and answer paths on its command line, waits for it, and
 * reads and parses answer.txt. TTempFolder owns that folder for the length of Run and deletes the
 * three files and the folder when Run returns by any path.
 */
#include "bdehelper.h"

#include "resource.h"
#include "wintext.h"

#include <windows.h>

namespace {

// Reads DLLPath from the given registry view (KEY_WOW64_64KEY or KEY_WOW64_32KEY). The result is
// empty when the key or value is missing, is not a string, or is longer than the 1024-character
// buffer, since RegGetValueW then fails. With RRF_NOEXPAND an expandable value comes back with its
// %variables% unexpanded.
std::wstring readDllPath(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Borland\\Database Engine", 0,
                      KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    const LSTATUS status =
        RegGetValueW(key, nullptr, L"DLLPath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, buffer, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring();
}

// Creates the file with CREATE_NEW, so it fails rather than overwrite an existing file; true only
// when all `size` bytes were written.
bool writeBytes(const std::wstring& path, const void* data, DWORD size) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, data, size, &written, nullptr) && written == size;
    CloseHandle(h);
    return ok;
}

// Reads a whole file into `text`. Files of 1 MiB or more fail, and an empty file succeeds without
// calling ReadFile.
bool readBytes(const std::wstring& path, std::string& text) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < 1024 * 1024;
    if (ok) {
        text.resize(std::size_t(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() ||
             (ReadFile(h, text.data(), DWORD(text.size()), &read, nullptr) && read == text.size());
    }
    CloseHandle(h);
    return ok;
}

// A folder below the user's temporary folder that this process made, removed with its files.
class TTempFolder {
public:
    // Tries up to 100 names "vx-bde-<process id>-<tick count + i>" until CreateDirectoryW makes
    // one; GetTempPathW's result already ends in a backslash. On failure m_path stays empty, which
    // Run checks before using the folder.
    TTempFolder() {
        wchar_t base[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, base);
        if (n == 0 || n > MAX_PATH)
            return;
        for (unsigned i = 0; i < 100; ++i) {
            std::wstring path = std::wstring(base) + L"vx-bde-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount() + i);
            if (CreateDirectoryW(path.c_str(), nullptr)) {
                m_path = std::move(path);
                return;
            }
        }
    }
    // Deletes only the files Run writes there; RemoveDirectoryW removes the folder only once it is
    // empty.
    ~TTempFolder() {
        if (m_path.empty())
            return;
        for (const wchar_t* name : {L"request.txt", L"answer.txt"})
            DeleteFileW((m_path + L"\\" + name).c_str());
        DeleteFileW((m_path + L"\\" + Wide(BdeHelperName)).c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace

std::wstring TBdeHelper::LibraryPath() {
    std::wstring folder = readDllPath(KEY_WOW64_64KEY);
    if (folder.empty())
        folder = readDllPath(KEY_WOW64_32KEY);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder.empty() ? folder : folder + L"\\idapi32.dll";
}

bool TBdeHelper::Run(const TBdeAliasRequest& request, TBdeAliasResult& result, std::wstring& error,
                     unsigned timeoutMs) {
    // Format gives no text when a field holds a tab or line break, which the request format cannot
    // carry.
    const std::optional<std::string> text = request.Format();
    if (!text) {
        error = L"an alias name, driver or parameter holds a tab or a line break";
        return false;
    }
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_BDEALIAS),
                                      MAKEINTRESOURCEW(10)) /* RT_RCDATA */;
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* image = loaded ? LockResource(loaded) : nullptr;
    if (!image) {
        error = L"this setup runtime carries no BDE helper";
        return false;
    }
    // Declared before the helper is written and started, and destroyed when Run returns, so the
    // program and its files are removed on each exit below.
    TTempFolder folder;
    if (folder.Path().empty()) {
        error = L"no temporary folder for the BDE helper: " + ErrorText(GetLastError());
        return false;
    }
    const std::wstring program = folder.Path() + L"\\" + Wide(BdeHelperName);
    const std::wstring requestPath = folder.Path() + L"\\request.txt";
    const std::wstring answerPath = folder.Path() + L"\\answer.txt";
    // Both writes use CREATE_NEW inside the new folder; GetLastError then describes whichever
    // write failed.
    if (!writeBytes(program, image, SizeofResource(nullptr, found)) ||
        !writeBytes(requestPath, text->data(), DWORD(text->size()))) {
        error = L"the BDE helper cannot be written to " + folder.Path() + L": " +
                ErrorText(GetLastError());
        return false;
    }
    // Each path is quoted so that a temporary folder with spaces reaches the helper as one
    // argument. CreateProcessW gets the command line through line.data() because it may modify
    // that buffer.
    std::wstring line = L"\"" + program + L"\" \"" + requestPath + L"\" \"" + answerPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, folder.Path().c_str(), &startup, &process)) {
        error = L"the 32-bit BDE helper cannot be started: " + ErrorText(GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    // On timeout the helper is killed and waited for up to 10 seconds, so that it no longer holds
    // its program file open when TTempFolder deletes it. The message rounds down: the default
    // 300000 ms reads "300 seconds".
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        error = L"the BDE helper did not finish within " + std::to_wstring(timeoutMs / 1000) +
                L" seconds";
        return false;
    }
    // If GetExitCodeProcess fails, code stays 0.
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    std::string answer;
    std::optional<TBdeAliasResult> parsed;
    // An exit code of BadRequest skips answer.txt. A missing, oversized or unparsable answer also
    // leaves `parsed` empty, and all three cases are reported with the exit code.
    if (code != DWORD(BdeHelperExit::BadRequest) && readBytes(answerPath, answer))
        parsed = TBdeAliasResult::Parse(answer);
    if (!parsed) {
        error =
            L"the BDE helper ended without an answer (exit code " + std::to_wstring(code) + L")";
        return false;
    }
    result = std::move(*parsed);
    return true;
}
