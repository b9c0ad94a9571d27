#pragma once

// Removing a folder with everything in it, as the install's rollback, the uninstaller and the
// commands' temporary folder need it.

#include <string>

// What happens to a file or folder that cannot be removed now (a program started from it still
// runs): left where it is, or removed when the computer restarts.
enum class TLockedEntries { Leave, RemoveAtRestart };

void RemoveTree(const std::wstring& path, TLockedEntries locked);
