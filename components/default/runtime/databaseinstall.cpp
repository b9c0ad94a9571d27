/*
 * Creates, restores or reuses SQL Server databases over ODBC for the chosen packages. Check plans
 * the chosen database records, picks an ODBC driver, connects, and asks the server whether each
 * database exists. It fills m_databases, which every later call walks in the same order.
 * ChooseFolders lets the observer choose folders. Take reads each Database record of the
 * container, plus the backup file or script record that follows it. Finish installs the databases
 * in order, and Rollback drops in reverse order only the ones this install made. Backups are
 * temporary files, removed after a restore, by Rollback or by the destructor.
 */
#include "databaseinstall.h"

#include "installer.h"
#include "installlog.h"
#include "installplan.h"
#include "recordvalues.h"
#include "wintext.h"

#include <windows.h>

namespace {

// A query's answer comes at once; creating, restoring and scripts may take long, but not
// without end.
constexpr unsigned kQuerySeconds = 60;
// Used for create, restore and script batches. Existence and folder queries and USE statements use
// kQuerySeconds.
constexpr unsigned kWorkSeconds = 3600;

// A missing value gives an empty string, and trailing spaces and tabs are dropped. So a padded
// answer such as "1  " still compares equal to "1".
std::wstring text(const std::optional<std::wstring>& value) {
    std::wstring t = value.value_or(std::wstring());
    while (!t.empty() && (t.back() == L' ' || t.back() == L'\t'))
        t.pop_back();
    return t;
}

} // namespace

// Deletes any backup left on disk, for instance when Finish was never reached.
TDatabaseInstall::~TDatabaseInstall() {
    for (TDatabase& d : m_databases)
        removeBackup(d);
}

// An EOdbcError from Connect passes through to the caller. Only a successful connection is logged.
void TDatabaseInstall::connect() {
    m_connection.Connect(Wide(SqlServerConnectionString(Utf16(m_driver), Utf16(m_server))));
    m_log.Line(L"Connected to the SQL Server \"" + m_server + L"\" through the ODBC driver \"" +
               m_driver + L"\"");
}

// An empty server means LocalServer. Each chosen record adds a title, including one that cannot be
// planned, which gets its UnhandledRecordText. Only planned records go into m_databases. The
// server's answer "1" means the database exists, and DatabaseRefusal decides whether that blocks
// it.
std::vector<std::wstring> TDatabaseInstall::Check(const std::vector<TContainerRecord>& records,
                                                  const TInstallPlanner& planner,
                                                  const std::wstring& server) {
    std::vector<std::wstring> problems;
    m_server = server.empty() ? std::wstring(LocalServer) : server;
    m_databases.clear();
    const TAnsiDecoder decode = [&planner](std::string_view bytes) {
        return planner.Decode(bytes);
    };
    std::vector<std::string> titles; // of every database of the chosen packages
    for (const TContainerRecord& r : records) {
        if (!planner.IsChosen(RecordNumber(r.Value(DatabaseKey::PackageId))))
            continue;
        try {
            TDatabase d;
            d.plan = DatabasePlan(r, decode);
            titles.push_back(d.plan.title);
            m_databases.push_back(std::move(d));
        } catch (const TPlanError& e) {
            titles.push_back(UnhandledRecordText(r));
            problems.push_back(FromUtf8(e.message));
        }
    }
    if (titles.empty())
        return problems;

    // Without a driver nothing else can be known.
    std::vector<std::u16string> drivers;
    for (const std::wstring& name : InstalledOdbcDrivers())
        drivers.push_back(Utf16(name));
    m_driver = Wide(ChooseSqlServerDriver(drivers));
    if (m_driver.empty()) {
        // No driver blocks every chosen record, so earlier planning problems are replaced by one
        // driver reason per title.
        problems.clear();
        for (const std::string& title : titles)
            problems.push_back(FromUtf8(title) + L": " +
                               FromUtf8(UnhandledReason(TRecordKind::Database, {})));
        return problems;
    }
    if (m_databases.empty())
        return problems;
    // Appends the reason for every planned database and returns a copy of the list.
    const auto refuseAll = [&](const std::wstring& reason) {
        for (const TDatabase& d : m_databases)
            problems.push_back(FromUtf8(d.plan.title) + L": " + reason);
        return problems;
    };
    try {
        connect();
    } catch (const EOdbcError& e) {
        return refuseAll(L"cannot connect to the SQL Server \"" + m_server +
                         L"\" through the ODBC driver \"" + m_driver + L"\": " + e.message);
    }
    for (const TDatabase& d : m_databases) {
        const std::wstring title = FromUtf8(d.plan.title);
        try {
            const auto row =
                m_connection.QueryRow(Wide(DatabaseSql::ExistsQuery(d.plan.name)), kQuerySeconds);
            const bool exists = !row.empty() && text(row[0]) == L"1";
            const std::string refusal = DatabaseRefusal(d.plan, exists);
            if (!refusal.empty())
                problems.push_back(title + L": " + FromUtf8(refusal) + L" (server \"" + m_server +
                                   L"\")");
        } catch (const EOdbcError& e) {
            problems.push_back(title + L": the SQL Server \"" + m_server +
                               L"\" cannot tell whether it exists: " + e.message);
        }
    }
    return problems;
}

