// Runtimes end to end under Wine: a project with the SQL Server client and MDAC runtimes, built
// by vexor-build from a program folder of the test's own (whose RunTimes/mdac_typ.exe is the
// recorder test helper) on a "building machine" prefix written by the test, then installed
// silently into a Wine prefix: the client libraries land in its system folder, the MDAC
// installer runs or is skipped by the version rule. A BDE alias without a BDE fails the install.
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
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const TWinePrefix kPrefix(QStringLiteral("wineprefix-runtimes"));
const QStringList kClient = {"ntwdblib.dll", "dbnmpntw.dll", "dbnetlib.dll", "Dbmsspxn.dll"};

bool copyTree(const QString& from, const QString& to) {
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to) &&
               QFile::setPermissions(to, QFile(from).permissions());
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyTree(file, to + file.mid(from.size())))
            return false;
    }
    return true;
}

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
    RuntimeFixture::Prefix m_machine; // the building machine

    // Builds a project whose default package holds only `runtimes`; empty on success.
    QString build(const QString& name, const std::function<void(TSetupData&)>& runtimes,
                  QString& setup) {
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        TNewProjectAnswers answers;
        answers.companyName = QStringLiteral("Vexor Test");
        answers.productName = name;
        answers.version = QStringLiteral("1.0");
        data.NewProject(answers, false);
        data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
        runtimes(data);
        const QString project = m_dir.filePath(name + ".vpr");
        data.SaveToFile(project);
        setup = m_dir.filePath(name + ".exe");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", m_machine.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_program + "/vexor-build", {project, "--output", setup, "--quiet"});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return "vexor-build did not finish";
        return p.exitCode() == 0 ? QString()
                                 : QString::fromUtf8(p.readAll()) +
                                       QStringLiteral(" (exit %1)").arg(p.exitCode());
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
        const QString bin = QStringLiteral(VEXOR_BIN_DIR);
        for (const char* part : {"vexor-build", "Vexor.ini", "Languages", "SetupComponents"})
            QVERIFY2(copyTree(bin + "/" + part, m_program + "/" + part), part);
        QVERIFY(copyTree(QStringLiteral(VEXOR_WINHELPERS_DIR "/recorder.exe"),
                         m_program + "/RunTimes/mdac_typ.exe"));
        m_machine.addSystemFiles(kClient + QStringList{"msvcr71.dll"});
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

    // A BDE alias needs the BDE's interface: the test's BDE files are no libraries, so the
    // install fails naming the alias, and rolls back.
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
        QVERIFY2(log.contains("the BDE alias \"Sales\" cannot be created: the BDE's interface "),
                 qPrintable(log));
        QVERIFY2(log.endsWith("Rolled back.\r\n"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(
            kPrefix.DriveC("C:\\Program Files\\Common Files\\Borland Shared\\BDE\\idapi32.dll")));
    }
};

QTEST_GUILESS_MAIN(TestRuntimeInstall)
#include "tst_runtimeinstall.moc"
