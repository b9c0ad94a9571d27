/*
 * Fills the registry key, registry value, command, file type and verb tables of a TdmMain through
 * BuildFixture::set, one row per call with every listed column given explicitly. Writer wraps a
 * TRecordWriter around a TContainerWriter whose compressed output is collected in a byte array
 * instead of a file. A test adds its rows first, then builds a Writer over the same TdmMain,
 * drives `records`, and reads the items back through items(). Progress reports are kept in
 * `reports`, in the order the record writer sends them.
 */
#pragma once

// Registry, command and file type rows for the record group tests, and a record writer over a
// container held in memory.

#include "build/containerwriter.h"
#include "build/recordwriter.h"
#include "buildprojectfixture.h"
#include "buildtestutil.h"
#include "project/tablefields.h"

#include <QStringList>

namespace RecordsFixture {

using BuildFixture::set;

// With the defaults the key is not a root, has type 0 and no driver name.
inline void addKey(TdmMain& dm, int id, int package, int parent, const QString& name,
                   bool isRoot = false, int type = 0, const QString& driver = {}) {
    set(dm.cdRegistryKey, {{TableField::Id, id},
                           {TableField::PackageId, package},
                           {TableField::ParentId, parent},
                           {TableField::Name, name},
                           {TableField::IsRoot, isRoot},
                           {TableField::Type, type},
                           {TableField::DriverName, driver}});
}

inline void addValue(TdmMain& dm, int id, int key, int type, const QString& name,
                     const QString& value) {
    set(dm.cdRegistryValue, {{TableField::Id, id},
                             {TableField::KeyId, key},
                             {TableField::Type, type},
                             {TableField::Name, name},
                             {TableField::Value, value}});
}

// With the defaults the command has no parameters and no URL, and is not hidden.
inline void addCommand(TdmMain& dm, int id, int package, int sequence, int target, int type,
                       int executeType, const QString& params = {}, bool hidden = false,
                       const QString& url = {}) {
    set(dm.cdCommands, {{TableField::Id, id},
                        {TableField::PackageId, package},
                        {TableField::Sequence, sequence},
                        {TableField::TargetId, target},
                        {TableField::Type, type},
                        {TableField::ExecuteType, executeType},
                        {TableField::Params, params},
                        {TableField::Hidden, hidden},
                        {TableField::Url, url}});
}

inline void addFileType(TdmMain& dm, int id, int package, const QString& ext,
                        const QString& typeName, int iconFile, int iconIndex) {
    set(dm.cdFileType, {{TableField::Id, id},
                        {TableField::PackageId, package},
                        {TableField::FileExt, ext},
                        {TableField::TypeName, typeName},
                        {TableField::IconFileId, iconFile},
                        {TableField::IconIndex, iconIndex}});
}

inline void addVerb(TdmMain& dm, int id, int fileType, const QString& name, const QString& caption,
                    int file, const QString& param, bool isDefault) {
    set(dm.cdFileTypeCommand, {{TableField::Id, id},
                               {TableField::FileTypeId, fileType},
                               {TableField::Name, name},
                               {TableField::Caption, caption},
                               {TableField::FileId, file},
                               {TableField::Param, param},
                               {TableField::IsDefault, isDefault}});
}

// A record writer over a container in memory; reports are collected as "status|step".
struct Writer {
    // Members are built in declaration order, so bytes and reports exist before the lambdas that
    // append to them can run, and out and report exist before records takes them. Every chunk the
    // container writer emits is appended to bytes; compression is chosen by
    // TDeflateMethod::zlib(1).
    explicit Writer(TdmMain& dm)
        : out([this](const char* d, qint64 n) { bytes.append(d, n); }, TDeflateMethod::zlib(1)),
          report([this](const QString& status, int step) {
              // A report of status "Files" at step 3 is stored as "Files|3".
              reports << QStringLiteral("%1|%2").arg(status).arg(step);
          }),
          records(dm.SetupData(), out, report) {}
    // The items written so far.
    BuildTest::ItemReader items() {
        // The container is finished before bytes is inflated, so the reader works on the whole
        // stream rather than on what happened to be flushed.
        out.finish();
        return BuildTest::ItemReader(BuildTest::inflateAll(bytes));
    }
    // The compressed container exactly as out produced it.
    QByteArray bytes;
    // One "status|step" entry per report, oldest first.
    QStringList reports;
    // Must stay declared after bytes and before records: its sink writes into bytes, and records
    // is constructed with it.
    TContainerWriter out;
    TRecordWriter::TReport report;
    // Writes the project of the TdmMain given to the constructor into out and sends progress
    // through report.
    TRecordWriter records;
};

} // namespace RecordsFixture
