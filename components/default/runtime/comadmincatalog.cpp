/*
 * Drives the COM+ admin catalog through late-bound IDispatch calls. TDispatch owns one interface
 * pointer; its Invoke looks a member up by name with GetIDsOfNames and calls it, while Object and
 * Put wrap Invoke for members that return an object or set a property. Each catalog operation
 * takes the same path: GetCollection on the catalog, Populate, then Count and Item by index,
 * reading properties as text and ending with SaveChanges on the changed collection. VARIANT
 * arguments built by the helpers below belong to the vector passed to Invoke, which clears them on
 * success and on throw.
 */
#include "comadmincatalog.h"

#include "wintext.h"

#include <oleauto.h>

#include <cstdio>

namespace {

// The VARIANT owns a new BSTR holding exactly value.size() characters, embedded nulls included;
// Invoke frees it.
VARIANT text(const std::wstring& value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(value.data(), UINT(value.size()));
    return v;
}

VARIANT longValue(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT boolValue(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Text values, and any type the switch does not list, fall through to a BSTR.
VARIANT catalogValue(const TComPlusValue& value) {
    switch (value.type) {
    case TComPlusValue::Type::Long:
        return longValue(value.number);
    case TComPlusValue::Type::Bool:
        return boolValue(value.number != 0);
    case TComPlusValue::Type::Text:
        break;
    }
    return text(Wide(value.text));
}

// A variant as text; empty when it has none.
std::wstring asText(VARIANT& v) {
    // Consumes `v`: it is cleared even when the conversion fails. For example VT_I4 42 gives
    // L"42", and a value that cannot become a string gives empty text.
    VARIANT t;
    VariantInit(&t);
    std::wstring out;
    if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR)) && t.bstrVal)
        out.assign(t.bstrVal, SysStringLen(t.bstrVal));
    VariantClear(&t);
    VariantClear(&v);
    return out;
}

// Also consumes `v`. A failed conversion throws with `what` and the HRESULT text instead of
// returning a default.
LONG asLong(VARIANT& v, const std::wstring& what) {
    VARIANT t;
    VariantInit(&t);
    const HRESULT hr = VariantChangeType(&t, &v, 0, VT_I4);
    VariantClear(&v);
    if (FAILED(hr))
        throw EComAdminError{what + L": " + HresultText(hr)};
    return t.lVal;
}

// Ordinal comparison that ignores case and does not depend on the user's locale, so "MyApp.Comp"
// matches "myapp.comp".
bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

} // namespace

// Formats the code as eight hex digits and, after stripping trailing CR, LF and spaces, appends
// the system message when FormatMessageW has one; a code with no message gives only the hex code.
std::wstring HresultText(HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return text.empty() ? std::wstring(code) : code + std::wstring(L": ") + text;
}

TDispatch::~TDispatch() {
    if (m_p)
        m_p->Release();
}

// Releases the held pointer before taking the other's; the self check keeps a self-move from
// releasing the only reference.
TDispatch& TDispatch::operator=(TDispatch&& other) noexcept {
    if (this != &other) {
        if (m_p)
            m_p->Release();
        m_p = other.m_p;
        other.m_p = nullptr;
    }
    return *this;
}

// `args` is taken by value and owned here: clear() frees its BSTRs on every path, including the
// early throws.
VARIANT TDispatch::Invoke(const wchar_t* name, WORD flags, std::vector<VARIANT> args,
                          const std::wstring& what) const {
    const auto clear = [&args] {
        for (VARIANT& a : args)
            VariantClear(&a);
    };
    if (!m_p) {
        clear();
        throw EComAdminError{what + L": no object"};
    }
    DISPID id = 0;
    LPOLESTR member = const_cast<LPOLESTR>(name);
    HRESULT hr = m_p->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        clear();
        throw EComAdminError{what + L": the catalog has no " + name + L" (" + HresultText(hr) +
                             L")"};
    }
    // IDispatch takes the arguments last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // `reversed` holds shallow copies of the same VARIANTs, so clearing `args` after the call
    // frees each BSTR once.
    DISPPARAMS params{};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = UINT(reversed.size());
    // A property put needs the single named argument DISPID_PROPERTYPUT. After reversal the new
    // value, passed last, lands at rgvarg[0], where that named argument refers.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    // No result buffer is passed for a put, which returns no value.
    hr = m_p->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                     (flags & DISPATCH_PROPERTYPUT) ? nullptr : &result, &exception, &badArgument);
    clear();
    if (FAILED(hr)) {
        std::wstring reason;
        // For DISP_E_EXCEPTION the real error is in EXCEPINFO. A deferred fill-in runs first, its
        // scode is preferred over hr when set, and a non-empty description is appended.
        if (hr == DISP_E_EXCEPTION) {
            if (exception.pfnDeferredFillIn)
                exception.pfnDeferredFillIn(&exception);
            const HRESULT code = exception.scode ? exception.scode : hr;
            reason = HresultText(code);
            if (exception.bstrDescription && SysStringLen(exception.bstrDescription))
                reason += L" (" +
                          std::wstring(exception.bstrDescription,
                                       SysStringLen(exception.bstrDescription)) +
                          L")";
        } else {
            reason = HresultText(hr);
        }
        // The EXCEPINFO strings are freed on each failure; SysFreeString ignores null pointers.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        VariantClear(&result);
        throw EComAdminError{what + L": " + reason};
    }
    // On success the caller owns the result and must clear it.
    return result;
}