void TDatabaseInstall::ChooseFolders() {
    for (TDatabase& d : m_databases) {
        // Only a database planned with selectFolder that is not Existing is asked about. An empty
        // answer keeps the server defaults. A chosen folder serves for both data and log files.
        if (!d.plan.selectFolder || d.plan.type == TDatabaseType::Existing)
            continue;
        const std::wstring folder = m_observer.DatabaseFolder(Wide(d.plan.name));
        if (folder.empty())
            continue;
        d.folders = TDatabaseFolders{Utf16(folder), Utf16(folder)};
        m_log.Line(L"Folder chosen for the SQL Server database \"" + Wide(d.plan.name) + L"\": " +
                   folder);
    }
}

// Records arrive in container order. The nth chosen Database record is matched to m_databases[n],
// and unchosen records get no target. A Type value of 3 makes the next File record that database's
// backup. A true Script value makes the next Script record its script. True means the record was
// used; false leaves it to the caller.
bool TDatabaseInstall::Take(const TContainerRecord& record, TContainerReader& reader,
                            const TInstallPlanner& planner,
                            const std::function<void(std::uint64_t)>& written) {
    if (m_backupNext && record.kind != TRecordKind::File)
        m_backupNext = false; // a damaged setup: the backup is missing, Finish() says so
    switch (record.kind) {
    case TRecordKind::Database:
        m_current = nullptr;
        if (planner.IsChosen(RecordNumber(record.Value(DatabaseKey::PackageId))) &&
            m_taken < m_databases.size())
            m_current = &m_databases[m_taken++];
        // Set even for an unchosen database, so that its backup record is still claimed and
        // skipped.
        m_backupNext = RecordNumber(record.Value(DatabaseKey::Type)) == 3;
        m_scriptNext = RecordTrue(record.Value(DatabaseKey::Script));
        return true;
    case TRecordKind::File:
        if (!m_backupNext)
            return false;
        m_backupNext = false;
        if (m_current) // else the content is skipped by the next record
            m_current->backup = writeBackup(*m_current, reader, written);
        return true;
    case TRecordKind::Script:
        if (!m_scriptNext)
            return false;
        m_scriptNext = false;
        if (m_current)
            m_current->script = planner.Decode(record.text);
        return true;
    // Any other record ends the current database and any script still expected.
    default:
        m_current = nullptr;
        m_scriptNext = false;
        return false;
    }
}

