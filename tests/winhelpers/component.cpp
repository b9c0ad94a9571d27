// A self-registering library for the command tests. DllRegisterServer and DllUnregisterServer
// append "register" or "unregister" TAB <its own file> to C:\recorder.log; registering also
// writes the value <its file name> = <its file> under the key
// HKEY_CURRENT_USER\Software\Vexor Test\Components, unregistering removes it again with the
// keys it leaves empty.
#include "callrecord.h"

#include <windows.h>

#include <string>

namespace {

HINSTANCE g_module = nullptr;
const wchar_t* const ParentKey = L"Software\\Vexor Test";
const wchar_t* const ComponentsKey = L"Software\\Vexor Test\\Components";

std::wstring ownPath() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(g_module, path, MAX_PATH);
    return path;
}

std::wstring ownName() {
    const std::wstring path = ownPath();
    return path.substr(path.find_last_of(L'\\') + 1);
}

// Deletes a key that has neither values nor sub-keys.
void deleteWhenEmpty(const wchar_t* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    DWORD keys = 0, values = 0;
    const bool empty =
        RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        keys == 0 && values == 0;
    RegCloseKey(h);
    if (empty)
        RegDeleteKeyW(HKEY_CURRENT_USER, key);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    appendRecord(L"register\t" + ownPath());
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ComponentsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const std::wstring path = ownPath();
    const LONG rc =
        RegSetValueExW(h, ownName().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    appendRecord(L"unregister\t" + ownPath());
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ComponentsKey, 0, KEY_WRITE, &h) == ERROR_SUCCESS) {
        RegDeleteValueW(h, ownName().c_str());
        RegCloseKey(h);
    }
    deleteWhenEmpty(ComponentsKey);
    deleteWhenEmpty(ParentKey);
    return S_OK;
}
