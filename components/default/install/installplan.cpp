/*
 * Turns a container's header and records into install plan entries. TInstallPlanner parses the
 * package list from the header, settles which packages are chosen (by default, then again on
 * Choose), keeps folder macros set by SetFolder and expands them in summary values through Expand.
 * Its Folder, File, Shortcut and Registry methods turn records into plan entries and throw
 * TPlanError for ones it cannot use; UninstallEntry builds the uninstall registry key from the
 * summary and the <INSTALL> folder. ScanContainer makes one pass over all records, collecting
 * databases, unhandled records, content bytes per package and the COM+ records with the FILE
 * record before each component.
 */
#include "installplan.h"

#include "recordvalues.h"

#include <algorithm>

#include <cstdlib>

namespace {

// Each UTF-16 unit is encoded on its own into one to three UTF-8 bytes for messages, e.g. 0xE9
// gives C3 A9.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Always yields at least one part: "a\t\tb" gives "a", "", "b" and empty text gives one empty
// part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::u16string withoutTrailingSlash(std::u16string path) {
    while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/'))
        path.pop_back();
    return path;
}

// A package is chosen when `wanted` says so and its parent is chosen. The list is in pre-order:
// a parent comes before its children, so one pass settles every choice. A parent listed later
// (or never) leaves its child out.
template <typename Wanted> void settleChoices(std::vector<TPlanPackage>& packages, Wanted wanted) {
    for (std::size_t i = 0; i < packages.size(); ++i) {
        TPlanPackage& p = packages[i];
        // A package without a parent (id 0) counts as having a chosen parent.
        bool parentChosen = p.parentId == 0;
        for (std::size_t j = 0; j < i && !parentChosen; ++j)
            parentChosen = packages[j].id == p.parentId && packages[j].chosen;
        p.chosen = wanted(p) && parentChosen;
    }
}

} // namespace

// Lines hold tab-separated key=value fields; fields without '=' and unknown keys are skipped, a
// key given twice keeps its last value, and a line without an Id is dropped.
std::vector<TPlanPackage> ParsePackageList(std::string_view list) {
    std::vector<TPlanPackage> packages;
    for (std::string_view line : SplitLines(list)) {
        TPlanPackage p;
        bool hasId = false;
        for (std::string_view field : split(line, '\t')) {
            const std::size_t eq = field.find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == RecordKey::Id) {
                p.id = RecordNumber(value);
                hasId = true;
            } else if (key == RecordKey::ParentId) {
                p.parentId = RecordNumber(value);
            } else if (key == RecordKey::Name) {
                p.name = std::string(value);
            } else if (key == RecordKey::Visible) {
                p.visible = RecordTrue(value);
            } else if (key == RecordKey::Default) {
                p.byDefault = RecordTrue(value);
            } else if (key == RecordKey::Customizable) {
                p.customizable = RecordTrue(value);
            }
        }
        if (hasId)
            packages.push_back(p);
    }
    // The first choice is each package's default, still subject to its parent being chosen.
    settleChoices(packages, [](const TPlanPackage& p) { return p.byDefault; });
    return packages;
}

