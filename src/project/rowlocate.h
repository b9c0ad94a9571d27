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

// Posts the pending row; when the table refuses it (a unique index, a bad value) the edit or
// the appended row is cancelled before the error goes on to the caller, so the table is never
// left in edit state and the next operation on it works.
inline void PostOrCancel(TMemTable& table) {
    try {
        table.post();
    } catch (...) {
        table.cancel();
        throw;
    }
}

inline void PostOrCancel(TMemTable* table) {
    if (table)
        PostOrCancel(*table);
}