TDispatch TDispatch::Object(const wchar_t* name, std::vector<VARIANT> args,
                            const std::wstring& what) const {
    // Both flags are passed so that one call serves members exposed as methods, such as
    // GetCollection, and as properties, such as Item.
    VARIANT v = Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args), what);
    if (v.vt != VT_DISPATCH || !v.pdispVal) {
        VariantClear(&v);
        throw EComAdminError{what + L": the catalog gave no object"};
    }
    return TDispatch(v.pdispVal); // the reference of the result is taken over
}

void TDispatch::Put(const wchar_t* name, std::vector<VARIANT> args,
                    const std::wstring& what) const {
    VARIANT v = Invoke(name, DISPATCH_PROPERTYPUT, std::move(args), what);
    VariantClear(&v);
}

// Resolves the ProgID to a CLSID, then creates the catalog in or out of process and asks for
// IDispatch. A success that still yields no pointer is reported as E_NOINTERFACE. m_catalog is
// replaced only on success.
bool TComAdminCatalog::Open(std::wstring& error) {
    CLSID id;
    HRESULT hr = CLSIDFromProgID(ComAdminProgId, &id);
    if (FAILED(hr)) {
        error = HresultText(hr);
        return false;
    }
    IDispatch* p = nullptr;
    hr = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&p));
    if (FAILED(hr) || !p) {
        error = HresultText(FAILED(hr) ? hr : E_NOINTERFACE);
        return false;
    }
    m_catalog = TDispatch(p);
    return true;
}

namespace {

// A collection from GetCollection is populated here before Count and Item are read from it.
void populated(const TDispatch& collection, const std::wstring& what) {
    VARIANT v = collection.Invoke(L"Populate", DISPATCH_METHOD, {}, what + L" (Populate)");
    VariantClear(&v);
}

LONG count(const TDispatch& collection, const std::wstring& what) {
    VARIANT v = collection.Invoke(L"Count", DISPATCH_PROPERTYGET, {}, what + L" (Count)");
    return asLong(v, what + L" (Count)");
}

TDispatch item(const TDispatch& collection, LONG i, const std::wstring& what) {
    return collection.Object(L"Item", {longValue(i)}, what + L" (Item)");
}

// Read with both property-get and method flags; asText consumes the VARIANT.
std::wstring property(const TDispatch& object, const wchar_t* name, const std::wstring& what) {
    VARIANT v = object.Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, what);
    return asText(v);
}

void save(const TDispatch& collection, const std::wstring& what) {
    VARIANT v = collection.Invoke(L"SaveChanges", DISPATCH_METHOD, {}, what + L" (SaveChanges)");
    VariantClear(&v);
}

// Each property is set through the indexed Value property, as object.Value(name) = value. The name
// is converted from UTF-8 and also named in any error.
void setProperties(const TDispatch& object, const std::vector<TComPlusProperty>& properties,
                   const std::wstring& what) {
    for (const TComPlusProperty& p : properties) {
        const std::wstring name = FromUtf8(p.name);
        object.Put(L"Value", {text(name), catalogValue(p.value)}, what + L" (" + name + L")");
    }
}

} // namespace

