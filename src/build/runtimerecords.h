#pragma once

#include "project/bdealiases.h"
#include "recordwriter.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TContainerWriter;
class TRegistry;
class TSetupData;

// Where the runtime packaging finds what it carries: the building machine (the Wine prefix of
// docs/registry.md, empty = $WINEPREFIX, else ~/.wine) and the program folder (RunTimes/).
struct TRuntimeSources {
    QString winePrefix;
    QString programFolder;
};

// The runtimes group of the container: per RunTimes row, the SQL Server client libraries of the
// building machine's system folder, the building machine's BDE (files, registry settings,
// drivers and the project's aliases) or the MDAC record with its installer. Every record carries
// the runtime's package and id. See docs/runtimes.md.
class TRuntimeRecords {
public:
    TRuntimeRecords(TSetupData& data, TContainerWriter& out, TRecordWriter& records,
                    TRecordWriter::TReport report, TRuntimeSources sources);

    // Lines joined by CR LF, none after the last; CR LF inside the parameters become "#13#10".
    static QString BdeAliasRecordText(int packageId, int id, const TBdeAlias& alias);
    // Every line, the last included, ends with CR LF.
    static QString MdacRecordText(int packageId, int id, const QString& params);
    // The sixteen files of a small BDE, in the order they are carried.
    static QStringList BdeSmallFiles();
    // The folder the BDE is installed into on the target.
    static QString BdeTargetFolder(); // "<COMMON_FILES>\Borland Shared\BDE"

    // Every RunTimes row in table order, dispatched on its type (others write nothing).
    void WriteRuntimes();

private:
    void writeSqlClient(int packageId, int id);
    void writeBde(int packageId, int id, const QString& params, const QString& subParams);
    void writeMdac(int packageId, int id, const QString& params);
    void packDriver(int packageId, int id, const QString& driver);
    // The REGISTRY records of HKEY_LOCAL_MACHINE\`key` and its sub-keys.
    void exportKey(TRegistry& registry, int packageId, int id, const QString& key);
    void carry(int packageId, int id, const QString& source, const QString& destination,
               int replaceOption);
    // The Linux path of a Windows path of the building machine (the path itself mapped as far
    // as it goes).
    QString linuxPath(const QString& windowsPath) const;
    QString text(const QString& key, const char* def) const;

    TSetupData& m_data;
    TContainerWriter& m_out;
    TRecordWriter& m_records;
    TRecordWriter::TReport m_report;
    TRuntimeSources m_sources;
    QString m_prefix;
    // Per BDE runtime: names of the files carried (lower case) and the drivers packed.
    QSet<QString> m_bdeFiles;
    QSet<QString> m_drivers;
    QString m_bdeFolder; // Windows path
};
