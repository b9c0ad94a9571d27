// The installer pages under a virtual display (xvfb-run) and Wine: the Hello Suite example
// (licence, folder, a tree of packages; examples/suite) is installed through every page by
// pagedriver.exe, a small Windows program of the tests that presses the pages' buttons, and
// removed again through the uninstaller's window; an install cancelled on the progress page and
// one cancelled on the first page leave nothing behind.
#include "installfixture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const TWinePrefix kPrefix(QStringLiteral("wineprefix-pages"));
const QString kDriver = QStringLiteral(VEXOR_PAGEDRIVER);
const QString kSuiteFolder = QStringLiteral("C:\\Pages Test\\Suite");
const QString kCancelFolder = QStringLiteral("C:\\Pages Test\\Cancelled");

// Steps of pagedriver.exe, written one after the other.
QStringList stepsOf(const char* text) {
    return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts);
}

// The pages up to the ready page of the suite installed into `folder`, with the package tree's
// check boxes as the example defines them (1 off, 2 on, 3 fixed off, 4 fixed on): Program
// fixed on, Documentation on, Samples off, Sample data fixed off below it; Updater not shown.
QStringList pagesToReady(const QString& folder) {
    return stepsOf("page:welcome disabled:back next page:licence disabled:next accept enabled:next "
                   "next page:folder") +
           QStringList{"folder:" + folder} +
           stepsOf("next page:packages count:4 box:0:4 box:1:2 box:2:1 box:3:3");
}

QString quoted(const QString& argument) {
    return "'" + QString(argument).replace("'", "'\\''") + "'";
}

struct TRun {
    int setup = -1;  // exit code of the setup program
    int driver = -1; // 0: every step done
    QString output;
};