// Lists each application in catalog order as its Key and Name.
std::vector<TComPlusListed> TComAdminCatalog::Applications() const {
    const std::wstring what = L"cannot list the COM+ applications";
    const TDispatch apps = m_catalog.Object(L"GetCollection", {text(L"Applications")}, what);
    populated(apps, what);
    std::vector<TComPlusListed> listed;
    const LONG n = count(apps, what);
    for (LONG i = 0; i < n; ++i) {
        const TDispatch app = item(apps, i, what);
        listed.push_back({property(app, L"Key", what), property(app, L"Name", what)});
    }
    return listed;
}

// Add returns the new application object. Its properties are set and SaveChanges is called on the
// collection before the Key is read from the same object.
std::wstring TComAdminCatalog::CreateApplication(const TPlanComPlusApp& plan) const {
    const std::wstring what = L"cannot create the COM+ application \"" + Wide(plan.name) + L"\"";
    const TDispatch apps = m_catalog.Object(L"GetCollection", {text(L"Applications")}, what);
    populated(apps, what);
    const TDispatch app = apps.Object(L"Add", {}, what + L" (Add)");
    setProperties(app, plan.properties, what);
    save(apps, what);
    return property(app, L"Key", what);
}

void TComAdminCatalog::InstallComponent(const TPlanComPlusApp& app, const std::wstring& appKey,
                                        const TPlanComPlusComponent& component) const {
    const std::wstring progId = Wide(component.progId);
    const std::wstring dll = Wide(component.dll);
    const std::wstring what = L"cannot install the COM+ component \"" + progId + L"\" of \"" +
                              Wide(app.name) + L"\" from " + dll;
    const TDispatch apps = m_catalog.Object(L"GetCollection", {text(L"Applications")}, what);
    populated(apps, what);
    // Populates the given collection and scans it for the first component whose Name matches the
    // ProgID, ignoring case; gives nothing when none matches.
    const auto find = [&](const TDispatch& components) -> std::optional<LONG> {
        populated(components, what);
        const LONG n = count(components, what);
        for (LONG i = 0; i < n; ++i)
            if (sameName(property(item(components, i, what), L"Name", what), progId))
                return i;
        return std::nullopt;
    };
    // Components are fetched per application through the application's key.
    TDispatch components = apps.Object(L"GetCollection", {text(L"Components"), text(appKey)}, what);
    std::optional<LONG> at = find(components);
    // The DLL is installed only when the ProgID is not listed yet, through the catalog's
    // InstallComponent with the application's name and empty type-library and proxy-stub
    // arguments. The Components collection is then fetched and populated again before the second
    // search.
    if (!at) {
        VARIANT v = m_catalog.Invoke(L"InstallComponent", DISPATCH_METHOD,
                                     {text(Wide(app.name)), text(dll), text(L""), text(L"")},
                                     what + L" (InstallComponent)");
        VariantClear(&v);
        components = apps.Object(L"GetCollection", {text(L"Components"), text(appKey)}, what);
        at = find(components);
        if (!at)
            throw EComAdminError{what + L": the catalog does not list it after installing the "
                                        L"DLL (is the ProgID one of that DLL's classes?)"};
    }
    // Properties are set on the found item and saved through the same collection.
    setProperties(item(components, *at, what), component.properties, what);
    save(components, what);
}

// Matches by key when one is given, otherwise by name; both comparisons ignore case.
bool TComAdminCatalog::RemoveApplication(const std::wstring& key, const std::wstring& name) const {
    const std::wstring what = L"Cannot remove the COM+ application \"" + name + L"\"";
    const TDispatch apps = m_catalog.Object(L"GetCollection", {text(L"Applications")}, what);
    populated(apps, what);
    const LONG n = count(apps, what);
    // Walks from the last index down and removes only the first match found, so with two
    // applications of one name the higher-indexed one goes. SaveChanges commits the removal before
    // true is returned.
    for (LONG i = n - 1; i >= 0; --i) {
        const TDispatch app = item(apps, i, what);
        const bool match = key.empty() ? sameName(property(app, L"Name", what), name)
                                       : sameName(property(app, L"Key", what), key);
        if (!match)
            continue;
        VARIANT v = apps.Invoke(L"Remove", DISPATCH_METHOD, {longValue(i)}, what + L" (Remove)");
        VariantClear(&v);
        save(apps, what);
        return true;
    }
    return false;
}
