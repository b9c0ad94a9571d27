#pragma once

#include "platform/sqlserver.h"
#include "recordwriter.h"

#include <QString>

class TContainerWriter;
class TSetupData;

// Where the export of a type-3 database goes: the server writes the backup into
// `serverBackupFolder` (a path as the server sees it), this machine reads it from
// `localBackupFolder` (the same folder when the server runs here). Empty folders stand for the
// temporary folder.
struct TDatabaseSources {
    TSqlServerFactory openServer; // called once, at the first type-3 database
    QString serverBackupFolder;
    QString localBackupFolder;
};

// One MSDB record's values.
struct TDatabaseRecord {
    int packageId = 0;
    int id = 0;
    QString name;
    int type = 1;
    QString source;
    QString dataName; // logical names of the source's files (type 3)
    QString logName;
    bool selectDBPath = false;
    QString dataFile; // blank: name + ".mdf"
    QString logFile;  // blank: name + "log.ldf"
    bool script = false;
};

// The databases group of the container (group 13, docs/databases.md): per SQLDBs row the MSDB
// record, for a database exported from the building machine's server the backup as a FILE
// record, then the script when there is one.
class TDatabaseRecords {
public:
    TDatabaseRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                     TRecordWriter::TReport report, TDatabaseSources sources);

    // The name of the backup device and of the backup file ("<device>.dat").
    static QString BackupDevice(); // "BriskenTempBackup"
    // Lines joined by CR LF, none after the last; blank file names take their defaults.
    static QString MsdbRecordText(const TDatabaseRecord& r);
    // The batch that backs `sourceDb` up into `serverFile` through the backup device.
    static QString BackupBatch(const QString& sourceDb, const QString& serverFile);
    // The statement that lists the files of `sourceDb` (name and filename columns).
    static QString HelpFileStatement(const QString& sourceDb);
    // The path of the backup file in `folder`, joined with the folder's own separator ("\" when
    // the folder holds one, else "/").
    static QString BackupPath(const QString& folder);

    // Every SQLDBs row in table order.
    void WriteDatabases();

private:
    void exportDatabase(TDatabaseRecord& r);
    TSqlServer& server();
    QString text(const QString& key, const char* def) const;

    TSetupData& m_data;
    TContainerWriter& m_out;
    TRecordWriter& m_records;
    TRecordWriter::TReport m_report;
    TDatabaseSources m_sources;
    std::unique_ptr<TSqlServer> m_server;
};
