/*
 * Reads the project's command rows in the order of the ix_sequence index and turns each into a
 * COMMAND record. The rows are split by whether ExecuteType is 1. The before-install group writes
 * each command followed by its file, which is placed at "<TEMP>" under the command's id. The group
 * for all other types reports each command and then writes it. Both groups resolve target paths
 * through the record writer's paths. Both also treat target id -2 as a command on a URL.
 */
#include "commandrecords.h"

#include "containerwriter.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"

#include <QStringList>

namespace {

// The target id of a command that acts on a URL rather than on a project file.
constexpr int kUrlTarget = -2;

} // namespace

TCommandRecords::TCommandRecords(TSetupData& data, TRecordWriter& records, TContainerWriter& out,
                                 TRecordWriter::TReport report)
    : m_data(data), m_records(records), m_out(out), m_report(std::move(report)) {}

QString TCommandRecords::CommandRecordText(const TCommandRecord& r) {
    QString target = r.TargetPath;
    // Only before installation does "<INSTALL>" become "<TEMP>", where the file is placed for
    // these commands.
    if (r.ExecuteType == 1)
        target.replace(QLatin1String("<INSTALL>"), QLatin1String("<TEMP>"), Qt::CaseSensitive);
    // A URL command needs both conditions. For example, a target of "\" with an empty Url stays
    // "\" and gives URL=False.
    const bool isUrl = target == QLatin1String("\\") && !r.Url.isEmpty();
    using namespace RecordKey;
    return QStringList{RecordLine(ObjectType, RecordKind::Command),
                       RecordLine(PackageId, r.PackageId),
                       RecordLine(Id, r.Id),
                       RecordLine(Target, isUrl ? r.Url : target),
                       RecordLine(Type, r.Type),
                       RecordLine(ExecuteType, r.ExecuteType),
                       RecordLine(Params, r.Params),
                       RecordLine(Hidden, RecordBool(r.Hidden)),
                       RecordLine(Url, RecordBool(isUrl))}
        .join(QStringLiteral("\r\n"));
}

std::vector<TCommandRecords::TCommandRow> TCommandRecords::commands(bool beforeInstall) const {
    std::vector<TCommandRow> rows;
    TRecordWriter::ForEachRow(m_data.Commands(), QStringLiteral("ix_sequence"),
                              [&](const TRowRef& t) {
                                  const int executeType = t.asInteger(TableField::ExecuteType);
                                  // true keeps only ExecuteType 1; false keeps every other value,
                                  // 0, 2, 3 or any other.
                                  if ((executeType == 1) != beforeInstall)
                                      return;
                                  TCommandRow row;
                                  row.record.PackageId = t.asInteger(TableField::PackageId);
                                  row.record.Id = t.asInteger(TableField::Id);
                                  row.record.Type = t.asInteger(TableField::Type);
                                  row.record.ExecuteType = executeType;
                                  row.record.Params = t.asString(TableField::Params);
                                  row.record.Hidden = t.asBoolean(TableField::Hidden);
                                  row.record.Url = t.asString(TableField::Url);
                                  row.targetId = t.asInteger(TableField::TargetId);
                                  rows.push_back(row);
                              });
    return rows;
}

void TCommandRecords::WriteCommandsBeforeInstall() {
    const TMemTable* files = m_data.Files();
    // The rows are collected in full before writing starts, so the command table is not walked
    // while records go out.
    for (TCommandRow& c : commands(true)) {
        // A row whose file is missing and whose target is not -2 is skipped without a record.
        if (const TRowRef file = files->rowById(c.targetId)) {
            // Read before writing: writing may let the user interface run.
            const QString fileName = file.asString(TableField::FileName);
            const int packageId = file.asInteger(TableField::LookupPackageId);
            const bool visible = file.asBoolean(TableField::Visible);
            const bool readOnly = file.asBoolean(TableField::ReadOnly);
            const bool registerFile = file.asBoolean(TableField::Register);
            const bool uninstall = file.asBoolean(TableField::Uninstall);
            // The destination path is taken from the record writer's paths, not from the file row.
            c.record.TargetPath = m_records.Paths().FilePath(c.targetId);
            m_out.writeText(CommandRecordText(c.record),
                            TRecordWriter::ItemName(m_data, "otCommand", "操作",
                                                    TDestinationPaths::FileNamePart(fileName)));
            // The file travels to "<TEMP>" with the command's id, always overwritten.
            m_records.PlaceProjectFile(packageId, c.record.Id, 0, fileName, visible, readOnly,
                                       registerFile, uninstall, 2);
        } else if (c.targetId == kUrlTarget) {
            c.record.TargetPath = QStringLiteral("\\");
            m_out.writeText(CommandRecordText(c.record),
                            TRecordWriter::ItemName(m_data, "otCommand", "操作", c.record.Url));
        }
    }
}

void TCommandRecords::WriteOtherCommands() {
    const TMemTable* files = m_data.Files();
    // The status template is looked up once, and a copy is filled in for each command.
    const QString status = m_data.GetText(QStringLiteral("CompilingCommand"),
                                          QString::fromUtf8("正在打包对 <TARGET> 的操作"));
    for (TCommandRow& c : commands(false)) {
        QString shown;
        if (c.targetId == kUrlTarget) {
            shown = c.record.Url;
            c.record.TargetPath = QStringLiteral("\\");
        } else {
            const TRowRef file = files->rowById(c.targetId);
            if (!file)
                continue; // its file was deleted from the project
            shown = TDestinationPaths::FileNamePart(file.asString(TableField::FileName));
            c.record.TargetPath = m_records.Paths().FilePath(c.targetId);
        }
        // Each command is reported before its record is written, so a cancel raised by the report
        // stops the build before that record.
        m_report(QString(status).replace(QLatin1String("<TARGET>"), shown), 1);
        m_out.writeText(CommandRecordText(c.record),
                        TRecordWriter::ItemName(m_data, "otCommand", "操作", shown));
    }
}
