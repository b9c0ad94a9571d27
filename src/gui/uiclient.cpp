/*
 * Binds one form or frame to a look master and applies the master's font and window colour to it.
 * It applies either at once or, while loading, later through an event filter on the owner that
 * waits for the owner's first polish or show. The client is a child of its owner and is found
 * again by its fixed object name. Its registration with the master always follows m_master.
 */
#include "uiclient.h"

#include "uimaster.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {
const QString kClientName = QStringLiteral("UIClient1");
} // namespace

TUIClient::TUIClient(QWidget* owner) : QObject(owner) {
    setObjectName(kClientName);
}

// Unregistering keeps the master from holding a pointer to a destroyed client.
TUIClient::~TUIClient() {
    if (m_master)
        m_master->unregisterClient(this);
}

QWidget* TUIClient::owner() const {
    return qobject_cast<QWidget*>(parent());
}

void TUIClient::bind(TUIMaster* master) {
    // Binding to the same master again does nothing, so a client is never registered twice with
    // one master.
    if (m_master == master)
        return;
    if (m_master)
        m_master->unregisterClient(this);
    m_master = master;
    if (m_master)
        m_master->registerClient(this);
}

void TUIClient::setMaster(TUIMaster* master) {
    bind(master);
    // Any deferred application still pending is cancelled, and its filter removed, before applying
    // at once.
    if (m_loading) {
        m_loading = false;
        if (QWidget* w = owner())
            w->removeEventFilter(this);
    }
    apply();
}

void TUIClient::setMasterOnLoad(TUIMaster* master) {
    bind(master);
    // A second call while already loading does not install the filter again.
    if (!m_loading) {
        m_loading = true;
        if (QWidget* w = owner())
            w->installEventFilter(this);
    }
}

void TUIClient::loaded() {
    if (!m_loading)
        return;
    m_loading = false;
    if (QWidget* w = owner())
        w->removeEventFilter(this);
    apply();
}

void TUIClient::apply() {
    QWidget* w = owner();
    // While loading, apply() does nothing; loaded() clears the flag first, so its own apply() call
    // goes through.
    if (!m_master || !w || m_loading)
        return;
    w->setFont(m_master->font());
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, m_master->color());
    w->setPalette(palette);
    emit m_master->OnLoaded(w);
}

bool TUIClient::eventFilter(QObject* watched, QEvent* event) {
    // Polish and Show may both arrive. The first one clears m_loading and removes the filter, so
    // later events change nothing.
    if (m_loading && watched == parent() &&
        (event->type() == QEvent::Polish || event->type() == QEvent::Show))
        loaded();
    return QObject::eventFilter(watched, event);
}

TUIClient* TUIClient::clientOf(const QWidget* owner) {
    if (!owner)
        return nullptr;
    return owner->findChild<TUIClient*>(kClientName, Qt::FindDirectChildrenOnly);
}

TUIClient* TUIClient::attach(QWidget* owner, TUIMaster* master) {
    TUIClient* client = clientOf(owner);
    // Reusing an existing client keeps a single client per owner.
    if (!client)
        client = new TUIClient(owner);
    client->setMasterOnLoad(master);
    return client;
}
