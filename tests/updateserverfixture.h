#pragma once

// A small HTTP server on 127.0.0.1 for the update tests, run by the test's own event loop
// (requests come from the update threads): each request target ("/BetaUpdate.asp?command=...")
// is answered from a list of responses taken in turn (the last one repeats), and every request
// is recorded with its headers. Also: the signing key pair of the update programs, made with
// libsodium for each test run.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sodium.h>

#include <utility>

namespace UpdateServerFixture {

struct Response {
    enum Mode {
        Whole,         // the whole body, then the connection is closed
        HalfThenStall, // half the body (Content-Length of the whole), then nothing more
        HalfThenClose, // half the body (Content-Length of the whole), then the connection closes
        Held,          // nothing until release(), then the whole answer
    };
    int status = 200;
    QByteArray body;
    Mode mode = Whole;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Response ok(const QByteArray& body, Mode mode = Whole) {
        Response r;
        r.body = body;
        r.mode = mode;
        return r;
    }
    static Response error(int status) {
        Response r;
        r.status = status;
        r.body = "failed";
        return r;
    }
    static Response redirect(const QByteArray& location, int status = 302) {
        Response r;
        r.status = status;
        r.headers.append({"Location", location});
        return r;
    }
};

struct Request {
    QByteArray target;                    // path and query
    QMap<QByteArray, QByteArray> headers; // lower-case names
};

class Server : public QObject {
public:
    Server() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen() { return m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    // Responses to a request target, in turn.
    void route(const QByteArray& target, QList<Response> responses) {
        m_routes[target] = std::move(responses);
        m_served[target] = 0;
    }
    // Sends the held answers.
    void release() {
        const auto held = std::exchange(m_held, {});
        for (const auto& [socket, response] : held)
            if (socket)
                send(socket, response);
    }
    const QList<Request>& requests() const { return m_requests; }
    int count(const QByteArray& target) const {
        int n = 0;
        for (const Request& r : m_requests)
            n += r.target == target;
        return n;
    }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        m_requests.append(request);
        answer(socket, request.target);
    }

    void answer(QTcpSocket* socket, const QByteArray& target) {
        Response response = Response::error(404);
        if (m_routes.contains(target)) {
            const QList<Response>& list = m_routes[target];
            int& served = m_served[target];
            response = list.value(std::min<qsizetype>(served, list.size() - 1));
            ++served;
        }
        if (response.mode == Response::Held) {
            response.mode = Response::Whole;
            m_held.append({QPointer<QTcpSocket>(socket), response});
            return;
        }
        send(socket, response);
    }

    void send(QTcpSocket* socket, const Response& response) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const auto& h : response.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "\r\n";
        socket->write(head);
        if (response.mode == Response::Whole) {
            socket->write(response.body);
            socket->disconnectFromHost();
            return;
        }
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        if (response.mode == Response::HalfThenClose)
            socket->disconnectFromHost();
        // HalfThenStall: the socket stays open until the client goes or the server ends.
    }

    QTcpServer m_server;
    QHash<QByteArray, QList<Response>> m_routes;
    QHash<QByteArray, int> m_served;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<QPair<QPointer<QTcpSocket>, Response>> m_held;
};

// Requests to the loopback server go straight to it, whatever proxy the environment names.
inline void noProxy() {
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// A signing key pair made for the test run.
struct KeyPair {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    KeyPair() {
        if (sodium_init() >= 0)
            crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                                reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QString publicKeyText() const { return QString::fromLatin1(publicKey.toBase64()); }
    QByteArray sign(const QByteArray& message) const {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// A shell script that writes its arguments into `record` (the update program of the tests).
inline QByteArray recordingProgram(const QString& record) {
    return "#!/bin/sh\nprintf '%s' \"$*\" > '" + record.toUtf8() + "'\n";
}

// The request targets of the update server for the local version `version`.
inline QByteArray versionTarget() {
    return "/BetaUpdate.asp?command=Version";
}
inline QByteArray downloadTarget(const QByteArray& version) {
    return "/BetaUpdate.asp?command=Download&version=" + version;
}
inline QByteArray signatureTarget(const QByteArray& version) {
    return "/BetaUpdate.asp?command=Signature&version=" + version;
}

} // namespace UpdateServerFixture
