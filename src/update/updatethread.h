#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>

class TUpdateHttp;

// The common part of the update check's and the download's threads: a stop request that
// breaks the running transfer off at once, from any thread.
class TUpdateThread : public QThread {
    Q_OBJECT

public:
    using QThread::QThread;
    // Asks to stop, waits for the end.
    ~TUpdateThread() override;

    // Asks the thread to stop: the running transfer ends as a failure and nothing more is
    // asked or tried. Any thread.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

protected:
    // The thread's HTTP client, registered for requestStop() while it lives (run() only).
    class Client {
    public:
        explicit Client(TUpdateThread& thread, const QByteArray& referer);
        ~Client();
        TUpdateHttp& http() { return *m_http; }

    private:
        TUpdateThread& m_thread;
        TUpdateHttp* m_http;
    };

private:
    std::atomic<bool> m_stop{false};
    QMutex m_mutex;
    TUpdateHttp* m_http = nullptr; // guarded by m_mutex
};