// GetTempPathW returns the length it needs when the buffer is too small, hence the MAX_PATH + 1
// buffer and the n > MAX_PATH check.
std::wstring TDatabaseInstall::writeBackup(const TDatabase& d, TContainerReader& reader,
                                           const std::function<void(std::uint64_t)>& written) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        throw EDatabaseFailure{L"no temporary folder for the backup of the SQL Server database \"" +
                               Wide(d.plan.name) + L"\""};
    // A name of its own for each backup: two restored databases never share one.
    std::wstring path;
    HANDLE h = INVALID_HANDLE_VALUE;
    // CREATE_NEW fails with ERROR_FILE_EXISTS on a taken name, so the counter moves on. For
    // process 412 and plan id 2 the first try is "...412-2-1.bak". Any other error throws, as does
    // a clash still present when i passes 1000.
    for (int i = 1; h == INVALID_HANDLE_VALUE; ++i) {
        path = std::wstring(temp, n) + L"VexorDb" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(d.plan.id) + L"-" + std::to_wstring(i) + L".bak";
        h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || i > 1000))
            throw EDatabaseFailure{L"cannot write the backup of the SQL Server database \"" +
                                   Wide(d.plan.name) + L"\" to " + path + L": " +
                                   ErrorText(GetLastError())};
    }
    std::vector<char> buffer(1 << 16);
    try {
        // `written` gets each chunk's byte count as the chunk is written. Any failure, including
        // the reader's, closes the handle and deletes the partial file before rethrowing.
        while (std::size_t got = reader.ReadContent(buffer.data(), buffer.size())) {
            DWORD put = 0;
            if (!WriteFile(h, buffer.data(), DWORD(got), &put, nullptr) || put != got)
                throw EDatabaseFailure{L"cannot write the backup of the SQL Server database \"" +
                                       Wide(d.plan.name) + L"\" to " + path + L": " +
                                       ErrorText(GetLastError())};
            written(got);
        }
    } catch (...) {
        CloseHandle(h);
        DeleteFileW(path.c_str());
        throw;
    }
    CloseHandle(h);
    m_log.Line(L"Backup of the SQL Server database \"" + Wide(d.plan.name) + L"\" written: " +
               path);
    return path;
}

