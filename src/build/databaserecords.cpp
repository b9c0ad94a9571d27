/*
 * Writes the container's databases group. For each SQLDBs row it reports progress, fills a
 * TDatabaseRecord from the row and writes it as an MSDB text record. For a type-3 row it first has
 * the SQL Server back the database up into a file, then writes that file as a FILE record and
 * passes it to TGlobal::deleteAtNextStart. The server connection is opened at the first type-3 row
 * and kept in m_server for the rest of the run. The static helpers build record text and SQL
 * without touching a server.
 */
#include "databaserecords.h"

#include "base/errors.h"
#include "containerwriter.h"
#include "project/global.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace {

// Separator for MSDB record lines. join() puts it only between lines, so no CR LF follows the last
// one.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

TDatabaseRecords::TDatabaseRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                                   TRecordWriter::TReport report, TDatabaseSources sources)
    : m_data(data), m_out(out), m_records(records), m_report(std::move(report)),
      m_sources(std::move(sources)) {}

// `def` is UTF-8 source text that is used when the project has no text for `key`.
QString TDatabaseRecords::text(const QString& key, const char* def) const {
    return m_data.GetText(key, QString::fromUtf8(def));
}

QString TDatabaseRecords::BackupDevice() {
    return QStringLiteral("BriskenTempBackup");
}

QString TDatabaseRecords::MsdbRecordText(const TDatabaseRecord& r) {
    using namespace DatabaseKey;
    // Whitespace-only counts as blank, but a non-blank value is kept untrimmed. For example, name
    // "Sales" with both files blank gives "Sales.mdf" and "Saleslog.ldf", with no separator before
    // "log".
    const QString dataFile =
        r.dataFile.trimmed().isEmpty() ? r.name + QStringLiteral(".mdf") : r.dataFile;
    const QString logFile =
        r.logFile.trimmed().isEmpty() ? r.name + QStringLiteral("log.ldf") : r.logFile;
    // The object type line comes first and the order of the lines after it is fixed.
    return QStringList{RecordLine(RecordKey::ObjectType, RecordKind::Database),
                       RecordLine(PackageId, r.packageId),
                       RecordLine(Id, r.id),
                       RecordLine(Name, r.name),
                       RecordLine(Type, r.type),
                       RecordLine(Source, r.source),
                       RecordLine(DataName, r.dataName),
                       RecordLine(LogName, r.logName),
                       RecordLine(SelectDBPath, RecordBool(r.selectDBPath)),
                       RecordLine(DataFile, dataFile),
                       RecordLine(LogFile, logFile),
                       RecordLine(Script, RecordBool(r.script))}
        .join(kCrLf);
}

QString TDatabaseRecords::BackupBatch(const QString& sourceDb, const QString& serverFile) {
    // A device left behind by an earlier backup that failed half way is dropped first. The
    // device's name stays a text: BACKUP takes it through a variable.
    const QString device = SqlQuote::literal(BackupDevice());
    // arg() replaces every %1, so the device literal appears five times. The device and the file
    // are quoted as string literals and the database as an identifier. WITH FORMAT lets the backup
    // overwrite whatever an earlier run left in the file.
    return QStringLiteral("IF EXISTS (SELECT 1 FROM master.dbo.sysdevices WHERE name = %1)\r\n"
                          "    EXEC master.dbo.sp_dropdevice %1;\r\n"
                          "EXEC master.dbo.sp_addumpdevice N'disk', %1, %2;\r\n"
                          "DECLARE @device sysname = %1;\r\n"
                          "BACKUP DATABASE %3 TO @device WITH FORMAT;\r\n"
                          "EXEC master.dbo.sp_dropdevice %1;")
        .arg(device, SqlQuote::literal(serverFile), SqlQuote::identifier(sourceDb));
}

QString TDatabaseRecords::HelpFileStatement(const QString& sourceDb) {
    // Here the source name is trimmed before it is quoted.
    return QStringLiteral("EXEC %1.dbo.sp_helpfile;").arg(SqlQuote::identifier(sourceDb.trimmed()));
}

