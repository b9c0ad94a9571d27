#pragma once

// What the runtimes group of a setup (docs/runtimes.md) asks of the target machine besides
// plain files and keys: BDE aliases (BDEALIAS) and the MDAC check (MDAC). Plain C++: no Windows
// headers, so the host tests compile it too.

#include "containerreader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TPlanBdeAlias {
    int id = 0;
    int packageId = 0;
    std::string name; // ANSI bytes of the setup's code page, as the BDE takes them
    std::string driver;
    // The parameters as name/value pairs, in record order (lines without "=" are left out).
    std::vector<std::pair<std::string, std::string>> params;
    bool uninstall = false;
};

struct TPlanMdac {
    int id = 0;
    int packageId = 0;
    bool autoDetect = true;   // compare the installed version with `version`
    std::string version;      // lowest version the target must have
    bool includeFile = false; // the installer follows as "<INSTALL>\mdac_typ.exe"
};

// Throws TPlanError (installplan.h) for an alias without a name or driver.
TPlanBdeAlias BdeAliasPlan(const TContainerRecord& record);
TPlanMdac MdacPlan(const TContainerRecord& record);

// The alias parameters as the BDE's interface takes them: "NAME: value" joined by ";".
std::string BdeParamList(const TPlanBdeAlias& alias);

// Compares MDAC versions such as "2.81.1117.0" with a decimal version such as "2.6": the major
// number, then the minor number as a decimal fraction ("2.50" is 2.5, below "2.6"), then the
// further components as numbers. Missing components count as 0; a component's digits are read
// up to the first non-digit.
int CompareVersions(std::string_view a, std::string_view b);

// Whether MDAC must be installed: always without AUTODETECT, else when the installed version
// (FullInstallVer; none when MDAC is not installed) is lower than the record's.
bool MdacNeeded(const TPlanMdac& mdac, const std::optional<std::string>& installedVersion);

// The installer's file name on the target, below "<INSTALL>".
inline constexpr char16_t MdacInstallerName[] = u"mdac_typ.exe";
// Where the user can get MDAC from when the setup does not carry it.
inline constexpr char MdacDownloadUrl[] =
    "https://www.microsoft.com/download (search for \"MDAC\")";
