// The main window's side of the tool's update: the check on start-up and through
// actCheckUpdate, the update panel's states and captions, the download window (progress, size
// texts, retry, cancel) and the update program started with /w:<pid> as the window closes,
// against a loopback HTTP server.

#include "shellfixture.h"
#include "updateserverfixture.h"

#include "shell/fmdownload.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/mainupdate.h"
#include "shell/messages.h"
#include "shell/updatestatuspanel.h"

#include "project/global.h"
#include "project/setupdata.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace UpdateServerFixture;

namespace {

// Milliseconds; passed to QSignalSpy::wait and to the QTRY_*_WITH_TIMEOUT macros, so a slow
// machine only makes a test take longer.
constexpr int kWait = 30000; // an upper bound for an answer, never a timing check

// Matches the InterVersion that configure writes into Vexor.ini, and the download and signature
// routes are built from it; downloadWindow passes it to Start directly.
const QByteArray kVersion = "261216";

// An unreadable or missing file reads as an empty array, so a QTRY comparison against the record
// keeps polling until the started program has written it.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh temporary folder, loopback server and module from init; cleanup tears
// them down again, so no state but the key pair carries over between tests.
class TstMainUpdate : public QObject {
    Q_OBJECT

    struct Box {
        // Records each message box the code under test asked for; the responder set in init fills
        // it instead of showing a real box.
        QMessageBox::Icon icon;
        QString text;
    };

    // Lives for the whole run: its public key goes into Vexor.ini and its sign() produces the
    // signatures the server hands out.
    KeyPair m_keys;
    // Reset last in cleanup, after the module and server that were created inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<TGuiModule> m_module;
    QList<Box> m_boxes;
    // Replies queued by a test, taken front first; once empty, the responder falls back to No when
    // No is offered and to Ok otherwise.
    QList<QMessageBox::StandardButton> m_answers;

    QString programFolder() const { return m_dir->filePath(QStringLiteral("program")); }
    // The file the served recording program writes its arguments into, so a test can see how the
    // update program was started.
    QString record() const { return m_dir->filePath(QStringLiteral("arguments.txt")); }
    // Where the downloaded update program is expected to be written.
    QString target() const { return programFolder() + QStringLiteral("/vexor-update"); }
    TSetupData& data() { return m_module->SetupData(); }

    // Vexor.ini with the loopback server and the test key (either may be left out).
    void configure(const QString& server, const QString& key) {
        // Truncate lets a test call configure again and replace the ini that init wrote; an empty
        // server or key still writes the key, with nothing after the '='.
        QFile ini(programFolder() + QStringLiteral("/Vexor.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Info]\r\nInterVersion=261216\r\n[Update]\r\nServer=" + server.toUtf8() +
                  "\r\nPublicKey=" + key.toUtf8() + "\r\n");
    }

    // The recording script as the update program, signed (or signed wrongly).
    QByteArray serveProgram(bool goodSignature = true, Response::Mode mode = Response::Whole) {
        // Pads the program by a thousand '#' bytes behind "# ", so the served body is larger than
        // the bare script.
        const QByteArray program = recordingProgram(record()) + "# " + QByteArray(1000, '#');
        m_server->route(downloadTarget(kVersion), {Response::ok(program, mode)});
        // A wrong signature is made by signing the program with a trailing '!', so it cannot match
        // the served bytes.
        m_server->route(signatureTarget(kVersion),
                        {Response::ok(m_keys.sign(goodSignature ? program : program + "!"))});
        return program;
    }

    // checkOnStartup reads Tag 2 right after this returns, so the start-up check is already
    // running by then.
    std::unique_ptr<TfmMain> newWindow() {
        auto window = std::make_unique<TfmMain>(data(), &m_module->UIMaster());
        window->show();
        return window;
    }

    // Waits for the running check of the window to end.
    static bool waitForCheck(TfmMain& window) {
        // Returns at once when no check runs, since a spy created after CheckFinished was emitted
        // would wait the full kWait and fail.
        if (!window.MainUpdate()->Checking())
            return true;
        QSignalSpy finished(window.MainUpdate(), &TMainUpdate::CheckFinished);
        return finished.wait(kWait);
    }

private slots:
    void initTestCase() { noProxy(); }

    // Order matters: the server must listen before configure can read its base address, and
    // configure must write the ini before LoadSettings reads it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(ShellFixture::makeProgramFolder(programFolder()));
        m_server = std::make_unique<Server>();
        QVERIFY(m_server->listen());
        configure(m_server->base(), m_keys.publicKeyText());
        m_module = std::make_unique<TGuiModule>(programFolder());
        m_module->LoadSettings();
        m_boxes.clear();
        m_answers.clear();
        // Stands in for every message box, so no modal dialog blocks the test and each box's icon
        // and text can be checked afterwards.
        Messages::SetResponder([this](QMessageBox::Icon icon, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            m_boxes.append({icon, text});
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            // Answering No by default makes a retry question give up instead of retrying forever.
            return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
        });
        // Clears deletions left over from earlier tests, so the count of 1 in updateOnClose covers
        // only its own update program.
        QFile::remove(TGlobal::pendingDeletionsFile());
    }

