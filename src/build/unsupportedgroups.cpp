/*
 * Reports the object groups of a project that have rows but cannot be built.
 * UnsupportedGroupsInUse collects their captions in the dictionary's language, and
 * RefuseUnsupportedGroups turns each caption into one line of an EVexorError.
 */
#include "unsupportedgroups.h"

#include "base/errors.h"
#include "project/memtable.h"
#include "project/setupdata.h"

namespace {

// A missing table counts as empty.
bool hasRows(const TMemTable* table) {
    return table && table->rowCount() > 0;
}

} // namespace

QStringList UnsupportedGroupsInUse(const TSetupData& data, const TTextLookup& text) {
    // The captions of the groups' tree headings.
    QStringList groups;
    if (hasRows(data.SQLDBs()))
        groups << lookupText(text, QStringLiteral("MSSQLDBGroup"),
                             QString::fromUtf8("MSSQL数据库"));
    // Components belong to an application; either table makes the group.
    if (hasRows(data.MTSApplications()) || hasRows(data.MTSComponents()))
        groups << lookupText(text, QStringLiteral("MTSGroup"), QString::fromUtf8("COM+组件"));
    return groups;
}

void RefuseUnsupportedGroups(const TSetupData& data, const TTextLookup& text) {
    const QStringList groups = UnsupportedGroupsInUse(data, text);
    if (groups.isEmpty())
        return;
    const QString message =
        lookupText(text, QStringLiteral("CompileGroupNotSupported"),
                   QString::fromUtf8("此版本尚不能打包“<GROUP>”，请先从项目中删除这些内容"));
    QStringList lines;
    // <GROUP> is replaced on a copy of the message, giving one line per group; the lines are
    // joined with \r\n.
    for (const QString& group : groups)
        lines << QString(message).replace(QLatin1String("<GROUP>"), group);
    throw EVexorError(lines.join(QLatin1String("\r\n")));
}
