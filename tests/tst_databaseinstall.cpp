// SQL Server databases end to end, through a stand-in ODBC driver of the tests
// (tests/fakeodbc/fakeodbc.cpp, a Linux library that unixODBC loads). unixODBC finds it under the
// name "ODBC Driver 17 for SQL Server" in an odbcinst.ini of the test (ODBCSYSINI); Wine's
// odbc32 hands its calls (SQLDriversW, SQLDriverConnectW, ...) to unixODBC, so the setup runtime
// under Wine finds that driver in the driver manager's list and takes it for the target's SQL
// Server driver. vexor-build reaches the
// same driver for the export of a type-3 database. The driver writes every connection string and
// statement to a file and answers whether a database exists from the environment.
//
// A project with a database to create (a script of two batches, a name with "]" and "'") and one
// to restore is built and installed silently: the statements reach the driver in order, quoted;
// the carried backup is written before the restore reads it and removed after. A connection that
// fails or a database that exists refuses the install before any file is written, naming the
// record with the driver's message; a statement that fails later rolls the install back (the
// database dropped, the files removed). Without the driver (plain Wine) the install is refused
// naming the record.
#include "containerreader.h"
#include "defaultproject.h"
#include "installfixture.h"
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "volumereader.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const TWinePrefix kPrefix(QStringLiteral("wineprefix-databases"));
const TWinePrefix kPlain(QStringLiteral("wineprefix-databases-nodriver"));
const QString kDriver = QStringLiteral("ODBC Driver 17 for SQL Server");
const QString kFolder = QStringLiteral("C:\\Vexor Test\\Shop");
const QString kSales = QStringLiteral("Sa]l'es");
const QByteArray kBackup = QByteArray("backup of ArchiveSrc\0\x01\x02\xff", 24).repeated(3000);
const QString kScript =
    QStringLiteral("CREATE TABLE orders (id int)\r\ngo\r\nINSERT INTO orders VALUES (1)\r\n");

