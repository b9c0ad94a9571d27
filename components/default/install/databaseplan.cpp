/*
 * Turns the setup's MSDB records into what the runtime sends to the target's SQL Server.
 * DatabasePlan decodes and checks one record into a TPlanDatabase, and DatabaseRefusal weighs it
 * against whether the server already has that database. The DatabaseSql functions build statement
 * texts: DefaultFolders turns the row of DefaultFoldersQuery into the folders that CreateStatement
 * and RestoreStatement pass through FilePath. Every name goes through Identifier and every text
 * through Literal. ChooseSqlServerDriver and SqlServerConnectionString pick the ODBC driver and
 * build the string that opens the connection.
 */
#include "databaseplan.h"

#include "recordvalues.h"
#include "utf16text.h"

#include <algorithm>

namespace {

// Only space and tab count; CR and LF are not trimmed here.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// ASCII letters only, so equalsNoCase ignores case just for a-z.
char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Every quote character is written twice, e.g. "a]b" with ']' gives "a]]b"; the caller adds the
// enclosing quotes.
std::u16string doubled(std::u16string_view text, char16_t quote) {
    std::u16string out;
    for (char16_t c : text) {
        out += c;
        if (c == quote)
            out += c;
    }
    return out;
}

// Either slash separates: "C:\Data\master.mdf" gives "C:\Data", "C:\master.mdf" gives "C:", and a
// path without a slash gives empty.
std::u16string folderOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos)
        return {};
    return std::u16string(path.substr(0, slash));
}

// Stops at three characters so a drive root such as "C:\" keeps its slash, while "D:\Data\\"
// becomes "D:\Data".
std::u16string withoutTrailingSlash(std::u16string_view path) {
    while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/'))
        path.remove_suffix(1);
    return std::u16string(path);
}

