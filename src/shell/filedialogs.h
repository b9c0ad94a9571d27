#pragma once

#include "gui/guiservices.h"

#include <QString>

#include <functional>

class QWidget;

// The program's file and folder choosers (one place, so that tests can answer them).
// Filters are written as "Description|*.a;*.B" pairs separated by "|".
namespace FileDialogs {

// A file to open; empty when cancelled.
QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& start = {});
// A file to save to; `defaultSuffix` (without the dot) is added to a name without one. Empty
// when cancelled.
QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& defaultSuffix, const QString& start = {});
// An existing folder; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);

// "Vexor Project|*.vpr;*.VPR" -> "Vexor Project (*.vpr *.VPR)".
QString QtFilter(const QString& filter);

using Kind = GuiServices::FileDialogKind;
// When set, no dialog is shown: the responder gets the kind and the start text and returns the
// answer (empty = cancelled). An empty function restores the dialogs. Sets
// GuiServices::current().fileDialogResponder.
using Responder = GuiServices::FileDialogResponder;
void SetResponder(Responder responder);

} // namespace FileDialogs
