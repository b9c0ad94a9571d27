#pragma once

#include <QVariant>

#include <QtGlobal>

#include <vector>

class TMemTable;

// One stored row as it was or is: its place in the order of appending and the values of its
// data fields in declared order.
struct TRowImage {
    quint64 seq = 0;
    std::vector<QVariant> values;
};

// Told of every stored change of the rows of a table it is set on (TMemTable::setJournal):
// an appended row (no before image), an edited row (both) and a deleted one (no after image).
// A table that loses all its rows at once (emptied, rows exchanged, new definitions) reports
// rowsReset instead. Changes made by TMemTable::restoreRow are not reported.
class TRowJournal {
public:
    virtual ~TRowJournal() = default;
    virtual void rowChanged(TMemTable& table, const TRowImage* before, const TRowImage* after) = 0;
    virtual void rowsReset(TMemTable& table) = 0;
};
