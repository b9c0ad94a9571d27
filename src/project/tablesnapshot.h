#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class TMemTable;

// Saves a whole table (definitions of its data fields and all rows, nulls included) into a byte
// image and loads such an image into a table, which takes the stored definitions.
namespace TableSnapshot {

QByteArray save(const TMemTable& table);

// A new table with the stored definitions and rows. Throws EStreamError for a truncated,
// damaged or oversized image.
std::unique_ptr<TMemTable> load(const QByteArray& image, const QString& tableName = {});

} // namespace TableSnapshot