QString TDatabaseRecords::BackupPath(const QString& folder) {
    QString f = folder;
    // Trailing separators are chopped while more than one character is left. For example,
    // "C:\Temp\\" uses "\" and gives "C:\Temp\BriskenTempBackup.dat", and "/tmp/" gives
    // "/tmp/BriskenTempBackup.dat".
    const QChar sep = f.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    while (f.size() > 1 && (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/'))))
        f.chop(1);
    return f + sep + BackupDevice() + QStringLiteral(".dat");
}

TSqlServer& TDatabaseRecords::server() {
    // The factory is called only while no server is held. A missing factory and a null result
    // throw the same error.
    if (!m_server) {
        if (!m_sources.openServer)
            throw EVexorError(text(QStringLiteral("SQLServerNotSet"), "没有设置SQL Server连接"));
        m_server = m_sources.openServer();
        if (!m_server)
            throw EVexorError(text(QStringLiteral("SQLServerNotSet"), "没有设置SQL Server连接"));
    }
    return *m_server;
}

void TDatabaseRecords::WriteDatabases() {
    // Ids are gathered first, in table order. Each row is then looked up again by id, so a row
    // removed in the meantime is skipped instead of being read.
    std::vector<int> ids;
    TRecordWriter::ForEachRow(m_data.SQLDBs(), QString(), [&](const TRowRef& t) {
        ids.push_back(t.asInteger(TableField::Id));
    });
    const TMemTable* table = m_data.SQLDBs();
    for (int id : ids) {
        TRowRef row = table->rowById(id);
        if (!row)
            continue;
        m_report(text(QStringLiteral("CompilingMSSQLDB"), "正在打包SQL SERVER数据库 <DATABASE>")
                     .replace(QLatin1String("<DATABASE>"), row.asString(TableField::Name)),
                 1);
        // Reporting lets the user interface run: the row is read after it.
        row = table->rowById(id);
        if (!row)
            continue;
        TDatabaseRecord r;
        r.packageId = row.asInteger(TableField::PackageId);
        r.id = id;
        r.name = row.asString(TableField::Name);
        r.type = row.asInteger(TableField::Type);
        r.source = row.asString(TableField::SourceDb);
        r.selectDBPath = row.asBoolean(TableField::SelectDBPath);
        r.dataFile = row.asString(TableField::DataFile);
        r.logFile = row.asString(TableField::LogFile);
        const QString script = row.asString(TableField::Script);
        r.script = !script.trimmed().isEmpty();

        QString backup;
        // The export has to run before the record text is built, because it fills dataName and
        // logName, which MsdbRecordText writes. The local copy of the backup is opened here so
        // that an unreadable file throws EStreamError, naming the file and the reason, before any
        // record of this database is written.
        if (r.type == 3) {
            exportDatabase(r);
            backup =
                BackupPath(m_sources.localBackupFolder.isEmpty() ? QDir::tempPath()
                                                                 : m_sources.localBackupFolder);
            QFile file(backup);
            if (!file.open(QIODevice::ReadOnly))
                throw EStreamError(
                    text(QStringLiteral("FileReadError"), "无法读取文件“<FILE>”：<REASON>")
                        .replace(QLatin1String("<FILE>"), backup)
                        .replace(QLatin1String("<REASON>"), file.errorString()));
        }
        // The item name identifies this database if the text cannot be held by the ANSI code page.
        m_out.writeText(MsdbRecordText(r),
                        TRecordWriter::ItemName(m_data, "otMSSQLDB", "数据库", r.name));
        if (r.type == 3) {
            // The backup goes in with the destination "<TEMP>\TEMP.DAT". The local copy is then
            // handed to deleteAtNextStart.
            m_records.WriteFileRecord(r.packageId, r.id, QStringLiteral("<TEMP>\\TEMP.DAT"), backup,
                                      true, true, false, false, 2);
            TGlobal::deleteAtNextStart(backup);
        }
        // The script is written as its own record only when it is non-blank, and it is written
        // untrimmed.
        if (r.script)
            m_out.writeText(script,
                            TRecordWriter::ItemName(m_data, "otMSSQLScript", "数据库脚本", r.name));
    }
}

void TDatabaseRecords::exportDatabase(TDatabaseRecord& r) {
    // The server writes to the path as it sees it. WriteDatabases reads the same file name from
    // localBackupFolder.
    const QString serverFile = BackupPath(
        m_sources.serverBackupFolder.isEmpty() ? QDir::tempPath() : m_sources.serverBackupFolder);
    TSqlServer& sql = server();
    sql.execute(BackupBatch(r.source, serverFile));
    const TSqlRows files = sql.query(HelpFileStatement(r.source));
    // A filename ending in ".MDF", in any case, sets dataName. Any other file sets logName, so
    // with several log files the last row wins.
    for (int i = 0; i < files.rows.size(); ++i) {
        const QString fileName = files.value(i, QStringLiteral("filename")).trimmed();
        const QString logical = files.value(i, QStringLiteral("name"));
        if (fileName.toUpper().endsWith(QLatin1String(".MDF")))
            r.dataName = logical;
        else
            r.logName = logical;
    }
}
