#pragma once

#include "recoverystore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TSetupData;

// Keeps a recovery copy of the open project while it has unsaved changes: after a change, at
// most once per interval (two minutes by default), the project is saved into the store; when the
// project is saved or closed unmodified the copy goes. Write errors are reported to `onError`
// (the program goes on without a copy).
class TAutoRecovery : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultInterval = 2 * 60 * 1000;

    TAutoRecovery(TSetupData& data, TRecoveryStore& store, QObject* parent = nullptr);

    // Path of the project's file (empty for a new project), written into the copy.
    std::function<QString()> originalPath;
    std::function<void(const QString& message)> onError;

    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    int interval() const { return m_timer.interval(); }
    // Writes the copy now when the project has unsaved changes not yet in it.
    void writeNow();
    // The project was saved, closed or replaced: no copy is needed until the next change.
    void projectClean();

private:
    void changed();

    TSetupData& m_data;
    TRecoveryStore& m_store;
    QTimer m_timer;
    bool m_pending = false;
};
