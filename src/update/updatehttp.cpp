/*
 * get() is the single transfer routine: it checks the scheme, builds the request, runs a local
 * QEventLoop until the reply finishes, and passes each arriving piece to a sink callback.
 * getText() and getInto() supply the two sinks. One collects a bounded body in memory; the other
 * streams to a device with progress reports and a length check. m_reply holds the running reply so
 * that stop(), queued onto this object's thread, can abort it from inside that loop.
 */
#include "updatehttp.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The upper bound on redirects followed per request; going beyond it fails the request.
constexpr int kMaxRedirects = 10;

QString stoppedText() {
    return QStringLiteral("Operation canceled");
}

} // namespace

TUpdateHttp::TUpdateHttp(QByteArray referer, const std::atomic<bool>* stop, QObject* parent)
    : QObject(parent), m_referer(std::move(referer)), m_stop(stop),
      m_manager(new QNetworkAccessManager(this)) {}

TUpdateHttp::~TUpdateHttp() = default;

void TUpdateHttp::stop() {
    // Runs on the object's own thread, inside the running transfer's event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call may run after the transfer has already ended; m_reply is null then,
            // and nothing happens.
            if (m_reply && stopRequested())
                m_reply->abort();
        },
        Qt::QueuedConnection);
}

bool TUpdateHttp::get(const QUrl& url, const std::function<bool(QNetworkReply&, QString&)>& sink,
                      QString& error) {
    error.clear();
    const QString scheme = url.scheme().toLower();
    // Rejected before any request is made, so an empty or non-web address fails with a message and
    // no network activity.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        error = QStringLiteral("Not an http or https address: ") + url.toString();
        return false;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Referer", m_referer);
    // http -> http, http -> https and https -> https only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // The transfer timeout counts idle time rather than total duration, so a slow but steady
    // download is not cut off.
    request.setTransferTimeout(m_transferTimeout);
    // Bypasses any cache, so an old version text or program is never served from it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    QString sinkError;
    bool sinkFailed = false;
    QEventLoop loop;
    // Once the sink refuses, the reply is aborted and later readyRead deliveries are ignored, so
    // the sink is not called again.
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (sinkFailed)
            return;
        if (!sink(*reply, sinkError)) {
            sinkFailed = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A stop requested before the transfer began aborts it at once; the isFinished check then
    // skips the loop if the reply has already ended.
    if (stopRequested())
        reply->abort();
    if (!reply->isFinished())
        loop.exec();
    // Cleared before the reply is examined, so a late stop() cannot reach a reply that is about to
    // be released.
    m_reply = nullptr;

    // What is left after the last readyRead.
    if (!sinkFailed && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0 &&
        !sink(*reply, sinkError))
        sinkFailed = true;
    // The failure reason is chosen in this order: sink error, stop, network error, non-2xx status.
    // E.g. a 404 with no transport error ends as "HTTP status 404 from …", and a missing status
    // reads as 0 and also fails.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (sinkFailed)
        error = sinkError;
    else if (stopRequested())
        error = stoppedText();
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (status < 200 || status > 299)
        error = QStringLiteral("HTTP status %1 from %2").arg(status).arg(reply->url().toString());
    // The local loop has ended, so the reply is freed the next time this thread processes events.
    reply->deleteLater();
    // Success is just an empty error text, so every failure branch above must set a non-empty
    // reason.
    return error.isEmpty();
}

bool TUpdateHttp::getText(const QUrl& url, QByteArray& body, qint64 maxBytes, QString& error) {
    body.clear();
    return get(
        url,
        [&](QNetworkReply& reply, QString& why) {
            // The limit is checked after appending, so the answer that fails can be a whole piece
            // longer than maxBytes; e.g. with a limit of 256, a first piece of 300 bytes fails at
            // once.
            body += reply.readAll();
            if (body.size() <= maxBytes)
                return true;
            why = QStringLiteral("The answer of %1 is longer than %2 bytes")
                      .arg(url.toString())
                      .arg(maxBytes);
            return false;
        },
        error);
}

bool TUpdateHttp::getInto(const QUrl& url, QIODevice& out, const Progress& progress,
                          QString& error) {
    qint64 received = 0;
    qint64 total = -1;
    const bool ok = get(
        url,
        [&](QNetworkReply& reply, QString& why) {
            const QByteArray piece = reply.readAll();
            if (out.write(piece) != piece.size()) {
                why = out.errorString();
                return false;
            }
            received += piece.size();
            const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
            // Content-Length is re-read at each piece and stays -1 when the server sent none,
            // which disables the length check below.
            total = length.isValid() ? length.toLongLong() : -1;
            if (progress && !progress(received, total)) {
                why = stoppedText();
                return false;
            }
            if (stopRequested()) {
                why = stoppedText();
                return false;
            }
            return true;
        },
        error);
    // Never a partial body taken for the whole.
    if (ok && total >= 0 && received != total) {
        // A body that ended early without any transport error still fails; e.g. 900 of 1000 bytes
        // gives "900 of 1000 bytes received from …".
        error = QStringLiteral("%1 of %2 bytes received from %3")
                    .arg(received)
                    .arg(total)
                    .arg(url.toString());
        return false;
    }
    return ok;
}
