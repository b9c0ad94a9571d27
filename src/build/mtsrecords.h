#pragma once

#include "recordwriter.h"

#include <QString>

class TContainerWriter;
class TSetupData;

// One MTS_APP record's values (the texts as the dialogs store them).
struct TMtsAppRecord {
    int packageId = 0;
    int id = 0;
    QString name;
    QString description;
    int authentication = 0;
    int shutdownAfter = 0;
    QString runForever;
    QString securityEnabled;
    QString activation;
};

// One MTS_COMPONENT record's values.
struct TMtsComponentRecord {
    QString application;
    QString progId;
    QString transaction;
    QString description;
    QString securityEnabled;
};

// The COM+ group of the container (group 14, docs/databases.md): per MTSApplications row the
// MTS_APP record, then per component of the application its DLL as a FILE record and the
// MTS_COMPONENT record. A component's DLL is the in-process server that the building machine's
// registry (the Wine prefix `winePrefix`; empty = $WINEPREFIX, else ~/.wine) names for its
// ProgID.
class TMtsRecords {
public:
    TMtsRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                TRecordWriter::TReport report, QString winePrefix);

    // Every line, the last included, ends with CR LF.
    static QString AppRecordText(const TMtsAppRecord& r);
    static QString ComponentRecordText(const TMtsComponentRecord& r);

    // The Linux path of the DLL that implements `progId`. Throws EVexorError: an unregistered
    // ProgID (ProgIDNotRegistered), a class without InprocServer32 key (DLLNotFound), a path
    // that names no file ("dll not exist").
    QString FindDll(const QString& progId) const;

    // Every MTSApplications row in table order.
    void WriteApplications();

private:
    QString text(const QString& key, const char* def) const;

    TSetupData& m_data;
    TContainerWriter& m_out;
    TRecordWriter& m_records;
    TRecordWriter::TReport m_report;
    QString m_prefix;
};
