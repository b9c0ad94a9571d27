/*
 * Tests the build step that writes each SQL Server database of the setup data as an MSDB record
 * into the build output. For a restore (type 3) it also takes a backup from the server and writes
 * it as a FILE record plus its bytes, and any script follows as its own item. The server is
 * reached only through a factory passed in with two folders: the one the server is told to back up
 * into and the one this machine reads the backup from. FakeServer stands in for the server: it
 * logs every statement, writes fixed backup bytes and answers sp_helpfile with rows the test
 * chooses. Items are compared byte for byte, together with the statement log.
 */
#include "base/errors.h"
#include "build/databaserecords.h"
#include "project/dmmain.h"
#include "project/setupdata.h"
#include "recordsfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;

namespace {

// Adds one row to cdSQLDB. The defaults give no source database, no script, SelectDBPath false and
// blank file names.
void addDatabase(TdmMain& dm, int id, int package, const QString& name, int type,
                 const QString& source = {}, const QString& script = {}, bool selectPath = false,
                 const QString& dataFile = {}, const QString& logFile = {}) {
    set(dm.cdSQLDB, {{TableField::Id, id},
                     {TableField::PackageId, package},
                     {TableField::Name, name},
                     {TableField::Type, type},
                     {TableField::SourceDb, source},
                     {TableField::Script, script},
                     {TableField::SelectDBPath, selectPath},
                     {TableField::DataFile, dataFile},
                     {TableField::LogFile, logFile}});
}

// A server in memory: it keeps the statements it is given, writes the backup file into the
// folder this machine reads (as a server on this machine would), answers sp_helpfile with
// `files` (name, filename) and fails any statement containing `failOn`.
struct FakeServer : TSqlServer {
    // Points at a list shared with the test and with every server the factory makes, so statements
    // from all of them land in one log.
    QStringList* log = nullptr;
    QString backupFolder;
    QList<QStringList> files;
    QString failOn;
    QByteArray backupBytes = "backup bytes";

    // Logs the statement before deciding to fail, so the failing statement is still the last one
    // in the log.
    void check(const QString& statement) {
        *log << statement;
        if (!failOn.isEmpty() && statement.contains(failOn))
            throw EVexorError(QStringLiteral("[42000] Database 'Gone' does not exist."));
    }
    // Every batch, not only a backup, rewrites the backup file in backupFolder, truncating it to
    // backupBytes. Nothing is written if the file cannot be opened.
    void execute(const QString& batch) override {
        check(batch);
        QFile f(TDatabaseRecords::BackupPath(backupFolder));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(backupBytes);
    }
    // Any query gets the same rows, with fileid always "1". Only the name and filename columns
    // come from `files`.
    TSqlRows query(const QString& statement) override {
        check(statement);
        TSqlRows rows;
        rows.columns = {"name", "fileid", "filename"};
        for (const QStringList& f : files)
            rows.rows << QStringList{f.value(0), "1", f.value(1)};
        return rows;
    }
};

struct DatabaseWriter : Writer {
    // The factory captures by value, so each server gets its own copies of the log pointer,
    // folder, files and failOn. It logs "<open>" so the test can count how many servers were
    // opened. The same folder serves both as the one the server is told and the one read back.
    DatabaseWriter(TdmMain& dm, const QString& folder, QStringList* log, QList<QStringList> files,
                   QString failOn = {})
        : Writer(dm), databases(dm.SetupData(), out, records, report,
                                {[=]() -> std::unique_ptr<TSqlServer> {
                                     auto s = std::make_unique<FakeServer>();
                                     s->log = log;
                                     s->backupFolder = folder;
                                     s->files = files;
                                     s->failOn = failOn;
                                     *log << "<open>";
                                     return s;
                                 },
                                 folder, folder}) {}
    TDatabaseRecords databases;
};

// The items written, raw bytes each; a FILE record loses its FILE_AGE line.
QList<QByteArray> rawItems(Writer& w) {
    // Reads items until the end or until one cannot be read. A FILE record is cut at its last
    // "\r\nFILE_AGE=", so it compares against fixed text without that line.
    BuildTest::ItemReader r = w.items();
    QList<QByteArray> out;
    while (!r.atEnd()) {
        QByteArray item;
        if (!r.masked(item))
            break;
        if (item.startsWith("OBJECT_TYPE=FILE\r\n"))
            item = item.left(item.lastIndexOf("\r\nFILE_AGE="));
        out << item;
    }
    return out;
}

// Holds ']', a quote, ';' and "--", so any statement that quotes it badly would no longer match
// the expected text.
const QString kSource = QStringLiteral("Sales]'; DROP DATABASE x; --");

} // namespace

