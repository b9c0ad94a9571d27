/*
 * Builds and reads the one-line clipboard entries, in which fields are name=value pairs separated
 * by ';'.
 */
#include "clipboardentry.h"

QString TClipboardEntry::make(int operation, const QString& objectEntry) {
    return QStringLiteral("OPER_TYPE=") + QString::number(operation) + QLatin1Char(';') +
           objectEntry;
}

TClipboardEntry TClipboardEntry::parse(const QString& line) {
    TClipboardEntry entry;
    QString text = line;
    // Splitting on the line breaks that replace ';' gives one pair per line, e.g.
    // "OPER_TYPE=1;OBJECT_TYPE=5;ID=12" yields operation 1, objectType 5, id 12.
    text.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
    // Name=value lines; the first line of a name counts, as in an INI-style string list.
    bool haveOp = false, haveType = false, haveId = false;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& l : lines) {
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = l.left(eq);
        // Only the first '=' splits name from value; toInt gives 0 for text that is not a number,
        // so "ID=abc" reads as id 0.
        const int value = l.mid(eq + 1).trimmed().toInt();
        // Names compare without case, and the have-flags keep the first occurrence: "ID=3;ID=4"
        // gives id 3.
        if (!haveOp && name.compare(QLatin1String("OPER_TYPE"), Qt::CaseInsensitive) == 0) {
            entry.operation = value;
            haveOp = true;
        } else if (!haveType &&
                   name.compare(QLatin1String("OBJECT_TYPE"), Qt::CaseInsensitive) == 0) {
            entry.objectType = value;
            haveType = true;
        } else if (!haveId && name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            entry.id = value;
            haveId = true;
        }
    }
    return entry;
}

QList<TClipboardEntry> TClipboardEntry::parseAll(const QStringList& lines) {
    QList<TClipboardEntry> out;
    out.reserve(lines.size());
    for (const QString& l : lines)
        out.append(parse(l));
    return out;
}
