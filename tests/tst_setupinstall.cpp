// End to end: the example project built by vexor-build, installed silently by the Windows setup
// runtime under wine ("Setup.exe /S /D=..."), then removed by "Uninstall.exe /S". No display.
#include "platform/registry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kRuntime =
    QStringLiteral(VEXOR_BIN_DIR "/SetupComponents/VexorSetup.Default/Setup.exe");
const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");
const QString kExample = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello");
const QString kPrefix = QStringLiteral(VEXOR_BIN_DIR "/../tests/wineprefix-install");

// The example's installed files: path below the installation folder, source below files/.
const QStringList kFiles = {"hello.exe", "license.txt", "readme.txt", "docs/manual.txt"};

QString wine() {
    for (const char* name : {"wine64", "wine"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QFileInfo("/usr/lib/wine/wine64").isExecutable() ? QStringLiteral("/usr/lib/wine/wine64")
                                                            : QString();
}

QProcessEnvironment wineEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", kPrefix);
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "winemenubuilder.exe,mscoree,mshtml=d");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

int runWine(const QStringList& arguments) {
    QProcess p;
    p.setProcessEnvironment(wineEnvironment());
    p.start(wine(), arguments);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// Waits until every process of the prefix has ended and the hives are written.
void waitForWineServer() {
    QProcess server;
    server.setProcessEnvironment(wineEnvironment());
    const QString program = QFileInfo(wine()).dir().filePath("wineserver");
    server.start(QFileInfo(program).isExecutable() ? program : QString("wineserver"), {"-w"});
    server.waitForFinished(120000);
}

// C:\ of the prefix.
QString driveC(const QString& windowsPath) {
    QString p = windowsPath;
    p.replace('\\', '/');
    return kPrefix + "/drive_c" + p.mid(2);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString programsFolder() {
    QDirIterator it(kPrefix + "/drive_c/users", {"Programs"}, QDir::Dirs,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.contains("/Start Menu/"))
            return p;
    }
    return {};
}

} // namespace

class TestSetupInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_setup;

    int install(const QString& folder, const QString& log) {
        return runWine({m_setup, "/S", "/LOG=" + log, "/D=" + folder});
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        // A fresh prefix: what the install leaves behind must not come from an earlier run.
        QDir(kPrefix).removeRecursively();
        m_setup = m_dir.filePath("Hello.exe");
        QProcess p;
        p.start(kBuild, {kExample + "/hello.vpr", "--output", m_setup, "--quiet"});
        QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
    }

    void installsAndUninstalls() {
        const QString folder = "C:\\Vexor Test\\Hello App";
        const QString root = driveC(folder);
        QCOMPARE(install(folder, "C:\\install.log"), 0);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\install.log")));
        QVERIFY2(log.endsWith("Installed.\r\n"), qPrintable(log));

        for (const QString& name : kFiles) {
            const QString installed = root + "/" + name;
            const QString source = kExample + "/files/" + name;
            QCOMPARE(contentOf(installed), contentOf(source));
            // MS-DOS times keep even seconds.
            const qint64 delta =
                QFileInfo(installed).lastModified().secsTo(QFileInfo(source).lastModified());
            QVERIFY2(delta >= 0 && delta <= 1, qPrintable(name));
        }
        // The uninstaller is the runtime image of the setup, without the setup's data.
        const QByteArray uninstaller = contentOf(root + "/Uninstall.exe");
        const QByteArray setup = contentOf(m_setup);
        QVERIFY(uninstaller.startsWith("MZ"));
        QVERIFY(uninstaller.size() < setup.size());
        QVERIFY(setup.startsWith(uninstaller));
        const QString installLog = QString::fromUtf8(contentOf(root + "/Install.log"));
        QVERIFY2(installLog.startsWith("VEXOR-INSTALL-LOG\t1\r\n"), qPrintable(installLog));
        QVERIFY(installLog.contains("FILE\tC:\\Vexor Test\\Hello App\\docs\\manual.txt\r\n"));
        QVERIFY(!installLog.contains("Uninstall.exe"));
        const QString programs = programsFolder();
        QVERIFY(!programs.isEmpty());
        QVERIFY(QFileInfo::exists(programs + "/Hello/Hello.lnk"));
        QVERIFY(contentOf(programs + "/Hello/Hello.lnk").contains("hello.exe"));

        // A file the user made in the installation folder stays.
        QVERIFY(QFile(root + "/notes.txt").open(QIODevice::WriteOnly));
        QCOMPARE(runWine({folder + "\\Uninstall.exe", "/S", "/LOG=C:\\uninstall.log"}), 0);
        waitForWineServer();
        for (const QString& name : kFiles)
            QVERIFY2(!QFileInfo::exists(root + "/" + name), qPrintable(name));
        QVERIFY(!QFileInfo::exists(root + "/docs"));
        QVERIFY(!QFileInfo::exists(root + "/Install.log"));
        QVERIFY(QFileInfo::exists(root + "/notes.txt"));
        QVERIFY(!QFileInfo::exists(programs + "/Hello"));
        QVERIFY(QFileInfo::exists(programs));
        // A running program cannot delete its own file: the uninstaller is gone, or waits for
        // the next restart in the session manager's list.
        if (QFileInfo::exists(root + "/Uninstall.exe")) {
            TRegistry::clearCache();
            TRegistry registry(kPrefix);
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine,
                                     "System\\CurrentControlSet\\Control\\Session Manager"));
            const auto pending = registry.ReadValue("PendingFileRenameOperations");
            QVERIFY(pending.has_value());
            QVERIFY2(pending->strings().contains("\\??\\" + folder + "\\Uninstall.exe"),
                     qPrintable(pending->strings().join('|')));
        }
    }

    // A file that cannot be written (a folder stands in its place) fails the install: what was
    // written is removed again, a file that was there stays as it was; once the way is free the
    // install keeps the file on disk that is newer than the setup's.
    void rollsBackAndKeepsNewerFiles() {
        const QString folder = "C:\\Vexor Test\\Rollback";
        const QString root = driveC(folder);
        QVERIFY(QDir().mkpath(root + "/license.txt"));
        QFile mine(root + "/readme.txt");
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        const QDateTime newer = QDateTime::currentDateTimeUtc().addDays(1);
        QVERIFY(mine.open(QIODevice::ReadWrite));
        QVERIFY(mine.setFileTime(newer, QFileDevice::FileModificationTime));
        mine.close();

        QCOMPARE(install(folder, "C:\\rollback.log"), 1);
        waitForWineServer();
        const QString log = QString::fromUtf8(contentOf(driveC("C:\\rollback.log")));
        QVERIFY2(log.contains("Error: a folder stands where the file goes: " + folder +
                              "\\license.txt\r\n"),
                 qPrintable(log));
        QVERIFY(log.endsWith("Rolled back.\r\n"));
        QDir dir(root);
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"license.txt", "readme.txt"}));
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(programsFolder() + "/Hello"));

        QVERIFY(QDir(root + "/license.txt").removeRecursively());
        QCOMPARE(install(folder, "C:\\again.log"), 0);
        waitForWineServer();
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QCOMPARE(contentOf(root + "/license.txt"), contentOf(kExample + "/files/license.txt"));
        const QString again = QString::fromUtf8(contentOf(driveC("C:\\again.log")));
        QVERIFY2(
            again.contains("File kept (the one on disk is newer): " + folder + "\\readme.txt\r\n"),
            qPrintable(again));
        // The kept file is not the install's: uninstall leaves it.
        QCOMPARE(runWine({folder + "\\Uninstall.exe", "/S"}), 0);
        waitForWineServer();
        QCOMPARE(contentOf(root + "/readme.txt"), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(root + "/license.txt"));
    }

    void cleanupTestCase() {
        if (!wine().isEmpty())
            waitForWineServer();
    }
};

QTEST_GUILESS_MAIN(TestSetupInstall)
#include "tst_setupinstall.moc"
