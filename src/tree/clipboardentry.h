#pragma once

#include <QString>
#include <QStringList>

// One line of the document's internal clipboard (TSetupData::ClipboardEntries):
// "OPER_TYPE=<op>;OBJECT_TYPE=<type>;ID=<id>", all numbers in decimal; op 0 = cut (a paste
// moves the row), 1 = copy (a paste copies it). The part from "OBJECT_TYPE=" on is what a
// node's GetClipboardEntry returns.
struct TClipboardEntry {
    enum Operation { Cut = 0, Copy = 1 };

    int operation = Cut;
    int objectType = 0;
    int id = 0;

    // "OPER_TYPE=<op>;" followed by a node's clipboard text.
    static QString make(int operation, const QString& objectEntry);
    // Reads an entry as name=value lines (each ";" a line break). Missing names and values that
    // are not numbers read as 0.
    static TClipboardEntry parse(const QString& line);
    // Every entry of a list, in order.
    static QList<TClipboardEntry> parseAll(const QStringList& lines);
};
