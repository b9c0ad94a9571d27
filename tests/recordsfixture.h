#pragma once

// Registry, command and file type rows for the record group tests, and a record writer over a
// container held in memory.

#include "build/containerwriter.h"
#include "build/recordwriter.h"
#include "buildprojectfixture.h"
#include "buildtestutil.h"

#include <QStringList>

namespace RecordsFixture {

using BuildFixture::set;

inline void addKey(TdmMain& dm, int id, int package, int parent, const QString& name,
                   bool isRoot = false, int type = 0, const QString& driver = {}) {
    set(dm.cdRegistryKey, {{"id", id},
                           {"package_id", package},
                           {"parent_id", parent},
                           {"name", name},
                           {"isRoot", isRoot},
                           {"type", type},
                           {"DriverName", driver}});
}

inline void addValue(TdmMain& dm, int id, int key, int type, const QString& name,
                     const QString& value) {
    set(dm.cdRegistryValue,
        {{"id", id}, {"key_id", key}, {"type", type}, {"name", name}, {"Value", value}});
}

inline void addCommand(TdmMain& dm, int id, int package, int sequence, int target, int type,
                       int executeType, const QString& params = {}, bool hidden = false,
                       const QString& url = {}) {
    set(dm.cdCommands, {{"id", id},
                        {"package_id", package},
                        {"sequence", sequence},
                        {"target_id", target},
                        {"type", type},
                        {"ExecuteType", executeType},
                        {"Params", params},
                        {"hidden", hidden},
                        {"URL", url}});
}

inline void addFileType(TdmMain& dm, int id, int package, const QString& ext,
                        const QString& typeName, int iconFile, int iconIndex) {
    set(dm.cdFileType, {{"id", id},
                        {"package_id", package},
                        {"file_ext", ext},
                        {"type_name", typeName},
                        {"icon_file_id", iconFile},
                        {"icon_index", iconIndex}});
}

inline void addVerb(TdmMain& dm, int id, int fileType, const QString& name, const QString& caption,
                    int file, const QString& param, bool isDefault) {
    set(dm.cdFileTypeCommand, {{"id", id},
                               {"file_type_id", fileType},
                               {"name", name},
                               {"caption", caption},
                               {"file_id", file},
                               {"param", param},
                               {"isDefault", isDefault}});
}

// A record writer over a container in memory; reports are collected as "status|step".
struct Writer {
    explicit Writer(TdmMain& dm)
        : out([this](const char* d, qint64 n) { bytes.append(d, n); }, 1),
          report([this](const QString& status, int step) {
              reports << QStringLiteral("%1|%2").arg(status).arg(step);
          }),
          records(dm.SetupData(), out, report) {}
    // The items written so far.
    BuildTest::ItemReader items() {
        out.finish();
        return BuildTest::ItemReader(BuildTest::inflateAll(bytes));
    }
    QByteArray bytes;
    QStringList reports;
    TContainerWriter out;
    TRecordWriter::TReport report;
    TRecordWriter records;
};

} // namespace RecordsFixture