class TstDatabaseRecords : public QObject {
    Q_OBJECT

private slots:
    // The temporary folder is made once per test object and shared by every test, which each write
    // the backup file into it.
    void init() { QVERIFY(m_dir.isValid()); }

    // Byte-exact record texts: blank file names take the database's name, script tells
    // whether a script follows, no line end after the last line.
    void msdbRecordText_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dataFile");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new, defaults")
            << 1 << "" << false
            << QByteArray("OBJECT_TYPE=MSDB\r\npackage_id=2\r\nid=7\r\nname=Sales\r\ntype=1\r\n"
                          "source=\r\nDataName=\r\nLogName=\r\nSelectDBPath=False\r\n"
                          "DataFile=Sales.mdf\r\nLogFile=Saleslog.ldf\r\nscript=False");
        QTest::newRow("stored names, script")
            << 2 << "D:\\data\\s.mdf" << true
            << QByteArray("OBJECT_TYPE=MSDB\r\npackage_id=2\r\nid=7\r\nname=Sales\r\ntype=2\r\n"
                          "source=\r\nDataName=\r\nLogName=\r\nSelectDBPath=False\r\n"
                          "DataFile=D:\\data\\s.mdf\r\nLogFile=Saleslog.ldf\r\nscript=True");
    }
    // The log file is blanks only, so it takes the default "Saleslog.ldf". A given data file, even
    // a full path, is written unchanged.
    void msdbRecordText() {
        QFETCH(int, type);
        QFETCH(QString, dataFile);
        QFETCH(bool, script);
        QFETCH(QByteArray, expected);
        TDatabaseRecord r;
        r.packageId = 2;
        r.id = 7;
        r.name = "Sales";
        r.type = type;
        r.dataFile = dataFile;
        r.logFile = "  "; // blank
        r.script = script;
        QCOMPARE(TDatabaseRecords::MsdbRecordText(r).toLatin1(), expected);
    }

    // A name holding "]" and "'" stays one identifier and the path one literal: nothing the
    // name holds can end the statement early.
    void statementsQuoteNamesAndTexts() {
        // The batch drops any leftover backup device of the fixed name, adds one pointing at the
        // path as a literal, backs up with FORMAT and drops the device again. HelpFileStatement
        // trims the blanks around the name before quoting it, so "  a]]b  " becomes "[a]]]]b]".
        // BackupPath appends the fixed file name directly to a folder that already ends with its
        // separator.
        QCOMPARE(TDatabaseRecords::BackupBatch(kSource, "C:\\it's\\BriskenTempBackup.dat"),
                 QStringLiteral(
                     "IF EXISTS (SELECT 1 FROM master.dbo.sysdevices WHERE name = "
                     "N'BriskenTempBackup')\r\n"
                     "    EXEC master.dbo.sp_dropdevice N'BriskenTempBackup';\r\n"
                     "EXEC master.dbo.sp_addumpdevice N'disk', N'BriskenTempBackup', "
                     "N'C:\\it''s\\BriskenTempBackup.dat';\r\n"
                     "DECLARE @device sysname = N'BriskenTempBackup';\r\n"
                     "BACKUP DATABASE [Sales]]'; DROP DATABASE x; --] TO @device WITH FORMAT;\r\n"
                     "EXEC master.dbo.sp_dropdevice N'BriskenTempBackup';"));
        QCOMPARE(TDatabaseRecords::HelpFileStatement("  a]]b  "),
                 QStringLiteral("EXEC [a]]]]b].dbo.sp_helpfile;"));
        QCOMPARE(SqlQuote::identifier("]"), QStringLiteral("[]]]"));
        QCOMPARE(SqlQuote::literal("'"), QStringLiteral("N''''"));
        QCOMPARE(TDatabaseRecords::BackupPath("C:\\Temp\\"),
                 QStringLiteral("C:\\Temp\\BriskenTempBackup.dat"));
        QCOMPARE(TDatabaseRecords::BackupPath("/srv/backup/"),
                 QStringLiteral("/srv/backup/BriskenTempBackup.dat"));
    }

    // Type 1 without a script: one record and nothing after it, no server opened. Type 3: the
    // backup and the file list come from the server (the last .MDF row names the data file,
    // any other row the log), then the backup as a FILE record, then the script unchanged.
    void group() {
        TdmMain dm;
        addDatabase(dm, 7, 1, "Sales", 1);
        addDatabase(dm, 8, 2, "Shop", 3, kSource, "  create table t (a int)\r\n", true, "",
                    "shop.ldf");
        addDatabase(dm, 9, 1, "Old", 2, {}, "select 1");
        QStringList log;
        // The data name comes from the last row whose filename ends in ".mdf", in any case and
        // after trimming blanks: "Shop_Data" wins over the earlier "first". The log name comes
        // from the last other row: "Shop_Log2", because ".MDFX" is not ".mdf", so it outweighs
        // "Shop_Log" and "ndf".
        DatabaseWriter w(dm, m_dir.path(), &log,
                         {{"first", "C:\\x\\first.mdf"},
                          {"Shop_Data", " C:\\x\\shop.mdf  "},
                          {"Shop_Log", "C:\\x\\shop_log.LDF"},
                          {"ndf", "C:\\x\\more.ndf"},
                          {"Shop_Log2", "C:\\x\\shop.MDFX"}});
        w.databases.WriteDatabases();
        const QList<QByteArray> items = rawItems(w);
        // The seven items are: Sales's record; Shop's record, FILE record, backup bytes and
        // script; then Old's record and script.
        QCOMPARE(items.size(), 7);
        QCOMPARE(items[0], QByteArray("OBJECT_TYPE=MSDB\r\npackage_id=1\r\nid=7\r\nname=Sales\r\n"
                                      "type=1\r\nsource=\r\nDataName=\r\nLogName=\r\n"
                                      "SelectDBPath=False\r\nDataFile=Sales.mdf\r\n"
                                      "LogFile=Saleslog.ldf\r\nscript=False"));
        // The source is written unquoted and unchanged. Shop's blank DataFile becomes "Shop.mdf",
        // and its given "shop.ldf" is kept.
        QCOMPARE(items[1], ("OBJECT_TYPE=MSDB\r\npackage_id=2\r\nid=8\r\nname=Shop\r\ntype=3\r\n"
                            "source=" +
                            kSource +
                            "\r\nDataName=Shop_Data\r\nLogName=Shop_Log2\r\n"
                            "SelectDBPath=True\r\nDataFile=Shop.mdf\r\nLogFile=shop.ldf\r\n"
                            "script=True")
                               .toLatin1());
        QCOMPARE(items[2], QByteArray("OBJECT_TYPE=FILE\r\nPACKAGE_ID=2\r\nID=8\r\n"
                                      "DESTINATION=<TEMP>\\TEMP.DAT\r\nVISIBLE=True\r\n"
                                      "READONLY=True\r\nUNINSTALL=False\r\nREGISTER=False\r\n"
                                      "REPLACE_OPTION=2"));
        QCOMPARE(items[3], QByteArray("backup bytes"));
        // The script is written as stored, leading blanks included.
        QCOMPARE(items[4], QByteArray("  create table t (a int)\r\n"));
        QCOMPARE(items[5].left(42), QByteArray("OBJECT_TYPE=MSDB\r\npackage_id=1\r\nid=9\r\nname"));
        QVERIFY(items[5].endsWith("script=True"));
        QCOMPARE(items[6], QByteArray("select 1"));
        // One server is opened for the whole group, since only Shop needs one. It gets the backup
        // batch, told the server's folder, and then the file-list query.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0], QStringLiteral("<open>"));
        QCOMPARE(log[1], TDatabaseRecords::BackupBatch(kSource,
                                                       TDatabaseRecords::BackupPath(m_dir.path())));
        QCOMPARE(log[2], TDatabaseRecords::HelpFileStatement(kSource));
        // One report per database, in the order they are written, each ending in "|1".
        QCOMPARE(w.reports, (QStringList{QString::fromUtf8("正在打包SQL SERVER数据库 Sales|1"),
                                         QString::fromUtf8("正在打包SQL SERVER数据库 Shop|1"),
                                         QString::fromUtf8("正在打包SQL SERVER数据库 Old|1")}));
    }

    // The database of type 2 with a script: its record, then the script.
    void scriptFollowsItsRecord() {
        TdmMain dm;
        addDatabase(dm, 9, 1, "Old", 2, {}, "select 1");
        QStringList log;
        DatabaseWriter w(dm, m_dir.path(), &log, {});
        w.databases.WriteDatabases();
        const QList<QByteArray> items = rawItems(w);
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].endsWith("DataFile=Old.mdf\r\nLogFile=Oldlog.ldf\r\nscript=True"));
        QCOMPARE(items[1], QByteArray("select 1"));
        // A type 2 database with a script still needs no server: the log stays empty because the
        // factory was never called.
        QVERIFY(log.isEmpty()); // no server needed
    }

    // The server's message stops the group before the database's record; a backup the server
    // did not leave where this machine reads it fails with the file-open message.
    void failures() {
        // Shop is a restore from "Gone", so writing it must reach the server.
        TdmMain dm;
        addDatabase(dm, 8, 1, "Shop", 3, "Gone");
        QStringList log;
        {
            // failOn "BACKUP" makes the backup batch throw. The server's message comes out
            // unchanged, and no item is written, not even Shop's record.
            DatabaseWriter w(dm, m_dir.path(), &log, {}, "BACKUP");
            try {
                w.databases.WriteDatabases();
                QFAIL("no error");
            } catch (const EVexorError& e) {
                QCOMPARE(e.message(), QStringLiteral("[42000] Database 'Gone' does not exist."));
            }
            QVERIFY(rawItems(w).isEmpty());
        }
        {
            // The server writes elsewhere than this machine reads.
            Writer plain(dm);
            // The server writes into "server", while this machine reads from "missing", so the
            // file-open message names the read path. The server itself is told "D:\backup".
            TDatabaseRecords databases(dm.SetupData(), plain.out, plain.records, plain.report,
                                       {[&]() -> std::unique_ptr<TSqlServer> {
                                            auto s = std::make_unique<FakeServer>();
                                            s->log = &log;
                                            s->backupFolder = m_dir.path() + "/server";
                                            return s;
                                        },
                                        "D:\\backup", m_dir.path() + "/missing"});
            QDir().mkpath(m_dir.path() + "/server");
            try {
                databases.WriteDatabases();
                QFAIL("no error");
            } catch (const EVexorError& e) {
                QVERIFY2(e.message().startsWith(QString::fromUtf8("无法读取文件“") + m_dir.path() +
                                                "/missing/BriskenTempBackup.dat”"),
                         qPrintable(e.message()));
            }
            // The server was told its own folder.
            QVERIFY(log.last().startsWith("EXEC [Gone].dbo.sp_helpfile"));
            QVERIFY(log[log.size() - 2].contains("N'D:\\backup\\BriskenTempBackup.dat'"));
        }
        {
            // Without a way to the server.
            Writer plain(dm);
            // With empty server settings, writing a restore fails with the message for no SQL
            // Server connection.
            TDatabaseRecords databases(dm.SetupData(), plain.out, plain.records, plain.report, {});
            try {
                databases.WriteDatabases();
                QFAIL("no error");
            } catch (const EVexorError& e) {
                QCOMPARE(e.message(), QString::fromUtf8("没有设置SQL Server连接"));
            }
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstDatabaseRecords)
#include "tst_databaserecords.moc"
