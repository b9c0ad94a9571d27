#pragma once

// The target's COM+ admin catalog ("COMAdmin.COMAdminCatalog"), reached late-bound through
// IDispatch (no type library): its Applications collection and the Components collection of an
// application. Windows only; COM must be initialised on the calling thread.

#include "complusplan.h"

#include <windows.h>

#include <oaidl.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr wchar_t ComAdminProgId[] = L"COMAdmin.COMAdminCatalog";

// A catalog call that failed: what was asked and the catalog's answer (HRESULT and text).
struct EComAdminError {
    std::wstring message;
};

// One IDispatch pointer, released with its owner.
class TDispatch {
public:
    TDispatch() = default;
    explicit TDispatch(IDispatch* p) : m_p(p) {}
    ~TDispatch();
    TDispatch(TDispatch&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    TDispatch& operator=(TDispatch&& other) noexcept;
    TDispatch(const TDispatch&) = delete;
    TDispatch& operator=(const TDispatch&) = delete;

    explicit operator bool() const { return m_p != nullptr; }

    // Calls a method or reads a property by name; `args` in their natural order. Throws
    // EComAdminError naming `what`.
    VARIANT Invoke(const wchar_t* name, WORD flags, std::vector<VARIANT> args,
                   const std::wstring& what) const;
    TDispatch Object(const wchar_t* name, std::vector<VARIANT> args,
                     const std::wstring& what) const;
    void Put(const wchar_t* name, std::vector<VARIANT> args, const std::wstring& what) const;

private:
    IDispatch* m_p = nullptr;
};

// An application as the catalog lists it.
struct TComPlusListed {
    std::wstring key; // its ID, "{...}"
    std::wstring name;
};

class TComAdminCatalog {
public:
    // Makes the catalog object; false with the reason in `error` when this machine has none.
    bool Open(std::wstring& error);

    std::vector<TComPlusListed> Applications() const;

    // Adds an application with its properties and saves it; its key.
    std::wstring CreateApplication(const TPlanComPlusApp& app) const;
    // Installs the component's DLL into the application (unless the application lists the
    // ProgID already, as when another component of the same DLL was installed before) and sets
    // its properties.
    void InstallComponent(const TPlanComPlusApp& app, const std::wstring& appKey,
                          const TPlanComPlusComponent& component) const;
    // Removes the application of that key (by its name when the key is empty). False when the
    // catalog does not list it.
    bool RemoveApplication(const std::wstring& key, const std::wstring& name) const;

private:
    TDispatch m_catalog;
};

// "0x80110401: <the system's text>".
std::wstring HresultText(HRESULT hr);
