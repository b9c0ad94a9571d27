#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's content as a whole: the bytes go into a temporary file beside the target,
// which is renamed over the target only after every byte has been written and flushed to disk.
// A failure leaves the previous file untouched and removes the temporary file.
namespace AtomicFile {

// Returns false and sets `error` (the system's message) on failure.
bool write(const QString& path, const QByteArray& bytes, QString* error);

} // namespace AtomicFile
