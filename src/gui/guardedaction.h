#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Handlers that cannot break the event loop. Every menu entry, action and signal handler that
// runs a user command goes through these: an error the command throws (EVexorError or any
// standard exception) is handed to an error sink (an error box, the tree's error display) and
// never leaves the slot.
namespace GuardedAction {

// Shows or records an error message. An empty sink writes the message to the log.
using ErrorSink = std::function<void(const QString& message)>;

// Runs `handler`; an error it throws goes to `onError`. False when it threw.
bool run(const std::function<void()>& handler, const ErrorSink& onError);

// Runs `handler` guarded whenever `action` is triggered, while `context` lives.
void connect(QAction* action, const QObject* context, std::function<void()> handler,
             ErrorSink onError);

// Adds an entry named `objectName` to `menu` whose click runs `handler` guarded. The menu owns
// the entry. A null menu adds nothing (returns null).
QAction* addEntry(QMenu* menu, const QString& objectName, const QString& text,
                  std::function<void()> handler, ErrorSink onError, const QIcon& icon = {});

// Adds a submenu named `objectName` to `menu`, owned by it, before `before` (null: at the end).
QMenu* addSubmenu(QMenu* menu, const QString& objectName, const QString& text,
                  const QIcon& icon = {}, QAction* before = nullptr);

} // namespace GuardedAction
