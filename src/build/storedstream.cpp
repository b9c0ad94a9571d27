#include "storedstream.h"

#include "blockcompressor.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr qsizetype kHeader = 5; // BFINAL/BTYPE byte, LEN, NLEN

} // namespace

TStoredStream::TStoredStream(TSink sink) : m_sink(std::move(sink)) {
    m_out.resize(2 + kBlocksPerWrite * (kHeader + kBlockSize));
    m_out[0] = char(0x78); // zlib header of level 0 (docs/container.md)
    m_out[1] = char(0x01);
    m_blockStart = 2;
}

char* TStoredStream::inputSpace(qint64& room) {
    room = kBlockSize - m_fill;
    return m_out.data() + m_blockStart + kHeader + m_fill;
}

void TStoredStream::commit(qint64 count) {
    char* at = m_out.data() + m_blockStart + kHeader + m_fill;
    m_adler = DeflateBlocks::adler32(m_adler, at, count);
    m_fill += count;
    if (m_fill == kBlockSize)
        closeBlock(false);
}

void TStoredStream::write(const char* data, qint64 count) {
    while (count > 0) {
        qint64 room = 0;
        char* to = inputSpace(room);
        const qint64 n = std::min(room, count);
        std::memcpy(to, data, size_t(n));
        commit(n);
        data += n;
        count -= n;
    }
}

void TStoredStream::closeBlock(bool last) {
    char* header = m_out.data() + m_blockStart;
    header[0] = last ? 1 : 0;
    qToLittleEndian<quint16>(quint16(m_fill), header + 1);
    qToLittleEndian<quint16>(quint16(~quint16(m_fill)), header + 3);
    m_blockStart += kHeader + m_fill;
    m_fill = 0;
    if (m_blockStart + kHeader + kBlockSize > m_out.size())
        flush();
}

void TStoredStream::flush() {
    if (m_blockStart == 0)
        return;
    // The start moves first: a sink that throws leaves nothing to be written twice.
    const qsizetype n = m_blockStart;
    m_blockStart = 0;
    m_sink(m_out.constData(), n);
}

void TStoredStream::finish() {
    closeBlock(true);
    char tail[4];
    qToBigEndian<quint32>(m_adler, tail);
    std::memcpy(m_out.data() + m_blockStart, tail, 4);
    m_blockStart += 4;
    flush();
}