    // The responder is dropped first, then the module before the server and the folder it was
    // loaded from.
    void cleanup() {
        Messages::SetResponder({});
        m_module.reset();
        m_server.reset();
        m_dir.reset();
    }

    // The state column is the panel's Tag: 0 for no update, 1 for an update ready to start by
    // double click; 2 is the retrieving state seen while the check runs.
    void checkOnStartup_data() {
        QTest::addColumn<QList<Response>>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::newRow("newer") << QList<Response>{Response::ok("261217")} << 1
                               << QString::fromUtf8("请双击开始升级到 261217");
        // The line end is trimmed from the answer, and 2612170 counts as newer than 261216.
        QTest::newRow("newer, with a line end") << QList<Response>{Response::ok("2612170\r\n")} << 1
                                                << QString::fromUtf8("请双击开始升级到 2612170");
        QTest::newRow("same") << QList<Response>{Response::ok("261216")} << 0
                              << QString::fromUtf8("没有可用的升级包");
        // 99999 gives no update even though "99999" sorts after "261216" as text, so the answer is
        // compared as a number.
        QTest::newRow("older") << QList<Response>{Response::ok("99999")} << 0
                               << QString::fromUtf8("没有可用的升级包");
        QTest::newRow("server error")
            << QList<Response>{Response::error(500)} << 0 << QString::fromUtf8("没有可用的升级包");
        // A body that is no version, like a server error, ends in state 0 without any message box.
        QTest::newRow("not a version") << QList<Response>{Response::ok("<html>oops</html>")} << 0
                                       << QString::fromUtf8("没有可用的升级包");
    }

    void checkOnStartup() {
        QFETCH(QList<Response>, answer);
        QFETCH(int, state);
        QFETCH(QString, caption);
        m_server->route(versionTarget(), answer);
        auto window = newWindow();
        TUpdateStatusPanel* panel = window->MainUpdate()->Panel();
        QCOMPARE(panel->objectName(), QStringLiteral("RzGlyphStatusUpdate"));
        QCOMPARE(panel->parentWidget(), static_cast<QWidget*>(window->statusBar()));
        // Retrieving: the answer cannot have come yet (the server answers on this thread).
        QCOMPARE(panel->Tag(), 2);
        QVERIFY(panel->isEnabled());
        QVERIFY(panel->Blinking());
        QCOMPARE(panel->Caption(), QString::fromUtf8("正在获取最新版本号..."));

        QVERIFY(waitForCheck(*window));
        QCOMPARE(panel->Tag(), state);
        QCOMPARE(panel->Caption(), caption);
        // The panel is enabled and blinks only while an update is offered (state 1).
        QCOMPARE(panel->isEnabled(), state == 1);
        QCOMPARE(panel->Blinking(), state == 1);
        // Exactly one request on start-up, and it carries the server base as its referer header.
        QCOMPARE(m_server->count(versionTarget()), 1);
        QCOMPARE(m_server->requests().first().headers.value("referer"), m_server->base().toUtf8());
        QVERIFY(m_boxes.isEmpty());
    }

    void noCheckWithoutServerAndKey_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("key");
        // Each row leaves out or spoils exactly one of the two settings; "key too short" is valid
        // base64 but only the first 16 bytes of the public key.
        QTest::newRow("no server") << false << m_keys.publicKeyText();
        QTest::newRow("no key") << true << QString();
        QTest::newRow("key not base64") << true << QStringLiteral("not a key");
        QTest::newRow("key too short")
            << true << QString::fromLatin1(m_keys.publicKey.left(16).toBase64());
    }

