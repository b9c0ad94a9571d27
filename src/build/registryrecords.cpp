/*
 * Builds the REGISTRY records of the setup container and writes them through the container writer.
 * WriteRegistry collects the ids of the keys that are not roots, builds the value list of every
 * key in one pass through ValueLists, and then handles one key at a time: it reports progress,
 * then writes an extra record under ODBC Data Sources when the key names a driver, then the key's
 * own record. ValueLists builds each list from ValueEntry and TypePrefix, and WriteRegistryRecord
 * is public so that other writers can emit single keys.
 */
#include "registryrecords.h"

#include "base/errors.h"
#include "containerwriter.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordtext.h"

#include <QStringList>

#include <iterator>
#include <vector>

TRegistryRecords::TRegistryRecords(TSetupData& data, TContainerWriter& out,
                                   TRecordWriter::TReport report)
    : m_data(data), m_out(out), m_report(std::move(report)) {}

QString TRegistryRecords::RegistryRecordText(int packageId, int id, const QString& root,
                                             const QString& key, const QString& values) {
    using namespace RecordKey;
    return QStringList{RecordLine(ObjectType, RecordKind::Registry),
                       RecordLine(PackageId, packageId),
                       RecordLine(Id, id),
                       RecordLine(Root, root.toUpper()),
                       RecordLine(Key, key),
                       RecordLine(Values, values)}
        .join(QStringLiteral("\r\n"));
}

QString TRegistryRecords::TypePrefix(int type) {
    const auto& prefixes = RegistryValueType::ByEditorType;
    // A negative or too large editor type indexes nothing and gives an empty prefix, so the entry
    // becomes plain name=value with no type tag.
    if (type < 0 || type >= int(std::size(prefixes)))
        return {};
    return QString::fromLatin1(prefixes[type]) + QLatin1Char(':');
}

QString TRegistryRecords::ValueEntry(const QString& name, int type, const QString& value) {
    // Example: name Path, type -1 and value x give Path=x#13#10. The separator is literal text,
    // not a line break, so all entries of a key fit on the single Values line of its record.
    return name + QLatin1Char('=') + TypePrefix(type) + value + QStringLiteral("#13#10");
}

QHash<int, QString> TRegistryRecords::ValueLists() const {
    QHash<int, QString> lists;
    // Entries are appended per KeyId in table order. A key with no values gets no hash entry, so
    // values.value(id) later yields an empty string for it.
    TRecordWriter::ForEachRow(m_data.RegistryValues(), QString(), [&](const TRowRef& t) {
        lists[t.asInteger(TableField::KeyId)] +=
            ValueEntry(t.asString(TableField::Name), t.asInteger(TableField::Type),
                       t.asString(TableField::Value));
    });
    return lists;
}

void TRegistryRecords::WriteRegistryRecord(int packageId, int id, const QString& root,
                                           const QString& key, const QString& values) {
    m_out.writeText(
        RegistryRecordText(packageId, id, root, key, values),
        TRecordWriter::ItemName(m_data, "otRegistry", "注册表", root + QLatin1Char('\\') + key));
}

void TRegistryRecords::WriteRegistry() {
    std::vector<int> ids;
    // The ids are collected before anything is reported or written, so the key table is not walked
    // while the report callback runs.
    TRecordWriter::ForEachRow(m_data.RegistryKeys(), QString(), [&](const TRowRef& t) {
        if (!t.asBoolean(TableField::IsRoot))
            ids.push_back(t.asInteger(TableField::Id));
    });
    const QHash<int, QString> values = ValueLists();
    TMemTable* keys = m_data.RegistryKeys();
    const QString idField = TableField::Id;
    for (int id : ids) {
        QString root;
        QString path;
        // Root and full path come from the parent chain of the key. Package, name and driver are
        // then looked up by id in the key table.
        m_data.GetRegistryKeyPath(id, root, path);
        const int packageId = keys->lookupValue(idField, id, TableField::PackageId).toInt();
        const QString name = keys->lookupValue(idField, id, TableField::Name).toString();
        const QString driver =
            keys->lookupValue(idField, id, TableField::DriverName).toString().trimmed();
        m_report(m_data
                     .GetText(QStringLiteral("CompilingRegistry"),
                              QString::fromUtf8("正在打包注册表 <REGISTRY>"))
                     .replace(QLatin1String("<REGISTRY>"), root + QLatin1Char('\\') + path),
                 1);
        // Example: path Software\ODBC\ODBC.INI\MyDsn with driver D gives key
        // Software\ODBC\ODBC.INI\ODBC Data Sources and value list MyDsn=STRING:D (name being the
        // key's Name field). A path without a backslash gives just ODBC Data Sources, because
        // left(0) is empty.
        if (!driver.isEmpty()) {
            // An ODBC data source is also listed beside its key.
            const QString sources = path.left(path.lastIndexOf(QLatin1Char('\\')) + 1) +
                                    QStringLiteral("ODBC Data Sources");
            WriteRegistryRecord(packageId, id, root, sources,
                                name + QStringLiteral("=STRING:") + driver);
        }
        // Written even when the key has no values, as an empty Values line.
        WriteRegistryRecord(packageId, id, root, path, values.value(id));
    }
}
