// The setup runtime's database plan: MSDB records read, the statements sent to the target's SQL
// Server and their quoting, the script's batches, the existence rule, the driver chosen and the
// connection string, the /SQLSERVER= switch.
#include "databaseplan.h"
#include "setupoptions.h"
#include "u16text.h"

#include <QtTest>

namespace {

using U16Text::decodeUtf8;
using U16Text::q;
using U16Text::u;

// An MSDB record of "key=value" pairs separated by "|".
TContainerRecord msdb(const QString& fields) {
    // Builds a Database-kind record whose first field is always OBJECT_TYPE=MSDB, followed by one
    // field per pair in the order given. Values are stored as UTF-8 bytes, which is why plan()
    // hands decodeUtf8 to DatabasePlan: "name=销售" round-trips to the same text.
    TContainerRecord r;
    r.kind = TRecordKind::Database;
    r.fields.push_back({"OBJECT_TYPE", "MSDB"});
    // SkipEmptyParts drops the empty piece between "||" and the trailing one, so no field is made
    // from them. "DataFile=" still yields a field, with an empty value.
    for (const QString& f : fields.split('|', Qt::SkipEmptyParts)) {
        const qsizetype eq = f.indexOf('=');
        // The key is everything before the first '=' and the value everything after it, so a value
        // may itself hold '='.
        r.fields.push_back({f.left(eq).toStdString(), f.mid(eq + 1).toUtf8().toStdString()});
    }
    return r;
}

// Parses the record and throws TPlanError when it cannot use it; the refusal test relies on that.
TPlanDatabase plan(const QString& fields) {
    return DatabasePlan(msdb(fields), decodeUtf8);
}

} // namespace

class TestDatabasePlan : public QObject {
    Q_OBJECT

private slots:
    // The record as the build writes it; blank file names take the build's defaults.
    void readsTheRecord() {
        // A restore (type 3) record. The blank DataFile becomes the name plus ".mdf", while the
        // given LogFile is kept as written. The title quotes the name and adds the id.
        const TPlanDatabase d =
            plan("package_id=3|id=7|name=销售|type=3|source=Src|DataName=Src_Data|"
                 "LogName=Src_Log|SelectDBPath=True|DataFile=|LogFile=sales.ldf|script=True");
        QCOMPARE(d.packageId, 3);
        QCOMPARE(d.id, 7);
        QCOMPARE(int(d.type), 3);
        QCOMPARE(q(d.name), QString("销售"));
        QCOMPARE(q(d.dataName), QString("Src_Data"));
        QCOMPARE(q(d.logName), QString("Src_Log"));
        QCOMPARE(q(d.dataFile), QString("销售.mdf"));
        QCOMPARE(q(d.logFile), QString("sales.ldf"));
        QVERIFY(d.selectFolder);
        QVERIFY(d.script);
        QCOMPARE(QString::fromStdString(d.title),
                 QString("SQL Server database \"销售\" (MSDB, id 7)"));

        // No DataFile or LogFile field at all: both default from the name, the log as name +
        // "log.ldf" with no separator ("Sales" gives "Saleslog.ldf").
        const TPlanDatabase blank = plan("id=8|name=Sales|type=1|SelectDBPath=False|script=False");
        QCOMPARE(q(blank.dataFile), QString("Sales.mdf"));
        QCOMPARE(q(blank.logFile), QString("Saleslog.ldf"));
        QVERIFY(!blank.selectFolder);
        QVERIFY(!blank.script);
    }

