#pragma once

#include <QDateTime>
#include <QString>

// File attributes of the authoring machine as the project reads them: read-only means the owner
// may not write the file, hidden means its name starts with ".".
namespace PlatformFileAttributes {

bool isReadOnly(const QString& path);
bool isHidden(const QString& path);
// Size in bytes; -1 when the file does not exist.
qint64 fileSize(const QString& path);
// Last-write time (UTC); invalid when the file does not exist.
QDateTime lastWriteTime(const QString& path);

} // namespace PlatformFileAttributes
