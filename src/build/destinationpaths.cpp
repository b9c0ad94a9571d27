/*
 * Builds Windows-form destination paths. FolderPath climbs a folder's Parent_id chain by id,
 * collecting each folder's own name part, then joins the parts with "\". FilePath joins its
 * folder's path with the file name part of the file's source path. Every lookup goes by row id.
 */
#include "destinationpaths.h"

#include "base/errors.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QStringList>

TDestinationPaths::TDestinationPaths(const TSetupData& data, TTextLookup text)
    : m_data(data), m_text(std::move(text)) {}

QString TDestinationPaths::FolderPath(int folderId) const {
    const TMemTable* folders = m_data.Folders();
    if (!folders)
        return {};
    QStringList parts;
    int id = folderId;
    // A chain without a loop visits each row at most once. Once depth exceeds the row count the
    // chain must repeat a folder, and the loop throws.
    for (int depth = 0;; ++depth) {
        const TRowRef folder = folders->rowById(id);
        if (!folder) {
            if (depth == 0)
                return {};
            // The empty part makes the joined path start with "\". For example, folder "App" whose
            // parent is gone gives "\App".
            parts.prepend(QString()); // a parent that is gone has an empty path
            break;
        }
        if (depth > folders->rowCount())
            throw EVexorError(lookupText(m_text, QStringLiteral("CompileFolderLoop"),
                                         QString::fromUtf8("文件夹 <ID> 的上级文件夹构成循环"))
                                  .replace(QLatin1String("<ID>"), QString::number(folderId)));
        QString own = folder.asString(TableField::Name);
        if (own.isEmpty() || own == QLatin1String("<CUSTOM>"))
            own = folder.asString(TableField::DisplayName);
        parts.prepend(own);
        id = folder.asInteger(TableField::ParentId);
        if (id == 0)
            break;
    }
    // Each folder's path loses one trailing "\", its parent's path included.
    QString path;
    // Each prefix drops one trailing "\". For example, parts "C:\" and "App\" give "C:", then
    // "C:\App".
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path = i == 0 ? parts.at(i) : path + QLatin1Char('\\') + parts.at(i);
        if (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
    }
    return path;
}

QString TDestinationPaths::FileNamePart(const QString& sourcePath) {
    // When there is no "/", lastIndexOf gives -1, so the whole string is returned.
    return sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString TDestinationPaths::FilePath(int fileId) const {
    const TMemTable* files = m_data.Files();
    if (!files)
        return {};
    const TRowRef file = files->rowById(fileId);
    if (!file)
        return {};
    // When the folder row is missing, the folder path is empty and the result is "\" followed by
    // the file name.
    return FolderPath(file.asInteger(TableField::FolderId)) + QLatin1Char('\\') +
           FileNamePart(file.asString(TableField::FileName));
}
