#pragma once

// The install plan: a setup's records (docs/container.md) turned into what the runtime does on
// the target machine (docs/install.md). Plain C++: no Windows headers, so the host tests compile
// it too. Paths and texts come out as UTF-16; the executor maps the path macros ("<INSTALL>",
// "<PROGRAMS>", ...) to real folders before the records are planned.

#include "containerreader.h"
#include "registrydata.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Decodes bytes of the setup's ANSI code page.
using TAnsiDecoder = std::function<std::u16string(std::string_view)>;

struct TPlanPackage {
    int id = 0;
    int parentId = 0;
    std::string name;
    bool visible = false;
    bool byDefault = false;
    bool customizable = false;
    bool chosen = false; // taken by a silent install
};

// The package list of the container. A package is chosen when it is DEFAULT and its parent is
// chosen (a top-level package: its parent is 0). Lines without an ID are left out.
std::vector<TPlanPackage> ParsePackageList(std::string_view list);

enum class TFolderUninstall { WhenEmpty = 0, Never = 1, WithContent = 2 };
enum class TReplaceOption { AskWhenNewer = 0, Never = 1, Always = 2 };

struct TPlanFolder {
    int id = 0;
    int packageId = 0;
    std::u16string path;
    TFolderUninstall option = TFolderUninstall::WhenEmpty;
    bool readOnly = false;
    bool hidden = false;
};

struct TPlanFile {
    int id = 0;
    int packageId = 0;
    std::u16string path;
    bool readOnly = false;
    bool hidden = false;   // VISIBLE=False
    bool uninstall = true; // removed by the uninstaller
    bool registerServer = false;
    TReplaceOption replace = TReplaceOption::AskWhenNewer;
    std::optional<std::uint32_t> dosTime; // FILE_AGE; none for -1
};

struct TPlanShortcut {
    int id = 0;
    int packageId = 0;
    std::u16string path;   // the .lnk file, or the .url file for a URL target
    std::u16string target; // a path, or the URL
    bool url = false;
    std::u16string iconFile;
    int iconIndex = 0;
    std::u16string arguments;
    std::u16string workingFolder; // the target's folder; empty for a URL
};

struct TPlanRegistryKey {
    int id = 0;
    int packageId = 0;
    std::string root; // "HKEY_LOCAL_MACHINE", ...
    std::u16string key;
    std::vector<TRegistryData> values;
};

// A record the plan cannot use; the message is UTF-8.
struct TPlanError {
    std::string message;
};

class TInstallPlanner {
public:
    TInstallPlanner(const TContainerHeader& header, TAnsiDecoder decode);

    const std::vector<TPlanPackage>& Packages() const { return m_packages; }
    // Package 0 (a shortcut without a folder package) counts as chosen; an unknown id does not.
    bool IsChosen(int packageId) const;
    // The user's choice (the packages page): a visible, customizable package is chosen when
    // `wanted` holds it, any other keeps its default; none is chosen without its parent.
    void Choose(const std::vector<int>& wanted);

    // A project parameter of the summary ("name=value" lines), decoded; empty when missing.
    std::u16string SummaryValue(std::string_view name) const;

    // The real folder of a path macro, e.g. SetFolder(u"<INSTALL>", u"C:\\Program Files\\A").
    // A trailing "\" is dropped. "<UNINSTALL>" follows "<INSTALL>".
    void SetFolder(std::u16string macro, std::u16string path);
    // The installation folder to use when none is given: the project's InstallPath, else
    // "<PROGRAM_FILES>\<ProductName>", macros expanded.
    std::u16string DefaultInstallFolder() const;
    // Replaces every known macro (exact case) and "<PRODUCT_NAME>" by its value.
    std::u16string Expand(std::u16string_view text) const;
    // Decodes and expands a record text.
    std::u16string Text(std::string_view ansi) const { return Expand(m_decode(ansi)); }
    // Decodes a record text without expanding it.
    std::u16string Decode(std::string_view ansi) const { return m_decode(ansi); }
    // Every macro Expand replaces with its value: the folders set, then "<PRODUCT_NAME>".
    std::vector<std::pair<std::u16string, std::u16string>> Macros() const;
    // A path field of a record, decoded and expanded; throws TPlanError when a macro is left
    // in it or it has no folder.
    std::u16string Path(const TContainerRecord& record, std::string_view key) const {
        return path(record, key);
    }

