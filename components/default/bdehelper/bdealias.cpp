// bdealias.exe: the setup runtime's BDE helper. The BDE is a 32-bit library, so this small
// program is built for 32-bit Windows and carried inside the runtime, which starts it with
//   bdealias.exe REQUEST-FILE ANSWER-FILE
// It loads the library the request names, adds and deletes the aliases in order and writes the
// answer (install/bdealiasrequest.h). It shows no window and asks nothing.
#include "bdealiasrequest.h"

#include <windows.h>

#include <string>

namespace {

// The BDE's interface: results are 16-bit codes, 0 = success.
using DbiInitFn = WORD(WINAPI*)(void* env);
using DbiAddAliasFn = WORD(WINAPI*)(void* config, char* name, char* driver, char* params,
                                    BOOL persist);
using DbiDeleteAliasFn = WORD(WINAPI*)(void* config, char* name);
using DbiExitFn = WORD(WINAPI*)();

// Request files larger than 16 MiB are refused by readFile.
constexpr DWORD kLargestRequest = 16 * 1024 * 1024;

// The first call only measures the converted length; the second fills a string of exactly that
// size.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

std::string utf8(const std::wstring& w) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The system's message for code, or "error N" when there is none; system messages end in a line
// break, which is trimmed with trailing spaces.
std::string errorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return utf8(text);
}

// Reads the whole file into text; false when it cannot be opened, exceeds kLargestRequest or reads
// short. An empty file succeeds without calling ReadFile.
bool readFile(const wchar_t* path, std::string& text) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= kLargestRequest;
    if (ok) {
        text.resize(std::size_t(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() ||
             (ReadFile(h, text.data(), DWORD(text.size()), &read, nullptr) && read == text.size());
    }
    CloseHandle(h);
    return ok;
}

// CREATE_ALWAYS replaces any existing answer, and no sharing is allowed while it is written.
bool writeFile(const wchar_t* path, const std::string& text) {
    HANDLE h =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return ok;
}

// GetProcAddress returns a generic function pointer; casting through void(*)() gives the typed
// signature. The result is null when the export is missing.
template <typename Fn> Fn entry(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Loads the library, resolves the four exports and starts the BDE, filling failure and returning
// with no codes if any of these fails. Otherwise each action is tried in order with one code kept
// per attempt, and the BDE is shut down and the library freed at the end.
TBdeAliasResult run(TBdeAliasRequest& request) {
    TBdeAliasResult result;
    const HMODULE bde = LoadLibraryW(wide(request.library).c_str());
    if (!bde) {
        result.failure = "the BDE's interface " + request.library +
                         " cannot be loaded: " + errorText(GetLastError());
        return result;
    }
    const auto init = entry<DbiInitFn>(bde, "DbiInit");
    const auto add = entry<DbiAddAliasFn>(bde, "DbiAddAlias");
    const auto remove = entry<DbiDeleteAliasFn>(bde, "DbiDeleteAlias");
    const auto exit = entry<DbiExitFn>(bde, "DbiExit");
    if (!init || !add || !remove || !exit) {
        FreeLibrary(bde);
        result.failure = "the BDE's interface " + request.library +
                         " lacks DbiInit, DbiAddAlias, DbiDeleteAlias or DbiExit";
        return result;
    }
    if (const WORD code = init(nullptr); code != 0) {
        FreeLibrary(bde);
        result.failure = "the BDE cannot be started (error " + std::to_string(code) + ")";
        return result;
    }
    for (TBdeAliasAction& a : request.actions) {
        const WORD code = a.add
                              ? add(nullptr, a.name.data(), a.driver.data(), a.params.data(), TRUE)
                              : remove(nullptr, a.name.data());
        result.codes.push_back(code);
        // Only a failed add stops the run; for add A, delete B failing, add C failing, add D, the
        // codes are 0, B's and C's, and D is never tried.
        if (code != 0 && a.add)
            break;
    }
    exit();
    FreeLibrary(bde);
    return result;
}

} // namespace

// Exit codes: BadRequest when the arguments, reading, parsing or writing the answer fail;
// ActionFailed when the answer was written but records a failure or a nonzero code; Done
// otherwise.
int wmain(int argc, wchar_t** argv) {
    // Critical errors and missing files are then reported to the program instead of in a message
    // box, so nothing waits for a user.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    std::string text;
    if (argc != 3 || !readFile(argv[1], text))
        return BdeHelperExit::BadRequest;
    std::optional<TBdeAliasRequest> request = TBdeAliasRequest::Parse(text);
    if (!request)
        return BdeHelperExit::BadRequest;
    const TBdeAliasResult result = run(*request);
    // The answer is written before the result is checked, so the caller gets the codes even when
    // actions failed.
    if (!writeFile(argv[2], result.Format()))
        return BdeHelperExit::BadRequest;
    if (!result.failure.empty())
        return BdeHelperExit::ActionFailed;
    for (const int code : result.codes)
        if (code != 0)
            return BdeHelperExit::ActionFailed;
    return BdeHelperExit::Done;
}
