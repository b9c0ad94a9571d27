#pragma once

#include <QByteArrayList>
#include <QString>

class QIODevice;

// Export names of a portable executable, as the add-files command reads them to decide whether a
// library registers itself. Only an export table kept in a section named ".edata" is seen. Files
// that are not portable executables, and malformed ones, have no export names; these functions
// never throw.
namespace PeExports {

// Upper bounds that keep hostile files from making the reader work without end.
constexpr quint32 kMaxNamesPerDirectory = 65536; // export ordinals are 16-bit
constexpr qint64 kMaxNameLength = 4096;
constexpr qint64 kMaxTotalNameBytes = 16 * 1024 * 1024;

// The export names found in the file, in table order.
QByteArrayList exportNames(QIODevice* device);
QByteArrayList exportNames(const QString& fileName);

// Whether the file exports `name` (compared exactly).
bool exportsName(const QString& fileName, const QByteArray& name);

// The `register` flag of a file added to a folder: the extension is ".dll" (any letter case) and
// the file exports "DllRegisterServer", or the extension is ".ocx".
bool registerOnInstall(const QString& fileName);

} // namespace PeExports
