#pragma once

// What the installer pages show before anything is installed: the opening items of the setup's
// container (package list, folder sizes, the component's settings, the project summary), read
// once when the wizard starts. The install itself reads the container again (installer.cpp).

#include "installplan.h"
#include "packagechoice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TSetupInfo {
public:
    // Reads the setup whose first volume is `setupPath`. Throws the reader's error (EReaderError,
    // a std::exception) for a setup without data or with a damaged start.
    TSetupInfo(const std::wstring& setupPath, bool chinese);

    TInstallPlanner& Planner() { return *m_planner; }
    TPackageChoice& Packages() { return *m_packages; }

    // A text of the component's settings, its macros ("<PRODUCT_NAME>", the folder macros known
    // so far) replaced; the runtime's own default for a title, welcome or finish text the
    // settings do not hold.
    std::wstring Setting(const char* key) const;
    std::wstring ProductName() const;
    // The folder the install goes to unless the user changes it: the project's InstallPath, else
    // "<PROGRAM_FILES>\<ProductName>", as in silent mode.
    std::wstring DefaultFolder() const;
    // The settings' AllowChangeFolder ("False" keeps the folder fixed; missing: changeable).
    bool AllowChangeFolder() const;
    // An update package (IsPatch=True): it installs into the product's existing folder.
    bool IsUpdate() const;
    // Bytes of the runtime image (the uninstaller the install writes).
    std::uint64_t RuntimeBytes() const { return m_runtimeBytes; }

private:
    std::wstring expand(const std::string& utf8) const;
    const std::string* setting(const char* key) const;

    bool m_chinese = false;
    std::unique_ptr<TInstallPlanner> m_planner;
    std::unique_ptr<TPackageChoice> m_packages;
    std::map<std::string, std::string> m_settings; // UTF-8
    std::uint64_t m_runtimeBytes = 0;
};
