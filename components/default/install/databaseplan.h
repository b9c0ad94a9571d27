#pragma once

// The SQL Server databases of a setup (MSDB records, docs/install.md "Databases"): what the
// runtime asks of the target's server, as statement texts. Plain C++: no Windows headers, so the
// host tests compile it too. Every name goes into a statement bracket-quoted ("]" doubled) and
// every text as N'...' ("'" doubled): no name or text can end a statement early.

#include "containerreader.h"
#include "installplan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TDatabaseType {
    Create = 1,   // a new, empty database; the script then fills it
    Existing = 2, // one the target's server already has; only the script runs
    Restore = 3,  // restored from the backup the setup carries
};

struct TPlanDatabase {
    int id = 0;
    int packageId = 0;
    TDatabaseType type = TDatabaseType::Create;
    std::u16string name;
    std::u16string dataName; // Restore: logical names of the backup's data and log files
    std::u16string logName;
    std::u16string dataFile; // file names of the new database's files (no folder)
    std::u16string logFile;
    bool selectFolder = false; // SelectDBPath: the user chooses the folder of the files
    bool script = false;       // a SCRIPT record follows
    std::string title;         // the record as messages name it (UnhandledRecordText)
};

// Throws TPlanError for a record the runtime cannot use: an unknown type, no name, a database to
// restore without the logical names of its files.
TPlanDatabase DatabasePlan(const TContainerRecord& record, const TAnsiDecoder& decode);

// Why the database cannot be installed on a server where it does (`exists`) or does not exist;
// empty when it can. A database to create or restore is never put over an existing one; one to
// use must be there.
std::string DatabaseRefusal(const TPlanDatabase& database, bool exists);

// The folders of a database's files.
struct TDatabaseFolders {
    std::u16string data;
    std::u16string log;
};

namespace DatabaseSql {
// "[" + name with every "]" doubled + "]".
std::u16string Identifier(std::u16string_view name);
// "N'" + text with every "'" doubled + "'".
std::u16string Literal(std::u16string_view text);

// One row, one column: 1 when the database exists, else 0.
std::u16string ExistsQuery(std::u16string_view name);
// One row: the server's default data folder, its default log folder (NULL on servers that do
// not tell) and the path of master's data file.
std::u16string DefaultFoldersQuery();
// The folders from that row's values (NULL as empty): a default the server does not tell is the
// folder of master's data file. None when nothing is known.
std::optional<TDatabaseFolders> DefaultFolders(std::u16string_view data, std::u16string_view log,
                                               std::u16string_view masterFile);
// `folder` + "\" + the file name part of `file`.
std::u16string FilePath(std::u16string_view folder, std::u16string_view file);

// Create: CREATE DATABASE with its data and log file in `folders`.
std::u16string CreateStatement(const TPlanDatabase& database, const TDatabaseFolders& folders);
// Restore: RESTORE DATABASE from the backup file, its files moved into `folders`.
std::u16string RestoreStatement(const TPlanDatabase& database, std::u16string_view backup,
                                const TDatabaseFolders& folders);
// "USE [name]": the following statements of the connection run in that database.
std::u16string UseStatement(std::u16string_view name);
// Rollback: back to master, then DROP DATABASE.
std::u16string DropStatement(std::u16string_view name);
// The script cut into batches at the lines that hold only "GO" (any case, blanks around it), as
// SQL tools do; batches of blanks only are left out. CR LF, LF and CR end lines.
std::vector<std::u16string> ScriptBatches(std::u16string_view script);
} // namespace DatabaseSql

// The ODBC driver to use among the names listed under
// HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers: the newest
// "ODBC Driver NN for SQL Server", else the newest "SQL Server Native Client NN.N", else
// "SQL Server". Empty when none of them is installed.
std::u16string ChooseSqlServerDriver(const std::vector<std::u16string>& installed);
// The connection string: that driver, `server`, Windows authentication, database master (and,
// for the drivers from version 18 on, which encrypt by default, trust in the local server's
// certificate).
std::u16string SqlServerConnectionString(std::u16string_view driver, std::u16string_view server);