    void noCheckWithoutServerAndKey() {
        QFETCH(bool, server);
        QFETCH(QString, key);
        // Rewrites the ini that init wrote, with the server or key left out or spoiled as the row
        // asks.
        configure(server ? m_server->base() : QString(), key);
        // A newer version is routed, so a check that ran anyway would show up as a request and as
        // state 1.
        m_server->route(versionTarget(), {Response::ok("999999")});
        auto window = newWindow();
        TUpdateStatusPanel* panel = window->MainUpdate()->Panel();
        window->MainUpdate()->actCheckUpdate()->trigger();
        // The command returns without starting a check when the settings are incomplete.
        QVERIFY(!window->MainUpdate()->Checking());
        QCOMPARE(panel->Tag(), 0);
        QVERIFY(!panel->isEnabled());
        QVERIFY(!panel->Blinking());
        QCOMPARE(panel->Caption(), QString::fromUtf8("没有可用的升级包"));
        QTest::qWait(50); // a request made by mistake would reach the server now
        QVERIFY(m_server->requests().isEmpty());
    }

    void checkCommand() {
        // The first answer serves the start-up check, the second the one started by the command.
        m_server->route(versionTarget(), {Response::ok("261216"), Response::ok("261300")});
        auto window = newWindow();
        QVERIFY(waitForCheck(*window));
        TUpdateStatusPanel* panel = window->MainUpdate()->Panel();
        QCOMPARE(panel->Tag(), 0);

        QMenu* help = window->menuBar()->findChild<QMenu*>(QStringLiteral("miHelp"));
        QVERIFY(help);
        QAction* action = window->MainUpdate()->actCheckUpdate();
        QVERIFY(help->actions().contains(action));
        QCOMPARE(action->objectName(), QStringLiteral("actCheckUpdate"));
        QCOMPARE(action->text(), QString::fromUtf8("检查更新"));
        action->trigger();
        // Triggering switches the panel to retrieving at once, before any answer arrives.
        QCOMPARE(panel->Tag(), 2);
        QVERIFY(panel->isEnabled());
        QVERIFY(waitForCheck(*window));
        QCOMPARE(panel->Tag(), 1);
        QCOMPARE(panel->Caption(), QString::fromUtf8("请双击开始升级到 261300"));
        QCOMPARE(m_server->count(versionTarget()), 2);

        // Two checks at once: only the later one's answer counts, also when the earlier one's
        // comes last.
        Response held = Response::ok("261400");
        // A held response is kept back by the server until release() is called.
        held.mode = Response::Held;
        m_server->route(versionTarget(), {held, Response::ok("1")});
        action->trigger();
        // Waits until the third request has reached the server, so the held answer surely belongs
        // to the earlier check.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count(versionTarget()), 3, kWait);
        // The later check gets "1", which is older than 261216, so it ends in state 0.
        action->trigger();
        QSignalSpy finished(window->MainUpdate(), &TMainUpdate::CheckFinished);
        QVERIFY(finished.wait(kWait));
        QCOMPARE(panel->Tag(), 0);
        QVERIFY(window->MainUpdate()->Checking()); // the earlier one still waits
        // The held answer 261400 would be newer, yet the panel stays at state 0 with the no-update
        // caption.
        m_server->release();
        QTRY_VERIFY_WITH_TIMEOUT(!window->MainUpdate()->Checking(), kWait);
        // Four requests in all: start-up, the first command and the two overlapping checks.
        QCOMPARE(m_server->count(versionTarget()), 4);
        QCOMPARE(panel->Tag(), 0);
        QCOMPARE(panel->Caption(), QString::fromUtf8("没有可用的升级包"));
    }

    void captionsFollowTheLanguage() {
        m_server->route(versionTarget(), {Response::ok("261217")});
        auto window = newWindow();
        QVERIFY(waitForCheck(*window));
        TUpdateStatusPanel* panel = window->MainUpdate()->Panel();
        // Loading another dictionary re-captions the panel and the action without a new check, and
        // keeps the offered version in the text.
        data().LoadDictionary(programFolder() + QStringLiteral("/Languages/English.txt"));
        QCOMPARE(panel->Caption(), QStringLiteral("Double-click to update to 261217"));
        QCOMPARE(window->MainUpdate()->actCheckUpdate()->text(),
                 QStringLiteral("Check for updates"));
        // ShowState sets a state directly, so captions of states no server answer produced can be
        // checked too.
        window->MainUpdate()->ShowState(TUpdateStatusPanel::Retrieving);
        QCOMPARE(panel->Caption(), QStringLiteral("Retrieving the newest version..."));
        window->MainUpdate()->ShowState(TUpdateStatusPanel::NoUpdate);
        QCOMPARE(panel->Caption(), QStringLiteral("No update available"));
        // Switching back to Chinese re-captions the current state as well.
        data().LoadDictionary(programFolder() +
                              QStringLiteral("/Languages/Chinese(simplified).txt"));
        QCOMPARE(panel->Caption(), QString::fromUtf8("没有可用的升级包"));
    }

