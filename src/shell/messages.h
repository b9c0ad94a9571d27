#pragma once

#include "gui/guiservices.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Message boxes of the program (caption "Vexor Installer"), with button texts from the
// dictionary, and the error box every failed command ends in.
namespace Messages {

// The caption of the program's message boxes.
QString Title();

// Asks with the given buttons; returns the button pressed (Cancel / No when the box is closed).
QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                QMessageBox::StandardButtons buttons);
// An error box with the text.
void ShowError(QWidget* parent, const QString& text);
// An information box with the text.
void ShowInfo(QWidget* parent, const QString& text);
// A warning box with the text.
void ShowWarning(QWidget* parent, const QString& text);

// Runs a command; an error it raises (EVexorError or any standard exception) is shown in an
// error box and false returned. The window stays usable.
bool RunCommand(QWidget* parent, const std::function<void()>& command);

// When set, no box is shown: the responder gets the icon, the text and the buttons and returns
// the answer (tests). An empty function restores the boxes. Sets
// GuiServices::current().messageResponder (tests may use ScopedService instead).
using Responder = GuiServices::MessageResponder;
void SetResponder(Responder responder);
// The button texts come from GuiServices::current().messageText (the GUI module installs the
// dictionary's lookup).

} // namespace Messages
