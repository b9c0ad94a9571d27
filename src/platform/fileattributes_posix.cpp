/*
 * Maps Windows attributes onto QFileInfo: read-only from the owner's write permission, hidden from
 * a leading dot; a missing file is not read-only.
 */
#include "fileattributes.h"

#include <QFileInfo>

namespace PlatformFileAttributes {

bool isReadOnly(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool isHidden(const QString& path) {
    QString name = QFileInfo(path).fileName();
    // "." and ".." are not counted as hidden.
    return name.startsWith('.') && name != QLatin1String(".") && name != QLatin1String("..");
}

qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

QDateTime lastWriteTime(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toUTC() : QDateTime();
}

} // namespace PlatformFileAttributes
