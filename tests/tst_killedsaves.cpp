// Saves survive a kill: a child process saves a large project (or Config.ini) over and over and is
// killed with SIGKILL at a random moment, more than a hundred times. After every kill the file
// is the old or the new one, whole, and loads cleanly; what else a kill leaves in the folder is
// only a temporary file of the save, which the next save does not trip over.

#include "base/errors.h"
#include "killedsavechild.h"
#include "project/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kKills = 110;

// Starts the child, waits for its "ready", lets it save for `delayUs` and kills it.
bool runAndKill(const QStringList& arguments, qint64 delayUs, QString* failure) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(VEXOR_KILLED_SAVE_CHILD), arguments);
    if (!child.waitForStarted(30000)) {
        *failure = QStringLiteral("the child did not start: ") + child.errorString();
        return false;
    }
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000)) {
            *failure = QStringLiteral("the child did not get ready");
            child.kill();
            child.waitForFinished(30000);
            return false;
        }
    }
    if (child.readLine().trimmed() != "ready") {
        *failure = QStringLiteral("the child did not say ready");
        child.kill();
        child.waitForFinished(30000);
        return false;
    }
    QThread::usleep(quint64(delayUs));
    child.kill(); // SIGKILL
    if (!child.waitForFinished(30000)) {
        *failure = QStringLiteral("the killed child did not end");
        return false;
    }
    if (child.exitStatus() != QProcess::CrashExit) {
        *failure =
            QStringLiteral("the child ended by itself: ") + QString::number(child.exitCode());
        return false;
    }
    return true;
}

// Names in `folder` other than `file` that are not a temporary file of a save of it.
QStringList strangers(const QString& folder, const QString& file, const QRegularExpression& temp) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name != file && !temp.match(name).hasMatch())
            out << name;
    }
    return out;
}

} // namespace

class TstKilledSaves : public QObject {
    Q_OBJECT

private slots:
    void projectSaveSurvivesKills() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.vpr"));
        // The old file, and how long one save takes here: delays run up to three saves.
        qint64 saveUs = 0;
        {
            TdmMain dm;
            KilledSave::fillProject(dm);
            KilledSave::setVariant(dm.SetupData(), 0);
            QElapsedTimer timer;
            timer.start();
            dm.SetupData().SaveToFile(path);
            saveUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
        }
        const QRegularExpression temp(QStringLiteral("^large\\.vpr\\.tmp\\d+_\\d+$"));
        QRandomGenerator random(20261217);
        int seen[2] = {0, 0};
        for (int kill = 0; kill < kKills; ++kill) {
            QString failure;
            QVERIFY2(runAndKill({QStringLiteral("project"), path},
                                qint64(random.bounded(quint32(3 * saveUs))), &failure),
                     qPrintable(failure));
            const QStringList others = strangers(dir.path(), QStringLiteral("large.vpr"), temp);
            QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char(' '))));

            TdmMain loaded;
            try {
                loaded.SetupData().LoadFromFile(path);
            } catch (const EVexorError& e) {
                QFAIL(qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(e.message())));
            }
            const QString marker = loaded.SetupData().Param(QStringLiteral("KillTestVariant"));
            QVERIFY2(marker == KilledSave::marker(0) || marker == KilledSave::marker(1),
                     qPrintable(marker));
            const int variant = marker == KilledSave::marker(0) ? 0 : 1;
            ++seen[variant];
            QCOMPARE(loaded.SetupData().AuxText(), KilledSave::auxText(variant));
            QCOMPARE(loaded.cdFile.rowCount(), KilledSave::kFiles);
        }
        // Kills landed after whole saves of both variants, not only before the first one.
        qInfo("%d kills: variant A %d times, B %d times; %lld temporary files left by kills",
              kKills, seen[0], seen[1],
              qlonglong(QDir(dir.path()).entryList(QDir::Files).size() - 1));
        QVERIFY(seen[0] > 0);
        QVERIFY(seen[1] > 0);

        // What the kills left does not stop the next save, and that save loads.
        TdmMain dm;
        dm.SetupData().LoadFromFile(path);
        KilledSave::setVariant(dm.SetupData(), 1);
        dm.SetupData().SaveToFile(path);
        TdmMain again;
        again.SetupData().LoadFromFile(path);
        QCOMPARE(again.SetupData().Param(QStringLiteral("KillTestVariant")), KilledSave::marker(1));
    }

    void configSaveSurvivesKills() {
        QTemporaryDir dir;
        TSettings first;
        first.setConfigFolder(dir.path());
        QElapsedTimer timer;
        timer.start();
        first.setRecentFiles(KilledSave::recentFiles(0));
        const qint64 saveUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);

        const QRegularExpression temp(QStringLiteral("^Config\\.ini\\..+$"));
        QRandomGenerator random(20261218);
        int seen[2] = {0, 0};
        for (int kill = 0; kill < kKills; ++kill) {
            QString failure;
            QVERIFY2(runAndKill({QStringLiteral("config"), dir.path()},
                                qint64(random.bounded(quint32(6 * saveUs))), &failure),
                     qPrintable(failure));
            const QStringList others = strangers(dir.path(), QStringLiteral("Config.ini"), temp);
            QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char(' '))));

            TSettings settings;
            settings.setConfigFolder(dir.path());
            try {
                settings.load();
            } catch (const EVexorError& e) {
                QFAIL(qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(e.message())));
            }
            const QStringList files = settings.recentFiles();
            const int variant = files == KilledSave::recentFiles(0)   ? 0
                                : files == KilledSave::recentFiles(1) ? 1
                                                                      : -1;
            QVERIFY2(variant >= 0, qPrintable(QStringLiteral("kill %1: %2 recent files, first %3")
                                                  .arg(kill)
                                                  .arg(files.size())
                                                  .arg(files.value(0))));
            ++seen[variant];
            const QString root = settings.projectRootFolder();
            QVERIFY2(root.isEmpty() || root == QStringLiteral("/root/A") ||
                         root == QStringLiteral("/root/B"),
                     qPrintable(root));
        }
        qInfo("%d kills: variant A %d times, B %d times; %lld temporary files left by kills",
              kKills, seen[0], seen[1],
              qlonglong(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() - 1));
        QVERIFY(seen[0] > 0);
        QVERIFY(seen[1] > 0);

        TSettings last;
        last.setConfigFolder(dir.path());
        last.setRecentFiles(KilledSave::recentFiles(1));
        QCOMPARE(last.recentFiles(), KilledSave::recentFiles(1));
    }
};

QTEST_GUILESS_MAIN(TstKilledSaves)
#include "tst_killedsaves.moc"
