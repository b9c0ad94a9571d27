#include "messages.h"

#include "base/errors.h"
#include "gui/guardedaction.h"
#include "gui/guiservices.h"

#include <QPushButton>

#include <exception>

namespace {

QString text(const QString& key, const QString& def) {
    return lookupText(GuiServices::current().messageText, key, def);
}

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& message,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton escape) {
    if (const auto responder = GuiServices::current().messageResponder)
        return responder(icon, message, buttons);
    QMessageBox box(icon, Messages::Title(), message, buttons, parent);
    const struct {
        QMessageBox::StandardButton button;
        const char* key;
        const char* def;
    } names[] = {{QMessageBox::Ok, "MsgButtonOK", "确定"},
                 {QMessageBox::Yes, "MsgButtonYes", "是(&Y)"},
                 {QMessageBox::No, "MsgButtonNo", "否(&N)"},
                 {QMessageBox::Cancel, "MsgButtonCancel", "取消"}};
    for (const auto& n : names)
        if (QAbstractButton* b = box.button(n.button))
            b->setText(text(QString::fromLatin1(n.key), QString::fromUtf8(n.def)));
    box.setEscapeButton(escape);
    const int result = box.exec();
    const auto answer = static_cast<QMessageBox::StandardButton>(result);
    return buttons.testFlag(answer) ? answer : escape;
}

} // namespace

namespace Messages {

QString Title() {
    return QStringLiteral("Vexor Installer");
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                QMessageBox::StandardButtons buttons) {
    const QMessageBox::StandardButton escape =
        buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    return show(parent, QMessageBox::Question, text, buttons, escape);
}

void ShowError(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInfo(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowWarning(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool RunCommand(QWidget* parent, const std::function<void()>& command) {
    return GuardedAction::run(command,
                              [parent](const QString& message) { ShowError(parent, message); });
}

void SetResponder(Responder r) {
    GuiServices::current().messageResponder = std::move(r);
}

} // namespace Messages
