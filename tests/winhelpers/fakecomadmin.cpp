// A stand-in for the COM+ admin catalog in the COM+ install tests, registered under the ProgID
// "COMAdmin.COMAdminCatalog" by DllRegisterServer (Wine has no catalog). A generic IDispatch
// object model: the catalog (GetCollection, InstallComponent), collections (Populate, Add,
// Remove, Count, Item, SaveChanges, GetCollection) and catalog objects (Value, Name, Key).
//
// - Every call is appended to the file named by VEXOR_COMPLUS_LOG (default C:\complus.log), one
//   line of TAB-separated fields: "Applications<TAB>SaveChanges",
//   "InstallComponent<TAB>Shop<TAB>C:\...\a.dll<TAB><TAB>", "Components<TAB>put<TAB>Transaction
//   <TAB>i:3".
// - What is saved lives in the file named by VEXOR_COMPLUS_STATE (default C:\complus.state), one
//   line per object: the collection, the key of the application it belongs to (empty for an
//   application), then "Name=<type>:<value>" per property, types s (text), i (number), b (0/1).
//   A test can write it beforehand (an application that exists) and read it afterwards.
// - VEXOR_COMPLUS_FAIL names calls that fail, separated by ",": "Applications.SaveChanges",
//   "Components.SaveChanges", "InstallComponent", "Applications.Remove". They fail with
//   DISP_E_EXCEPTION, scode 0x80110401 and a description.
// - InstallComponent adds a component per class registered (HKEY_CLASSES_ROOT\CLSID\{...}
//   \InprocServer32) with that DLL's path, named by its ProgID, as the real catalog reads a DLL's
//   classes; a class already in the application fails it (0x8011040D).
#include <windows.h>

#include <oaidl.h>
#include <oleauto.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// {7A3C1E52-9B0D-4C6E-8F21-5D4B3A291C07}
const CLSID ClassId = {
    0x7a3c1e52, 0x9b0d, 0x4c6e, {0x8f, 0x21, 0x5d, 0x4b, 0x3a, 0x29, 0x1c, 0x07}};
// ClassKey is the registry path under HKEY_CLASSES_ROOT for the same class id that ClassId holds.
// DllRegisterServer writes under ClassKey while DllGetClassObject compares against ClassId, so
// both must name one GUID.
const wchar_t* const ClassKey = L"CLSID\\{7A3C1E52-9B0D-4C6E-8F21-5D4B3A291C07}";
const wchar_t* const ProgId = L"COMAdmin.COMAdminCatalog";
// These HRESULTs are handed to Refuse. Refused is its default, Exists is used for a class already
// in an application, and NotFound for an unknown collection, application or property, or a DLL
// without classes.
const HRESULT Refused = HRESULT(0x80110401);
const HRESULT Exists = HRESULT(0x8011040D);
const HRESULT NotFound = HRESULT(0x80110809);

// Set once in DllMain so that DllRegisterServer can write this DLL's own path.
HINSTANCE g_module = nullptr;
// Number of live Dispatch objects; DllCanUnloadNow reports S_OK only at zero. The static class
// factory is not counted.
LONG g_objects = 0;

// An unset or empty variable gives the fallback. So does a value of 1024 characters or more,
// because GetEnvironmentVariableW then returns the size it needs, not a length below 1024.
std::wstring env(const wchar_t* name, const wchar_t* fallback) {
    wchar_t buffer[1024];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring(fallback);
}

// Two passes: the first call measures, the second fills. Empty text gives an empty string because
// n is 0.
std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

// Same two passes in the other direction; load uses it to read the state file as the UTF-8 that
// save writes.
std::wstring wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Ordinal comparison that ignores case, used for names, keys, class ids and paths, so "{ab}" and
// "{AB}" count as one key.
bool same(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Splits at every separator and keeps empty parts: "a,,b" gives "a", "", "b", and "" gives one
// empty part. load relies on this to keep an application's empty parent field.
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // When no separator is left, npos is passed as the length, which takes the rest of the
        // text.
        parts.push_back(text.substr(start, at == std::wstring::npos ? at : at - start));
        if (at == std::wstring::npos)
            return parts;
        start = at + 1;
    }
}

// The file is opened without sharing, so while another process holds it the open fails. It is
// retried every 20 ms, up to 500 times (about ten seconds), after which the line is dropped.
void record(const std::wstring& line) {
    const std::string bytes = utf8(line + L"\r\n");
    const std::wstring path = env(L"VEXOR_COMPLUS_LOG", L"C:\\complus.log");
    for (int attempt = 0; attempt < 500; ++attempt) {
        HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            CloseHandle(h);
            return;
        }
        Sleep(20);
    }
}

