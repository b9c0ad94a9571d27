#pragma once

#include <QtGlobal>

// Binary form of a table snapshot (see docs/table-snapshot.md). Shared by writer and reader.
namespace SnapshotFormat {

constexpr char Magic[4] = {'V', 'X', 'T', 'B'};
constexpr quint16 Version = 1;

constexpr int HeaderSize = 4 + 2 + 2 + 4; // magic, version, reserved, field count
constexpr int FieldFixedSize = 1 + 4 + 2; // type, size, name length
constexpr int CrcSize = 4;

constexpr quint32 MaxFields = 4096;
constexpr quint16 MaxNameBytes = 255;
// Rows times fields: a snapshot of nulls takes one bit a value on disk but a whole value in
// memory, so the count is bounded before the rows are made (a project of 100,000 files has
// about 2 million).
constexpr qint64 MaxValues = qint64(16) * 1024 * 1024;

// Field type codes as stored.
constexpr quint8 TypeInteger = 1;
constexpr quint8 TypeBoolean = 2;
constexpr quint8 TypeString = 3;
constexpr quint8 TypeMemo = 4;

} // namespace SnapshotFormat
