#pragma once

#include <QByteArray>
#include <QIODevice>

// Random-access reads from a device in which every position and length is checked against the
// device's size first. A read outside the device, or one that comes back short, throws
// EStreamError; nothing is ever read past the end or allocated beyond what the device holds.
class TBoundedReader {
public:
    // The device must be open for reading and random-access.
    explicit TBoundedReader(QIODevice* device);

    qint64 size() const { return m_size; }
    QIODevice* device() const { return m_device; }

    // True when [pos, pos + length) lies inside the device.
    bool contains(qint64 pos, qint64 length) const;

    QByteArray read(qint64 pos, qint64 length) const;
    quint8 u8(qint64 pos) const;
    quint16 u16(qint64 pos) const;
    quint32 u32(qint64 pos) const;

    // Field readers on a block already read.
    static quint16 u16(const QByteArray& block, qint64 pos);
    static quint32 u32(const QByteArray& block, qint64 pos);

private:
    QIODevice* m_device;
    qint64 m_size;
};
