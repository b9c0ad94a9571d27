// A stand-in for the BDE's interface (idapi32.dll) in the alias tests: it records each call in
// C:\recorder.log ("bde<TAB>call<TAB>arguments") and keeps nothing. An alias named "Broken"
// cannot be added (error 10024), as when the BDE refuses an alias that exists.
#include "callrecord.h"

namespace {

std::wstring ansi(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring w(std::size_t(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_ACP, 0, text, -1, w.data(), n);
    return w;
}

} // namespace

extern "C" {

__declspec(dllexport) WORD WINAPI DbiInit(void*) {
    appendRecord(L"bde\tinit");
    return 0;
}

__declspec(dllexport) WORD WINAPI
    DbiAddAlias(void* config, char* name, char* driver, char* params, BOOL persist) {
    appendRecord(L"bde\tadd\t" + ansi(name) + L"\t" + ansi(driver) + L"\t" + ansi(params) +
                 (config ? L"\tconfig" : L"") + (persist ? L"\tpersist" : L""));
    return std::string_view(name) == "Broken" ? 10024 : 0;
}

__declspec(dllexport) WORD WINAPI DbiDeleteAlias(void*, char* name) {
    appendRecord(L"bde\tdelete\t" + ansi(name));
    return 0;
}

__declspec(dllexport) WORD WINAPI DbiExit() {
    appendRecord(L"bde\texit");
    return 0;
}
}