// The number after `prefix` in `name` when `name` is `prefix` + digits (and dots) + `suffix`;
// the digits as a version, e.g. "11.0" -> {11, 0}.
std::optional<std::vector<int>> versionIn(std::u16string_view name, std::u16string_view prefix,
                                          std::u16string_view suffix) {
    // The name must be longer than prefix plus suffix, so the middle is never empty; an empty
    // suffix matches any end.
    if (name.size() <= prefix.size() + suffix.size() ||
        !equalsNoCase(name.substr(0, prefix.size()), prefix) ||
        !equalsNoCase(name.substr(name.size() - suffix.size()), suffix))
        return std::nullopt;
    const std::u16string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // A dot opens a new part only after a digit, so "11..0" and ".5" are refused, and a trailing
    // dot fails the check after the loop; "11.0" gives {11, 0}.
    std::vector<int> version{0};
    bool digit = false;
    for (char16_t c : middle) {
        if (c >= u'0' && c <= u'9') {
            version.back() = version.back() * 10 + (c - u'0');
            digit = true;
            // Capping each part keeps the int far from overflow on long digit runs.
            if (version.back() > 100000)
                return std::nullopt;
        } else if (c == u'.' && digit) {
            version.push_back(0);
            digit = false;
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return version;
}

// A value inside an ODBC connection string: braced ("}" doubled) when it holds a character the
// syntax uses or blanks at its ends.
std::u16string connectionValue(std::u16string_view value, bool alwaysBraced) {
    // Plain only when not forced, free of ; { } = and without blanks at its ends; otherwise "a}b"
    // becomes "{a}}b}" and "srv;x" becomes "{srv;x}".
    const bool plain = !alwaysBraced && value.find_first_of(u";{}=") == std::u16string_view::npos &&
                       trimmed(value) == value;
    if (plain)
        return std::u16string(value);
    return u"{" + doubled(value, u'}') + u"}";
}

} // namespace

TPlanDatabase DatabasePlan(const TContainerRecord& record, const TAnsiDecoder& decode) {
    TPlanDatabase d;
    d.id = RecordNumber(record.Value(DatabaseKey::Id));
    d.packageId = RecordNumber(record.Value(DatabaseKey::PackageId));
    // The title is built before any check, so every TPlanError names the record.
    d.name = decode(record.Value(DatabaseKey::Name));
    // Named as UnhandledRecordText does, with the name decoded from the setup's code page.
    d.title = d.name.empty() ? UnhandledRecordText(record)
                             : "SQL Server database \"" + Utf8ForMessage(d.name) + "\" (MSDB, id " +
                                   std::to_string(d.id) + ")";
    // A name of blanks only is refused, but a name that passes is kept untrimmed.
    if (trimmed(d.name).empty())
        throw TPlanError{d.title + ": the database has no name"};
    // Only 1, 2 and 3 map onto TDatabaseType; any other number is refused with the raw text
    // quoted.
    const int type = RecordNumber(record.Value(DatabaseKey::Type));
    if (type < 1 || type > 3)
        throw TPlanError{d.title + ": unknown database type \"" + record.Value(DatabaseKey::Type) +
                         "\""};
    d.type = TDatabaseType(type);
    d.dataName = decode(record.Value(DatabaseKey::DataName));
    d.logName = decode(record.Value(DatabaseKey::LogName));
    // RestoreStatement needs both logical names for its two MOVE clauses.
    if (d.type == TDatabaseType::Restore && (d.dataName.empty() || d.logName.empty()))
        throw TPlanError{d.title + ": the backup's logical file names (DataName, LogName) are "
                                   "missing"};
    d.dataFile = decode(record.Value(DatabaseKey::DataFile));
    // A missing or blank file name falls back on the database name: "Sales" gets "Sales.mdf" and
    // "Saleslog.ldf".
    if (trimmed(d.dataFile).empty())
        d.dataFile = d.name + u".mdf";
    d.logFile = decode(record.Value(DatabaseKey::LogFile));
    if (trimmed(d.logFile).empty())
        d.logFile = d.name + u"log.ldf";
    d.selectFolder = RecordTrue(record.Value(DatabaseKey::SelectDBPath));
    d.script = RecordTrue(record.Value(DatabaseKey::Script));
    return d;
}

// Existing needs the database present; Create and Restore need it absent. An empty result means
// the install may go on.
std::string DatabaseRefusal(const TPlanDatabase& database, bool exists) {
    if (database.type == TDatabaseType::Existing)
        return exists ? std::string() : "the database does not exist on the SQL Server";
    return exists ? "a database of that name exists on the SQL Server already (it is never "
                    "overwritten)"
                  : std::string();
}

namespace DatabaseSql {

std::u16string Identifier(std::u16string_view name) {
    return u"[" + doubled(name, u']') + u"]";
}

std::u16string Literal(std::u16string_view text) {
    return u"N'" + doubled(text, u'\'') + u"'";
}

// The name is passed to DB_ID as a text literal, not as a bracketed identifier.
std::u16string ExistsQuery(std::u16string_view name) {
    return u"SELECT CASE WHEN DB_ID(" + Literal(name) + u") IS NULL THEN 0 ELSE 1 END";
}

// The SERVERPROPERTY values are converted to nvarchar so the driver returns text; the third column
// is the path of file 1 of master, its data file.
std::u16string DefaultFoldersQuery() {
    return u"SELECT CONVERT(nvarchar(512), SERVERPROPERTY('InstanceDefaultDataPath')), "
           u"CONVERT(nvarchar(512), SERVERPROPERTY('InstanceDefaultLogPath')), "
           u"(SELECT TOP 1 CONVERT(nvarchar(512), filename) FROM master.dbo.sysfiles "
           u"WHERE fileid = 1)";
}

// Fallbacks run in order: a missing data default takes the folder of master's file, a missing log
// default then takes the data folder. With both missing and "C:\SQL\DATA\master.mdf", both become
// "C:\SQL\DATA". Only an empty data folder after that gives none, and the log folder is never
// empty when data is set.
std::optional<TDatabaseFolders> DefaultFolders(std::u16string_view data, std::u16string_view log,
                                               std::u16string_view masterFile) {
    const std::u16string master = withoutTrailingSlash(folderOf(trimmed(masterFile)));
    TDatabaseFolders f;
    f.data = withoutTrailingSlash(trimmed(data));
    f.log = withoutTrailingSlash(trimmed(log));
    if (f.data.empty())
        f.data = master;
    if (f.log.empty())
        f.log = f.data;
    if (f.data.empty())
        return std::nullopt;
    return f;
}

// Any folder or drive part of `file` is dropped ("D:\x\Sales.mdf" gives "Sales.mdf"); a root
// folder "C:\" keeps its one slash, giving "C:\Sales.mdf".
std::u16string FilePath(std::u16string_view folder, std::u16string_view file) {
    const std::size_t slash = file.find_last_of(u"\\/:");
    if (slash != std::u16string_view::npos)
        file.remove_prefix(slash + 1);
    std::u16string path = withoutTrailingSlash(folder);
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/'))
        path += u'\\';
    return path + std::u16string(file);
}

// The data file's logical name is the database name and the log's is that name plus "_log";
// clauses are separated by CR LF.
std::u16string CreateStatement(const TPlanDatabase& database, const TDatabaseFolders& folders) {
    return u"CREATE DATABASE " + Identifier(database.name) + u"\r\nON (NAME = " +
           Literal(database.name) + u", FILENAME = " +
           Literal(FilePath(folders.data, database.dataFile)) + u")\r\nLOG ON (NAME = " +
           Literal(database.name + u"_log") + u", FILENAME = " +
           Literal(FilePath(folders.log, database.logFile)) + u")";
}

std::u16string RestoreStatement(const TPlanDatabase& database, std::u16string_view backup,
                                const TDatabaseFolders& folders) {
    return u"RESTORE DATABASE " + Identifier(database.name) + u"\r\nFROM DISK = " +
           Literal(backup) + u"\r\nWITH MOVE " + Literal(database.dataName) + u" TO " +
           Literal(FilePath(folders.data, database.dataFile)) + u",\r\nMOVE " +
           Literal(database.logName) + u" TO " + Literal(FilePath(folders.log, database.logFile));
}

std::u16string UseStatement(std::u16string_view name) {
    return u"USE " + Identifier(name);
}

// Switching to master first matters because SQL Server does not drop a database the connection is
// using, which UseStatement may have made the case.
std::u16string DropStatement(std::u16string_view name) {
    return u"USE [master];\r\nDROP DATABASE " + Identifier(name);
}

// Each kept line goes into the batch with its own line ending; the GO lines themselves are
// dropped.
std::vector<std::u16string> ScriptBatches(std::u16string_view script) {
    std::vector<std::u16string> batches;
    std::u16string batch;
    // Batches of spaces, tabs and line ends only are dropped, so consecutive GO lines or a final
    // GO give no empty batch.
    const auto finish = [&] {
        if (batch.find_first_not_of(u" \t\r\n") != std::u16string::npos)
            batches.push_back(batch);
        batch.clear();
    };
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find_first_of(u"\r\n", pos);
        std::size_t next = end;
        if (end == std::u16string_view::npos) {
            end = next = script.size();
        } else {
            next = end + 1;
            // CR LF is taken as one line end; a lone CR or LF also ends a line.
            if (script[end] == u'\r' && next < script.size() && script[next] == u'\n')
                ++next;
        }
        const std::u16string_view line = script.substr(pos, end - pos);
        // "  go\t" separates, but "GO 5" is kept as script text.
        if (equalsNoCase(trimmed(line), u"GO"))
            finish();
        else
            batch += script.substr(pos, next - pos);
        pos = next;
    }
    // The text after the last GO, or the whole script when it has none, is the final batch.
    finish();
    return batches;
}

} // namespace DatabaseSql

