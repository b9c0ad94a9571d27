#pragma once

#include "updateserver.h"
#include "updatethread.h"

#include <QString>

// Asks the update server for the newest version on a thread of its own. The answer is the
// response body (blanks and line ends around it removed); any failure gives "0". Checked() is
// emitted from the thread when the answer is known; connect it (queued) to a receiver on the
// main thread. The starter usually lets the thread free itself (finished -> deleteLater).
class TCheckUpdateThread : public TUpdateThread {
    Q_OBJECT

public:
    explicit TCheckUpdateThread(TUpdateServer server, QObject* parent = nullptr);

    // The answer once the thread has finished.
    QString Version() const { return m_version; }

signals:
    void Checked(const QString& version);

protected:
    void run() override;

private:
    TUpdateServer m_server;
    QString m_version;
};
