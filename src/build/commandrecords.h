#pragma once

#include "recordwriter.h"

#include <vector>

class TContainerWriter;
class TSetupData;

// Values of one COMMAND record.
struct TCommandRecord {
    int PackageId = 0;
    int Id = 0;
    QString TargetPath;  // the file's destination path, or "\" for a command on its URL
    int Type = 0;        // 0 open, 1 execute, 2 delete, 3 register, 4 text processing
    int ExecuteType = 0; // 0 after copying, 1 before installation, 2 after, 3 before uninstall
    QString Params;
    bool Hidden = false;
    QString Url;
};

// COMMAND records and the two command groups of the container: the commands that run before
// installation (each followed by the FILE record carrying its file to "<TEMP>") and all other
// commands. See docs/container.md.
class TCommandRecords {
public:
    TCommandRecords(TSetupData& data, TRecordWriter& records, TContainerWriter& out,
                    TRecordWriter::TReport report);

    // Lines joined by CR LF, none after the last. Before installation every "<INSTALL>" of the
    // target path becomes "<TEMP>"; a target path of exactly "\" with a URL gives the URL as
    // TARGET and URL=True.
    static QString CommandRecordText(const TCommandRecord& r);

    // ExecuteType 1, in the order of the commands' index; nothing is reported.
    void WriteCommandsBeforeInstall();
    // Every other ExecuteType, in the order of the commands' index, reported first.
    void WriteOtherCommands();

private:
    struct TCommandRow {
        TCommandRecord record;
        int targetId = 0;
    };
    std::vector<TCommandRow> commands(bool beforeInstall) const;

    TSetupData& m_data;
    TRecordWriter& m_records;
    TContainerWriter& m_out;
    TRecordWriter::TReport m_report;
};