// Ranks: 2 for "ODBC Driver NN for SQL Server", 1 for "SQL Server Native Client NN", 0 for "SQL
// Server", -1 for anything else. A name of rank -1 never replaces the start, so the result stays
// empty when none matches.
std::u16string ChooseSqlServerDriver(const std::vector<std::u16string>& installed) {
    std::u16string best;
    int bestRank = -1;
    std::vector<int> bestVersion;
    for (const std::u16string& name : installed) {
        int rank = -1;
        std::vector<int> version;
        if (auto v = versionIn(name, u"ODBC Driver ", u" for SQL Server")) {
            rank = 2;
            version = *v;
        } else if (auto n = versionIn(name, u"SQL Server Native Client ", u"")) {
            rank = 1;
            version = *n;
        } else if (equalsNoCase(name, u"SQL Server")) {
            rank = 0;
        }
        // Within a rank, versions compare part by part as vectors: {18} beats {17}, {11, 0} beats
        // {10, 0}; on a tie the name listed first stays.
        if (rank > bestRank || (rank == bestRank && rank >= 0 && version > bestVersion)) {
            best = name;
            bestRank = rank;
            bestVersion = version;
        }
    }
    return best;
}

std::u16string SqlServerConnectionString(std::u16string_view driver, std::u16string_view server) {
    // The driver name is always braced; the server only when its text needs it.
    std::u16string text = u"DRIVER=" + connectionValue(driver, true) + u";SERVER=" +
                          connectionValue(server, false) +
                          u";DATABASE=master;Trusted_Connection=Yes";
    const auto version = versionIn(driver, u"ODBC Driver ", u" for SQL Server");
    // The first part is the major version, so "ODBC Driver 18 for SQL Server" adds the certificate
    // trust and Native Client never does.
    if (version && version->front() >= 18)
        text += u";TrustServerCertificate=Yes";
    return text;
}
