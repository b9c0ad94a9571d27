/*
 * Ties the project's undo stack and modified flag to a single-shot timer. A change while the
 * project is modified marks a copy as pending and starts the timer unless it is already running.
 * The timeout calls writeNow. The flag turning false calls projectClean, which drops the pending
 * state and the stored copy.
 */
#include "autorecovery.h"

#include "base/errors.h"
#include "setupdata.h"

#include <QBuffer>
#include <QDateTime>

TAutoRecovery::TAutoRecovery(TSetupData& data, TRecoveryStore& store, QObject* parent)
    : QObject(parent), m_data(data), m_store(store) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { writeNow(); });
    connect(&m_data.UndoStack(), &TUndoStack::changed, this, [this] { changed(); });
    connect(&m_data, &TSetupData::OnModifiedChanged, this, [this] {
        if (m_data.Modified())
            changed();
        else
            projectClean();
    });
}

void TAutoRecovery::changed() {
    if (!m_data.Modified())
        return;
    m_pending = true;
    if (!m_timer.isActive())
        m_timer.start();
}

void TAutoRecovery::writeNow() {
    m_timer.stop();
    if (!m_pending || !m_data.Modified())
        return;
    // Cleared before saving, so a failed write is not tried again until the next change.
    m_pending = false;
    try {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        m_data.SaveCopyToStream(buffer);
        m_store.write(buffer.data(), originalPath ? originalPath() : QString(),
                      QDateTime::currentDateTimeUtc());
    } catch (const EVexorError& e) {
        if (onError)
            onError(e.message());
    } catch (const std::exception& e) {
        if (onError)
            onError(QString::fromLocal8Bit(e.what()));
    }
}

void TAutoRecovery::projectClean() {
    m_timer.stop();
    m_pending = false;
    m_store.remove();
}
