#pragma once

#include "updateserver.h"
#include "updatethread.h"

#include "base/textlookup.h"

#include <QString>

struct TDownloadParams {
    TUpdateServer server;
    // The running tool's version, sent with the download request as it is.
    QString version;
    // Where the update program goes when a file can be created there, else `fallbackFolder`
    // (empty: the user data folder, $XDG_DATA_HOME/vexor).
    QString programFolder;
    QString fallbackFolder;
    // Texts of the messages and questions.
    TTextLookup text;
};

// Downloads the update program on a thread of its own.
//
// The program is written to a temporary file beside its final place (UpdateTarget::folder,
// readable only by the user, not executable). Each attempt empties the file, downloads the
// program into it and then its detached signature; the attempt succeeds only when the whole
// body arrived and the signature verifies against the configured public key. A failed attempt
// asks RetryQuestion (unless a stop was requested): yes tries again, no ends. After success
// the file is made executable and renamed to "vexor-update" (replacing an older one), which is
// listed for deletion at the next start of the tool; after a failure nothing of it is left.
//
// Signals are emitted from the thread. RetryQuestion and Message must be connected with
// Qt::BlockingQueuedConnection to a receiver on the main thread (the thread waits for the
// answer); unconnected, a failed attempt is not repeated. The final step (starting the
// program) is the receiver's, on QThread::finished.
class TDownloadThread : public TUpdateThread {
    Q_OBJECT

public:
    explicit TDownloadThread(TDownloadParams params, QObject* parent = nullptr);

    // After the thread has finished: whether a checked program is ready, and its path.
    bool Success() const { return m_success; }
    const QString& FileName() const { return m_fileName; }
    // The last attempt's byte counts (total -1 when the server did not say).
    qint64 Total() const { return m_total.load(); }
    qint64 Received() const { return m_received.load(); }
    // Attempts made so far.
    int Attempts() const { return m_attempts.load(); }

signals:
    // The first bytes of an attempt's transfer have arrived.
    void TransferStarted(qint64 total);
    void TransferProgress(qint64 received, qint64 total);
    // A failed attempt: `text` is the question with the reason; set *retry to try again.
    void RetryQuestion(const QString& text, bool* retry);
    // A message to show before the thread ends (an update program still running, a file that
    // cannot be written).
    void Message(const QString& text);

protected:
    void run() override;

private:
    bool attempt(TUpdateHttp& http, class QFile& file, QString& reason);
    QString text(const char* key, const char* def) const;

    TDownloadParams m_params;
    bool m_success = false;
    QString m_fileName;
    std::atomic<qint64> m_total{-1};
    std::atomic<qint64> m_received{0};
    std::atomic<int> m_attempts{0};
};
