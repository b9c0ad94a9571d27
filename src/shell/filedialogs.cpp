#include "filedialogs.h"

#include "gui/guiservices.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

FileDialogs::Responder responder() {
    return GuiServices::current().fileDialogResponder;
}

QString runFileDialog(QWidget* parent, const QString& title, const QString& filter,
                      const QString& start, QFileDialog::AcceptMode mode,
                      const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, start);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogs::QtFilter(filter));
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

namespace FileDialogs {

QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& start) {
    if (responder())
        return responder()(Kind::Open, start);
    return runFileDialog(parent, title, filter, start, QFileDialog::AcceptOpen, {});
}

QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& defaultSuffix, const QString& start) {
    QString name = responder() ? responder()(Kind::Save, start)
                               : runFileDialog(parent, title, filter, start,
                                               QFileDialog::AcceptSave, defaultSuffix);
    if (!name.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + defaultSuffix;
    return name;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (responder())
        return responder()(Kind::Folder, start);
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void SetResponder(Responder r) {
    GuiServices::current().fileDialogResponder = std::move(r);
}

} // namespace FileDialogs