// A file that is already gone counts as removed. A file that cannot be deleted is scheduled for
// deletion at the next reboot. The path is cleared in either case, so a second call does nothing.
void TDatabaseInstall::removeBackup(TDatabase& d) {
    if (d.backup.empty())
        return;
    if (DeleteFileW(d.backup.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
        m_log.Line(L"Backup removed: " + d.backup);
    else
        MoveFileExW(d.backup.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    d.backup.clear();
}

// Queried once per object and cached. A row shorter than three columns is padded with empty
// values. If DefaultFolders yields nothing, the function throws EOdbcError, which install turns
// into EDatabaseFailure.
TDatabaseFolders TDatabaseInstall::defaultFolders() {
    if (!m_defaultFolders) {
        const auto row =
            m_connection.QueryRow(Wide(DatabaseSql::DefaultFoldersQuery()), kQuerySeconds);
        const auto at = [&row](std::size_t i) {
            return Utf16(i < row.size() ? text(row[i]) : std::wstring());
        };
        m_defaultFolders = DatabaseSql::DefaultFolders(at(0), at(1), at(2));
        if (!m_defaultFolders)
            throw EOdbcError{L"the SQL Server \"" + m_server +
                             L"\" does not tell where the files of its databases go"};
        m_log.Line(L"Default folders of the SQL Server \"" + m_server + L"\": data " +
                   Wide(m_defaultFolders->data) + L", log " + Wide(m_defaultFolders->log));
    }
    return *m_defaultFolders;
}

// Reconnects if the connection is down. Chosen folders win over the server defaults. A restore
// needs the backup taken by Take, and the backup is deleted right after the restore. A script runs
// batch by batch inside the database, then switches back to master. Only EOdbcError is caught, and
// it is rethrown with the database title in front.
void TDatabaseInstall::install(TDatabase& d) {
    const std::wstring name = Wide(d.plan.name);
    m_observer.Step(L"SQL Server database " + name);
    try {
        if (!m_connection.Connected())
            connect();
        switch (d.plan.type) {
        case TDatabaseType::Create: {
            const TDatabaseFolders folders = d.folders ? *d.folders : defaultFolders();
            m_connection.Execute(Wide(DatabaseSql::CreateStatement(d.plan, folders)), kWorkSeconds);
            // Only what this install surely made is dropped by the rollback: a database that
            // someone else made meanwhile fails the statement and stays.
            d.made = true;
            m_log.Line(L"SQL Server database created: " + name + L" (" +
                       Wide(DatabaseSql::FilePath(folders.data, d.plan.dataFile)) + L", " +
                       Wide(DatabaseSql::FilePath(folders.log, d.plan.logFile)) + L")");
            break;
        }
        case TDatabaseType::Restore: {
            if (d.backup.empty())
                throw EDatabaseFailure{FromUtf8(d.plan.title) +
                                       L": the setup carries no backup of it"};
            const TDatabaseFolders folders = d.folders ? *d.folders : defaultFolders();
            m_connection.Execute(
                Wide(DatabaseSql::RestoreStatement(d.plan, Utf16(d.backup), folders)),
                kWorkSeconds);
            d.made = true;
            m_log.Line(L"SQL Server database restored: " + name + L" (" +
                       Wide(DatabaseSql::FilePath(folders.data, d.plan.dataFile)) + L", " +
                       Wide(DatabaseSql::FilePath(folders.log, d.plan.logFile)) + L")");
            removeBackup(d);
            break;
        }
        case TDatabaseType::Existing:
            m_log.Line(L"SQL Server database used: " + name);
            break;
        }
        if (!d.script.empty()) {
            const std::vector<std::u16string> batches = DatabaseSql::ScriptBatches(d.script);
            m_connection.Execute(Wide(DatabaseSql::UseStatement(d.plan.name)), kQuerySeconds);
            for (const std::u16string& batch : batches)
                m_connection.Execute(Wide(batch), kWorkSeconds);
            m_connection.Execute(L"USE [master]", kQuerySeconds);
            m_log.Line(L"Script run in the SQL Server database " + name + L" (" +
                       std::to_wstring(batches.size()) + L" batches)");
        }
    } catch (const EOdbcError& e) {
        throw EDatabaseFailure{FromUtf8(d.plan.title) + L": " + e.message};
    }
}

// checkCancel is called before each database, so it can act between databases.
void TDatabaseInstall::Finish(const std::function<void()>& checkCancel) {
    for (TDatabase& d : m_databases) {
        checkCancel();
        install(d);
    }
}

// Walks in reverse order and removes every backup. Only a database marked made is dropped, and
// only while the server still reports it. A database that is already gone is just unmarked. An
// ODBC error is logged, leaves made set, and the loop goes on.
void TDatabaseInstall::Rollback() {
    for (auto it = m_databases.rbegin(); it != m_databases.rend(); ++it) {
        TDatabase& d = *it;
        removeBackup(d);
        if (!d.made)
            continue;
        const std::wstring name = Wide(d.plan.name);
        try {
            if (!m_connection.Connected())
                connect();
            const auto row =
                m_connection.QueryRow(Wide(DatabaseSql::ExistsQuery(d.plan.name)), kQuerySeconds);
            if (!row.empty() && text(row[0]) == L"1") {
                m_connection.Execute(Wide(DatabaseSql::DropStatement(d.plan.name)), kWorkSeconds);
                m_log.Line(L"SQL Server database dropped: " + name);
            }
            d.made = false;
        } catch (const EOdbcError& e) {
            m_log.Line(L"Cannot drop the SQL Server database " + name + L": " + e.message);
        }
    }
}
