// Runtimes end to end under Wine: a project with the SQL Server client and MDAC runtimes, built
// by vexor-build from a program folder of the test's own (whose RunTimes/mdac_typ.exe is the
// recorder test helper) on a "building machine" prefix written by the test, then installed
// silently into a Wine prefix: the client libraries land in its system folder, the MDAC
// installer runs or is skipped by the version rule. BDE aliases are created through the BDE
// helper, deleted again by rollback and by the uninstall when marked; a BDE alias without a
// loadable BDE fails the install. Wine here runs no 32-bit programs, so the alias cases use a
// runtime carrying a 64-bit build of the helper and a stand-in for the BDE (fakebde.dll) that
// records its calls.
#include "defaultproject.h"
#include "installfixture.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "runtimefixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const TWinePrefix kPrefix(QStringLiteral("wineprefix-runtimes"));
const QStringList kClient = {"ntwdblib.dll", "dbnmpntw.dll", "dbnetlib.dll", "Dbmsspxn.dll"};

void addRuntime(TSetupData& data, int kind, const QString& params, const QString& subParams = {}) {
    TMemTable& t = *data.RunTimes();
    t.append();
    t.setValue(TableField::PackageId, 1);
    t.setValue(TableField::Type, kind);
    t.setValue(TableField::Params, params);
    t.setValue(TableField::SubParams, subParams);
    t.post();
}

} // namespace

class TestRuntimeInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;                // the test's program folder, with vexor-build
    QString m_program64;              // the same with the runtime carrying a 64-bit BDE helper
    RuntimeFixture::Prefix m_machine; // the building machine

    // Builds a project whose default package holds only `runtimes`; empty on success.
    QString build(const QString& name, const std::function<void(TSetupData&)>& runtimes,
                  QString& setup, const QString& program = {}) {
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        newDefaultProject(data, name);
        runtimes(data);
        const QString project = m_dir.filePath(name + ".vpr");
        data.SaveToFile(project);
        setup = m_dir.filePath(name + ".exe");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", m_machine.path());
        return buildSetupWith(program.isEmpty() ? m_program : program, env, project, setup);
    }

    QString recorderLog() {
        return QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\recorder.log")));
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        kPrefix.Reset();
        m_program = m_dir.filePath("program");
        const QString failed = copyProgramFolder(m_program);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(copyTree(QStringLiteral(VEXOR_WINHELPERS_DIR "/recorder.exe"),
                         m_program + "/RunTimes/mdac_typ.exe"));
        m_machine.addSystemFiles(kClient + QStringList{"msvcr71.dll"});
        m_program64 = m_dir.filePath("program64");
        QVERIFY(copyTree(m_program, m_program64));
        const QString runtime = m_program64 + "/SetupComponents/VexorSetup.Default/Setup.exe";
        QVERIFY(QFile::remove(runtime));
        QVERIFY(copyTree(QStringLiteral(VEXOR_RUNTIME_BDE64), runtime));
    }

    // The client libraries go to the target's system folder; MDAC is installed when the
    // target has none, and skipped once the target's version is high enough.
    void sqlClientAndMdac() {
        QString setup;
        const QString error = build(
            "Client",
            [](TSetupData& d) {
                addRuntime(d, RuntimeKind::MSSQLClient, "");
                addRuntime(d, RuntimeKind::MDAC, "AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Local");
            },
            setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QString folder = "C:\\Vexor Test\\Client";
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\client.log", "/D=" + folder}), 0);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\client.log")));
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));
        for (const QString& name : kClient)
            QCOMPARE(contentOf(kPrefix.DriveC("C:\\windows\\system32\\" + name)),
                     "bytes of C:\\windows\\system32\\" + name.toUtf8());
        // A library the target has already is never replaced (Wine brings its own msvcr71).
        QVERIFY(contentOf(kPrefix.DriveC("C:\\windows\\system32\\msvcr71.dll")).startsWith("MZ"));
        QVERIFY2(log.contains("File kept (never replaced): C:\\windows\\system32\\msvcr71.dll"),
                 qPrintable(log));
        QCOMPARE(contentOf(kPrefix.DriveC(folder + "\\mdac_typ.exe")).left(2), QByteArray("MZ"));
        QCOMPARE(recorderLog(),
                 "run\t/q|/C:setup /QNT\t" + folder + "\t" + folder + "\\mdac_typ.exe\tshown\r\n");
        QVERIFY2(log.contains("MDAC installer ran: " + folder + "\\mdac_typ.exe (exit code 0)"),
                 qPrintable(log));

        // A machine with MDAC 2.81: the installer does not run again.
        QVERIFY(QFile::remove(kPrefix.DriveC("C:\\recorder.log")));
        QCOMPARE(kPrefix.Run({"reg", "add", "HKLM\\Software\\Microsoft\\DataAccess", "/v",
                              "FullInstallVer", "/d", "2.81.1117.0", "/f"}),
                 0);
        kPrefix.Wait();
        const QString again = "C:\\Vexor Test\\Client again";
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\again.log", "/D=" + again}), 0);
        kPrefix.Wait();
        const QString log2 = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\again.log")));
        QVERIFY2(log2.contains("MDAC 2.81.1117.0 is installed; 2.6 is needed: not installed again"),
                 qPrintable(log2));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC("C:\\recorder.log")));
    }

    // A BDE alias needs the BDE's interface through the 32-bit helper: the test's BDE files are
    // no libraries (and this Wine runs no 32-bit program), so the install fails naming the
    // alias, and rolls back.
    void bdeAliasWithoutABdeFails() {
        m_machine.writeMachineHive(RuntimeFixture::bdeHive());
        RuntimeFixture::addBdeFiles(m_machine, {"idapi32.dll", "usa.btl"});
        QString setup;
        const QString error = build(
            "Aliases",
            [](TSetupData& d) {
                addRuntime(d, RuntimeKind::BDE, "TYPE=Full",
                           "[{\"DriveName\":\"STANDARD\",\"Name\":\"Sales\",\"Params\":"
                           "\"PATH=C:\\\\Sales\",\"Uninstall\":true}]");
            },
            setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString folder = "C:\\Vexor Test\\Aliases";
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\aliases.log", "/D=" + folder}), 1);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\aliases.log")));
        QVERIFY2(log.contains("the BDE alias \"Sales\" cannot be created: "), qPrintable(log));
        // The real helper is a 32-bit program, which this Wine starts but cannot run (with
        // 32-bit support it runs and cannot load the test's BDE "library").
        QVERIFY2(log.contains("the BDE helper ended without an answer") ||
                     log.contains("the BDE's interface "),
                 qPrintable(log));
        QVERIFY2(log.endsWith("Rolled back.\r\n"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(
            kPrefix.DriveC("C:\\Program Files\\Common Files\\Borland Shared\\BDE\\idapi32.dll")));
    }

    // Two aliases go to the BDE in one run; only the one marked for it is in the install log
    // and deleted by the uninstall. An alias the BDE refuses fails the install, and rollback
    // deletes the ones created before it.
    void bdeAliasesCreatedAndRemoved() {
        m_machine.writeMachineHive(RuntimeFixture::bdeHive());
        RuntimeFixture::addBdeFiles(m_machine, {"idapi32.dll", "usa.btl"});
        const QString library = m_machine.drivePath(RuntimeFixture::kBdeFolder + "\\idapi32.dll");
        QVERIFY(QFile::remove(library));
        QVERIFY(QFile::copy(QStringLiteral(VEXOR_WINHELPERS_DIR "/fakebde.dll"), library));
        const auto aliases = [](const QString& second) {
            return [second](TSetupData& d) {
                addRuntime(d, RuntimeKind::BDE, "TYPE=Full",
                           "[{\"DriveName\":\"STANDARD\",\"Name\":\"Sales\",\"Params\":"
                           "\"PATH=C:\\\\Sales\",\"Uninstall\":true},"
                           "{\"DriveName\":\"PARADOX\",\"Name\":\"" +
                               second + "\",\"Params\":\"\",\"Uninstall\":false}]");
            };
        };
        const QString recorder = kPrefix.DriveC("C:\\recorder.log");
        QFile::remove(recorder);

        QString setup;
        QString error = build("Kept aliases", aliases("Stock"), setup, m_program64);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString folder = "C:\\Vexor Test\\Kept aliases";
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\kept.log", "/D=" + folder}), 0);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\kept.log")));
        QVERIFY2(log.contains("BDE alias created: Sales\r\nBDE alias created: Stock\r\n"),
                 qPrintable(log));
        QCOMPARE(recorderLog(),
                 QStringLiteral("bde\tinit\r\n"
                                "bde\tadd\tSales\tSTANDARD\tPATH: C:\\Sales\tpersist\r\n"
                                "bde\tadd\tStock\tPARADOX\t\tpersist\r\n"
                                "bde\texit\r\n"));
        const QString installLog =
            QString::fromUtf8(contentOf(kPrefix.DriveC(folder + "\\Install.log")));
        QVERIFY2(installLog.contains(QRegularExpression("\r\nBDEALIAS\t\\d+\tSales\r\n")),
                 qPrintable(installLog));
        QVERIFY2(!installLog.contains("Stock"), qPrintable(installLog));

        QVERIFY(QFile::remove(recorder));
        const int uninstalled =
            kPrefix.Run({folder + "\\Uninstall.exe", "/S", "/LOG=C:\\unkept.log"});
        kPrefix.Wait();
        const QString unlog = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\unkept.log")));
        QVERIFY2(uninstalled == 0, qPrintable(QString::number(uninstalled) + ": " + unlog));
        QCOMPARE(recorderLog(), QStringLiteral("bde\tinit\r\nbde\tdelete\tSales\r\nbde\texit\r\n"));
        QVERIFY2(unlog.contains("BDE alias removed: Sales\r\n"), qPrintable(unlog));

        // The BDE refuses the second alias: the install fails naming it, and the first goes.
        QVERIFY(QFile::remove(recorder));
        error = build("Broken aliases", aliases("Broken"), setup, m_program64);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(kPrefix.Run({setup, "/S", "/LOG=C:\\broken.log", "/D=C:\\Vexor Test\\Broken"}), 1);
        kPrefix.Wait();
        const QString broken = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\broken.log")));
        QVERIFY2(broken.contains("the BDE alias \"Broken\" cannot be created (BDE error 10024)"),
                 qPrintable(broken));
        QVERIFY2(broken.contains("BDE alias removed: Sales\r\n"), qPrintable(broken));
        QVERIFY2(broken.endsWith("Rolled back.\r\n"), qPrintable(broken));
        QCOMPARE(recorderLog(),
                 QStringLiteral("bde\tinit\r\n"
                                "bde\tadd\tSales\tSTANDARD\tPATH: C:\\Sales\tpersist\r\n"
                                "bde\tadd\tBroken\tPARADOX\t\tpersist\r\n"
                                "bde\texit\r\n"
                                "bde\tinit\r\nbde\tdelete\tSales\r\nbde\texit\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestRuntimeInstall)
#include "tst_runtimeinstall.moc"
