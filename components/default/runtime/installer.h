#pragma once

// The Windows side of the setup runtime: carries out the install plan, rolls it back on failure,
// and removes an installation again (docs/install.md).

#include "setupoptions.h"

#include <string>

// Exit codes of Setup.exe and Uninstall.exe.
namespace SetupExit {
constexpr int Installed = 0;
constexpr int Failed = 1;    // nothing changed: what was done is rolled back
constexpr int Cancelled = 2; // the user cancelled; rolled back
constexpr int Restart = 3;   // installed; a file in use is replaced at the next restart
} // namespace SetupExit

// Setup.exe /S: installs the default packages of the setup at `setupPath`.
int RunSilentInstall(const TSetupOptions& options, const std::wstring& setupPath);
// Uninstall.exe /S: removes what the install log beside `uninstallerPath` names.
int RunSilentUninstall(const TSetupOptions& options, const std::wstring& uninstallerPath);
