#pragma once

#include "memtable.h"

#include <QList>
#include <QString>

// Ids of the rows of `table` whose integer `field` reads as `value` (a null field reads as 0),
// in the order of the table's active index. Neither moves the cursor nor heeds the filter;
// empty when there is no table.
inline QList<int> IdsWhere(const TMemTable* table, const QString& field, int value) {
    QList<int> ids;
    if (!table)
        return ids;
    static const QString id = QStringLiteral("id");
    if (value != 0) {
        for (const TRowRef& row : table->rowsWhere(field, value))
            ids.append(row.asInteger(id));
        return ids;
    }
    for (const TRowRef& row : table->rows())
        if (row.asInteger(field) == 0)
            ids.append(row.asInteger(id));
    return ids;
}