    // Each message is the record's title, then ": ", then the reason. A missing type reads as
    // empty text (type ""). A name of blanks is still quoted in the title but counts as no name.
    // With no name field, the title drops the quoted name. A restore needs both logical names, so
    // an empty LogName is refused even though DataName is given.
    void refusesRecordsItCannotUse_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << "id=7|name=Sales"
                                 << "SQL Server database \"Sales\" (MSDB, id 7): unknown database "
                                    "type \"\"";
        QTest::newRow("type 4") << "id=7|name=Sales|type=4"
                                << "SQL Server database \"Sales\" (MSDB, id 7): unknown database "
                                   "type \"4\"";
        QTest::newRow("no name") << "id=7|name=  |type=1"
                                 << "SQL Server database \"  \" (MSDB, id 7): the database has no "
                                    "name";
        QTest::newRow("empty name") << "id=7|type=1"
                                    << "SQL Server database (MSDB, id 7): the database has no name";
        QTest::newRow("restore without logical names")
            << "id=7|name=Sales|type=3|DataName=Sales_Data|LogName="
            << "SQL Server database \"Sales\" (MSDB, id 7): the backup's logical file names "
               "(DataName, LogName) are missing";
    }
    // The row passes only if plan() throws TPlanError and its message matches exactly, title
    // included.
    void refusesRecordsItCannotUse() {
        QFETCH(QString, fields);
        QFETCH(QString, message);
        try {
            plan(fields);
            QFAIL("no error");
        } catch (const TPlanError& e) {
            QCOMPARE(QString::fromStdString(e.message), message);
        }
    }

    // Created and restored databases never go over an existing one; a database to use must be
    // there.
    void existenceRule_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("refused");
        QTest::newRow("create, new") << 1 << false << false;
        QTest::newRow("create, exists") << 1 << true << true;
        QTest::newRow("use, exists") << 2 << true << false;
        QTest::newRow("use, missing") << 2 << false << true;
        QTest::newRow("restore, new") << 3 << false << false;
        QTest::newRow("restore, exists") << 3 << true << true;
    }
    // Only the type is set, since the rule looks at nothing else. DatabaseRefusal returns empty
    // text to allow and a reason to refuse. Types 1 and 3 are refused when the database exists;
    // type 2 is refused when it is missing.
    void existenceRule() {
        QFETCH(int, type);
        QFETCH(bool, exists);
        QFETCH(bool, refused);
        TPlanDatabase d;
        d.type = TDatabaseType(type);
        QCOMPARE(!DatabaseRefusal(d, exists).empty(), refused);
    }

    // A name or text with "]" or "'" stays one name or text.
    void quotes_data() {
        // Identifier wraps the text in [] and doubles each ']' but leaves quotes alone. Literal
        // wraps it in N'' and doubles each quote but leaves ']' alone. For "]]''" both ']' double,
        // giving "[]]]]'']", and both quotes double, giving "N']]'''''". Quoting is applied again
        // even to already-doubled text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "Sales"
                               << "[Sales]"
                               << "N'Sales'";
        QTest::newRow("closing bracket") << "a]b"
                                         << "[a]]b]"
                                         << "N'a]b'";
        QTest::newRow("quote") << "O'Brien"
                               << "[O'Brien]"
                               << "N'O''Brien'";
        QTest::newRow("statement end attempt") << "x]; DROP DATABASE [y"
                                               << "[x]]; DROP DATABASE [y]"
                                               << "N'x]; DROP DATABASE [y'";
        QTest::newRow("literal end attempt") << "x'); DROP DATABASE y; --"
                                             << "[x'); DROP DATABASE y; --]"
                                             << "N'x''); DROP DATABASE y; --'";
        QTest::newRow("doubled already") << "]]''"
                                         << "[]]]]'']"
                                         << "N']]'''''";
        QTest::newRow("empty") << ""
                               << "[]"
                               << "N''";
        QTest::newRow("chinese") << "销售"
                                 << "[销售]"
                                 << "N'销售'";
    }
    void quotes() {
        QFETCH(QString, text);
        QFETCH(QString, identifier);
        QFETCH(QString, literal);
        QCOMPARE(q(DatabaseSql::Identifier(u(text))), identifier);
        QCOMPARE(q(DatabaseSql::Literal(u(text))), literal);
    }

    void statements() {
        // The data file "d'x.mdf" goes under the data folder. The log file is given as a full
        // path, but only its name "l.ldf" is kept, under the log folder. The logical names are the
        // database name and the name + "_log", both as literals. Lines join with CRLF.
        const TPlanDatabase create =
            plan("id=7|name=Sa]l'es|type=1|DataFile=d'x.mdf|LogFile=C:\\elsewhere\\l.ldf");
        // One folder ends with a backslash and one does not; both paths come out with a single
        // separator.
        const TDatabaseFolders folders{u"D:\\Data\\", u"E:\\Log's"};
        QCOMPARE(q(DatabaseSql::CreateStatement(create, folders)),
                 QString("CREATE DATABASE [Sa]]l'es]\r\n"
                         "ON (NAME = N'Sa]l''es', FILENAME = N'D:\\Data\\d''x.mdf')\r\n"
                         "LOG ON (NAME = N'Sa]l''es_log', FILENAME = N'E:\\Log''s\\l.ldf')"));
        // In a restore, the target files are named after the database ("Arc]hive.mdf",
        // "Arc]hivelog.ldf"). DataName and LogName appear only as the logical names in MOVE.
        const TPlanDatabase restore =
            plan("id=8|name=Arc]hive|type=3|DataName=Src'Data|LogName=Src]Log");
        QCOMPARE(q(DatabaseSql::RestoreStatement(restore, u"C:\\Temp\\it's.bak", folders)),
                 QString("RESTORE DATABASE [Arc]]hive]\r\n"
                         "FROM DISK = N'C:\\Temp\\it''s.bak'\r\n"
                         "WITH MOVE N'Src''Data' TO N'D:\\Data\\Arc]hive.mdf',\r\n"
                         "MOVE N'Src]Log' TO N'E:\\Log''s\\Arc]hivelog.ldf'"));
        // The name is passed to DB_ID as a literal, not an identifier, and the query answers 1 or
        // 0.
        QCOMPARE(q(DatabaseSql::ExistsQuery(u"O'B]")),
                 QString("SELECT CASE WHEN DB_ID(N'O''B]') IS NULL THEN 0 ELSE 1 END"));
        QCOMPARE(q(DatabaseSql::UseStatement(u"a]b")), QString("USE [a]]b]"));
        // Switches to master before the DROP, so the session is not using the database it drops.
        QCOMPARE(q(DatabaseSql::DropStatement(u"a]b")),
                 QString("USE [master];\r\nDROP DATABASE [a]]b]"));
        QVERIFY(q(DatabaseSql::DefaultFoldersQuery())
                    .contains("SERVERPROPERTY('InstanceDefaultDataPath')"));
    }

    // A trailing backslash is dropped from each folder, except after a drive root ("D:\" stays).
    // An empty log folder takes the data folder. With neither folder given, both come from the
    // master file's folder, after its trailing blanks are trimmed. With nothing at all, the result
    // is empty and the row expects "-".
    void defaultFolders_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("expected"); // "data|log", or "-" for none
        QTest::newRow("both told") << "D:\\Data\\"
                                   << "E:\\Log\\"
                                   << "C:\\m\\master.mdf"
                                   << "D:\\Data|E:\\Log";
        QTest::newRow("older server")
            << ""
            << ""
            << "C:\\Program Files\\SQL\\DATA\\master.mdf                    "
            << "C:\\Program Files\\SQL\\DATA|C:\\Program Files\\SQL\\DATA";
        QTest::newRow("log not told") << "D:\\Data"
                                      << ""
                                      << "C:\\m\\master.mdf"
                                      << "D:\\Data|D:\\Data";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "-";
        QTest::newRow("root") << "D:\\"
                              << "D:\\"
                              << ""
                              << "D:\\|D:\\";
    }
    void defaultFolders() {
        QFETCH(QString, data);
        QFETCH(QString, log);
        QFETCH(QString, master);
        QFETCH(QString, expected);
        const auto f = DatabaseSql::DefaultFolders(u(data), u(log), u(master));
        QCOMPARE(f ? q(f->data) + "|" + q(f->log) : QString("-"), expected);
    }

    // Only the file name part of the file is kept: a folder, drive or "..\" prefix is dropped. It
    // is joined to the folder with exactly one backslash, including at a drive root.
    void filePaths_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        QTest::newRow("name") << "D:\\Data"
                              << "a.mdf"
                              << "D:\\Data\\a.mdf";
        QTest::newRow("folder with slash") << "D:\\Data\\"
                                           << "a.mdf"
                                           << "D:\\Data\\a.mdf";
        QTest::newRow("path keeps its name") << "D:\\Data"
                                             << "C:\\x\\a.mdf"
                                             << "D:\\Data\\a.mdf";
        QTest::newRow("relative path") << "D:\\Data"
                                       << "..\\..\\a.mdf"
                                       << "D:\\Data\\a.mdf";
        QTest::newRow("drive root") << "D:\\"
                                    << "a.mdf"
                                    << "D:\\a.mdf";
    }
    void filePaths() {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, path);
        QCOMPARE(q(DatabaseSql::FilePath(u(folder), u(file))), path);
    }

    // GO alone on its line ends a batch, in any case and with blanks around it; a GO inside a
    // line or a word does not.
    void scriptBatches_data() {
        // Each batch keeps the line end of its last line, while the GO line is removed together
        // with its own line end. CRLF, LF and CR all end a line. "GO;", "GOTO", a quoted 'GO' and
        // a commented GO are not alone on their line, so they stay. Batches holding only blanks
        // and line ends are dropped. A kept batch keeps its leading blank line, as in "
        // \r\nA\r\n".
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("one batch")
            << "CREATE TABLE a (x int)" << QStringList{"CREATE TABLE a (x int)"};
        QTest::newRow("two batches")
            << "CREATE TABLE a (x int)\r\nGO\r\nINSERT INTO a VALUES (1)\r\n"
            << QStringList{"CREATE TABLE a (x int)\r\n", "INSERT INTO a VALUES (1)\r\n"};
        QTest::newRow("any case and blanks")
            << "A\r\n  go \r\nB\r\n\tGo\r\nC" << QStringList{"A\r\n", "B\r\n", "C"};
        QTest::newRow("LF and CR line ends") << "A\nGO\nB\rGO\rC" << QStringList{"A\n", "B\r", "C"};
        QTest::newRow("GO in a line stays") << "SELECT 'GO'\r\nGOTO x\r\n-- GO\r\nGO;"
                                            << QStringList{"SELECT 'GO'\r\nGOTO x\r\n-- GO\r\nGO;"};
        QTest::newRow("empty batches left out")
            << "GO\r\n\r\nGO\r\n  \r\nA\r\nGO\r\nGO" << QStringList{"  \r\nA\r\n"};
        QTest::newRow("only GO") << "GO" << QStringList{};
        QTest::newRow("nothing") << "" << QStringList{};
        QTest::newRow("last line GO without line end") << "A\r\nGO" << QStringList{"A\r\n"};
    }
    void scriptBatches() {
        QFETCH(QString, script);
        QFETCH(QStringList, batches);
        QStringList got;
        for (const std::u16string& b : DatabaseSql::ScriptBatches(u(script)))
            got << q(b);
        QCOMPARE(got, batches);
    }

    // A numbered "ODBC Driver N for SQL Server" wins over a Native Client, and a Native Client
    // wins over plain "SQL Server". Among numbered drivers the highest number wins (13 over 9,
    // compared as numbers). Names must match the pattern exactly: "ODBC Driver X", "SQL Server
    // Compact" and "My SQL Server" give no choice, which is empty text.
    void choosesTheDriver_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("none") << QStringList{"FreeTDS", "Microsoft Access Driver (*.mdb)"} << "";
        QTest::newRow("old one") << QStringList{"FreeTDS", "SQL Server"} << "SQL Server";
        QTest::newRow("native client over old")
            << QStringList{"SQL Server", "SQL Server Native Client 10.0",
                           "SQL Server Native Client 11.0"}
            << "SQL Server Native Client 11.0";
        QTest::newRow("newest numbered")
            << QStringList{"ODBC Driver 18 for SQL Server", "SQL Server",
                           "ODBC Driver 17 for SQL Server", "SQL Server Native Client 11.0"}
            << "ODBC Driver 18 for SQL Server";
        QTest::newRow("numbers, not text order")
            << QStringList{"ODBC Driver 9 for SQL Server", "ODBC Driver 13 for SQL Server"}
            << "ODBC Driver 13 for SQL Server";
        QTest::newRow("look-alikes")
            << QStringList{"ODBC Driver X for SQL Server", "SQL Server Compact", "My SQL Server"}
            << "";
    }
    void choosesTheDriver() {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        std::vector<std::u16string> names;
        for (const QString& n : installed)
            names.push_back(u(n));
        QCOMPARE(q(ChooseSqlServerDriver(names)), chosen);
    }

    // Every connection goes to DATABASE=master with a trusted connection. The driver 18 row also
    // gets TrustServerCertificate=Yes. The driver is always in braces, with any '}' doubled. The
    // server is braced only when it holds syntax characters like ';' or '}' ("a;b}c" becomes
    // "{a;b}}c}"); a plain server stays bare.
    void connectionString_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("text");
        QTest::newRow("local")
            << "ODBC Driver 17 for SQL Server"
            << "(local)"
            << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=(local);DATABASE=master;"
               "Trusted_Connection=Yes";
        QTest::newRow("encrypting driver")
            << "ODBC Driver 18 for SQL Server"
            << "db1\\SQLEXPRESS"
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db1\\SQLEXPRESS;DATABASE=master;"
               "Trusted_Connection=Yes;TrustServerCertificate=Yes";
        QTest::newRow("server with syntax characters")
            << "SQL Server"
            << "a;b}c"
            << "DRIVER={SQL Server};SERVER={a;b}}c};DATABASE=master;Trusted_Connection=Yes";
        QTest::newRow("driver with brace") << "x}y"
                                           << "s"
                                           << "DRIVER={x}}y};SERVER=s;DATABASE=master;"
                                              "Trusted_Connection=Yes";
    }
    void connectionString() {
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(QString, text);
        QCOMPARE(q(SqlServerConnectionString(u(driver), u(server))), text);
    }

    // The switch is matched in any case with either '/' or '-', and a quoted value loses its
    // quotes. /S and /D= are known switches, so nothing lands in unknown. /D= fills the folder,
    // which is empty when absent.
    void parsesTheServerSwitch_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("folder");
        QTest::newRow("named instance") << "Setup.exe /S /SQLSERVER=db1\\SQLEXPRESS /D=C:\\a"
                                        << "db1\\SQLEXPRESS"
                                        << "C:\\a";
        QTest::newRow("any case, quoted") << "Setup.exe -sqlserver=\"my host\" /S"
                                          << "my host"
                                          << "";
        QTest::newRow("none") << "Setup.exe /S"
                              << ""
                              << "";
    }
    void parsesTheServerSwitch() {
        QFETCH(QString, line);
        QFETCH(QString, server);
        QFETCH(QString, folder);
        const TSetupOptions o = ParseSetupCommandLine(u(line));
        QCOMPARE(q(o.sqlServer), server);
        QCOMPARE(q(o.folder), folder);
        QVERIFY(o.unknown.empty());
    }
};

QTEST_GUILESS_MAIN(TestDatabasePlan)
#include "tst_databaseplan.moc"
