#pragma once

#include "recordwriter.h"

class TContainerWriter;
class TSetupData;

// The file type group of the container: every file type as REGISTRY records under
// HKEY_CLASSES_ROOT (extension, icon, and per verb the Shell key, its caption and its command).
// See docs/container.md.
class TFileTypeRecords {
public:
    TFileTypeRecords(TSetupData& data, TContainerWriter& out, const TDestinationPaths& paths,
                     TRecordWriter::TReport report);

    // Every FileTypes row in table order, reported first; its verbs in table order. A missing
    // icon or verb file gives an empty path.
    void WriteFileTypes();

private:
    TSetupData& m_data;
    TContainerWriter& m_out;
    const TDestinationPaths& m_paths;
    TRecordWriter::TReport m_report;
};
