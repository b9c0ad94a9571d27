// Recovery copies: a program with unsaved changes is killed; the next start offers its copy
// and restores it (or discards it); a copy of a program still running is never offered.
#include "project/autorecovery.h"
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/recoverystore.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/undostack.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/messages.h"
#include "shellfixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int kInstall = 1002;
const char kChildVariable[] = "VEXOR_RECOVERY_CHILD";
const QString kOriginal = QStringLiteral("/projects/app.vpr");

// The child: a project changed in one step, its copy written, then it waits to be killed.
int runChild(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    d.NewProject();
    d.SetModified(false);
    TRecoveryStore store(qEnvironmentVariable(kChildVariable));
    TAutoRecovery recovery(d, store);
    recovery.setInterval(10);
    recovery.originalPath = [] { return kOriginal; };
    {
        TUndoScope step(&d.UndoStack(), "change");
        TFolderRules(d).addSubfolder(kInstall, "recovered", 0);
        d.SetCompanyName("ACME");
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (store.hasCopy()) {
            std::printf("ready\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(5);
    return app.exec();
}

} // namespace

class TstRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString stateFolder() const { return m_dir.filePath("state"); }
    QString recoveryFolder() const { return stateFolder() + "/vexor/recovery"; }

    // Starts the child, waits for its copy and kills it with SIGKILL.
    void killedChild() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, recoveryFolder());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("ready") && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("ready"), out.constData());
        child.kill();
        QVERIFY(child.waitForFinished());
    }

private slots:
    void initTestCase() {
        qputenv("XDG_STATE_HOME", stateFolder().toUtf8());
        QVERIFY(ShellFixture::makeProgramFolder(m_dir.filePath("program")));
    }

    // The copy of a killed program is offered at the next start and restored with its path,
    // as a modified project; the offered copy is gone afterwards.
    void killedProgramsCopyIsRestored() {
        killedChild();
        QStringList asked;
        Messages::SetResponder([&](QMessageBox::Icon, const QString& text, auto) {
            asked << text;
            return QMessageBox::Yes;
        });
        TGuiModule module(m_dir.filePath("program"));
        module.LoadSettings();
        TSetupData& data = module.SetupData();
        {
            TfmMain window(data, &module.UIMaster());
            window.OfferRecovery();
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked.first().contains(kOriginal), qPrintable(asked.first()));
            QCOMPARE(window.CurrentFile(), kOriginal);
            QVERIFY(data.Modified());
            QCOMPARE(data.CompanyName(), QString("ACME"));
            QCOMPARE(data.Folders()->rowsWhere(TableField::DisplayName, "recovered").size(),
                     std::size_t(1));
            // The restored project is this program's to keep a copy of now.
            QVERIFY(window.RecoveryStore().hasCopy());
            QCOMPARE(QDir(recoveryFolder()).entryList({"*.info"}).size(), 1);
            // No second offer.
            window.OfferRecovery();
            QCOMPARE(asked.size(), 1);
        }
        // A clean close removes this program's copy.
        QCOMPARE(QDir(recoveryFolder()).entryList({"*.vpr", "*.info"}).size(), 0);
        Messages::SetResponder({});
    }

    // No discards the copy; Cancel keeps it for the next start.
    void discardedOrKept() {
        killedChild();
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        int asked = 0;
        Messages::SetResponder([&](QMessageBox::Icon, const QString&, auto) {
            ++asked;
            return answer;
        });
        TGuiModule module(m_dir.filePath("program"));
        module.LoadSettings();
        {
            TfmMain window(module.SetupData(), &module.UIMaster());
            window.OfferRecovery();
            QCOMPARE(asked, 1);
            QVERIFY(!module.SetupData().Modified());
        }
        QCOMPARE(QDir(recoveryFolder()).entryList({"*.vpr"}).size(), 1);
        answer = QMessageBox::No;
        {
            TfmMain window(module.SetupData(), &module.UIMaster());
            window.OfferRecovery();
            QCOMPARE(asked, 2);
        }
        QCOMPARE(QDir(recoveryFolder()).entryList(QDir::Files).size(), 0);
        Messages::SetResponder({});
    }

    // Two programs never share a copy, and a running program's copy is not offered.
    void runningProgramsCopyIsNotOffered() {
        const QString folder = m_dir.filePath("shared");
        TRecoveryStore first(folder);
        TRecoveryStore second(folder);
        QVERIFY(first.id() != second.id());
        first.write("one", "/a.vpr", QDateTime::currentDateTimeUtc());
        second.write("two", "/a.vpr", QDateTime::currentDateTimeUtc());
        TRecoveryStore third(folder);
        QVERIFY(third.orphans().isEmpty());
        first.remove();
        QVERIFY(!first.hasCopy());
        QVERIFY(second.hasCopy());
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TstRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
