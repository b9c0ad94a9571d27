// The desktop's secret store. Where none runs (the tests have no session bus) nothing is found
// and nothing is kept, so a password stays for the session only; in a session bus with a keyring
// running, a secret is kept, read back and removed.
#include "platform/secretstore.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TstSecretStore : public QObject {
    Q_OBJECT

private slots:
    void withoutAStoreNothingIsKept() {
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        TSecretStore& store = SecretStore::instance();
        const QString key = QStringLiteral("FreeTDS/127.0.0.1/1/builder");
        QVERIFY(!store.write(key, QStringLiteral("pw")));
        QVERIFY(!store.read(key));
        store.remove(key);
        QVERIFY(!store.read(key));
    }

    void aRunningKeyringKeepsTheSecret() {
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString keyring =
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        QVERIFY2(!session.isEmpty() && !keyring.isEmpty(),
                 "dbus-run-session and gnome-keyring-daemon are needed (scripts/setup)");
        // A keyring of the test's own, in its own home, unlocked with a password of the test's.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        run.setProcessEnvironment(env);
        run.start(session,
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf test | \"$1\" --unlock --components=secrets >/dev/null "
                                  "&& exec \"$2\""),
                   QStringLiteral("sh"), keyring,
                   QCoreApplication::applicationDirPath() + QStringLiteral("/secretstoreprobe")});
        QVERIFY(run.waitForFinished(120000));
        const QByteArray out = run.readAllStandardOutput();
        QVERIFY2(out.contains("written=1 read=s3cret ' ] removed=1"),
                 (out + run.readAllStandardError()).constData());
    }
};

QTEST_GUILESS_MAIN(TstSecretStore)
#include "tst_secretstore.moc"
