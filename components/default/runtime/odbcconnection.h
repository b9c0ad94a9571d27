#pragma once

// A connection to a SQL Server through the system's ODBC driver manager (odbc32.dll) and the
// driver that the connection string names. Windows only; every failure throws EOdbcError with
// the driver's own diagnostic records.

#include <optional>
#include <string>
#include <vector>

struct EOdbcError {
    std::wstring message; // "[SQLSTATE] text" per diagnostic record, joined by "; "
};

class TOdbcConnection {
public:
    TOdbcConnection() = default;
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    // Connects without prompting; a login waits at most `loginSeconds`.
    void Connect(const std::wstring& connectionString, unsigned loginSeconds = 15);
    bool Connected() const { return m_connected; }
    void Disconnect();

    // Runs a batch and reads every result through, so that an error of a later statement of
    // the batch fails it too. `timeoutSeconds` 0 waits without limit.
    void Execute(const std::wstring& statement, unsigned timeoutSeconds);
    // The first row of the first result set, each column as text (NULL as none); empty when
    // there is no row.
    std::vector<std::optional<std::wstring>> QueryRow(const std::wstring& statement,
                                                      unsigned timeoutSeconds);

private:
    void* m_env = nullptr; // SQLHENV
    void* m_dbc = nullptr; // SQLHDBC
    bool m_connected = false;
};

// The names of the installed ODBC drivers: those listed under
// HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers and those the driver manager lists
// (SQLDriversW), each once.
std::vector<std::wstring> InstalledOdbcDrivers();
