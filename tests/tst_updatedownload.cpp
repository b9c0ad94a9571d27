// The update check's and download's headless side: version comparison, size texts, the server
// settings, signatures, and the download thread against a loopback HTTP server.

#include "updateserverfixture.h"

#include "project/global.h"
#include "update/checkupdatethread.h"
#include "update/downloadsizetext.h"
#include "update/downloadthread.h"
#include "update/updateserver.h"
#include "update/updatesignature.h"
#include "update/updatetarget.h"
#include "update/updateversion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace UpdateServerFixture;

namespace {

constexpr int kWait = 30000; // an upper bound for a thread to end, never a timing check

// The version passed to the download and signature URLs in every download test.
const QByteArray kVersion = "261216";

// An unreadable file yields a marker text instead of empty bytes, so it cannot pass for an empty
// file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True only when the file was opened, truncated and every byte written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Lists partial download files, hidden ones included, so tests can check that none remain.
QStringList partFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TstUpdateDownload : public QObject {
    Q_OBJECT

    KeyPair m_keys;
    // A second key pair: its signatures must not verify against m_keys' public key, and m_keys'
    // signatures must not verify against its public key.
    KeyPair m_otherKeys;

    // Runs a download thread to its end against `server`; `answers` are the retry answers in
    // turn (missing ones: no). Returns the questions asked.
    QStringList runDownload(TDownloadThread& thread, QList<bool> answers,
                            QStringList* messages = nullptr) {
        QStringList questions;
        // The blocking connection makes the thread wait until the handler in the test's thread has
        // set *retry, so the pointer to the thread's variable stays valid while it is written.
        connect(
            &thread, &TDownloadThread::RetryQuestion, this,
            [&](const QString& text, bool* retry) {
                questions.append(text);
                *retry = !answers.isEmpty() && answers.takeFirst();
            },
            Qt::BlockingQueuedConnection);
        connect(
            &thread, &TDownloadThread::Message, this,
            [&](const QString& text) {
                if (messages)
                    messages->append(text);
            },
            Qt::BlockingQueuedConnection);
        // The spy is attached before start so a quickly finishing thread cannot be missed.
        QSignalSpy finished(&thread, &QThread::finished);
        thread.start();
        // Waiting on the spy runs the event loop, which delivers the thread's blocking signals and
        // lets it go on.
        if (!finished.wait(kWait))
            qWarning("the download thread did not end");
        // Ensures run has returned before the caller reads the thread's results.
        thread.wait();
        return questions;
    }

    // The download targets the program folder, with the fallback folder inside it, and trusts
    // m_keys' public key.
    TDownloadParams params(const Server& server, const QString& folder) const {
        TDownloadParams p;
        p.server = TUpdateServer::fromSettings(server.base(), m_keys.publicKeyText());
        p.version = QString::fromLatin1(kVersion);
        p.programFolder = folder;
        p.fallbackFolder = folder + QStringLiteral("/fallback");
        return p;
    }

private slots:
    void initTestCase() { noProxy(); }

    void versions_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("newer");
        // Parts compare as numbers, not text: 10 is more than 9.
        QTest::newRow("2.9 to 2.10") << "2.9"
                                     << "2.10" << true;
        QTest::newRow("2.10 to 2.9") << "2.10"
                                     << "2.9" << false;
        QTest::newRow("equal") << "261216"
                               << "261216" << false;
        QTest::newRow("next day") << "261216"
                                  << "261217" << true;
        // "0" is what a failed check gives (see versionCheck), and it is never newer, not even
        // than an empty local version.
        QTest::newRow("failed request") << "261216"
                                        << "0" << false;
        QTest::newRow("empty local, failed request") << ""
                                                     << "0" << false;
        QTest::newRow("empty local") << ""
                                     << "1" << true;
        // Blanks and the line end around the answer are ignored.
        QTest::newRow("answer with line end") << "261216"
                                              << " 261217\r\n"
                                              << true;
        // A missing part counts as zero, so 2.1 and 2.1.0 are equal, while 2.1.1 is newer.
        QTest::newRow("trailing zero") << "2.1"
                                       << "2.1.0" << false;
        QTest::newRow("one more number") << "2.1"
                                         << "2.1.1" << true;
        QTest::newRow("leading zeros") << "007"
                                       << "8" << true;
        // Parts longer than 64 bits still compare correctly.
        QTest::newRow("longer than 64 bits") << "99999999999999999999999"
                                             << "100000000000000000000000" << true;
        // Answers that are not a dotted number (a web page, nothing, an empty part, a minus sign)
        // are never newer.
        QTest::newRow("error page") << "261216"
                                    << "<html>" << false;
        QTest::newRow("empty answer") << "261216"
                                      << "" << false;
        QTest::newRow("empty number") << "2"
                                      << "2..1" << false;
        QTest::newRow("negative") << "2"
                                  << "-3" << false;
    }

