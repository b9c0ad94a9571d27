#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "fielddef.h"

#include <QList>
#include <QVariant>

class TMemTable;

// Saves a whole table (definitions of its data fields and all rows, nulls included) into a byte
// image and loads such an image into a table, which takes the stored definitions.
// The stored definitions and rows of a snapshot (values in field order, invalid = null).
struct TStoredTable {
    QList<TFieldDef> fields;
    std::vector<std::vector<QVariant>> rows;
};

namespace TableSnapshot {

QByteArray save(const TMemTable& table);

// A new table with the stored definitions and rows. Throws EStreamError for a truncated,
// damaged or oversized image.
TStoredTable read(const QByteArray& image);

// The same as a table of its own.
std::unique_ptr<TMemTable> load(const QByteArray& image, const QString& tableName = {});

} // namespace TableSnapshot
