/*
 * Runs one version query on the thread: the answer is reset to "0", the server's version address
 * is asked through a size-limited text request when a server is configured and no stop is pending,
 * and Checked is emitted with the final value.
 */
#include "checkupdatethread.h"

#include "updatehttp.h"

namespace {

// A version text is short: a longer answer is not one.
constexpr qint64 kMaxAnswer = 256;

} // namespace

TCheckUpdateThread::TCheckUpdateThread(TUpdateServer server, QObject* parent)
    : TUpdateThread(parent), m_server(std::move(server)) {}

void TCheckUpdateThread::run() {
    m_version = QStringLiteral("0");
    if (!m_server.base.isEmpty() && !stopRequested()) {
        Client client(*this, m_server.referer());
        QByteArray body;
        QString error;
        if (client.http().getText(m_server.versionUrl(), body, kMaxAnswer, error))
            m_version = QString::fromUtf8(body).trimmed();
    }
    emit Checked(m_version);
}
