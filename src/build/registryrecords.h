#pragma once

#include "recordwriter.h"

#include <QHash>
#include <QString>

class TContainerWriter;
class TSetupData;

// REGISTRY records: the record text, the value list of a key and the registry group of the
// container (every key that is not a root, an ODBC data source first listed under
// "ODBC Data Sources"). See docs/container.md.
class TRegistryRecords {
public:
    TRegistryRecords(TSetupData& data, TContainerWriter& out, TRecordWriter::TReport report);

    // Lines joined by CR LF, none after the last; the root in capitals.
    static QString RegistryRecordText(int packageId, int id, const QString& root,
                                      const QString& key, const QString& values);
    // The prefix of a value type: 0 "BOOL:" ... 7 "HEX2:", any other type none.
    static QString TypePrefix(int type);
    // One entry of a value list: name "=" prefix value "#13#10" (six literal characters).
    static QString ValueEntry(const QString& name, int type, const QString& value);
    // The value list of every key that has values, by key id, values in table order.
    QHash<int, QString> ValueLists() const;

    void WriteRegistryRecord(int packageId, int id, const QString& root, const QString& key,
                             const QString& values);
    // Every RegistryKeys row that is not a root, in table order, reported first. A key whose
    // parent chain is broken fails with FolderIDNotFound.
    void WriteRegistry();

private:
    TSetupData& m_data;
    TContainerWriter& m_out;
    TRecordWriter::TReport m_report;
};
