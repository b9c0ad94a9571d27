/*
 * Drives the update download window. Start builds the parameters and a TDownloadThread, whose
 * progress signals update the label and bar. Its retry questions and messages use blocking queued
 * connections, so the thread waits for the user. When the thread ends, finalStep runs on the main
 * thread: it deletes the thread, starts the downloaded program on success, and closes the window.
 * Cancel, Escape and closing all go through stopRunning, which only asks the thread to stop, so
 * the window stays open until finalStep.
 */
#include "fmdownload.h"

#include "messages.h"

#include "base/errors.h"
#include "project/dictionary.h"
#include "project/setupdata.h"
#include "update/downloadsizetext.h"
#include "update/updatetarget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>
#include <exception>

TfmDownload::TfmDownload(TSetupData& data, QWidget* parent) : TfmCommonForm(parent), m_data(data) {
    setObjectName(QStringLiteral("fmDownload"));
    setWindowTitle(QString::fromUtf8("下载"));
    // No title bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_labelState = new QLabel(QString::fromUtf8("正在连接.."), this);
    m_labelState->setObjectName(QStringLiteral("LabelState"));
    m_labelState->setFixedWidth(360);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelState);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Cancel goes through close(), so it takes the same stop path as a close request.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TfmDownload::~TfmDownload() {
    if (m_thread) {
        // Disconnected first, so the thread's finished signal cannot reach finalStep while the
        // window is being destroyed.
        m_thread->disconnect(this);
        delete m_thread; // asks it to stop and waits
    }
}

QString TfmDownload::text(const char* key, const char* def) const {
    return m_data.GetText(QString::fromLatin1(key), QString::fromUtf8(def));
}

void TfmDownload::Start(const QString& version) {
    TDownloadParams params;
    // The server comes from the version file named in the settings, with the project's dictionary.
    // The target is the program folder.
    params.server =
        TUpdateServer::fromVersionFile(m_data.Settings().versionFileName(), &m_data.Dictionary());
    params.version = version;
    params.programFolder = m_data.Settings().programFolder();
    Start(std::move(params));
}

void TfmDownload::Start(TDownloadParams params) {
    // A second Start while a thread exists is ignored.
    if (m_thread)
        return;
    // Without a supplied lookup, texts come from the project's GetText with the given default.
    if (!params.text)
        params.text = [this](const QString& key, const QString& def) {
            return m_data.GetText(key, def);
        };
    m_finished = false;
    m_thread = new TDownloadThread(std::move(params));
    connect(m_thread, &TDownloadThread::TransferStarted, this,
            [this](qint64 total) { ShowTransferStart(total); });
    connect(m_thread, &TDownloadThread::TransferProgress, this,
            [this](qint64 received, qint64 total) {
                // After a stop request the label stays as it is until the window closes.
                if (m_thread && !m_thread->stopRequested())
                    ShowTransferProgress(received, total);
            });
    // The thread waits for the answer and for the message to be closed.
    connect(m_thread, &TDownloadThread::RetryQuestion, this, &TfmDownload::retryQuestion,
            Qt::BlockingQueuedConnection);
    connect(m_thread, &TDownloadThread::Message, this, &TfmDownload::message,
            Qt::BlockingQueuedConnection);
    connect(m_thread, &QThread::finished, this, &TfmDownload::finalStep);
    m_thread->start();
}

void TfmDownload::ShowTransferStart(qint64 total) {
    m_labelState->setText(text("DownloadingUpdate", "正在下载升级程序.."));
    // The part size grows by 1024 until the total fits an int. For example, 5,000,000,000 bytes is
    // over INT_MAX, so the part becomes 1024 and the range 4,882,812. A total of -1 keeps the part
    // at 1.
    m_bytesPerPart = 1;
    while (total / m_bytesPerPart > INT_MAX)
        m_bytesPerPart *= 1024;
    if (total < 0)
        m_progressBar->setRange(0, 0); // size unknown: a busy bar
    else
        m_progressBar->setRange(0, int(total / m_bytesPerPart));
    m_progressBar->setValue(0);
}

void TfmDownload::ShowTransferProgress(qint64 received, qint64 total) {
    m_labelState->setText(TDictionary::replaceTokens(
        text("DownloadingUpdateSize", "正在下载升级程序(<RECEIVED>/<TOTAL>).."),
        {{u"<RECEIVED>", DownloadSizeText(received)},
         {u"<TOTAL>", total < 0 ? QStringLiteral("?") : DownloadSizeText(total)}}));
    // With an unknown total, the busy bar is left as it is. The received count is capped at the
    // total, so the value never passes the maximum.
    if (total >= 0)
        m_progressBar->setValue(int(std::min(received, total) / m_bytesPerPart));
}

// Runs on the main thread while the thread waits. The answer is written through the thread's
// `retry` pointer. After a stop request the answer is no without asking.
void TfmDownload::retryQuestion(const QString& question, bool* retry) {
    *retry = !(m_thread && m_thread->stopRequested()) &&
             Messages::Ask(this, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    // On a retry the label and bar go back to the connecting state. The 0..100 range also ends a
    // busy bar.
    if (*retry) {
        m_labelState->setText(text("TfmDownload.LabelState", "正在连接.."));
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(0);
    }
}

void TfmDownload::message(const QString& message) {
    Messages::ShowError(this, message);
}

void TfmDownload::finalStep() {
    if (!m_thread)
        return;
    // A stop request counts as failure even if the transfer completed.
    const bool success = m_thread->Success() && !m_thread->stopRequested();
    // Read before the thread is deleted.
    const QString program = m_thread->FileName();
    // The QPointer becomes null, so stopRunning and Start see no thread afterwards.
    delete m_thread; // finished: nothing to wait for
    if (success) {
        try {
            // A failure to start the program is shown as an error, and the window then closes as
            // rejected.
            UpdateTarget::start(program);
            m_updateStarted = true;
        } catch (const std::exception& e) {
            Messages::ShowError(this, QString::fromUtf8(e.what()));
        }
    }
    m_finished = true;
    done(m_updateStarted ? QDialog::Accepted : QDialog::Rejected);
}

bool TfmDownload::stopRunning() {
    // False when there is no thread or the final step has run, which lets reject and close proceed
    // normally.
    if (!m_thread || m_finished)
        return false;
    // The window closes in the thread's final step.
    m_thread->requestStop();
    // Disabled, because the stop is already requested and the window closes only from finalStep.
    m_btnCancel->setEnabled(false);
    return true;
}

void TfmDownload::reject() {
    // Escape: as "取消".
    if (!stopRunning())
        TfmCommonForm::reject();
}

void TfmDownload::closeEvent(QCloseEvent* event) {
    if (stopRunning()) {
        event->ignore();
        return;
    }
    TfmCommonForm::closeEvent(event);
}

void TfmDownload::showEvent(QShowEvent* event) {
    TfmCommonForm::showEvent(event);
    // Centred on the window's screen, or on the primary screen when it has none. For example, an
    // available area of 1920×1040 with a 380×120 window moves it to (770, 460).
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
