/*
 * Converts a project's stored output path into an absolute, cleaned path on this system, taking
 * relative paths from the base folder.
 */
#include "outputpath.h"

#include <QDir>

QString LocalOutputPath(const QString& projectPath, const QString& baseFolder) {
    if (projectPath.trimmed().isEmpty())
        return QString();
    QString path = projectPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir base(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder);
    return QDir::cleanPath(base.absoluteFilePath(path));
}
