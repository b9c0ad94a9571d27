/*
 * Turns stored paths and folder parent chains into display text.
 */
#include "pathtext.h"

#include "memtable.h"
#include "tablefields.h"

#include <QStringList>

#include <algorithm>

namespace PathText {

QString fileNameOf(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderDisplayPath(const TMemTable& folders, int folderId) {
    QStringList parts;
    int id = folderId;
    // Id 0 ends the walk normally; the guard also ends it after rowCount + 1 steps, so a parent
    // cycle cannot loop forever.
    for (int guard = folders.rowCount() + 1; id != 0 && guard > 0; --guard) {
        const TRowRef row = folders.rowById(id);
        if (!row)
            return QString();
        parts.prepend(row.asString(TableField::DisplayName));
        id = row.asInteger(TableField::ParentId);
    }
    return parts.join(QLatin1Char('\\'));
}

} // namespace PathText