// Each comma-separated name must match exactly, case included. With
// "InstallComponent,Applications.Remove" both of those calls fail. An unset variable gives one
// empty entry, which matches none of the call names passed in this file.
bool fails(const std::wstring& call) {
    for (const std::wstring& f : split(env(L"VEXOR_COMPLUS_FAIL", L""), L','))
        if (f == call)
            return true;
    return false;
}

// A property value: "s:text", "i:42", "b:1".
struct Value {
    // The type letter is s, i or b. Any other letter read by Parse is kept and written back by
    // Format, but ToVariant treats it as text.
    wchar_t type = L's';
    std::wstring text;

    std::wstring Format() const { return std::wstring(1, type) + L":" + text; }
    // "i:42" gives type i and text "42". Text without a letter and colon in front, such as "Shop",
    // is taken whole as a string.
    static Value Parse(const std::wstring& t) {
        if (t.size() >= 2 && t[1] == L':')
            return {t[0], t.substr(2)};
        return {L's', t};
    }
    // The caller owns the returned VARIANT and its BSTR. For type i, text that is not a number
    // gives 0; for type b, any text other than "1" is false.
    VARIANT ToVariant() const {
        VARIANT v;
        VariantInit(&v);
        if (type == L'i') {
            v.vt = VT_I4;
            v.lVal = _wtol(text.c_str());
        } else if (type == L'b') {
            v.vt = VT_BOOL;
            v.boolVal = text == L"1" ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        }
        return v;
    }
    // The target type follows the source type with VT_BYREF stripped: booleans stay booleans,
    // strings stay strings, and everything else becomes a 32-bit integer, so a VT_I2 of 3 becomes
    // "i:3". It returns false when VariantChangeType refuses, leaving out unchanged.
    static bool FromVariant(const VARIANT& in, Value& out) {
        VARIANT v;
        VariantInit(&v);
        const VARTYPE type = VARTYPE(in.vt & ~VT_BYREF);
        const VARTYPE want = type == VT_BOOL ? VT_BOOL : type == VT_BSTR ? VT_BSTR : VT_I4;
        if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&in), 0, want)))
            return false;
        if (want == VT_BOOL)
            out = {L'b', v.boolVal ? L"1" : L"0"};
        else if (want == VT_BSTR)
            out = {L's', v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L""};
        else
            out = {L'i', std::to_wstring(v.lVal)};
        // Frees the BSTR the conversion may have allocated; out already holds its own copy of the
        // text.
        VariantClear(&v);
        return true;
    }
};

struct Object {
    // Properties stay in insertion order, and save writes them in that order. Names are matched
    // regardless of case.
    std::vector<std::pair<std::wstring, Value>> props;

    Value* Find(const std::wstring& name) {
        for (auto& [n, v] : props)
            if (same(n, name))
                return &v;
        return nullptr;
    }
    // An existing value is replaced in place, keeping the first spelling of the name and its
    // position. So when a line of the state file repeats a name, load keeps the last value.
    void Set(const std::wstring& name, const Value& value) {
        if (Value* v = Find(name))
            *v = value;
        else
            props.emplace_back(name, value);
    }
    // A missing property reads as empty text, which SaveChanges and InstallComponent treat as
    // having no key.
    std::wstring Text(const std::wstring& name) {
        const Value* v = Find(name);
        return v ? v->text : std::wstring();
    }
};

// One saved object: its collection, the application it belongs to, its properties.
struct Entry {
    std::wstring collection;
    // Empty for an application; for a component it is the owning application's ID, compared
    // regardless of case.
    std::wstring parent;
    Object object;
};

std::wstring statePath() {
    return env(L"VEXOR_COMPLUS_STATE", L"C:\\complus.state");
}

// Rereads the whole state file on every call and caches nothing, so a file a test writes between
// calls is seen. A missing file gives no entries.
std::vector<Entry> load() {
    std::vector<Entry> entries;
    HANDLE h = CreateFileW(statePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return entries;
    std::string all;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        all.append(buffer, n);
    CloseHandle(h);
    for (std::wstring line : split(wide(all), L'\n')) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        const std::vector<std::wstring> fields = split(line, L'\t');
        // Skips blank lines, including the empty part after the final line break, and lines that
        // have no parent field.
        if (fields.size() < 2 || fields[0].empty())
            continue;
        Entry e{fields[0], fields[1], {}};
        for (std::size_t i = 2; i < fields.size(); ++i)
            if (const std::size_t eq = fields[i].find(L'='); eq != std::wstring::npos)
                e.object.Set(fields[i].substr(0, eq), Value::Parse(fields[i].substr(eq + 1)));
        entries.push_back(std::move(e));
    }
    return entries;
}

