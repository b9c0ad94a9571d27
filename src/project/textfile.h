#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDictionary;

// Reading of the program's small text files (language files, INI files): UTF-8 with a byte-order
// mark, or else the ANSI code page.
namespace TextFile {

// Files larger than this are refused as not being one of ours.
inline constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

// Text of `bytes`: UTF-8 when they start with the UTF-8 byte-order mark (which is dropped),
// otherwise the ANSI code page.
QString decode(const QByteArray& bytes);

// Lines of `text`, split at CR LF, LF or a lone CR. A final line break does not add an empty line.
QStringList splitLines(const QString& text);

// Whole content of a file. Throws EStreamError when it cannot be read or is larger than
// `maxSize` (FileTooLarge); the message comes from `dictionary` when one is given.
QByteArray readAll(const QString& fileName, const TDictionary* dictionary,
                   qint64 maxSize = MaxFileSize);

// The lines of a text file (readAll + decode + splitLines).
QStringList readLines(const QString& fileName, const TDictionary* dictionary);

} // namespace TextFile
