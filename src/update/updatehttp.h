#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Blocking HTTP GET requests of the update check and download, for a worker thread: each call
// runs its own event loop until the transfer ends. Plain HTTP and HTTPS; redirects are followed
// within the same scheme or from http to https (never from https to http, never to another
// scheme); every request carries the Referer header. A transfer that receives nothing for the
// transfer timeout fails. Create and use the object on one thread; stop() may be called from
// any thread while the object lives.
class TUpdateHttp : public QObject {
    Q_OBJECT

public:
    // `stop` (may be null) is read when a transfer starts and at each progress report: once
    // it is true the transfer is broken off and fails.
    TUpdateHttp(QByteArray referer, const std::atomic<bool>* stop, QObject* parent = nullptr);
    ~TUpdateHttp() override;

    // Milliseconds without any byte received after which a transfer fails (default 30000).
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }

    // GET into memory; fails when the body is longer than `maxBytes`. True on an answer with a
    // 2xx status; else false with the reason in `error`.
    bool getText(const QUrl& url, QByteArray& body, qint64 maxBytes, QString& error);

    // Called with the bytes received so far and the total (-1 when the server did not say),
    // after each piece of the body has been written; false breaks the transfer off.
    using Progress = std::function<bool(qint64 received, qint64 total)>;
    // GET with the body written to `out`. True when the whole body was written; else false with
    // the reason in `error`.
    bool getInto(const QUrl& url, QIODevice& out, const Progress& progress, QString& error);

    // From any thread: breaks a running transfer off when the stop flag is set (the stop flag
    // itself is read when the next transfer starts).
    void stop();

private:
    // One GET; `sink` takes each piece of the body and returns false to break off (with the
    // reason in `error`).
    bool get(const QUrl& url, const std::function<bool(QNetworkReply&, QString&)>& sink,
             QString& error);
    bool stopRequested() const { return m_stop && m_stop->load(); }

    QByteArray m_referer;
    const std::atomic<bool>* m_stop;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    int m_transferTimeout = 30000;
};