// Rewrites the whole file from entries. If the file cannot be opened, nothing is written and the
// caller is not told.
void save(const std::vector<Entry>& entries) {
    std::wstring text;
    for (const Entry& e : entries) {
        text += e.collection + L"\t" + e.parent;
        for (const auto& [name, value] : e.object.props)
            text += L"\t" + name + L"=" + value.Format();
        text += L"\r\n";
    }
    const std::string bytes = utf8(text);
    HANDLE h = CreateFileW(statePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// Braced text form of a new GUID: 38 characters plus the terminator fit in 40.
std::wstring newKey() {
    GUID g;
    CoCreateGuid(&g);
    wchar_t text[40];
    StringFromGUID2(g, text, 40);
    return text;
}

// size is in bytes. A missing key, a value that is not a string, or one longer than the buffer
// gives empty text.
std::wstring readDefault(HKEY root, const std::wstring& key) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return {};
    return buffer;
}

// The classes registered with `dll` as their in-process server: class id and ProgID.
std::vector<std::pair<std::wstring, std::wstring>> classesOf(const std::wstring& dll) {
    std::vector<std::pair<std::wstring, std::wstring>> found;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &h) != ERROR_SUCCESS)
        return found;
    wchar_t name[256];
    // Walks every subkey of HKEY_CLASSES_ROOT\CLSID by index until enumeration fails. The server
    // path must equal dll apart from case, so the same file spelled another way does not match.
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(h, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring cls(name, length);
        const std::wstring server = readDefault(h, cls + L"\\InprocServer32");
        if (server.empty() || !same(server, dll))
            continue;
        // Classes without a ProgID are left out, so a DLL whose classes all lack one counts as
        // registering none.
        const std::wstring progId = readDefault(h, cls + L"\\ProgID");
        if (!progId.empty())
            found.emplace_back(cls, progId);
    }
    RegCloseKey(h);
    return found;
}

// These values double as the DISPIDs that GetIDsOfNames returns and that Invoke casts back.
// ValueMember stands for the member "Value".
enum Member {
    GetCollection = 1,
    InstallComponent,
    Populate,
    Add,
    Remove,
    Count,
    Item,
    SaveChanges,
    ValueMember,
    Name,
    Key,
};

// GetIDsOfNames searches this table. Every object answers every name, and each class's Call
// decides which ids it supports.
const struct {
    const wchar_t* name;
    Member id;
} Members[] = {{L"GetCollection", GetCollection},
               {L"InstallComponent", InstallComponent},
               {L"Populate", Populate},
               {L"Add", Add},
               {L"Remove", Remove},
               {L"Count", Count},
               {L"Item", Item},
               {L"SaveChanges", SaveChanges},
               {L"Value", ValueMember},
               {L"Name", Name},
               {L"Key", Key}};

// Shared by the catalog, collections and catalog objects. It handles IUnknown, name lookup and
// turning failures into exceptions, while each subclass implements Call.
class Dispatch : public IDispatch {
public:
    // Every object counts in g_objects for its whole lifetime.
    Dispatch() { InterlockedIncrement(&g_objects); }
    virtual ~Dispatch() { InterlockedDecrement(&g_objects); }

    // Answers only IUnknown and IDispatch, both with the same pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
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
    // No type information is offered, so clients resolve members through GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Each name gets its id or DISPID_UNKNOWN. One unknown name makes the whole call
    // DISP_E_UNKNOWNNAME, while the known ids stay filled in.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const auto& m : Members)
                if (same(names[i], m.name))
                    ids[i] = m.id;
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        // Kept only for the length of this call; the argument helpers read through it.
        m_params = params;
        if (result)
            VariantInit(result);
        const HRESULT hr = Call(Member(id), flags, result);
        // The three dispatch errors go back as they are. Every other failure Call can return comes
        // from Refuse, so m_refusal describes this call and the HRESULT travels as scode. For
        // example, Item(5) on two items gives E_INVALIDARG inside DISP_E_EXCEPTION.
        if (FAILED(hr) && hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT &&
            hr != DISP_E_TYPEMISMATCH) {
            if (exception) {
                *exception = EXCEPINFO{};
                exception->scode = hr;
                exception->bstrSource = SysAllocString(L"fake COM+ catalog");
                exception->bstrDescription = SysAllocString(m_refusal.c_str());
            }
            return DISP_E_EXCEPTION;
        }
        return hr;
    }

