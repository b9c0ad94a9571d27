/*
 * Thin front for the program's choosers. Opening, saving and filter conversion go to
 * StandardPrompts. Choosing a folder is answered here, by the responder stored in GuiServices when
 * one is set, otherwise by the Qt folder dialog.
 */
#include "filedialogs.h"

#include "gui/guiservices.h"
#include "gui/standardprompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace FileDialogs {

QString QtFilter(const QString& filter) {
    return StandardPrompts::qtFilter(filter);
}

QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& start) {
    return StandardPrompts::openFile(parent, title, filter, start);
}

QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& defaultSuffix, const QString& start) {
    QString name = StandardPrompts::saveFile(parent, title, filter, defaultSuffix, start);
    // Example: suffix "vpr" and a chosen "setup" give "setup.vpr", while "setup.bin" is kept. A
    // cancelled, empty name stays empty.
    if (!name.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + defaultSuffix;
    return name;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    // A set responder receives only the kind and the start folder, never the parent or title.
    if (const Responder responder = GuiServices::current().fileDialogResponder)
        return responder(Kind::Folder, start);
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void SetResponder(Responder r) {
    GuiServices::current().fileDialogResponder = std::move(r);
}

} // namespace FileDialogs
