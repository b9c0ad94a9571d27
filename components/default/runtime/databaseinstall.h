#pragma once

// The SQL Server databases of an install (MSDB records, docs/install.md "Databases"), on the
// target's own SQL Server through its ODBC driver for SQL Server. Before the install changes
// anything, Check() connects and tells which databases the server cannot take; while the
// records are read, Take() keeps the databases, the backups they carry and their scripts; after
// the files, Finish() creates or restores them and runs the scripts; Rollback() drops the
// databases this install made. The uninstall keeps every database: they hold the user's data.

#include "databaseplan.h"
#include "odbcconnection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TContainerReader;
class TInstallObserver;
class TInstallPlanner;
class TProgressLog;

// A database that cannot be made; fails the install.
struct EDatabaseFailure {
    std::wstring message;
};

class TDatabaseInstall {
public:
    TDatabaseInstall(TProgressLog& log, TInstallObserver& observer)
        : m_log(log), m_observer(observer) {}
    ~TDatabaseInstall(); // removes the backups still in the temporary folder
    TDatabaseInstall(const TDatabaseInstall&) = delete;
    TDatabaseInstall& operator=(const TDatabaseInstall&) = delete;

    // The server used when none is given: the default instance of this machine.
    static constexpr wchar_t LocalServer[] = L"(local)";

    // Before anything changes. `records` are the MSDB records of the setup (stream order); those
    // of the packages `planner` chose are planned, and the server (`server`, empty for
    // LocalServer) is asked whether each one exists. One text per database that cannot be
    // installed: its record (UnhandledRecordText) and why, with the driver's own message when
    // the server failed; empty when all can.
    std::vector<std::wstring> Check(const std::vector<TContainerRecord>& records,
                                    const TInstallPlanner& planner, const std::wstring& server);
    // After a successful Check: the folder of each database with SelectDBPath, asked of the
    // observer (none: the server's default folders).
    void ChooseFolders();

    // While the records are read: takes an MSDB record, the backup FILE record that follows one
    // to restore (its content goes to a temporary file of its own) and the SCRIPT record of the
    // database; false for any other record. `written` hears each piece of content written and
    // may throw to stop.
    bool Take(const TContainerRecord& record, TContainerReader& reader,
              const TInstallPlanner& planner, const std::function<void(std::uint64_t)>& written);

    // After the files: each database created, restored or opened, then its script run, in
    // record order. Throws EDatabaseFailure naming the record, with the driver's message;
    // `checkCancel` is called between the databases and may throw.
    void Finish(const std::function<void()>& checkCancel);
    // Drops the databases this install created or restored, the last first; logs what fails.
    void Rollback();

    bool Empty() const { return m_databases.empty(); }

private:
    struct TDatabase {
        TPlanDatabase plan;
        std::optional<TDatabaseFolders> folders; // chosen by the user
        std::u16string script;
        std::wstring backup; // the carried backup, in the temporary folder
        bool made = false;   // CREATE or RESTORE succeeded
    };

    void connect();
    TDatabaseFolders defaultFolders();
    void install(TDatabase& d);
    std::wstring writeBackup(const TDatabase& d, TContainerReader& reader,
                             const std::function<void(std::uint64_t)>& written);
    void removeBackup(TDatabase& d);

    TProgressLog& m_log;
    TInstallObserver& m_observer;
    std::wstring m_server;
    std::wstring m_driver;
    TOdbcConnection m_connection;
    std::optional<TDatabaseFolders> m_defaultFolders;
    std::vector<TDatabase> m_databases; // of the chosen packages, record order
    std::size_t m_taken = 0;            // MSDB records of chosen packages taken so far
    TDatabase* m_current = nullptr;     // the database whose backup and script come next
    bool m_backupNext = false;
    bool m_scriptNext = false;
};