    // Each throws TPlanError for a record it cannot use (an unknown macro left in a path, a
    // registry value that does not fit its type, an unknown root).
    TPlanFolder Folder(const TContainerRecord& record) const;
    TPlanFile File(const TContainerRecord& record) const;
    TPlanShortcut Shortcut(const TContainerRecord& record) const;
    TPlanRegistryKey Registry(const TContainerRecord& record) const;

    // An update package (IsPatch=True): it installs into the installation of its PROJECT_ID.
    bool IsPatch() const;
    // The key of the Add/Remove Programs entry below HKEY_LOCAL_MACHINE,
    // "Software\Microsoft\Windows\CurrentVersion\Uninstall\<PROJECT_ID>"; through its
    // InstallLocation an update or a second install finds the installed product. Empty when the
    // PROJECT_ID is empty or holds a "\".
    std::u16string UninstallKey() const;
    // The Add/Remove Programs entry (docs/install.md), key UninstallKey(), for an installation
    // of `installedBytes` bytes into the "<INSTALL>" folder. None when the project does not
    // allow uninstall (Uninstall=False) or has no UninstallKey().
    std::optional<TPlanRegistryKey> UninstallEntry(std::uint64_t installedBytes) const;

private:
    std::u16string path(const TContainerRecord& record, std::string_view key) const;

    TAnsiDecoder m_decode;
    std::vector<TPlanPackage> m_packages;
    std::string m_summary;
    std::map<std::u16string, std::u16string> m_folders;
};

// Records this runtime cannot install on every machine: SQL Server databases (MSDB and the
// SCRIPT after it) and COM+ applications (MTS_APP, MTS_COMPONENT). The description names what the
// record is, its name, its OBJECT_TYPE and its id ("SQL Server database "Sales" (MSDB, id 7)",
// "COM+ component "Shop.Order" of "Shop" (MTS_COMPONENT)"); empty for a record the runtime
// installs (or skips, like the SCRIPT of a database).
std::string UnhandledRecordText(const TContainerRecord& record);

// What the target machine offers for those records.
struct TTargetAbilities {
    bool sqlServerDriver = false; // an ODBC driver for SQL Server is installed
    bool comPlusCatalog = false;  // the COM+ admin catalog (COMAdmin.COMAdminCatalog) can be made
};
// Why a record of `kind` (one that UnhandledRecordText names) is not installed on that target.
// COM+ records are installed where the catalog can be made: the reason is then empty (what else
// stops them is for the runtime's look at the catalog to say). For a database only the missing
// driver is known here; what the server answers is added by the runtime's check
// (databaseinstall.h).
std::string UnhandledReason(TRecordKind kind, const TTargetAbilities& target);

// What the install learns from reading the whole container before it changes anything.
struct TContainerScan {
    std::vector<std::string> unhandled; // UnhandledRecordText of each such record, stream order
    std::vector<TRecordKind> unhandledKinds;   // their kinds, in the same order
    std::map<int, std::uint64_t> contentBytes; // file content per package id
    // The MTS_APP and MTS_COMPONENT records, each component with the record before it when
    // that is a FILE record (its DLL), in stream order: what TComPlusCollector takes.
    std::vector<TContainerRecord> comPlusRecords;
    // The MSDB records, stream order: checked against the target's SQL Server before the
    // install changes anything (databaseinstall.h).
    std::vector<TContainerRecord> databases;
};
// Reads the container to its end (file contents skipped); a damaged container throws the
// reader's error.
TContainerScan ScanContainer(TContainerReader& reader);

// Is a shortcut target a URL rather than a path? ("scheme://...", "mailto:", "www.").
bool IsUrlTarget(std::u16string_view target);

// Does a registry key hold file types (docs/container.md group 12)? Keys under
// HKEY_CLASSES_ROOT, and the "Software\Classes" keys of HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER that it is made of. After changing one, the shell is told.
bool IsFileTypeKey(std::string_view root, std::u16string_view key);
