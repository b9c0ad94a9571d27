#pragma once

// The Windows side of the setup runtime: carries out the install plan, rolls it back on failure
// or cancel, and removes an installation again (docs/install.md). The pages and the silent mode
// both drive it: a request in, an exit code out, progress and questions through an observer.

#include "setupoptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Exit codes of Setup.exe and Uninstall.exe.
namespace SetupExit {
constexpr int Installed = 0;
constexpr int Failed = 1;    // nothing changed: what was done is rolled back
constexpr int Cancelled = 2; // the user cancelled; rolled back
constexpr int Restart = 3;   // installed; a file in use is replaced at the next restart
} // namespace SetupExit

struct TInstallRequest {
    std::wstring setupPath; // volume 0 of the setup
    std::wstring folder;    // installation folder; empty: the default one (see InstalledFolder)
    std::optional<std::vector<int>> chosen; // packages asked for; none: the default packages
    std::wstring sqlServer; // /SQLSERVER=: the server of the databases; empty: "(local)"
};

// What the install tells and asks while it runs. Called on the installing thread; the default
// answers are those of silent mode.
class TInstallObserver {
public:
    virtual ~TInstallObserver() = default;
    // The item being installed now ("C:\...\readme.txt").
    virtual void Step(const std::wstring& item) { (void)item; }
    // Bytes of file content written so far of `total`.
    virtual void Progress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
    }
    // Polled between items and file blocks: true rolls the install back (exit code 2).
    virtual bool CancelRequested() { return false; }
    // A file of replace option 0 is newer on disk than the setup's: true replaces it.
    virtual bool ReplaceNewer(const std::wstring& path) {
        (void)path;
        return false;
    }
    // Something the user must do after the install (e.g. get MDAC, which the setup does not
    // carry). Silent mode only logs it.
    virtual void Notice(const std::wstring& text) { (void)text; }
    // A later volume of the setup is not found at `missing`: the path of the file to read it
    // from instead, or empty to fail the install naming it.
    virtual std::wstring LocateVolume(const std::wstring& missing) {
        (void)missing;
        return {};
    }
    // The folder for the files of the SQL Server database `database` (SelectDBPath), asked
    // before anything changes; empty: the server's default folders.
    virtual std::wstring DatabaseFolder(const std::wstring& database) {
        (void)database;
        return {};
    }
};

class TProgressLog;
class TInstallPlanner;

// The folder of the installed product whose Add/Remove Programs entry is `uninstallKey` (below
// HKEY_LOCAL_MACHINE, TInstallPlanner::UninstallKey()): its InstallLocation when that folder
// exists; empty when the product is not installed. An update installs there; so does installing
// again when no other folder is asked for.
std::wstring InstalledFolder(const std::u16string& uninstallKey);

// Installs the chosen packages of the setup; one of the SetupExit codes.
int RunInstall(const TInstallRequest& request, TInstallObserver& observer, TProgressLog& log);
// Gives the planner the real folders of the path macros on this machine, as the install does
// ("<PROGRAM_FILES>", "<TEMP>", "<SETUP_SOURCE>" of the setup at `setupPath`, ...).
void SetSpecialFolders(TInstallPlanner& planner, const std::wstring& setupPath);

// Setup.exe /S: installs the default packages of the setup at `setupPath`.
int RunSilentInstall(const TSetupOptions& options, const std::wstring& setupPath);
// Uninstall.exe /S: removes what the install log beside `uninstallerPath` names.
int RunSilentUninstall(const TSetupOptions& options, const std::wstring& uninstallerPath);