using TEnv = QMap<QString, QString>;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDatabaseInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program; // the test's program folder, with vexor-build and its Config.ini
    QString m_odbc;    // the folder of the test's odbcinst.ini
    QString m_calls;   // what the driver was asked
    QString m_setup;
    int m_salesId = 0;
    int m_archiveId = 0;

    QProcessEnvironment environment(const QProcessEnvironment& base, const TEnv& extra) const {
        QProcessEnvironment env = base;
        env.insert("ODBCSYSINI", m_odbc);
        env.insert("ODBCINSTINI", "odbcinst.ini");
        env.insert("VEXOR_FAKEODBC_LOG", m_calls);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }

    // A Windows program in the prefix with the driver; its exit code.
    int run(const QStringList& arguments, const TEnv& extra = {}) {
        QFile::remove(m_calls);
        QProcess p;
        p.setProcessEnvironment(environment(kPrefix.Environment(), extra));
        p.start(wine(), arguments);
        const bool ended = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit;
        kPrefix.Wait();
        return ended ? p.exitCode() : -1;
    }

    // Setup.exe /S, its progress log in C:\<log>.
    int install(const QString& log, const TEnv& extra = {}, const QStringList& switches = {}) {
        return run(QStringList{m_setup, "/S", "/LOG=C:\\" + log} + switches +
                       QStringList{"/D=" + kFolder},
                   extra);
    }

    // The driver's calls, one per line as it wrote them.
    QStringList calls() const {
        return QString::fromUtf8(contentOf(m_calls)).split('\n', Qt::SkipEmptyParts);
    }

    QString progressLog(const TWinePrefix& prefix, const QString& name) const {
        return QString::fromUtf8(contentOf(prefix.DriveC("C:\\" + name)));
    }

    // The backups the install wrote to the temporary folder and left there.
    QStringList backupsLeft() const {
        QStringList left;
        QDirIterator it(kPrefix.Path() + "/drive_c/users", {"VexorDb*"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    static QString connection() {
        return "CONNECT DRIVER={" + kDriver +
               "};SERVER=(local);DATABASE=master;Trusted_Connection=Yes";
    }

    static QString exists(const QString& literal) {
        return "EXEC SELECT CASE WHEN DB_ID(N'" + literal + "') IS NULL THEN 0 ELSE 1 END";
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        kPrefix.Reset();
        kPlain.Reset();
        m_program = m_dir.filePath("program");
        const QString failed = copyProgramFolder(m_program);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_odbc = m_dir.filePath("odbc");
        m_calls = m_dir.filePath("calls.txt");
        QVERIFY(writeFile(m_odbc + "/odbcinst.ini",
                          "[" + kDriver.toUtf8() +
                              "]\nDescription=Vexor test stand-in\nDriver=" VEXOR_FAKEODBC "\n"));
        // The building machine's server writes its backup where this machine reads it.
        const QString backups = m_dir.filePath("backups");
        QVERIFY(writeFile(backups + "/BriskenTempBackup.dat", kBackup));
        QVERIFY(writeFile(m_program + "/Config.ini",
                          "[SQLServer]\r\nDriver=" + kDriver.toUtf8() +
                              "\r\nServer=buildhost\r\nPort=1433\r\nLogin=1\r\n"
                              "ServerBackupFolder=" +
                              backups.toUtf8() + "\r\nLocalBackupFolder=" + backups.toUtf8() +
                              "\r\n"));
    }

    // vexor-build exports the type-3 database through the driver and carries its backup.
    void buildCarriesTheBackup() {
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        newDefaultProject(data, QStringLiteral("Shop"));
        data.SetProjectId(QStringLiteral("{5B0C1A52-7D4E-4E61-9A0B-2C3D4E5F6071}"));
        TFolderRules folders(data);
        QVERIFY(folders.addFile(folders.topLevelFolders(1).first().id,
                                kExample + "/files/readme.txt", false));
        TMemTable& dbs = *data.SQLDBs();
        dbs.append();
        dbs.setValue(TableField::PackageId, 1);
        dbs.setValue(TableField::Name, kSales);
        dbs.setValue(TableField::Type, 1);
        dbs.setValue(TableField::Script, kScript);
        dbs.setValue(TableField::SelectDBPath, true); // silent: the server's default folders
        dbs.post();
        m_salesId = dbs.asInteger(TableField::Id);
        dbs.append();
        dbs.setValue(TableField::PackageId, 1);
        dbs.setValue(TableField::Name, "Archive");
        dbs.setValue(TableField::Type, 3);
        dbs.setValue(TableField::SourceDb, "ArchiveSrc");
        dbs.setValue(TableField::LogFile, "archive_log.ldf");
        dbs.post();
        m_archiveId = dbs.asInteger(TableField::Id);
        const QString project = m_dir.filePath("shop.vpr");
        data.SaveToFile(project);

        const QString setup = m_dir.filePath("Shop.exe");
        const QProcessEnvironment env = environment(
            QProcessEnvironment::systemEnvironment(),
            {{"VEXOR_FAKEODBC_HELPFILE", "Archive_Data|C:\\SQL\\Data\\ArchiveSrc.mdf  |"
                                         "Archive_Log|C:\\SQL\\Log\\ArchiveSrc_log.ldf"}});
        QFile::remove(m_calls);
        const QString error = buildSetupWith(m_program, env, project, setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList build = calls();
        QVERIFY2(build.size() >= 3 && build[0].startsWith("CONNECT DRIVER=") &&
                     build[0].contains(kDriver) && build[0].contains("Trusted_Connection=Yes"),
                 qPrintable(build.join('\n')));
        QVERIFY2(build[1].contains("BACKUP DATABASE [ArchiveSrc] TO @device WITH FORMAT"),
                 qPrintable(build[1]));
        QCOMPARE(build[2], QString("EXEC EXEC [ArchiveSrc].dbo.sp_helpfile;"));

        TVolumeReader volumes(setup.toStdString());
        TContainerReader reader(volumes);
        QStringList seen;
        QByteArray carried;
        TContainerRecord record;
        while (reader.Next(record)) {
            if (record.kind == TRecordKind::Database) {
                seen << QString::fromStdString(record.Value("name") + " " + record.Value("type") +
                                               " " + record.Value("DataName") + " " +
                                               record.Value("LogName"));
            } else if (record.kind == TRecordKind::Script) {
                seen << "SCRIPT";
            } else if (record.kind == TRecordKind::File &&
                       record.Value("DESTINATION") == "<TEMP>\\TEMP.DAT") {
                seen << "BACKUP";
                carried.resize(qsizetype(record.contentSize));
                QCOMPARE(reader.ReadContent(carried.data(), record.contentSize),
                         std::size_t(record.contentSize));
            }
        }
        QCOMPARE(seen, (QStringList{"Sa]l'es 1  ", "SCRIPT", "Archive 3 Archive_Data Archive_Log",
                                    "BACKUP"}));
        QCOMPARE(carried, kBackup);
        m_setup = setup;
    }

    // The statements in order, each name and text quoted; the backup written before the
    // restore reads it and removed after; the uninstall keeps the databases.
    void installsTheDatabases() {
        if (m_setup.isEmpty())
            QSKIP("no setup was built");
        const QString restored = m_dir.filePath("restored.bak");
        QCOMPARE(install("shop.log", {{"VEXOR_FAKEODBC_BACKUP_COPY", restored}}), 0);
        const QString log = progressLog(kPrefix, "shop.log");
        const QStringList got = calls();
        QCOMPARE(got.size(), 11);
        QCOMPARE(
            got.mid(0, 9),
            (QStringList{
                connection(),
                exists("Sa]l''es"),
                exists("Archive"),
                "EXEC SELECT CONVERT(nvarchar(512), SERVERPROPERTY('InstanceDefaultDataPath')), "
                "CONVERT(nvarchar(512), SERVERPROPERTY('InstanceDefaultLogPath')), (SELECT TOP 1 "
                "CONVERT(nvarchar(512), filename) FROM master.dbo.sysfiles WHERE fileid = 1)",
                "EXEC CREATE DATABASE [Sa]]l'es]\\r\\nON (NAME = N'Sa]l''es', FILENAME = "
                "N'C:\\\\SQL\\\\Data\\\\Sa]l''es.mdf')\\r\\nLOG ON (NAME = N'Sa]l''es_log', "
                "FILENAME = N'C:\\\\SQL\\\\Log\\\\Sa]l''eslog.ldf')",
                "EXEC USE [Sa]]l'es]",
                "EXEC CREATE TABLE orders (id int)\\r\\n",
                "EXEC INSERT INTO orders VALUES (1)\\r\\n",
                "EXEC USE [master]",
            }));
        const QRegularExpression restore(
            "^EXEC RESTORE DATABASE \\[Archive\\]\\\\r\\\\nFROM DISK = "
            "N'(C:\\\\\\\\users\\\\\\\\[^']+\\\\\\\\VexorDb[0-9]+-" +
                QString::number(m_archiveId) +
                "-1\\.bak)'\\\\r\\\\nWITH MOVE N'Archive_Data' TO "
                "N'C:\\\\\\\\SQL\\\\\\\\Data\\\\\\\\"
                "Archive\\.mdf',\\\\r\\\\nMOVE N'Archive_Log' TO "
                "N'C:\\\\\\\\SQL\\\\\\\\Log\\\\\\\\archive_log\\.ldf'$",
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(restore.match(got[9]).hasMatch(), qPrintable(got[9]));
        QCOMPARE(got[10], QString("DISCONNECT"));
        QCOMPARE(contentOf(restored), kBackup);
        QVERIFY2(backupsLeft().isEmpty(), qPrintable(backupsLeft().join(", ")));
        QVERIFY(QFileInfo::exists(kPrefix.DriveC(kFolder + "\\readme.txt")));
        for (const char* line :
             {"Connected to the SQL Server \"(local)\" through the ODBC driver \"ODBC Driver 17 "
              "for SQL Server\"",
              "SQL Server database created: Sa]l'es",
              "Script run in the SQL Server database "
              "Sa]l'es (2 batches)",
              "SQL Server database restored: Archive", "Backup removed: "})
            QVERIFY2(log.contains(QString::fromUtf8(line)), qPrintable(log));
        const QString installLog =
            QString::fromUtf8(contentOf(kPrefix.DriveC(kFolder + "\\Install.log")));
        QVERIFY2(!installLog.contains("Sa]l'es") && !installLog.contains("Archive"),
                 qPrintable(installLog));

        // The uninstall removes the files and leaves the databases alone.
        QCOMPARE(run({kFolder + "\\Uninstall.exe", "/S"}), 0);
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder + "\\readme.txt")));
        QVERIFY2(!QFileInfo::exists(m_calls), qPrintable(calls().join('\n')));
    }

    // Nothing is written when the server cannot take the databases: the record named, the
    // driver's own message or the reason given.
    void refusesBeforeChangingAnything_data() {
        QTest::addColumn<TEnv>("env");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("connection");
        QTest::newRow("connection fails")
            << TEnv{{"VEXOR_FAKEODBC_FAIL_CONNECT", "Login failed for user 'VEXOR\\guest'."}}
            << QStringList{}
            << "cannot connect to the SQL Server \"(local)\" through the ODBC driver \"ODBC "
               "Driver 17 for SQL Server\": [08001] [Vexor fake driver] Login failed for user "
               "'VEXOR\\guest'."
            << "SERVER=(local)";
        QTest::newRow("database exists")
            << TEnv{{"VEXOR_FAKEODBC_DATABASES", "master|Sa]l'es"}} << QStringList{}
            << "a database of that name exists on the SQL Server already (it is never "
               "overwritten) (server \"(local)\")"
            << "SERVER=(local)";
        QTest::newRow("server of the command line")
            << TEnv{{"VEXOR_FAKEODBC_DATABASES", "Sa]l'es"}}
            << QStringList{"/SQLSERVER=db1\\SQLEXPRESS"}
            << "a database of that name exists on the SQL Server already (it is never "
               "overwritten) (server \"db1\\SQLEXPRESS\")"
            << "SERVER=db1\\\\SQLEXPRESS";
    }
    void refusesBeforeChangingAnything() {
        if (m_setup.isEmpty())
            QSKIP("no setup was built");
        QFETCH(TEnv, env);
        QFETCH(QStringList, switches);
        QFETCH(QString, message);
        QFETCH(QString, connection);
        QCOMPARE(install("refused.log", env, switches), 1);
        const QString log = progressLog(kPrefix, "refused.log");
        const QString expected = "nothing was changed: SQL Server database \"Sa]l'es\" (MSDB, id " +
                                 QString::number(m_salesId) + "): " + message;
        QVERIFY2(log.contains(expected), qPrintable(log + "\nexpected: " + expected));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
        QVERIFY(backupsLeft().isEmpty());
        const QString driver = calls().join('\n');
        QVERIFY2(driver.startsWith("CONNECT ") && driver.contains(connection), qPrintable(driver));
        QVERIFY2(!driver.contains("CREATE") && !driver.contains("RESTORE"), qPrintable(driver));
    }

    // A statement that fails after the files were written: the databases made are dropped,
    // the files and the carried backup removed.
    void rollsBackAfterALaterFailure_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("second batch of the script") << "INSERT INTO" << QStringList{"Sa]]l'es"};
        QTest::newRow("restore") << "RESTORE DATABASE" << QStringList{"Sa]]l'es"};
        QTest::newRow("a failed CREATE drops nothing") << "CREATE DATABASE" << QStringList{};
    }
    void rollsBackAfterALaterFailure() {
        if (m_setup.isEmpty())
            QSKIP("no setup was built");
        QFETCH(QString, failing);
        QFETCH(QStringList, dropped);
        QCOMPARE(install("failed.log", {{"VEXOR_FAKEODBC_FAIL", failing}}), 1);
        const QString log = progressLog(kPrefix, "failed.log");
        QVERIFY2(
            log.contains("[42000] [Vexor fake driver] the statement failed at \"" + failing + "\""),
            qPrintable(log));
        QVERIFY2(log.contains("Rolled back."), qPrintable(log));
        const QStringList got = calls();
        QStringList drops;
        for (const QString& line : got)
            if (line.contains("DROP DATABASE"))
                drops << line.mid(line.indexOf("DROP DATABASE [") + 15).chopped(1);
        QCOMPARE(drops, dropped);
        // A drop comes after the failing statement, right after the question whether the
        // database is there.
        if (!dropped.isEmpty()) {
            const qsizetype at = got.indexOf(QRegularExpression("^EXEC USE \\[master\\];.*"));
            const qsizetype failed = got.indexOf(
                QRegularExpression("EXEC .*" + QRegularExpression::escape(failing) + ".*"));
            QVERIFY(failed > 0 && at > failed);
            QCOMPARE(got[at - 1], exists("Sa]l''es"));
        }
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder + "\\readme.txt")));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
        QVERIFY2(backupsLeft().isEmpty(), qPrintable(backupsLeft().join(", ")));
    }

    // Plain Wine: no ODBC driver for SQL Server. The record is named, nothing changed.
    void plainWineRefusesNamingTheRecord() {
        if (m_setup.isEmpty())
            QSKIP("no setup was built");
        QProcessEnvironment env = kPlain.Environment();
        env.remove("ODBCSYSINI");
        env.remove("ODBCINSTINI");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(wine(), {m_setup, "/S", "/LOG=C:\\plain.log", "/D=" + kFolder});
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitCode(), 1);
        kPlain.Wait();
        const QString log = progressLog(kPlain, "plain.log");
        QVERIFY2(log.contains("nothing was changed: SQL Server database \"Sa]l'es\" (MSDB, id " +
                              QString::number(m_salesId) +
                              "): this machine has no ODBC driver for SQL Server; SQL Server "
                              "database \"Archive\" (MSDB, id " +
                              QString::number(m_archiveId) +
                              "): this machine has no ODBC driver for SQL Server"),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPlain.DriveC(kFolder)));
    }

    // With the pages, SelectDBPath asks for the folder of the database's files before anything
    // changes (pagedriver.exe presses OK in that dialog: the desktop folder); the database
    // without it goes to the server's default folders.
    void pagesAskForTheFolder() {
        if (m_setup.isEmpty())
            QSKIP("no setup was built");
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
            QSKIP("xvfb-run is not installed");
        QFile::remove(m_calls);
        const QString script = m_dir.filePath("pages.sh");
        const auto quoted = [](QString a) { return "'" + a.replace("'", "'\\''") + "'"; };
        QStringList driver{quoted(wine()), quoted(VEXOR_PAGEDRIVER)};
        for (const char* step : {"page:welcome", "next", "page:folder", "next", "page:ready",
                                 "next", "question:ok", "page:finish", "next"})
            driver << step;
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + quoted(wine()) + " " + quoted(m_setup) +
                 " /LOG=C:\\\\pages.log &\nsetup=$!\n" + driver.join(' ') +
                 "\ndriver=$?\n[ $driver -eq 0 ] || " +
                 quoted(QFileInfo(wine()).dir().filePath("wineserver")) +
                 " -k\nwait $setup\n"
                 "echo \"setup=$? driver=$driver\"\n")
                    .toUtf8());
        f.close();
        QProcess p;
        p.setProcessEnvironment(environment(kPrefix.Environment(), {}));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", script});
        QVERIFY(p.waitForFinished(240000));
        kPrefix.Wait();
        const QString output = QString::fromUtf8(p.readAll());
        QVERIFY2(output.contains("setup=0 driver=0"), qPrintable(output));
        const QString log = progressLog(kPrefix, "pages.log");
        const QRegularExpression chosen("Folder chosen for the SQL Server database \"Sa\\]l'es\": "
                                        "(C:\\\\users\\\\[^\\r\\n]+)");
        const QRegularExpressionMatch m = chosen.match(log);
        QVERIFY2(m.hasMatch(), qPrintable(log));
        const QString folder = m.captured(1).replace("\\", "\\\\");
        const QStringList got = calls();
        QVERIFY2(got.contains("EXEC CREATE DATABASE [Sa]]l'es]\\r\\nON (NAME = N'Sa]l''es', "
                              "FILENAME = N'" +
                              folder +
                              "\\\\Sa]l''es.mdf')\\r\\nLOG ON "
                              "(NAME = N'Sa]l''es_log', FILENAME = N'" +
                              folder + "\\\\Sa]l''eslog.ldf')"),
                 qPrintable(got.join('\n')));
        QVERIFY2(got.join('\n').contains("TO N'C:\\\\SQL\\\\Data\\\\Archive.mdf'"),
                 qPrintable(got.join('\n')));
    }

    void cleanupTestCase() {
        if (!wine().isEmpty()) {
            kPrefix.Wait();
            kPlain.Wait();
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseInstall)
#include "tst_databaseinstall.moc"
