#pragma once

// What an install made, kept beside the uninstaller ("Install.log", docs/install.md), and the
// progress log of /LOG=file. Windows only.

#include "commandplan.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

inline constexpr wchar_t InstallLogName[] = L"Install.log";
inline constexpr wchar_t UninstallerName[] = L"Uninstall.exe";

enum class TLogKind { Folder, File, Shortcut, Key, Value, Command, BdeAlias, ComPlusApp };

struct TLogEntry {
    TLogKind kind = TLogKind::File;
    int option = 0;          // Folder: 0 remove when empty, 1 keep, 2 remove with content;
                             // BdeAlias: the code page of the name's bytes
    std::wstring path;       // Folder, File, Shortcut: the path; Key, Value: the key below root;
                             // ComPlusApp: the application's key in the COM+ catalog
    std::wstring root;       // Key, Value: "HKEY_LOCAL_MACHINE", ...
    std::wstring name;       // Value: the value name (empty = default value); BdeAlias: the alias;
                             // ComPlusApp: the application's name
    bool registered = false; // File: DllUnregisterServer is called before it is removed
    TPlanCommand command;    // Command: run by the uninstaller before anything is removed
};

// One line of the install log: TAB-separated, UTF-8 (docs/install.md).
std::string FormatLogEntry(const TLogEntry& entry);
// Reads the entries of an install log; lines it does not know are skipped.
bool ReadInstallLog(const std::wstring& path, std::vector<TLogEntry>& entries);
// Writes the log through a temporary file renamed into place.
bool WriteInstallLog(const std::wstring& path, const std::vector<TLogEntry>& entries);

// The root key of a name; nullptr when unknown.
HKEY RegistryRoot(const std::wstring& name);

// The /LOG=file progress log (UTF-8, CR LF); silent when no file was given. Lines also go to
// stderr when `echo` is set.
class TProgressLog {
public:
    TProgressLog() = default;
    ~TProgressLog();
    TProgressLog(const TProgressLog&) = delete;
    TProgressLog& operator=(const TProgressLog&) = delete;

    bool Open(const std::wstring& path);
    void Line(const std::wstring& text);
    void Error(const std::wstring& text); // also to stderr

private:
    std::FILE* m_file = nullptr;
};
