#pragma once

#include "memtable.h"

#include <QString>

// Makes the row with `id` current, with the table's filter removed: nodes and lists locate rows
// by id whatever filter the tree left on the table. False when there is no table or no such row.
inline bool LocateId(TMemTable* table, int id) {
    if (!table)
        return false;
    table->setFiltered(false);
    return table->locate(QStringLiteral("id"), id);
}
