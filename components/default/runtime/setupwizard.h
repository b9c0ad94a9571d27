#pragma once

// The installer pages (docs/install.md): welcome, licence, installation folder, packages, ready,
// progress, finish. The install runs on a worker thread (RunInstall) while the window stays
// responsive; its questions are asked on the window's thread.

#include "setupoptions.h"

#include <string>

// Shows the pages for the setup at `setupPath` and installs what the user chooses. /D= proposes
// the folder, /LOG= writes the progress log. Returns the exit code of silent mode: 0 installed,
// 1 failed (or the setup cannot be read), 2 cancelled, 3 installed with a restart needed.
int RunSetupWizard(const TSetupOptions& options, const std::wstring& setupPath);