    void versions() {
        QFETCH(QString, local);
        QFETCH(QString, answer);
        QFETCH(bool, newer);
        QCOMPARE(UpdateVersion::isNewer(local, answer), newer);
    }

    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0B";
        // Below 1024, whole bytes with no decimals.
        QTest::newRow("512") << qint64(512) << "512B";
        QTest::newRow("1023") << qint64(1023) << "1023B";
        QTest::newRow("1024") << qint64(1024) << "1.00KB";
        QTest::newRow("1536") << qint64(1536) << "1.50KB";
        // 1048575 / 1024 = 1023.999, shown as 1024.00KB: the unit changes only at exactly 1048576.
        QTest::newRow("1 MB less 1") << qint64(1048575) << "1024.00KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1.00MB";
        QTest::newRow("2.5 MB") << qint64(2621440) << "2.50MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1.00GB";
        // 5 GiB does not fit in 32 bits, hence the 64-bit product.
        QTest::newRow("5 GB") << qint64(5) * 1073741824 << "5.00GB";
    }

    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DownloadSizeText(bytes), text);
    }

    void serverSettings() {
        const QString key = m_keys.publicKeyText();
        // The surrounding blanks and the trailing slash are dropped; the trimmed base is the
        // referer and the root of the three URLs.
        const TUpdateServer s = TUpdateServer::fromSettings(" https://up.example.com/ ", key);
        QVERIFY(s.canCheck());
        QVERIFY(s.problem.isEmpty());
        QCOMPARE(s.referer(), QByteArray("https://up.example.com"));
        QCOMPARE(s.versionUrl().toString(),
                 QStringLiteral("https://up.example.com/BetaUpdate.asp?command=Version"));
        QCOMPARE(s.downloadUrl("261216").toString(),
                 QStringLiteral("https://up.example.com/BetaUpdate.asp?command=Download&version="
                                "261216"));
        QCOMPARE(s.signatureUrl("261216").toString(),
                 QStringLiteral("https://up.example.com/BetaUpdate.asp?command=Signature&version="
                                "261216"));
        // The key text is decoded to the raw key bytes.
        QCOMPARE(s.publicKey, m_keys.publicKey);

        // No server, no key, or either unusable: no check.
        QVERIFY(!TUpdateServer::fromSettings({}, key).canCheck());
        QVERIFY(!TUpdateServer::fromSettings("http://127.0.0.1", {}).canCheck());
        // An unusable scheme or key also fills problem with a text, besides refusing the check.
        const TUpdateServer ftp = TUpdateServer::fromSettings("ftp://up.example.com", key);
        QVERIFY(!ftp.canCheck());
        QVERIFY(!ftp.problem.isEmpty());
        const TUpdateServer shortKey = TUpdateServer::fromSettings(
            "http://127.0.0.1", QString::fromLatin1(m_keys.publicKey.left(31).toBase64()));
        QVERIFY(!shortKey.canCheck());
        QVERIFY(!shortKey.problem.isEmpty());
        QVERIFY(!TUpdateServer::fromSettings("http://127.0.0.1", "not base64!").canCheck());

        // From Vexor.ini.
        QTemporaryDir dir;
        const QString ini = dir.filePath("Vexor.ini");
        // The version file gives the server in its [update] group, with a trailing slash that
        // comes off as above, and the public key in base64.
        QVERIFY(writeFile(ini, "[Info]\r\nInterVersion=261216\r\n[update]\r\nserver=http://"
                               "127.0.0.1:8080/\r\nPublicKey=" +
                                   key.toLatin1() + "\r\n"));
        const TUpdateServer fromFile = TUpdateServer::fromVersionFile(ini);
        QVERIFY(fromFile.canCheck());
        QCOMPARE(fromFile.base, QStringLiteral("http://127.0.0.1:8080"));
        QVERIFY(!TUpdateServer::fromVersionFile(dir.filePath("missing.ini")).canCheck());
    }

    void signatures() {
        const QByteArray program = "program bytes\n";
        const QByteArray signature = m_keys.sign(program);
        QCOMPARE(UpdateSignature::decodeSignature(signature), signature);
        // A signature is taken raw or as base64, with the trailing line end ignored.
        QCOMPARE(UpdateSignature::decodeSignature(signature.toBase64() + "\r\n"), signature);
        // Raw forms of 63 or 65 bytes and base64 of 40 bytes are refused by their lengths.
        QVERIFY(UpdateSignature::decodeSignature(signature.left(63)).isEmpty());
        QVERIFY(UpdateSignature::decodeSignature(signature + "x").isEmpty());
        QVERIFY(UpdateSignature::decodeSignature(signature.left(40).toBase64()).isEmpty());
        // 64 bytes are always the raw form, even when they look like base64.
        const QByteArray looksLikeBase64 = signature.left(48).toBase64();
        QCOMPARE(UpdateSignature::decodeSignature(looksLikeBase64), looksLikeBase64);
        QVERIFY(UpdateSignature::decodeSignature("<html>not found</html>").isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath("program");
        QVERIFY(writeFile(file, program));
        // Only the matching file, signature and key verify: another key, another signer, one
        // flipped bit, one extra byte or a missing file each fail.
        QVERIFY(UpdateSignature::verifyFile(file, signature, m_keys.publicKey));
        QVERIFY(!UpdateSignature::verifyFile(file, signature, m_otherKeys.publicKey));
        QVERIFY(!UpdateSignature::verifyFile(file, m_otherKeys.sign(program), m_keys.publicKey));
        QByteArray flipped = program;
        flipped[3] = char(flipped[3] ^ 1);
        QVERIFY(writeFile(file, flipped));
        QVERIFY(!UpdateSignature::verifyFile(file, signature, m_keys.publicKey));
        QVERIFY(writeFile(file, program + "x"));
        QVERIFY(!UpdateSignature::verifyFile(file, signature, m_keys.publicKey));
        QVERIFY(!UpdateSignature::verifyFile(dir.filePath("missing"), signature, m_keys.publicKey));
        // An empty file has a signature too.
        QVERIFY(writeFile(file, {}));
        // The empty file is signed and checked like any other content.
        QVERIFY(UpdateSignature::verifyFile(file, m_keys.sign({}), m_keys.publicKey));
    }

    void versionCheck_data() {
        QTest::addColumn<QList<Response>>("responses");
        QTest::addColumn<QString>("version");
        QTest::newRow("answer") << QList<Response>{Response::ok("261217\r\n")} << "261217";
        QTest::newRow("server error") << QList<Response>{Response::error(500)} << "0";
        // The check follows the redirect and uses the answer of /v2/version, routed in
        // versionCheck.
        QTest::newRow("redirect") << QList<Response>{Response::redirect("/v2/version")} << "300000";
        // A connection closed halfway, like the 1000-digit answer below, counts as a failed check
        // and gives "0".
        QTest::newRow("cut off") << QList<Response>{Response::ok("26121726121726",
                                                                 Response::HalfThenClose)}
                                 << "0";
        QTest::newRow("too long") << QList<Response>{Response::ok(QByteArray(1000, '1'))} << "0";
    }

    void versionCheck() {
        QFETCH(QList<Response>, responses);
        QFETCH(QString, version);
        Server server;
        QVERIFY(server.listen());
        server.route(versionTarget(), responses);
        server.route("/v2/version", {Response::ok("300000")});
        TCheckUpdateThread thread(
            TUpdateServer::fromSettings(server.base(), m_keys.publicKeyText()));
        QSignalSpy checked(&thread, &TCheckUpdateThread::Checked);
        thread.start();
        // Checked carries the version text as its first argument; Version() keeps it afterwards.
        QVERIFY(checked.wait(kWait));
        QCOMPARE(checked.first().first().toString(), version);
        QCOMPARE(thread.Version(), version);
        QVERIFY(!server.requests().isEmpty());
        // Every request, including the redirected one, carries the server base as its referer.
        for (const Request& r : server.requests())
            QCOMPARE(r.headers.value("referer"), server.base().toUtf8());
    }

    void download_data() {
        QTest::addColumn<QList<Response>>("downloads");
        QTest::addColumn<QList<Response>>("signatures");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("questions");

        // The same program is built again in download(), where it is routed for the redirect row
        // and compared with the file written.
        const QByteArray program = "#!/bin/sh\necho update\n" + QByteArray(3000, '#') + "\n";
        const QByteArray signature = m_keys.sign(program);
        const QList<Response> signedBy{Response::ok(signature)};
        QTest::newRow("signed") << QList<Response>{Response::ok(program)} << signedBy
                                << QList<bool>{} << true << 0;
        QTest::newRow("signature in base64")
            << QList<Response>{Response::ok(program)}
            << QList<Response>{Response::ok(signature.toBase64() + "\n")} << QList<bool>{} << true
            << 0;
        // A signature of other content fails the check; the one retry question is declined, so the
        // download fails after one attempt.
        QTest::newRow("badly signed") << QList<Response>{Response::ok(program)}
                                      << QList<Response>{Response::ok(m_keys.sign(program + "x"))}
                                      << QList<bool>{false} << false << 1;
        QTest::newRow("signed by another key")
            << QList<Response>{Response::ok(program)}
            << QList<Response>{Response::ok(m_otherKeys.sign(program))} << QList<bool>{false}
            << false << 1;
        QTest::newRow("unsigned") << QList<Response>{Response::ok(program)}
                                  << QList<Response>{Response::error(404)} << QList<bool>{false}
                                  << false << 1;
        // Each failed attempt asks once; the third answer, no, ends the download after three
        // questions.
        QTest::newRow("badly signed, retried three times")
            << QList<Response>{Response::ok(program)}
            << QList<Response>{Response::ok(m_keys.sign("other"))} << QList<bool>{true, true, false}
            << false << 3;
        QTest::newRow("redirect") << QList<Response>{Response::redirect("/files/vexor-update")}
                                  << signedBy << QList<bool>{} << true << 0;
        // A redirect to a scheme other than HTTP is refused and counts as a failed attempt.
        QTest::newRow("redirect to another scheme")
            << QList<Response>{Response::redirect("ftp://127.0.0.1/vexor-update")} << signedBy
            << QList<bool>{false} << false << 1;
        // The first transfer closes halfway; after one yes the second attempt succeeds.
        QTest::newRow("cut off, then retried")
            << QList<Response>{Response::ok(program, Response::HalfThenClose),
                               Response::ok(program)}
            << signedBy << QList<bool>{true} << true << 1;
        QTest::newRow("server error, not retried") << QList<Response>{Response::error(500)}
                                                   << signedBy << QList<bool>{false} << false << 1;
        // 500 and then 503, each answered yes, and the third attempt succeeds: two questions.
        QTest::newRow("server errors, retried twice")
            << QList<Response>{Response::error(500), Response::error(503), Response::ok(program)}
            << signedBy << QList<bool>{true, true} << true << 2;
    }

    void download() {
        QFETCH(QList<Response>, downloads);
        QFETCH(QList<Response>, signatures);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, success);
        QFETCH(int, questions);
        const QByteArray program = "#!/bin/sh\necho update\n" + QByteArray(3000, '#') + "\n";

        Server server;
        QVERIFY(server.listen());
        server.route(downloadTarget(kVersion), downloads);
        server.route(signatureTarget(kVersion), signatures);
        server.route("/files/vexor-update", {Response::ok(program)});
        QTemporaryDir dir;
        const QString target = dir.filePath("vexor-update");
        // An older update program is replaced only by a checked one.
        QVERIFY(writeFile(target, "old"));
        // Removed first so its presence afterwards shows whether this download wrote it.
        QFile::remove(TGlobal::pendingDeletionsFile());

        TDownloadThread thread(params(server, dir.path()));
        // Stays -2 if TransferStarted never comes.
        qint64 startedTotal = -2;
        connect(&thread, &TDownloadThread::TransferStarted, this,
                [&](qint64 total) { startedTotal = total; });
        const QStringList asked = runDownload(thread, answers);

        QCOMPARE(asked.size(), questions);
        for (const QString& question : asked)
            QVERIFY2(question.startsWith(QString::fromUtf8("下载失败，是否重试")),
                     qPrintable(question));
        QCOMPARE(thread.Success(), success);
        // Every failed attempt asks once, and a success adds one attempt with no question.
        QCOMPARE(thread.Attempts(), questions + (success ? 1 : 0));
        // No partial file is left behind, whether the download succeeds or fails.
        QVERIFY(partFiles(dir.path()).isEmpty());
        if (success) {
            QCOMPARE(thread.FileName(), target);
            // Exactly the program: a second attempt starts from an empty file.
            QCOMPARE(readFile(target), program);
            // The downloaded update program is made executable.
            QVERIFY(QFileInfo(target).isExecutable());
            QCOMPARE(startedTotal, qint64(program.size()));
            QCOMPARE(thread.Received(), qint64(program.size()));
            // On success the target path is listed in the pending deletions file.
            QVERIFY(readFile(TGlobal::pendingDeletionsFile()).contains(target.toUtf8()));
        } else {
            QVERIFY(thread.FileName().isEmpty());
            QCOMPARE(readFile(target), QByteArray("old"));
            QVERIFY(!QFileInfo::exists(TGlobal::pendingDeletionsFile()));
        }
        QVERIFY(!server.requests().isEmpty());
        for (const Request& r : server.requests())
            QCOMPARE(r.headers.value("referer"), server.base().toUtf8());
    }

    void cancelHalfway() {
        const QByteArray program(200000, 'p');
        Server server;
        QVERIFY(server.listen());
        // HalfThenStall sends half the body and keeps the connection open, so only the stop
        // request can end the transfer.
        server.route(downloadTarget(kVersion), {Response::ok(program, Response::HalfThenStall)});
        server.route(signatureTarget(kVersion), {Response::ok(m_keys.sign(program))});
        QTemporaryDir dir;
        TDownloadThread thread(params(server, dir.path()));
        connect(&thread, &TDownloadThread::TransferProgress, this, [&](qint64 received, qint64) {
            // The stop is requested as soon as any byte has arrived.
            if (received > 0)
                thread.requestStop();
        });
        const QStringList asked = runDownload(thread, {true});
        // A yes answer is offered, but a stop is not a failure, so no retry question is asked.
        QVERIFY(asked.isEmpty());
        QVERIFY(!thread.Success());
        QVERIFY(thread.Received() > 0);
        QVERIFY(thread.Received() < program.size());
        QCOMPARE(thread.Total(), qint64(program.size()));
        // After a stop the signature is never requested.
        QCOMPARE(server.count(signatureTarget(kVersion)), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath("vexor-update")));
        QVERIFY(partFiles(dir.path()).isEmpty());
    }

    void stopBeforeAnyByte() {
        // A server that sends nothing at all: the stop request alone ends the transfer.
        QTcpServer silent;
        // Port 0 lets the system choose a free port; the server accepts connections but never
        // answers.
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        TDownloadParams p;
        p.server = TUpdateServer::fromSettings(
            QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), m_keys.publicKeyText());
        p.version = QString::fromLatin1(kVersion);
        QTemporaryDir dir;
        p.programFolder = dir.path();
        TDownloadThread thread(p);
        // The thread's connection is the moment to stop, so the stop arrives while the request
        // waits for an answer.
        connect(&silent, &QTcpServer::newConnection, this, [&] { thread.requestStop(); });
        const QStringList asked = runDownload(thread, {true});
        QVERIFY(asked.isEmpty());
        QVERIFY(!thread.Success());
        QCOMPARE(thread.Received(), qint64(0));
    }

    void updateProgramStillRunning() {
        Server server;
        QVERIFY(server.listen());
        QTemporaryDir dir;
        const QString target = dir.filePath("vexor-update");
        // A copy of sleep under the update program's name, started so the target is a running
        // program.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), target));
        QProcess running;
        running.start(target, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        TDownloadThread thread(params(server, dir.path()));
        QStringList messages;
        const QStringList asked = runDownload(thread, {}, &messages);
        running.kill();
        running.waitForFinished();
        QVERIFY(asked.isEmpty());
        // The running update program yields one message and no retry question.
        QCOMPARE(messages, QStringList{QString::fromUtf8("升级程序还在执行中，不能下载")});
        QVERIFY(!thread.Success());
        // The check happens before any request is made, and the running file is left as it was.
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(readFile(target), readFile(QStringLiteral("/bin/sleep")));
    }

    void targetFolder() {
        QTemporaryDir dir;
        const QString fallback = dir.filePath("data/vexor");
        // A program folder that can take files is used as is, and the fallback folder is not
        // created.
        QCOMPARE(UpdateTarget::folder(dir.path(), fallback), dir.path());
        QVERIFY(!QFileInfo::exists(fallback));
        // A folder nobody can create files in (not even root).
        QCOMPARE(UpdateTarget::folder(QStringLiteral("/proc"), fallback), fallback);
        QVERIFY(QFileInfo(fallback).isDir());
        // Testing the program folder leaves no file behind in it.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The argument is "/w:" followed by this process's id.
        QCOMPARE(UpdateTarget::waitArgument(),
                 QStringLiteral("/w:") + QString::number(QCoreApplication::applicationPid()));
    }

    void downloadIntoFallbackFolder() {
        const QByteArray program = "#!/bin/sh\n";
        Server server;
        QVERIFY(server.listen());
        server.route(downloadTarget(kVersion), {Response::ok(program)});
        server.route(signatureTarget(kVersion), {Response::ok(m_keys.sign(program))});
        QTemporaryDir dir;
        // The program folder is /proc, so the update must land in the fallback folder, which is
        // created for it.
        TDownloadParams p = params(server, QStringLiteral("/proc"));
        p.fallbackFolder = dir.filePath("data");
        TDownloadThread thread(p);
        runDownload(thread, {});
        QVERIFY(thread.Success());
        QCOMPARE(thread.FileName(), dir.filePath("data/vexor-update"));
        QCOMPARE(readFile(thread.FileName()), program);
    }
};

QTEST_GUILESS_MAIN(TstUpdateDownload)
#include "tst_updatedownload.moc"
