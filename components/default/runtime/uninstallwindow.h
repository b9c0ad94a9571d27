#pragma once

// Uninstall.exe without /S: a small window that asks, removes the installation while a bar
// runs, and says how it went.

#include "setupoptions.h"

#include <string>

// Removes the installation beside `uninstallerPath` (RunSilentUninstall) after the user agreed;
// /LOG= writes the progress log. 0 removed, 1 failed, 2 the user said no.
int RunUninstallWindow(const TSetupOptions& options, const std::wstring& uninstallerPath);
