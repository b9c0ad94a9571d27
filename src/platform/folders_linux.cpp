#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\')))
        path.chop(1);
    return path;
}

QString xdgFolder(const char* variable, const QString& fallback) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = QDir::homePath() + fallback;
    return withoutTrailingSeparator(base) + QStringLiteral("/vexor");
}
} // namespace

namespace PlatformFolders {

QString programFolder() {
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    if (QCoreApplication::instance())
        return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
    return withoutTrailingSeparator(QDir::currentPath());
}

void setProgramFolder(const QString& folder) {
    programFolderOverride() = withoutTrailingSeparator(folder);
}

QString systemFolder() {
    return QStringLiteral("C:\\windows\\system32");
}

QString tempFolder() {
    return withoutTrailingSeparator(QDir::tempPath());
}

QString userConfigFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString userDataFolder() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString userStateFolder() {
    return xdgFolder("XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

} // namespace PlatformFolders