bool IsUrlTarget(std::u16string_view target) {
    const auto startsWith = [&](std::u16string_view prefix) {
        if (target.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = target[i];
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    if (startsWith(u"mailto:") || startsWith(u"www."))
        return true;
    const std::size_t scheme = target.find(u"://");
    if (scheme == std::u16string_view::npos || scheme < 2)
        return false;
    for (std::size_t i = 0; i < scheme; ++i) {
        const char16_t c = target[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

// HKEY_CLASSES_ROOT always counts; HKLM and HKCU only for Software\Classes itself or a key below
// it, in any ASCII case, so "Software\ClassesX" does not. Any other root never counts.
bool IsFileTypeKey(std::string_view root, std::u16string_view key) {
    if (root == "HKEY_CLASSES_ROOT")
        return true;
    if (root != "HKEY_LOCAL_MACHINE" && root != "HKEY_CURRENT_USER")
        return false;
    while (!key.empty() && key.front() == u'\\')
        key.remove_prefix(1);
    const std::u16string_view classes = u"software\\classes";
    if (key.size() < classes.size() ||
        (key.size() > classes.size() && key[classes.size()] != u'\\'))
        return false;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        char16_t c = key[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != classes[i])
            return false;
    }
    return true;
}

TInstallPlanner::TInstallPlanner(const TContainerHeader& header, TAnsiDecoder decode)
    : m_decode(std::move(decode)), m_packages(ParsePackageList(header.packageList)),
      m_summary(header.summary) {}

bool TInstallPlanner::IsChosen(int packageId) const {
    // Id 0 means the entry belongs to no package and is always installed; an id not in the list is
    // not.
    if (packageId == 0)
        return true;
    for (const TPlanPackage& p : m_packages)
        if (p.id == packageId)
            return p.chosen;
    return false;
}

// Replaces the whole previous choice: hidden or non-customizable packages keep their default, the
// others are chosen only when listed in `wanted`, and a package whose parent ends up unchosen is
// left out.
void TInstallPlanner::Choose(const std::vector<int>& wanted) {
    settleChoices(m_packages, [&](const TPlanPackage& p) {
        if (!p.visible || !p.customizable)
            return p.byDefault;
        return std::find(wanted.begin(), wanted.end(), p.id) != wanted.end();
    });
}

// The first line whose key matches exactly, case included, wins; a missing key and an empty value
// both give empty.
std::u16string TInstallPlanner::SummaryValue(std::string_view name) const {
    for (std::string_view line : SplitLines(m_summary)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == name)
            return m_decode(line.substr(eq + 1));
    }
    return {};
}

void TInstallPlanner::SetFolder(std::u16string macro, std::u16string path) {
    // The slash is trimmed first, so <INSTALL> "C:\App\" stores "C:\App" and <UNINSTALL>
    // "C:\App\Uninstall.exe"; setting a macro again replaces it.
    path = withoutTrailingSlash(std::move(path));
    if (macro == u"<INSTALL>")
        m_folders[u"<UNINSTALL>"] = path + u"\\Uninstall.exe";
    m_folders[std::move(macro)] = std::move(path);
}

std::u16string TInstallPlanner::DefaultInstallFolder() const {
    std::u16string path = SummaryValue("InstallPath");
    // Without InstallPath the default is under <PROGRAM_FILES>: ProductName "Hello" with that
    // macro set to "C:\Program Files" gives "C:\Program Files\Hello"; an unset macro stays in the
    // text.
    if (path.empty())
        path = u"<PROGRAM_FILES>\\" + SummaryValue("ProductName");
    return withoutTrailingSlash(Expand(path));
}

// One pass, so inserted text is never expanded again; with <INSTALL> "C:\App", "<INSTALL>\bin"
// gives "C:\App\bin". An unknown "<...>" or a '<' without '>' is copied one character at a time,
// so a macro after it is still found.
std::u16string TInstallPlanner::Expand(std::u16string_view text) const {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == u'<') {
            const std::size_t close = text.find(u'>', i);
            if (close != std::u16string_view::npos) {
                const std::u16string macro(text.substr(i, close - i + 1));
                const auto found = m_folders.find(macro);
                // The folder map is searched first, so <PRODUCT_NAME> comes from the summary only
                // when SetFolder never set it.
                if (found != m_folders.end()) {
                    out += found->second;
                    replaced = true;
                } else if (macro == u"<PRODUCT_NAME>") {
                    out += SummaryValue("ProductName");
                    replaced = true;
                }
                if (replaced)
                    i = close + 1;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The folder macros in map order, then <PRODUCT_NAME> appended last.
std::vector<std::pair<std::u16string, std::u16string>> TInstallPlanner::Macros() const {
    std::vector<std::pair<std::u16string, std::u16string>> macros(m_folders.begin(),
                                                                  m_folders.end());
    macros.emplace_back(u"<PRODUCT_NAME>", SummaryValue("ProductName"));
    return macros;
}

std::u16string TInstallPlanner::path(const TContainerRecord& record, std::string_view key) const {
    // A '<' left in the text after Text is refused as an unknown folder, naming it up to its '>'
    // or to the end when there is none.
    const std::u16string p = Text(record.Value(key));
    const std::size_t open = p.find(u'<');
    if (open != std::u16string::npos) {
        const std::size_t close = p.find(u'>', open);
        throw TPlanError{"unknown folder " +
                         narrow(p.substr(open, close == std::u16string::npos ? std::u16string::npos
                                                                             : close - open + 1)) +
                         " in " + std::string(key) + "=" + narrow(p)};
    }
    // An empty path or one that starts with a backslash has no drive or folder to go into and is
    // refused.
    if (p.empty() || p.front() == u'\\')
        throw TPlanError{"no destination in " + std::string(key) + "=" + narrow(p)};
    return p;
}

TPlanFolder TInstallPlanner::Folder(const TContainerRecord& record) const {
    TPlanFolder f;
    f.id = RecordNumber(record.Value(RecordKey::Id));
    f.packageId = RecordNumber(record.Value(RecordKey::PackageId));
    f.path = withoutTrailingSlash(path(record, RecordKey::Folder));
    const int option = RecordNumber(record.Value(RecordKey::Option));
    // Option 1 keeps the folder, 2 removes it with its content, any other value removes it only
    // when empty.
    f.option = option == 1   ? TFolderUninstall::Never
               : option == 2 ? TFolderUninstall::WithContent
                             : TFolderUninstall::WhenEmpty;
    f.readOnly = RecordTrue(record.Value(RecordKey::FolderReadOnly));
    f.hidden = RecordTrue(record.Value(RecordKey::FolderHidden));
    return f;
}

TPlanFile TInstallPlanner::File(const TContainerRecord& record) const {
    TPlanFile f;
    f.id = RecordNumber(record.Value(RecordKey::Id));
    f.packageId = RecordNumber(record.Value(RecordKey::PackageId));
    f.path = path(record, RecordKey::Destination);
    f.readOnly = RecordTrue(record.Value(RecordKey::ReadOnly));
    // Visible and Uninstall default to true when the key is missing, so a file is visible and
    // uninstalled unless the record says otherwise.
    f.hidden = !RecordTrue(record.Value(RecordKey::Visible, RecordValue::True));
    f.uninstall = RecordTrue(record.Value(RecordKey::Uninstall, "True"));
    f.registerServer = RecordTrue(record.Value(RecordKey::Register));
    // 1 means never replace, 2 always; any other value asks when the existing file is newer.
    const int replace = RecordNumber(record.Value(RecordKey::ReplaceOption));
    f.replace = replace == 1   ? TReplaceOption::Never
                : replace == 2 ? TReplaceOption::Always
                               : TReplaceOption::AskWhenNewer;
    // "-1" or an empty value means no time; otherwise only text that is a whole decimal number
    // sets dosTime, so "1234abc" is ignored, and the value is cut to 32 bits.
    const std::string age = record.Value(RecordKey::FileAge, "-1");
    if (age != "-1" && !age.empty()) {
        const std::string copy(age);
        char* end = nullptr;
        const long long v = std::strtoll(copy.c_str(), &end, 10);
        if (end == copy.c_str() + copy.size())
            f.dosTime = std::uint32_t(v);
    }
    return f;
}

TPlanShortcut TInstallPlanner::Shortcut(const TContainerRecord& record) const {
    TPlanShortcut s;
    s.id = RecordNumber(record.Value(RecordKey::Id));
    s.packageId = RecordNumber(record.Value(RecordKey::PackageId));
    s.path = path(record, RecordKey::FileName);
    const std::u16string target = Text(record.Value(RecordKey::Target));
    s.url = IsUrlTarget(target);
    // A URL shortcut's extension is swapped for ".url": "...\Site.lnk" gives "...\Site.url", while
    // a dot only in a folder name, as in "C:\My.Dir\Site", adds ".url" to the whole.
    if (s.url) {
        s.target = target;
        const std::size_t dot = s.path.rfind(u'.');
        const std::size_t slash = s.path.rfind(u'\\');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            s.path.resize(dot);
        s.path += u".url";
    } else {
        // A file target must pass the same path checks; its folder is the working folder, and a
        // file right under a drive root ("C:\x.exe", slash at index 2) gets "C:\".
        s.target = path(record, RecordKey::Target);
        const std::size_t slash = s.target.rfind(u'\\');
        if (slash != std::u16string::npos)
            s.workingFolder = s.target.substr(0, slash == 2 ? 3 : slash);
    }
    // The icon file is checked as a path only when the record names one.
    if (!record.Value(RecordKey::IconFile).empty())
        s.iconFile = path(record, RecordKey::IconFile);
    s.iconIndex = RecordNumber(record.Value(RecordKey::IconIndex));
    s.arguments = Text(record.Value(RecordKey::Params));
    return s;
}

TPlanRegistryKey TInstallPlanner::Registry(const TContainerRecord& record) const {
    TPlanRegistryKey k;
    k.id = RecordNumber(record.Value(RecordKey::Id));
    k.packageId = RecordNumber(record.Value(RecordKey::PackageId));
    k.root = record.Value(RecordKey::Root);
    // The root must match one of these five names exactly, case included.
    static const char* const Roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                        "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    bool known = false;
    for (const char* root : Roots)
        known = known || k.root == root;
    if (!known)
        throw TPlanError{"unknown registry root \"" + k.root + "\""};
    k.key = Text(record.Value(RecordKey::Key));
    while (!k.key.empty() && k.key.front() == u'\\')
        k.key.erase(0, 1);
    const TRegistryTextDecoder convert = [this](std::string_view text) { return Text(text); };
    // Values are converted in order, and the first one that fails aborts the key with an error
    // that names it.
    for (const TRegistryValueText& text : SplitRegistryValues(record.Value(RecordKey::Values))) {
        TRegistryData data;
        std::string error;
        if (!ConvertRegistryValue(text, convert, data, &error))
            throw TPlanError{"registry key " + k.root + "\\" + narrow(k.key) + ": " + error};
        k.values.push_back(std::move(data));
    }
    return k;
}

// Read the way the editor reads the parameter: "True" in any case, or a number other than 0.
bool TInstallPlanner::IsPatch() const {
    // Blanks at both ends are trimmed before reading, so "  2 " counts as true.
    std::string text = narrow(SummaryValue("IsPatch"));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    while (!text.empty() && blank(text.front()))
        text.erase(0, 1);
    std::string lower;
    for (char c : text)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true")
        return true;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // The whole trimmed text must parse: "0", "yes" and empty give false.
    return !text.empty() && end == text.c_str() + text.size() && n != 0;
}

std::u16string TInstallPlanner::UninstallKey() const {
    const std::u16string id = SummaryValue("PROJECT_ID");
    // A missing PROJECT_ID or one holding a backslash gives no key, since a backslash would place
    // it below another subkey of Uninstall.
    if (id.empty() || id.find(u'\\') != std::u16string::npos)
        return {};
    return u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + id;
}

std::optional<TPlanRegistryKey>
TInstallPlanner::UninstallEntry(std::uint64_t installedBytes) const {
    const std::u16string allowed = SummaryValue("Uninstall");
    // Only "False", "false" and "FALSE" turn the entry off; other spellings leave it on.
    if (allowed == u"False" || allowed == u"false" || allowed == u"FALSE" || UninstallKey().empty())
        return std::nullopt;
    TPlanRegistryKey k;
    k.root = "HKEY_LOCAL_MACHINE";
    k.key = UninstallKey();
    const std::u16string folder = Expand(u"<INSTALL>");
    const std::u16string uninstaller = folder + u"\\Uninstall.exe";
    // REG_SZ data is written as UTF-16 little-endian bytes plus a two-byte NUL; an empty value
    // writes no registry value at all.
    const auto text = [&k](std::u16string name, const std::u16string& value) {
        if (value.empty())
            return;
        TRegistryData d;
        d.name = std::move(name);
        d.type = RegData::String;
        for (char16_t c : value) {
            d.data.push_back(std::uint8_t(c & 0xFF));
            d.data.push_back(std::uint8_t(c >> 8));
        }
        d.data.push_back(0);
        d.data.push_back(0);
        k.values.push_back(std::move(d));
    };
    // DWORD data is written as four bytes, least significant first.
    const auto dword = [&k](std::u16string name, std::uint32_t value) {
        TRegistryData d;
        d.name = std::move(name);
        d.type = RegData::DWord;
        for (int i = 0; i < 4; ++i)
            d.data.push_back(std::uint8_t(value >> (8 * i)));
        k.values.push_back(std::move(d));
    };
    // Summary values may name folder macros, so they are expanded before they go into the
    // registry.
    const auto summary = [this](std::string_view name) { return Expand(SummaryValue(name)); };
    text(u"DisplayName", summary("ProductName"));
    text(u"DisplayVersion", summary("Version"));
    const std::u16string publisher = summary("Publisher");
    text(u"Publisher", publisher.empty() ? summary("CompanyName") : publisher);
    text(u"HelpLink", summary("HelpLink"));
    text(u"Contact", summary("Contact"));
    text(u"URLInfoAbout", summary("Support"));
    text(u"URLUpdateInfo", summary("Update"));
    text(u"Readme", summary("Readme"));
    text(u"Comments", summary("Comments"));
    // The project's icon when its file is known, else the uninstaller's own.
    std::u16string icon = summary("DisplayIcon");
    // A value that is only ",index" without a file, or still holds an unexpanded '<', is replaced
    // by the uninstaller's first icon.
    if (icon.empty() || icon.front() == u',' || icon.find(u'<') != std::u16string::npos)
        icon = uninstaller + u",0";
    text(u"DisplayIcon", icon);
    text(u"InstallLocation", folder);
    text(u"UninstallString", u"\"" + uninstaller + u"\"");
    text(u"QuietUninstallString", u"\"" + uninstaller + u"\" /S");
    // Bytes are rounded up to kilobytes: 1 gives 1, 1024 gives 1, 1025 gives 2; the DWORD is
    // capped at 0xFFFFFFFF.
    const std::uint64_t kb = (installedBytes + 1023) / 1024;
    dword(u"EstimatedSize", kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(kb));
    dword(u"NoModify", 1);
    dword(u"NoRepair", 1);
    return k;
}

std::string UnhandledRecordText(const TContainerRecord& record) {
    // These records spell their keys in lower case; older hand-made ones used "ID".
    const auto field = [&](std::string_view lower, std::string_view upper) -> std::string {
        if (const std::string* v = record.Find(lower); v && !v->empty())
            return *v;
        if (const std::string* v = record.Find(upper); v && !v->empty())
            return *v;
        return {};
    };
    std::string what;
    // Only database and COM+ records get a text; every other kind gives empty, which ScanContainer
    // takes to mean the record is handled.
    switch (record.kind) {
    case TRecordKind::Database:
        what = "SQL Server database";
        break;
    case TRecordKind::MtsApp:
        what = "COM+ application";
        break;
    case TRecordKind::MtsComponent:
        what = "COM+ component";
        break;
    default:
        return {};
    }
    if (record.kind == TRecordKind::MtsComponent) {
        const std::string progId = field(MtsKey::ProgId, "PROGID");
        const std::string app = field(MtsKey::Application, "application");
        if (!progId.empty())
            what += " \"" + progId + "\"";
        if (!app.empty())
            what += " of \"" + app + "\"";
    } else if (const std::string name = field(DatabaseKey::Name, RecordKey::Name); !name.empty()) {
        what += " \"" + name + "\"";
    }
    // E.g. a component "Foo.Bar" of "Shop" with id 7 reads COM+ component "Foo.Bar" of "Shop"
    // followed by its kind name and ", id 7" in parentheses.
    std::string text = what + " (" + RecordKindName(record.kind);
    if (const std::string id = field(DatabaseKey::Id, RecordKey::Id); !id.empty())
        text += ", id " + id;
    return text + ")";
}

std::string UnhandledReason(TRecordKind kind, const TTargetAbilities& target) {
    if (kind == TRecordKind::Database)
        return target.sqlServerDriver ? "the SQL Server of this machine cannot take it"
                                      : "this machine has no ODBC driver for SQL Server";
    // For COM+ records the reason is empty when the target has a COM+ catalog.
    return target.comPlusCatalog ? std::string()
                                 : "this machine has no COM+ catalog (COMAdmin.COMAdminCatalog)";
}

TContainerScan ScanContainer(TContainerReader& reader) {
    TContainerScan scan;
    TContainerRecord record, previous;
    while (reader.Next(record)) {
        // Database records are kept whole and skip the rest of the loop, so they are neither
        // listed as unhandled nor counted in contentBytes.
        if (record.kind == TRecordKind::Database) {
            scan.databases.push_back(record);
            continue;
        }
        std::string text = UnhandledRecordText(record);
        if (!text.empty()) {
            scan.unhandled.push_back(std::move(text));
            scan.unhandledKinds.push_back(record.kind);
        }
        // Content sizes of FILE records are summed per package id.
        if (record.kind == TRecordKind::File)
            scan.contentBytes[RecordNumber(record.Value(RecordKey::PackageId))] +=
                record.contentSize;
        // The FILE record right before a component is kept just before it, the order
        // TComPlusCollector needs to find the component's DLL; COM+ records are also listed as
        // unhandled above.
        if (record.kind == TRecordKind::MtsComponent && previous.kind == TRecordKind::File)
            scan.comPlusRecords.push_back(previous);
        if (record.kind == TRecordKind::MtsApp || record.kind == TRecordKind::MtsComponent)
            scan.comPlusRecords.push_back(record);
        // Swapping avoids copying the record into `previous`; the old previous left in `record` is
        // what the next Next call receives.
        std::swap(record, previous);
    }
    return scan;
}
