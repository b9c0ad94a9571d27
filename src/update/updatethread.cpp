/*
 * Lets requestStop() reach the live transfer: Client registers its HTTP client with the thread,
 * under the mutex, for as long as it lives.
 */
#include "updatethread.h"

#include "updatehttp.h"

TUpdateThread::~TUpdateThread() {
    requestStop();
    wait();
}

void TUpdateThread::requestStop() {
    m_stop.store(true);
    const QMutexLocker lock(&m_mutex);
    if (m_http)
        m_http->stop();
}

TUpdateThread::Client::Client(TUpdateThread& thread, const QByteArray& referer)
    : m_thread(thread), m_http(new TUpdateHttp(referer, &thread.m_stop)) {
    const QMutexLocker lock(&m_thread.m_mutex);
    m_thread.m_http = m_http;
}

TUpdateThread::Client::~Client() {
    {
        // Unregistered before the delete, so a concurrent requestStop() never calls stop() on a
        // freed client.
        const QMutexLocker lock(&m_thread.m_mutex);
        m_thread.m_http = nullptr;
    }
    delete m_http;
}