    void updateOnClose() {
        m_server->route(versionTarget(), {Response::ok("261217")});
        // The start-up check offers 261217 and the download serves the recording program with a
        // good signature.
        const QByteArray program = serveProgram();
        auto window = newWindow();
        QVERIFY(waitForCheck(*window));
        TUpdateStatusPanel* panel = window->MainUpdate()->Panel();
        QCOMPARE(panel->Tag(), 1);

        // The double click closes the window through the download window.
        QTest::mouseDClick(panel, Qt::LeftButton);
        // By the time the double click returns, the download has run to its end and the window is
        // hidden.
        QVERIFY(!window->isVisible());
        // The update flag is cleared again once the close has gone through.
        QVERIFY(!window->MainUpdate()->UpdateFlag());
        // Any box shown is a failure, and its text becomes the failure message.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
        // The update program was started with the tool's process id.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(record()),
                                  "/w:" + QByteArray::number(QCoreApplication::applicationPid()),
                                  kWait);
        QCOMPARE(readFile(target()), program);
        // The downloaded program is given the executable bit before it is started.
        QVERIFY(QFileInfo(target()).isExecutable());
        // The next start of the tool removes it.
        QCOMPARE(TGlobal::runPendingDeletions(), 1);
        QVERIFY(!QFileInfo::exists(target()));
        // Every request, version, program and signature alike, carries the server base as referer.
        for (const Request& r : m_server->requests())
            QCOMPARE(r.headers.value("referer"), m_server->base().toUtf8());
    }

    void failedDownloadKeepsTheToolOpen() {
        m_server->route(versionTarget(), {Response::ok("261217")});
        // The signature is made over different bytes, so every download fails its check.
        serveProgram(false);
        auto window = newWindow();
        QVERIFY(waitForCheck(*window));
        // The first retry question is answered Yes and the second No, so there is exactly one
        // retry.
        m_answers = {QMessageBox::Yes, QMessageBox::No};
        QTest::mouseDClick(window->MainUpdate()->Panel(), Qt::LeftButton);
        // A failed update leaves the window open and the flag cleared.
        QVERIFY(window->isVisible());
        QVERIFY(!window->MainUpdate()->UpdateFlag());
        // Asked twice (Yes, then No), each time after a signature that did not verify.
        QCOMPARE(m_boxes.size(), 2);
        for (const Box& box : m_boxes) {
            QCOMPARE(box.icon, QMessageBox::Question);
            QVERIFY(box.text.startsWith(QString::fromUtf8("下载失败，是否重试")));
            QVERIFY(box.text.contains(QString::fromUtf8("签名无效")));
        }
        // Two downloads: the first and the one retry.
        QCOMPARE(m_server->count(downloadTarget(kVersion)), 2);
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(!QFileInfo::exists(record()));
        // Partial files of the failed downloads are removed.
        QVERIFY(QDir(programFolder()).entryList({QStringLiteral("*.part")}).isEmpty());

        // A close without the flag afterwards closes the window without a download.
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(m_server->count(downloadTarget(kVersion)), 2);
    }

    void cancelHalfway() {
        m_server->route(versionTarget(), {Response::ok("261217")});
        // HalfThenStall sends half of the 300000 bytes and then stops, so the download cannot end
        // by itself and must be cancelled.
        const QByteArray program(300000, 'x');
        m_server->route(downloadTarget(kVersion), {Response::ok(program, Response::HalfThenStall)});
        m_server->route(signatureTarget(kVersion), {Response::ok(m_keys.sign(program))});
        auto window = newWindow();
        QVERIFY(waitForCheck(*window));

        // "取消" as soon as the window shows the sizes.
        QString seen;
        // Polls every 5 ms while the double click runs the modal download window; a '/' in the
        // label means the "(received/total)" text is showing.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* download = qobject_cast<TfmDownload*>(QApplication::activeModalWidget());
            if (!download || !download->LabelState()->text().contains(u'/'))
                return;
            seen = download->LabelState()->text();
            download->btnCancel()->click();
            watch.stop();
        });
        watch.start();
        QTest::mouseDClick(window->MainUpdate()->Panel(), Qt::LeftButton);

        QVERIFY(seen.startsWith(QString::fromUtf8("正在下载升级程序(")));
        // 300000 bytes / 1024 = 292.96875, shown as the total "292.97KB".
        QVERIFY2(seen.endsWith(QString::fromUtf8("/292.97KB)..")), qPrintable(seen));
        QVERIFY(window->isVisible());
        QVERIFY(!window->MainUpdate()->UpdateFlag());
        QVERIFY(m_boxes.isEmpty());
        // No signature was asked for: cancelling halfway stops before that step.
        QCOMPARE(m_server->count(signatureTarget(kVersion)), 0);
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(QDir(programFolder()).entryList({QStringLiteral("*.part")}).isEmpty());
    }

    void downloadWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("connecting");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("progress");
        // 1536 bytes is shown as 1.50KB on both sides once the whole file has arrived.
        QTest::newRow("Chinese") << "Chinese(simplified).txt" << QString::fromUtf8("下载")
                                 << QString::fromUtf8("正在连接..") << QString::fromUtf8("取消")
                                 << QString::fromUtf8("正在下载升级程序(1.50KB/1.50KB)..");
        QTest::newRow("English") << "English.txt"
                                 << "Download"
                                 << "Connecting.."
                                 << "Cancel"
                                 << "Downloading the update program (1.50KB/1.50KB)..";
    }

    void downloadWindow() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, connecting);
        QFETCH(QString, cancel);
        QFETCH(QString, progress);
        data().LoadDictionary(programFolder() + QStringLiteral("/Languages/") + language);
        QByteArray program = recordingProgram(record());
        // Fills the recording script up to exactly 1536 bytes ending in a line break; the script
        // must be shorter than 1535 bytes for this to work.
        program += QByteArray(1536 - program.size() - 1, '#') + "\n";
        m_server->route(downloadTarget(kVersion), {Response::ok(program)});
        m_server->route(signatureTarget(kVersion), {Response::ok(m_keys.sign(program))});

        // Used directly, without a main window, so its labels and bar can be read around exec.
        TfmDownload download(data());
        download.show();
        QCOMPARE(download.windowTitle(), caption);
        QCOMPARE(download.LabelState()->text(), connecting);
        QCOMPARE(download.btnCancel()->text(), cancel);
        // The window offers neither a close button nor a system menu, leaving Cancel as the only
        // way out.
        QVERIFY(!download.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!download.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        download.Start(QString::fromLatin1(kVersion));
        QStringList labels;
        // Thread() is only read after Start; the label is sampled at each progress signal so the
        // last text seen can be compared.
        connect(download.Thread(), &TDownloadThread::TransferProgress, this,
                [&] { labels.append(download.LabelState()->text()); });
        // Returns once the download has ended and the update program has been started.
        download.exec();

        QVERIFY(download.UpdateStarted());
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.last(), progress);
        // For a small file the bar counts in bytes: 1536 of 1536.
        QCOMPARE(download.ProgressBar()->maximum(), 1536);
        QCOMPARE(download.ProgressBar()->value(), 1536);
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(record()).isEmpty(), kWait);
        // The download thread is gone once the window has finished.
        QVERIFY(download.Thread() == nullptr);
    }

    void sizeTextsInTheWindow() {
        TfmDownload download(data());
        // 5 GiB is 5368709120 bytes, more than an int holds.
        download.ShowTransferStart(5 * 1073741824LL);
        download.ShowTransferProgress(512, 5 * 1073741824LL);
        QCOMPARE(download.LabelState()->text(),
                 QString::fromUtf8("正在下载升级程序(512B/5.00GB).."));
        // The bar counts in int: parts of a kilobyte for so large a file.
        QCOMPARE(download.ProgressBar()->maximum(), 5 * 1048576);
        download.ShowTransferProgress(2 * 1073741824LL, 5 * 1073741824LL);
        // 2 GiB is shown as 2097152 kilobytes.
        QCOMPARE(download.ProgressBar()->value(), 2 * 1048576);
        // A size of -1 means unknown; the total is then shown as "?".
        download.ShowTransferStart(-1);
        download.ShowTransferProgress(2621440, -1);
        // 2621440 bytes = 2.5 × 1048576, shown as 2.50MB.
        QCOMPARE(download.LabelState()->text(), QString::fromUtf8("正在下载升级程序(2.50MB/?).."));
    }
};

// QTEST_MAIN creates a QApplication, which the windows and dialogs need.
QTEST_MAIN(TstMainUpdate)
#include "tst_mainupdate.moc"
