/*
 * Serves bounds-checked, random-access reads from a device whose size is recorded once, when the
 * reader is built. contains() tests a range against that size. read() runs the test, seeks and
 * reads, and throws EStreamError on a bad range, a failed seek or a short read. u8, u16 and u32
 * decode little-endian values through read(). Their static forms decode from a block that is
 * already in memory.
 */
#include "boundedreader.h"

#include "base/errors.h"

#include <QtEndian>

TBoundedReader::TBoundedReader(QIODevice* device) : m_device(device), m_size(0) {
    if (!device || !device->isOpen() || !device->isReadable())
        throw EStreamError(QStringLiteral("The stream is not open for reading"));
    if (device->isSequential())
        throw EStreamError(QStringLiteral("The stream does not allow random access"));
    // The size is taken once here, so every later range check uses the device's length at
    // construction.
    m_size = device->size();
}

bool TBoundedReader::contains(qint64 pos, qint64 length) const {
    // Testing length against m_size - pos avoids computing pos + length. For example, with size
    // 10, pos 8 and length 2 pass, while length 3 fails; an empty read at pos 10 also passes.
    return pos >= 0 && length >= 0 && pos <= m_size && length <= m_size - pos;
}

QByteArray TBoundedReader::read(qint64 pos, qint64 length) const {
    if (!contains(pos, length))
        throw EStreamError(QStringLiteral("Read of %1 bytes at offset %2 lies outside the "
                                          "stream of %3 bytes")
                               .arg(length)
                               .arg(pos)
                               .arg(m_size));
    if (!m_device->seek(pos))
        throw EStreamError(QStringLiteral("Cannot seek to offset %1").arg(pos));
    QByteArray data = m_device->read(length);
    if (data.size() != length)
        throw EStreamError(QStringLiteral("Stream read error at offset %1").arg(pos));
    return data;
}

quint8 TBoundedReader::u8(qint64 pos) const {
    return quint8(read(pos, 1).at(0));
}

quint16 TBoundedReader::u16(qint64 pos) const {
    return qFromLittleEndian<quint16>(read(pos, 2).constData());
}

quint32 TBoundedReader::u32(qint64 pos) const {
    return qFromLittleEndian<quint32>(read(pos, 4).constData());
}

quint16 TBoundedReader::u16(const QByteArray& block, qint64 pos) {
    // These static readers check bounds only through Q_ASSERT, so callers must pass a block that
    // holds pos + 2 bytes.
    Q_ASSERT(pos >= 0 && pos + 2 <= block.size());
    return qFromLittleEndian<quint16>(block.constData() + pos);
}

quint32 TBoundedReader::u32(const QByteArray& block, qint64 pos) {
    Q_ASSERT(pos >= 0 && pos + 4 <= block.size());
    return qFromLittleEndian<quint32>(block.constData() + pos);
}
