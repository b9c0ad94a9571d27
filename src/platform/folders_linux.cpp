/*
 * Computes the program's folders on Linux: a setProgramFolder override wins, then the installed
 * layout, then the executable's folder, and without a QCoreApplication the current directory.
 * Per-user folders follow the XDG variables with the usual home fallbacks, each with a "vexor"
 * sub-folder, and every result has its trailing separators removed.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& programFolderOverride() {
    // Empty until setProgramFolder; setting an empty folder turns the override off again.
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(QString path) {
    // Stops at one character so "/" stays "/"; "a//" becomes "a".
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\')))
        path.chop(1);
    return path;
}

QString xdgFolder(const char* variable, const QString& fallback) {
    QString base = qEnvironmentVariable(variable);
    // An unset or empty variable falls back to home, e.g. no XDG_CONFIG_HOME gives
    // "<home>/.config/vexor".
    if (base.isEmpty())
        base = QDir::homePath() + fallback;
    return withoutTrailingSeparator(base) + QStringLiteral("/vexor");
}

// The program's data folder relative to its executables in the installed layout; set by the
// install rules (cmake/VexorInstall.cmake) from the install directories.
#ifndef VEXOR_DATA_FROM_BIN
#define VEXOR_DATA_FROM_BIN "../share/vexor"
#endif

QString executableFolder() {
    return QCoreApplication::instance()
               ? withoutTrailingSeparator(QCoreApplication::applicationDirPath())
               : QString();
}

bool hasVersionFile(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/Vexor.ini")).isFile();
}
} // namespace

namespace PlatformFolders {

QString programFolder() {
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    if (QCoreApplication::instance()) {
        const QString installed = installedProgramFolder();
        return installed.isEmpty() ? executableFolder() : installed;
    }
    return withoutTrailingSeparator(QDir::currentPath());
}

QString installedProgramFolder() {
    const QString bin = executableFolder();
    // A Vexor.ini beside the executable makes its folder the program folder (build tree,
    // portable copy), wherever it is.
    if (bin.isEmpty() || hasVersionFile(bin))
        return {};
    // With bin "/usr/bin" and the default relative path this is "/usr/share/vexor", used only if a
    // Vexor.ini is there.
    const QString data =
        QDir::cleanPath(bin + QLatin1Char('/') + QStringLiteral(VEXOR_DATA_FROM_BIN));
    return hasVersionFile(data) ? data : QString();
}

bool isInstalledProgramFolder(const QString& folder) {
    const QString installed = installedProgramFolder();
    // Canonical paths match across symlinks; a folder that does not exist has an empty canonical
    // path and never matches.
    return !installed.isEmpty() && !folder.isEmpty() &&
           QFileInfo(folder).canonicalFilePath() == QFileInfo(installed).canonicalFilePath();
}

void setProgramFolder(const QString& folder) {
    programFolderOverride() = withoutTrailingSeparator(folder);
}

QString systemFolder() {
    // Fixed text, not read from the prefix.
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
