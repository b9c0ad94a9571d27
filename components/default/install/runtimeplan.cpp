/*
 * Builds the plan entries for BDE alias and MDAC records and decides whether MDAC must be
 * installed. BdeAliasPlan and MdacPlan read fields of a parsed container record through the shared
 * number and truth helpers. They trim spaces and tabs from the texts they keep. BdeParamList
 * formats an alias plan's parameters, and MdacNeeded relies on CompareVersions to compare an
 * installed version with the record's.
 */
#include "runtimeplan.h"

#include "installplan.h"
#include "recordvalues.h"

#include <algorithm>

namespace {

constexpr std::string_view kLineBreak = "#13#10";

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

TPlanBdeAlias BdeAliasPlan(const TContainerRecord& record) {
    TPlanBdeAlias a;
    a.id = RecordNumber(record, RecordKey::Id);
    a.packageId = RecordNumber(record, RecordKey::PackageId);
    // Name and driver are trimmed before the empty checks, so a name made only of blanks counts as
    // missing and throws.
    a.name = std::string(trimmed(record.Value(RecordKey::AliasName)));
    a.driver = std::string(trimmed(record.Value(RecordKey::DriveName)));
    a.uninstall = RecordTrue(record, RecordKey::Uninstall);
    if (a.name.empty())
        throw TPlanError{"a BDE alias record (ID " + std::to_string(a.id) + ") has no name"};
    if (a.driver.empty())
        throw TPlanError{"the BDE alias \"" + a.name + "\" names no driver"};
    const std::string params = record.Value(RecordKey::Params);
    std::string_view rest = params;
    // PARAMS is split at the literal "#13#10" text. Names are trimmed, but values keep their
    // blanks. Lines without "=" or with a blank name are skipped, and record order is kept.
    while (!rest.empty()) {
        const std::size_t end = rest.find(kLineBreak);
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view()
                                             : rest.substr(end + kLineBreak.size());
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || trimmed(line.substr(0, eq)).empty())
            continue;
        a.params.emplace_back(std::string(trimmed(line.substr(0, eq))),
                              std::string(line.substr(eq + 1)));
    }
    return a;
}

TPlanMdac MdacPlan(const TContainerRecord& record) {
    TPlanMdac m;
    m.id = RecordNumber(record, RecordKey::Id);
    m.packageId = RecordNumber(record, RecordKey::PackageId);
    m.autoDetect = RecordTrue(record, RecordKey::AutoDetect);
    m.version = std::string(trimmed(record.Value(RecordKey::Version)));
    m.includeFile = RecordTrue(record, RecordKey::IncludeFile);
    return m;
}

std::string BdeParamList(const TPlanBdeAlias& alias) {
    std::string list;
    // For example, {PATH, C:\db} and {LANGDRIVER, x} give "PATH: C:\db;LANGDRIVER: x"; no
    // parameters give an empty list.
    for (const auto& [name, value] : alias.params) {
        if (!list.empty())
            list += ';';
        list += name + ": " + value;
    }
    return list;
}

int CompareVersions(std::string_view a, std::string_view b) {
    // The digits of a component, and what follows its dot.
    const auto split = [](std::string_view& s) {
        std::size_t i = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        std::string_view digits = s.substr(0, i);
        const std::size_t dot = s.find('.');
        s = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return std::string(digits.empty() ? "0" : digits);
    };
    // Runs until both texts are used up; the side that ran out yields "0" for each further
    // component.
    for (int component = 0; !a.empty() || !b.empty(); ++component) {
        std::string x = split(a), y = split(b);
        // The minor strings are right-padded to equal length: "2.50" against "2.6" compares "50"
        // with "60", so it is lower. "2.5" against "2.50" compares "50" with "50", so they are
        // equal.
        if (component == 1) {
            // The minor version is a decimal fraction: 2.50 is 2.5, below 2.6.
            x.resize(std::max(x.size(), y.size()), '0');
            y.resize(x.size(), '0');
        } else if (x.size() != y.size()) {
            return x.size() < y.size() ? -1 : 1;
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Installs when auto-detection is off, when no version or only a blank one is installed, or when
// the installed version is strictly lower. An equal version is enough.
bool MdacNeeded(const TPlanMdac& mdac, const std::optional<std::string>& installedVersion) {
    if (!mdac.autoDetect)
        return true;
    if (!installedVersion || trimmed(*installedVersion).empty())
        return true;
    return CompareVersions(*installedVersion, mdac.version) < 0;
}