// Runs the Windows program `program` (with its arguments) on a virtual display and, beside it,
// pagedriver.exe with `steps`. A driver that fails ends the prefix's processes.
TRun runDriven(const QStringList& program, const QStringList& steps, const QString& scriptPath) {
    const QString server = QFileInfo(wine()).dir().filePath("wineserver");
    QStringList setupLine{quoted(wine())}, driverLine{quoted(wine()), quoted(kDriver)};
    for (const QString& a : program)
        setupLine << quoted(a);
    for (const QString& s : steps)
        driverLine << quoted(s);
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    script.write(("#!/bin/sh\n" + setupLine.join(' ') + " &\nsetup=$!\n" + driverLine.join(' ') +
                  "\ndriver=$?\n"
                  "[ $driver -eq 0 ] || " +
                  quoted(QFileInfo(server).isExecutable() ? server : "wineserver") +
                  " -k\nwait $setup\necho \"setup=$? driver=$driver\"\n")
                     .toUtf8());
    script.close();
    QProcess p;
    p.setProcessEnvironment(kPrefix.Environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", scriptPath});
    TRun run;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        run.output = "did not finish: " + QString::fromUtf8(p.readAll());
        return run;
    }
    run.output = QString::fromUtf8(p.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression("setup=(\\d+) driver=(\\d+)").match(run.output);
    if (m.hasMatch()) {
        run.setup = m.captured(1).toInt();
        run.driver = m.captured(2).toInt();
    }
    return run;
}

// The files below a host folder, relative, sorted.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestSetupPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_setup;

    TRun drive(const QStringList& program, const QStringList& steps) {
        return runDriven(program, steps, m_dir.filePath("drive.sh"));
    }

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty() ||
            QStandardPaths::findExecutable("xauth").isEmpty())
            QSKIP("xvfb-run (packages xvfb and xauth) is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        QVERIFY(QFileInfo(kDriver).isFile());
        QVERIFY(m_dir.isValid());
        const QString project = m_dir.filePath("suite.vpr");
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral(MAKE_SUITE), {project});
        QVERIFY(make.waitForFinished(60000));
        QVERIFY2(make.exitCode() == 0, make.readAll().constData());
        m_setup = m_dir.filePath("Suite.exe");
        const QString error = buildSetup(project, m_setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A fresh prefix, made before the first session: the setup and the driver start side by
        // side.
        kPrefix.Reset();
        kPrefix.Run({"wineboot", "-i"});
        kPrefix.Wait();
    }

    // Every page, the licence accepted, a folder refused and another one typed, the package
    // choice changed: the chosen packages land, the others do not.
    void installsThroughEveryPage() {
        QStringList steps = pagesToReady(kSuiteFolder);
        // A folder that is no full path is refused with a message, on the folder page.
        const qsizetype folder = steps.indexOf("folder:" + kSuiteFolder);
        steps.insert(folder, "folder:Suite");
        steps.insert(folder + 1, "next");
        steps.insert(folder + 2, "question:ok");
        steps.insert(folder + 3, "page:folder");
        // Posted keys are handled in order: once Documentation is off, the space key on the
        // fixed Program before it has been handled too, and left Program as it was.
        steps += stepsOf("toggle:0 toggle:1 box:1:1 box:0:4");
        // Samples on frees Sample data, which comes on with its default.
        steps += stepsOf("toggle:2 box:2:2 box:3:2");
        steps += stepsOf("next page:ready next page:finish disabled:back next");
        const TRun run = drive({m_setup}, steps);
        QVERIFY2(run.driver == 0, qPrintable(run.output));
        QCOMPARE(run.setup, 0);
        kPrefix.Wait();
        const QString root = kPrefix.DriveC(kSuiteFolder);
        QCOMPARE(filesBelow(root), QStringList({"Install.log", "Uninstall.exe", "app.txt",
                                                "notes.txt", "samples/data/data.txt",
                                                "samples/sample1.txt", "updater/updater.txt"}));
        QCOMPARE(contentOf(root + "/samples/sample1.txt"),
                 contentOf(VEXOR_SOURCE_DIR "/examples/suite/files/samples/sample1.txt"));
        QVERIFY(QFileInfo::exists(kPrefix.ProgramsFolder() + "/Hello Suite/Hello Suite.lnk"));
    }

    // Uninstall.exe without /S: asked, removed, done.
    void uninstallsThroughItsWindow() {
        const QString root = kPrefix.DriveC(kSuiteFolder);
        if (!QFileInfo::exists(root + "/Uninstall.exe"))
            QSKIP("needs the installation of installsThroughEveryPage");
        const TRun run =
            drive({root + "/Uninstall.exe"}, {"uninstall:asking", "ok", "uninstall:done", "ok"});
        QVERIFY2(run.driver == 0, qPrintable(run.output));
        QCOMPARE(run.setup, 0);
        kPrefix.Wait();
        // The running uninstaller can only be scheduled for removal; everything else is gone.
        QStringList left = filesBelow(root);
        left.removeAll("Uninstall.exe");
        QCOMPARE(left, QStringList());
        QVERIFY(!QFileInfo::exists(kPrefix.ProgramsFolder() + "/Hello Suite/Hello Suite.lnk"));
    }

    // The install stops at a question (a file on disk is newer than the setup's) on the progress
    // page; answering Cancel rolls back what was already written: exit code 2, only the user's
    // file stays, as it was.
    void cancelOnTheProgressPageLeavesNothing() {
        const QString root = kPrefix.DriveC(kCancelFolder);
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root));
        QFile mine(root + "/notes.txt");
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own notes\n");
        QVERIFY(mine.setFileTime(QDateTime::currentDateTimeUtc().addDays(1),
                                 QFileDevice::FileModificationTime));
        mine.close();
        QStringList steps = pagesToReady(kCancelFolder);
        steps += stepsOf("next page:ready next page:progress question:cancel page:finish next");
        const TRun run = drive({m_setup, "/LOG=C:\\pages-cancel.log"}, steps);
        QVERIFY2(run.driver == 0, qPrintable(run.output));
        QCOMPARE(run.setup, 2);
        kPrefix.Wait();
        // app.txt comes before notes.txt: it was written, and taken away again.
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\pages-cancel.log")));
        QVERIFY2(log.contains("File installed: " + kCancelFolder + "\\app.txt\r\n"),
                 qPrintable(log));
        QVERIFY2(log.endsWith("Error: cancelled by the user\r\nRolled back.\r\n"), qPrintable(log));
        QCOMPARE(filesBelow(root), QStringList({"notes.txt"}));
        QCOMPARE(contentOf(root + "/notes.txt"), QByteArray("the user's own notes\n"));
        QVERIFY(!QFileInfo::exists(kPrefix.ProgramsFolder() + "/Hello Suite"));
    }

    // Cancel on the first page, confirmed: exit code 2 and no installation folder.
    void cancelOnTheFirstPage() {
        const TRun run = drive({m_setup, "/D=C:\\Pages Test\\Never"},
                               {"page:welcome", "cancel", "question:yes"});
        QVERIFY2(run.driver == 0, qPrintable(run.output));
        QCOMPARE(run.setup, 2);
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC("C:\\Pages Test\\Never")));
    }
};

QTEST_GUILESS_MAIN(TestSetupPages)
#include "tst_setuppages.moc"
