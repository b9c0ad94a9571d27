/*
 * Writes every file type as registry records under HKEY_CLASSES_ROOT. FileTypes and
 * FileTypeCommands are first read into memory, with the verbs grouped by file type id. Each type
 * is then reported and turned into records through TRegistryRecords::RegistryRecordText and the
 * container writer. Icon and command paths come from TDestinationPaths.
 */
#include "filetyperecords.h"

#include "containerwriter.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "registryrecords.h"

#include <QHash>
#include <QList>

#include <vector>

TFileTypeRecords::TFileTypeRecords(TSetupData& data, TContainerWriter& out,
                                   const TDestinationPaths& paths, TRecordWriter::TReport report)
    : m_data(data), m_out(out), m_paths(paths), m_report(std::move(report)) {}

void TFileTypeRecords::WriteFileTypes() {
    struct FileType {
        int id, packageId, iconFileId, iconIndex;
        QString ext, typeName;
    };
    struct Verb {
        QString name, caption, param;
        int fileId;
        bool isDefault;
    };
    std::vector<FileType> types;
    TRecordWriter::ForEachRow(m_data.FileTypes(), QString(), [&](const TRowRef& t) {
        types.push_back({t.asInteger(TableField::Id), t.asInteger(TableField::PackageId),
                         t.asInteger(TableField::IconFileId), t.asInteger(TableField::IconIndex),
                         t.asString(TableField::FileExt), t.asString(TableField::TypeName)});
    });
    // Verbs are keyed by FileTypeId and keep table order. A verb whose id matches no file type is
    // never written.
    QHash<int, QList<Verb>> verbs;
    TRecordWriter::ForEachRow(m_data.FileTypeCommands(), QString(), [&](const TRowRef& t) {
        verbs[t.asInteger(TableField::FileTypeId)].append(
            {t.asString(TableField::Name), t.asString(TableField::Caption),
             t.asString(TableField::Param), t.asInteger(TableField::FileId),
             t.asBoolean(TableField::IsDefault)});
    });

    const QString root = QStringLiteral("HKEY_CLASSES_ROOT");
    const QString byDefault = QStringLiteral("(Default)=String:");
    for (const FileType& f : types) {
        m_report(m_data
                     .GetText(QStringLiteral("CompilingFileType"),
                              QString::fromUtf8("正在打包文件类型 <FILE_TYPE>"))
                     .replace(QLatin1String("<FILE_TYPE>"), f.typeName),
                 1);
        // Every record of a type carries that type's package id and id, and the type's item name
        // for code page errors.
        auto write = [&](const QString& key, const QString& values) {
            m_out.writeText(
                TRegistryRecords::RegistryRecordText(f.packageId, f.id, root, key, values),
                TRecordWriter::ItemName(m_data, "otFileType", "文件类型", f.typeName));
        };
        // For example, extension ".abc" with type "AbcFile" gets "(Default)=String:AbcFile", and
        // "AbcFile\DefaultIcon" gets the icon file's path, a comma and the index, such as
        // "…\a.exe,0".
        write(f.ext, byDefault + f.typeName);
        write(f.typeName + QStringLiteral("\\DefaultIcon"),
              byDefault + m_paths.FilePath(f.iconFileId) + QLatin1Char(',') +
                  QString::number(f.iconIndex));
        const QString shell = f.typeName + QStringLiteral("\\Shell");
        for (const Verb& v : verbs.value(f.id)) {
            // The Shell key is written once per verb. Only a default verb puts its name in it; the
            // others write empty values.
            write(shell, v.isDefault ? byDefault + v.name : QString());
            if (!v.caption.trimmed().isEmpty())
                write(shell + QLatin1Char('\\') + v.name, byDefault + v.caption);
            // The command is the quoted file path, a space and the parameters, for example
            // "\"…\a.exe\" %1".
            write(shell + QLatin1Char('\\') + v.name + QStringLiteral("\\command"),
                  byDefault + QLatin1Char('"') + m_paths.FilePath(v.fileId) +
                      QStringLiteral("\" ") + v.param);
        }
    }
}
