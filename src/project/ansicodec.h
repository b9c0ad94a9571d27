#pragma once

#include <QByteArray>
#include <QString>

// The single-byte "ANSI code page" of the file formats (project file, container records,
// language files, INI files). Default code page 936 (GBK). The setting is process-wide.
namespace AnsiCodec {

// Selects the code page by its Windows number (936, 950, 1252, ...). Returns false and keeps the
// current one when no converter exists for it.
bool setCodePage(int codePage);
int codePage();

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// True when the code page holds every character of `text`: encoding it and decoding the bytes
// gives `text` back (no "?" or best-fit substitute in its place).
bool representable(const QString& text);

// Bytes that `text` takes in the code page.
qsizetype byteLength(const QString& text);

// `text` cut to at most maxBytes bytes in the code page, never inside a double-byte character.
QString truncate(const QString& text, qsizetype maxBytes);

} // namespace AnsiCodec
