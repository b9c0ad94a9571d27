/*
 * Applies rules to rows of the Files table. Lookups go through rowById. editFile wraps a caller's
 * edit callback between edit and PostOrCancel, and copySharedOptions copies four option fields
 * from one file to others.
 */
#include "filerules.h"

#include "memtable.h"
#include "pathtext.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

#include <QVariantList>

using namespace TableField;

bool TFileRules::fileExists(int fileId) const {
    const TMemTable* files = m_data.Files();
    return files && files->rowById(fileId);
}

QString TFileRules::caption(int fileId) const {
    const TMemTable* files = m_data.Files();
    const TRowRef row = files ? files->rowById(fileId) : TRowRef();
    return row ? PathText::fileNameOf(row.asString(FileName)) : QString();
}

bool TFileRules::editFile(int fileId, const std::function<bool()>& edit) {
    TMemTable* files = m_data.Files();
    if (!LocateId(files, fileId))
        return false;
    files->edit();
    bool confirmed = false;
    try {
        // A null callback counts as confirmed. An exception cancels the edit before being
        // rethrown, so the row is not left open.
        confirmed = !edit || edit();
    } catch (...) {
        files->cancel();
        throw;
    }
    if (!confirmed) {
        files->cancel();
        return false;
    }
    PostOrCancel(files);
    return true;
}

void TFileRules::copySharedOptions(int fromId, const QList<int>& toIds) {
    TMemTable* files = m_data.Files();
    const TRowRef from = files ? files->rowById(fromId) : TRowRef();
    if (!from)
        return;
    const QString shared[] = {Visible, ReadOnly, Uninstall, ReplaceOption};
    QVariantList values;
    // The source values are copied once, before the loop edits other rows.
    for (const QString& field : shared)
        values.append(from.value(field));
    for (int id : toIds) {
        // The source itself and ids that have no row are skipped.
        if (id == fromId || !LocateId(files, id))
            continue;
        files->edit();
        for (int f = 0; f < values.size(); ++f)
            files->setValue(shared[f], values[f]);
        PostOrCancel(files);
    }
}