protected:
    virtual HRESULT Call(Member id, WORD flags, VARIANT* result) = 0;

    // Counts the arguments without names. Argument(i) below it reads from the end of rgvarg
    // because arguments are stored last first: with three arguments, Argument(0) is rgvarg[2].
    UINT Positional() const { return m_params->cArgs - m_params->cNamedArgs; }
    // The i-th argument in the caller's order.
    const VARIANT& Argument(UINT i) const { return m_params->rgvarg[m_params->cArgs - 1 - i]; }
    // The value of a property put.
    const VARIANT* PutValue() const {
        // A put value exists only when exactly one named argument is DISPID_PROPERTYPUT, and it
        // sits at rgvarg[0]. For Value("Transaction") = 3, cArgs is 2, rgvarg[0] holds 3 and
        // Argument(0) is rgvarg[1], the name.
        return m_params->cNamedArgs == 1 && m_params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT
                   ? &m_params->rgvarg[0]
                   : nullptr;
    }
    // A missing or unconvertible argument gives empty text. Numbers become decimal text, so
    // Item(2) passed as an integer reads "2".
    std::wstring TextArgument(UINT i) const {
        Value v;
        return i < Positional() && Value::FromVariant(Argument(i), v) ? v.text : std::wstring();
    }
    // Sets the description that Invoke reports, logs "refused<TAB>call" and returns hr.
    HRESULT Refuse(const std::wstring& call, HRESULT hr = Refused) {
        m_refusal = L"the fake COM+ catalog refuses " + call;
        record(L"refused\t" + call);
        return hr;
    }
    // A new object starts with one reference. This passes it to the caller through result, or
    // releases it, deleting the object, when the caller asked for no result.
    static void Return(VARIANT* result, IDispatch* object) {
        if (result) {
            result->vt = VT_DISPATCH;
            result->pdispVal = object;
        } else {
            object->Release();
        }
    }

private:
    // Starts at 1 because the creator holds the first reference, which Return or CreateInstance
    // passes on or drops.
    LONG m_refs = 1;
    DISPPARAMS* m_params = nullptr;
    std::wstring m_refusal;
};

// A catalog object: an application or a component, shared with its collection's list.
class CatalogObject final : public Dispatch {
public:
    // m_object is shared with the collection's m_items, so puts through this object reach that
    // collection's SaveChanges.
    CatalogObject(std::wstring collection, std::shared_ptr<Object> object)
        : m_collection(std::move(collection)), m_object(std::move(object)) {}

protected:
    HRESULT Call(Member id, WORD flags, VARIANT* result) override {
        // Value(name) = v needs exactly one positional argument, the name, plus the put value;
        // otherwise DISP_E_BADPARAMCOUNT. The change stays in memory until SaveChanges.
        if (id == ValueMember && (flags & DISPATCH_PROPERTYPUT)) {
            Value v;
            const VARIANT* put = PutValue();
            if (Positional() != 1 || !put || !Value::FromVariant(*put, v))
                return DISP_E_BADPARAMCOUNT;
            const std::wstring name = TextArgument(0);
            record(m_collection + L"\tput\t" + name + L"\t" + v.Format());
            m_object->Set(name, v);
            return S_OK;
        }
        std::wstring name;
        // Reads: Value(name) reads any property, Name reads "Name" and Key reads "ID". A missing
        // property is refused with NotFound.
        if (id == ValueMember)
            name = TextArgument(0);
        else if (id == Name)
            name = L"Name";
        else if (id == Key)
            name = L"ID";
        else
            return DISP_E_MEMBERNOTFOUND;
        record(m_collection + L"\tget\t" + name);
        const Value* v = m_object->Find(name);
        if (!v)
            return Refuse(L"reading " + name, NotFound);
        if (result)
            *result = v->ToVariant();
        return S_OK;
    }

private:
    std::wstring m_collection;
    // After the collection's next Populate its items are new copies, so puts through an object
    // obtained earlier go to an object that is no longer saved.
    std::shared_ptr<Object> m_object;
};

