/*
 * Maps a Windows path inside a Wine prefix to the Linux path behind it. toLinuxPath first checks
 * the drive letter and finds the drive's folder through dosdevices, or drive_c for C:. It then
 * normalises the components and walks them one folder at a time with matchEntry, so each step
 * takes the spelling found on disk. systemFolder sends the platform's system folder through the
 * same mapping.
 */
#include "winepaths.h"

#include "folders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The entry of `folder` named `name`, matched exactly first, then without regard to case.
QString matchEntry(const QString& folder, const QString& name) {
    // An exact hit needs only one existence check. The listing is read only when that fails, and a
    // name with no match at all, or a folder that does not exist, comes back unchanged.
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

} // namespace

namespace WinePaths {

QString toLinuxPath(const QString& windowsPath, const QString& prefix) {
    const QString path = windowsPath.trimmed();
    if (prefix.isEmpty() || path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter() ||
        path[0].unicode() > 0x7f)
        return QString();
    const QString drive = path.left(2).toLower();
    QString root = prefix + QStringLiteral("/dosdevices/") + drive;
    if (!QFileInfo(root).isDir()) {
        if (drive != QLatin1String("c:") || !QFileInfo(prefix + QStringLiteral("/drive_c")).isDir())
            return QString();
        root = prefix + QStringLiteral("/drive_c");
    }
    QStringList parts;
    // Both slash kinds split, and empty pieces from doubled or leading separators go. For example,
    // "\windows\..\Temp\.\x" leaves Temp and x.
    for (const QString& part :
         path.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    QString result = root;
    for (const QString& part : parts)
        result += QLatin1Char('/') + matchEntry(result, part);
    return result;
}

QString systemFolder(const QString& prefix) {
    return toLinuxPath(PlatformFolders::systemFolder(), prefix);
}

} // namespace WinePaths
