#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's message boxes and file open / save dialogs, for every GUI layer (the shell's
// Messages and FileDialogs go through them). The answers come from GuiServices::current()'s
// messageResponder / fileDialogResponder when those are set (tests), else from real dialogs.
namespace StandardPrompts {

// The caption of the program's message boxes.
QString title();

// A box with the icon, the text and the buttons (texts from GuiServices::messageText); returns
// the button pressed, `escape` when the box is closed otherwise.
QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton escape);
// An information box with an OK button.
void information(QWidget* parent, const QString& text);

// "Vexor Project|*.vpr;*.VPR" -> "Vexor Project (*.vpr *.VPR)".
QString qtFilter(const QString& filter);
// An existing file to open (`filter` as "Description|*.a;*.b|..."); empty when cancelled.
QString openFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& start = {});
// A file to save to; `defaultSuffix` (without the dot) is added by the dialog to a name without
// one. Empty when cancelled.
QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& defaultSuffix, const QString& start = {});

} // namespace StandardPrompts
