// A COM in-process server for the COM+ packaging tests: one class, ProgID "Vexor.TestOrder",
// whose objects answer IUnknown and ITestOrder (Total() returns 42). DllRegisterServer writes the
// usual class registration (ProgID -> CLSID, CLSID -> InprocServer32 = this file, ProgID);
// DllUnregisterServer removes it again. Built with VEXOR_COMSERVER_INVOICE defined, it is a
// second server of the same kind with its own class, ProgID "Vexor.TestInvoice".
#include <windows.h>

#include <string>

namespace {

#ifdef VEXOR_COMSERVER_INVOICE
// {6F1A2B3F-4D5E-4F60-8172-93A4B5C6D7E8}
const CLSID ClassId = {
    0x6f1a2b3f, 0x4d5e, 0x4f60, {0x81, 0x72, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8}};
const wchar_t* const ProgId = L"Vexor.TestInvoice";
const wchar_t* const ClassKey = L"CLSID\\{6F1A2B3F-4D5E-4F60-8172-93A4B5C6D7E8}";
#else
// {6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}
const CLSID ClassId = {
    0x6f1a2b3c, 0x4d5e, 0x4f60, {0x81, 0x72, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8}};
const wchar_t* const ProgId = L"Vexor.TestOrder";
const wchar_t* const ClassKey = L"CLSID\\{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}";
#endif
// {6F1A2B3D-4D5E-4F60-8172-93A4B5C6D7E8}
const IID InterfaceId = {
    0x6f1a2b3d, 0x4d5e, 0x4f60, {0x81, 0x72, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8}};

// g_module is set on process attach so that DllRegisterServer can look up this library's own file
// path.
HINSTANCE g_module = nullptr;
// g_objects counts live TestOrder objects and g_locks the outstanding LockServer(TRUE) calls;
// DllCanUnloadNow answers S_OK only when both are zero.
LONG g_objects = 0;
LONG g_locks = 0;

// Both builds share this interface and its InterfaceId; only the class identifier and ProgID
// differ between them.
struct ITestOrder : IUnknown {
    virtual LONG STDMETHODCALLTYPE Total() = 0;
};

class TestOrder final : public ITestOrder {
public:
    TestOrder() { InterlockedIncrement(&g_objects); }
    ~TestOrder() { InterlockedDecrement(&g_objects); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        // IUnknown and ITestOrder are the same pointer here, so every successful query adds one
        // reference to this object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, InterfaceId)) {
            *out = static_cast<ITestOrder*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = InterlockedDecrement(&m_refs);
        if (n == 0)
            delete this;
        return n;
    }
    LONG STDMETHODCALLTYPE Total() override { return 42; }

private:
    // The count starts at 1 for the creator's own reference. CreateInstance drops it after
    // querying, so a failed query deletes the object at once, and a successful one leaves only the
    // caller's reference.
    LONG m_refs = 1;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a single static object that is never deleted, so its counts are fixed and not
    // tracked, and its QueryInterface hands it out without AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The counts go 1, then 2 after a successful query, then back to 1 after Release.
        auto* object = new TestOrder;
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? InterlockedIncrement(&g_locks) : InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

// DllGetClassObject hands out this one factory for every request.
Factory g_factory;

bool setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG r = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID cls, REFIID iid, LPVOID* out) {
    // Only the class identifier of this build is served; any other asks for a class this library
    // does not have.
    if (!IsEqualCLSID(cls, ClassId))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(g_module, path, MAX_PATH);
    const std::wstring cls = ClassKey;
    // ClassKey starts with the six characters CLSID and a backslash, so this leaves the braced
    // GUID. For example, CLSID\{6F1A2B3C-...} becomes {6F1A2B3C-...}.
    const std::wstring id = cls.substr(6);
    // The && chain stops at the first failed write and keeps the keys already written; any failure
    // is reported as E_UNEXPECTED.
    const bool ok = setValue(ProgId, nullptr, L"Vexor test order") &&
                    setValue(std::wstring(ProgId) + L"\\CLSID", nullptr, id) &&
                    setValue(cls, nullptr, L"Vexor test order") &&
                    setValue(cls + L"\\InprocServer32", nullptr, path) &&
                    setValue(cls + L"\\InprocServer32", L"ThreadingModel", L"Both") &&
                    setValue(cls + L"\\ProgID", nullptr, ProgId);
    return ok ? S_OK : E_UNEXPECTED;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    // Each call removes a whole tree with its sub-keys. Their results are ignored, so
    // unregistering reports S_OK even when nothing was registered.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId);
    return S_OK;
}
