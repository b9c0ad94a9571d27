/*
 * Every box goes through StandardPrompts with an icon, the buttons and the button that closing the
 * box counts as. RunCommand wraps a command in GuardedAction so that an error it raises ends in an
 * error box over the given parent.
 */
#include "messages.h"

#include "base/errors.h"
#include "gui/guardedaction.h"
#include "gui/guiservices.h"
#include "gui/standardprompts.h"

#include <exception>

namespace {

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& message,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton escape) {
    return StandardPrompts::message(parent, icon, message, buttons, escape);
}

} // namespace

namespace Messages {

QString Title() {
    return StandardPrompts::title();
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                QMessageBox::StandardButtons buttons) {
    // Example: Yes|No|Cancel makes closing the box answer Cancel; Yes|No makes it answer No.
    const QMessageBox::StandardButton escape =
        buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    return show(parent, QMessageBox::Question, text, buttons, escape);
}

void ShowError(QWidget* parent, const QString& text) {
    // The single Ok button is also the answer when the box is closed.
    show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInfo(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowWarning(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
    // The result is GuardedAction's: true when the command ran without error.
    return GuardedAction::run(command,
                              [parent](const QString& message) { ShowError(parent, message); });
}

void SetResponder(Responder r) {
    // Stored in the current services, so it lasts until another responder or an empty function is
    // set.
    GuiServices::current().messageResponder = std::move(r);
}

} // namespace Messages
