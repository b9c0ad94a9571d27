/*
 * Runs command handlers so that no exception reaches Qt's event loop. run() catches the error,
 * turns it into a message and hands it to a sink, or to the log when there is no sink. connect()
 * and addEntry() build on run() to wire up menu actions whose clicks go through it, and
 * addSubmenu() places submenus beside those entries.
 */
#include "guardedaction.h"

#include "base/errors.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace GuardedAction {

bool run(const std::function<void()>& handler, const ErrorSink& onError) {
    QString message;
    try {
        handler();
        return true;
    } catch (const EVexorError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // With no sink the message only goes to the log, and the call still reports failure.
    if (!onError) {
        qWarning("%s", qPrintable(message));
        return false;
    }
    // The sink itself must not throw into Qt either.
    try {
        onError(message);
    } catch (...) {
        qWarning("%s", qPrintable(message));
    }
    return false;
}

void connect(QAction* action, const QObject* context, std::function<void()> handler,
             ErrorSink onError) {
    if (!action)
        return;
    // Qt drops the connection when `context` is destroyed, so the handler never runs against a
    // dead context.
    QObject::connect(action, &QAction::triggered, context,
                     [handler = std::move(handler), onError = std::move(onError)] {
                         // Local copies: nothing of this functor is touched after the handler
                         // ran, even if the handler ended up destroying the action.
                         const auto h = handler;
                         const auto sink = onError;
                         run(h, sink);
                     });
}

QAction* addEntry(QMenu* menu, const QString& objectName, const QString& text,
                  std::function<void()> handler, ErrorSink onError, const QIcon& icon) {
    if (!menu)
        return nullptr;
    QAction* entry = icon.isNull() ? menu->addAction(text) : menu->addAction(icon, text);
    entry->setObjectName(objectName);
    // The entry is its own context, so the connection ends together with the entry.
    connect(entry, entry, std::move(handler), std::move(onError));
    return entry;
}

QMenu* addSubmenu(QMenu* menu, const QString& objectName, const QString& text, const QIcon& icon,
                  QAction* before) {
    if (!menu)
        return nullptr;
    QMenu* sub = menu->addMenu(icon, text); // owned by `menu`
    sub->setObjectName(objectName);
    if (before) {
        // addMenu() always appends, so the submenu's action is taken out and reinserted to move it
        // in front of `before`.
        menu->removeAction(sub->menuAction());
        menu->insertAction(before, sub->menuAction());
    }
    return sub;
}

} // namespace GuardedAction
