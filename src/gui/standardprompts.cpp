/*
 * Shows the program's message boxes and file open and save dialogs. Each function first asks
 * GuiServices::current() for a responder and builds a real dialog only when none is set. message()
 * relabels the standard buttons through the messageText dictionary and maps any result outside the
 * requested buttons to the escape button. qtFilter() turns pipe-separated filter strings into Qt's
 * name-filter syntax for runFileDialog().
 */
#include "standardprompts.h"

#include "guiservices.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QStringList>

namespace {

// The dictionary lookup of the current services object, with `def` as the fallback text.
QString text(const QString& key, const QString& def) {
    return lookupText(GuiServices::current().messageText, key, def);
}

QString runFileDialog(QWidget* parent, const QString& title, const QString& filter,
                      const QString& start, QFileDialog::AcceptMode mode,
                      const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, start);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving accepts any name, including a new one.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(StandardPrompts::qtFilter(filter));
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with nothing selected, gives an empty string, the same "cancelled"
    // answer a responder gives.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

namespace StandardPrompts {

QString title() {
    return QStringLiteral("Vexor Installer");
}

QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton escape) {
    // A responder sees neither the parent, the caption nor `escape`, and its answer is returned as
    // it is, unchecked.
    if (const auto responder = GuiServices::current().messageResponder)
        return responder(icon, text, buttons);
    QMessageBox box(icon, title(), text, buttons, parent);
    const struct {
        QMessageBox::StandardButton button;
        const char* key;
        const char* def;
    } names[] = {{QMessageBox::Ok, "MsgButtonOK", "确定"},
                 {QMessageBox::Yes, "MsgButtonYes", "是(&Y)"},
                 {QMessageBox::No, "MsgButtonNo", "否(&N)"},
                 {QMessageBox::Cancel, "MsgButtonCancel", "取消"}};
    // Only buttons the box actually has are relabelled; each one takes its text by key, with the
    // built-in text as the default.
    for (const auto& n : names)
        if (QAbstractButton* b = box.button(n.button))
            b->setText(::text(QString::fromLatin1(n.key), QString::fromUtf8(n.def)));
    box.setEscapeButton(escape);
    const int result = box.exec();
    const auto answer = static_cast<QMessageBox::StandardButton>(result);
    // A result that is not one of the requested buttons falls back to `escape`.
    return buttons.testFlag(answer) ? answer : escape;
}

void information(QWidget* parent, const QString& text) {
    message(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as description/pattern pairs, and an odd last part is dropped. For example,
    // "A|*.a;*.b|B" splits into three parts: i=0 gives "A (*.a *.b)", then i=2 stops because 3 < 3
    // fails, so "B" is lost.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    // Several pairs are separated by ";;", the separator QFileDialog expects.
    return filters.join(QStringLiteral(";;"));
}

QString openFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& start) {
    // The responder receives only the kind and the start text; the title and the filter are not
    // passed on.
    if (const auto responder = GuiServices::current().fileDialogResponder)
        return responder(GuiServices::FileDialogKind::Open, start);
    return runFileDialog(parent, title, filter, start, QFileDialog::AcceptOpen, {});
}

QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& defaultSuffix, const QString& start) {
    // As with opening, the title, the filter and the default suffix do not reach the responder.
    if (const auto responder = GuiServices::current().fileDialogResponder)
        return responder(GuiServices::FileDialogKind::Save, start);
    return runFileDialog(parent, title, filter, start, QFileDialog::AcceptSave, defaultSuffix);
}

} // namespace StandardPrompts