class Collection final : public Dispatch {
public:
    // parent is empty for Applications and an application's ID for its Components.
    Collection(std::wstring name, std::wstring parent)
        : m_name(std::move(name)), m_parent(std::move(parent)) {}

protected:
    HRESULT Call(Member id, WORD, VARIANT* result) override {
        switch (id) {
        case Populate:
            record(m_name + L"\tPopulate");
            // Replaces the items in memory with copies of the saved entries of this collection and
            // parent. Before Populate, Count, Item and Remove see none of what is saved.
            m_items.clear();
            for (Entry& e : load())
                if (e.collection == m_name && same(e.parent, m_parent))
                    m_items.push_back(std::make_shared<Object>(e.object));
            return S_OK;
        case Count:
            record(m_name + L"\tCount");
            if (result) {
                result->vt = VT_I4;
                result->lVal = LONG(m_items.size());
            }
            return S_OK;
        case Item: {
            // A non-numeric index reads as 0.
            const LONG i = _wtol(TextArgument(0).c_str());
            record(m_name + L"\tItem\t" + std::to_wstring(i));
            if (i < 0 || std::size_t(i) >= m_items.size())
                return Refuse(m_name + L" item " + std::to_wstring(i), E_INVALIDARG);
            Return(result, new CatalogObject(m_name, m_items[std::size_t(i)]));
            return S_OK;
        }
        case Add: {
            record(m_name + L"\tAdd");
            // The new item gets a fresh ID and a default Name and lives only in memory until
            // SaveChanges. Add never consults VEXOR_COMPLUS_FAIL.
            auto object = std::make_shared<Object>();
            object->Set(L"ID", {L's', newKey()});
            object->Set(L"Name", {L's', L"New Application"});
            m_items.push_back(object);
            Return(result, new CatalogObject(m_name, object));
            return S_OK;
        }
        case Remove: {
            const LONG i = _wtol(TextArgument(0).c_str());
            record(m_name + L"\tRemove\t" + std::to_wstring(i));
            // The configured failure is checked before the index, so it fails even for a valid
            // index. Remove changes only m_items.
            if (fails(m_name + L".Remove"))
                return Refuse(m_name + L".Remove");
            if (i < 0 || std::size_t(i) >= m_items.size())
                return Refuse(m_name + L" item " + std::to_wstring(i), E_INVALIDARG);
            m_items.erase(m_items.begin() + i);
            return S_OK;
        }
        case SaveChanges: {
            record(m_name + L"\tSaveChanges");
            if (fails(m_name + L".SaveChanges"))
                return Refuse(m_name + L".SaveChanges");
            // Rebuilds the state: it keeps every saved entry outside this collection and parent,
            // then appends the current items, so they move to the end. With applications A and B
            // saved, each with components, Populate, Remove(1) and SaveChanges write A and A's
            // components only.
            std::vector<Entry> entries;
            std::vector<std::wstring> kept; // keys of the objects saved
            for (const auto& item : m_items)
                kept.push_back(item->Text(L"ID"));
            for (Entry& e : load()) {
                if (e.collection == m_name && same(e.parent, m_parent))
                    continue;
                // A removed application takes its components with it.
                if (m_name == L"Applications" && e.collection == L"Components") {
                    bool found = false;
                    for (const std::wstring& k : kept)
                        found = found || same(k, e.parent);
                    if (!found)
                        continue;
                }
                entries.push_back(std::move(e));
            }
            for (const auto& item : m_items)
                entries.push_back({m_name, m_parent, *item});
            save(entries);
            if (result) {
                result->vt = VT_I4;
                // Returns the number of objects written.
                result->lVal = LONG(m_items.size());
            }
            return S_OK;
        }
        case GetCollection: {
            // The second argument is the application's key. It is not checked against the state,
            // so an unknown key gives an empty collection. The collection name is compared
            // case-sensitively.
            const std::wstring name = TextArgument(0), key = TextArgument(1);
            record(m_name + L"\tGetCollection\t" + name + L"\t" + key);
            if (name != L"Components")
                return Refuse(L"the collection " + name, NotFound);
            Return(result, new Collection(name, key));
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    std::wstring m_name;
    std::wstring m_parent;
    std::vector<std::shared_ptr<Object>> m_items;
};

// The root object the factory creates. It keeps no state and reaches everything through the state
// file.
class Catalog final : public Dispatch {
protected:
    HRESULT Call(Member id, WORD, VARIANT* result) override {
        if (id == GetCollection) {
            const std::wstring name = TextArgument(0);
            record(L"GetCollection\t" + name);
            if (name != L"Applications")
                return Refuse(L"the collection " + name, NotFound);
            // An empty parent matches application entries.
            Return(result, new Collection(name, L""));
            return S_OK;
        }
        if (id != InstallComponent)
            return DISP_E_MEMBERNOTFOUND;
        // Needs exactly four positional arguments. Only the first two are used; the other two are
        // only logged.
        if (Positional() != 4)
            return DISP_E_BADPARAMCOUNT;
        const std::wstring app = TextArgument(0), dll = TextArgument(1);
        record(L"InstallComponent\t" + app + L"\t" + dll + L"\t" + TextArgument(2) + L"\t" +
               TextArgument(3));
        if (fails(L"InstallComponent"))
            return Refuse(L"InstallComponent");
        std::vector<Entry> entries = load();
        std::wstring key;
        // The application may be named by its Name or its ID, regardless of case. If several
        // match, the last one's ID is used.
        for (Entry& e : entries)
            if (e.collection == L"Applications" &&
                (same(e.object.Text(L"Name"), app) || same(e.object.Text(L"ID"), app)))
                key = e.object.Text(L"ID");
        if (key.empty())
            return Refuse(L"InstallComponent into the unknown application " + app, NotFound);
        const auto classes = classesOf(dll);
        if (classes.empty())
            return Refuse(L"InstallComponent of " + dll + L", which registers no class", NotFound);
        for (const auto& [cls, progId] : classes) {
            // A class already in the application is refused before save, so none of this call's
            // components are saved, even those for classes earlier in the list.
            for (Entry& e : entries)
                if (e.collection == L"Components" && same(e.parent, key) &&
                    same(e.object.Text(L"ID"), cls))
                    return Refuse(L"InstallComponent of " + progId + L", which is there already",
                                  Exists);
            // The new component gets these default properties.
            Entry c{L"Components", key, {}};
            c.object.Set(L"ID", {L's', cls});
            c.object.Set(L"Name", {L's', progId});
            c.object.Set(L"DLL", {L's', dll});
            c.object.Set(L"Transaction", {L'i', L"0"});
            c.object.Set(L"Description", {L's', L""});
            c.object.Set(L"ComponentAccessChecksEnabled", {L'b', L"0"});
            entries.push_back(std::move(c));
        }
        save(entries);
        // Succeeds with an empty result.
        if (result)
            VariantInit(result);
        return S_OK;
    }
};

// A single static instance hands out catalog objects.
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
    // The counts are fixed because the factory is static and never deleted, which is also why
    // QueryInterface adds no reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        record(L"create");
        auto* catalog = new Catalog;
        // QueryInterface adds a reference for the caller and Release drops the creation reference.
        // If QueryInterface fails, that Release deletes the object.
        const HRESULT hr = catalog->QueryInterface(iid, out);
        catalog->Release();
        return hr;
    }
    // Lock requests are ignored; DllCanUnloadNow looks only at live objects.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

// Creates HKEY_CLASSES_ROOT\key if needed and writes a REG_SZ value. A nullptr name means the
// default value, and the size in bytes includes the terminator.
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

// Only records the module handle.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID cls, REFIID iid, LPVOID* out) {
    // Only the catalog class is served.
    if (!IsEqualCLSID(cls, ClassId))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return g_objects == 0 ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(g_module, path, MAX_PATH);
    const std::wstring cls = ClassKey;
    // Drops "CLSID\" (6 characters), leaving the braced id for ProgID\CLSID.
    const std::wstring id = cls.substr(6);
    // Writes the ProgID pointing to the class id, and the class id pointing to this DLL with the
    // ProgID back. It stops at the first failed write and leaves the earlier ones in place.
    const bool ok = setValue(ProgId, nullptr, L"Vexor test COM+ catalog") &&
                    setValue(std::wstring(ProgId) + L"\\CLSID", nullptr, id) &&
                    setValue(cls, nullptr, L"Vexor test COM+ catalog") &&
                    setValue(cls + L"\\InprocServer32", nullptr, path) &&
                    setValue(cls + L"\\InprocServer32", L"ThreadingModel", L"Both") &&
                    setValue(cls + L"\\ProgID", nullptr, ProgId);
    return ok ? S_OK : E_UNEXPECTED;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    // Results are ignored, so it returns S_OK even when nothing was registered.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId);
    return S_OK;
}
