/*
 * Builds a zlib stream of stored blocks in buffers sized for kBlocksPerWrite full blocks, with
 * input copied between block headers by inputSpace() and commit(). commit() closes each full
 * block, closeBlock() flushes a buffer once it can take no more, and flush() either calls the sink
 * directly or swaps buffers with the writer thread. finish() adds the final block and the
 * Adler-32, then waits for the writer.
 */
#include "storedstream.h"

#include "blockcompressor.h"

#include <QtEndian>

#include <cstring>
#include <utility>

namespace {

constexpr qsizetype kHeader = 5; // BFINAL/BTYPE byte, LEN, NLEN
// 2 + 16 × 65540 = 1,048,642 bytes: the zlib header plus sixteen full blocks with their headers,
// so each buffer is flushed after its sixteenth full block.
constexpr qsizetype kBufferSize =
    2 + TStoredStream::kBlocksPerWrite * (kHeader + TStoredStream::kBlockSize);

} // namespace

TStoredStream::TStoredStream(TSink sink, bool writerThread) : m_sink(std::move(sink)) {
    m_out.resize(kBufferSize);
    m_out[0] = char(0x78); // zlib header of level 0 (docs/container.md)
    m_out[1] = char(0x01);
    m_blockStart = 2;
    if (writerThread) {
        m_spare.resize(kBufferSize);
        m_writer = std::thread([this] { writerLoop(); });
    }
}

TStoredStream::~TStoredStream() {
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

void TStoredStream::writerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A buffer handed over before the stop is still written before the loop returns.
        m_changed.wait(lock, [this] { return m_busy || m_stopping; });
        if (!m_busy)
            return; // stopping with nothing in hand
        const QByteArray data = m_handed;
        const qsizetype size = m_handedSize;
        // Unlocked while the sink runs, so the caller can fill the other buffer at the same time.
        lock.unlock();
        std::exception_ptr error;
        try {
            m_sink(data.constData(), size);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // Only the first error is kept, and waitForWriter() rethrows it on every later call.
        if (error && !m_error)
            m_error = error;
        m_busy = false;
        m_changed.notify_all();
        if (m_stopping)
            return;
    }
}

void TStoredStream::waitForWriter() {
    if (!m_writer.joinable())
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    if (m_error)
        std::rethrow_exception(m_error);
}

char* TStoredStream::inputSpace(qint64& room) {
    // commit() closes a block as soon as it is full, so m_fill is below kBlockSize here and room
    // is at least 1.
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
    // LEN and its one's complement NLEN; an empty final block gets LEN 0 and NLEN 0xFFFF.
    qToLittleEndian<quint16>(quint16(~quint16(m_fill)), header + 3);
    m_blockStart += kHeader + m_fill;
    m_fill = 0;
    // The open block must always be able to take a header and kBlockSize bytes; when that no
    // longer fits, the buffer goes out.
    if (m_blockStart + kHeader + kBlockSize > m_out.size())
        flush();
}

void TStoredStream::flush() {
    if (m_blockStart == 0)
        return;
    // The start moves first: a sink that throws leaves nothing to be written twice.
    const qsizetype n = m_blockStart;
    m_blockStart = 0;
    if (!m_writer.joinable()) {
        m_sink(m_out.constData(), n);
        return;
    }
    // The writer takes this buffer; filling goes on in the one it gave back.
    waitForWriter();
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_out, m_spare);
        m_handed = m_spare; // shared, not copied
        m_handedSize = n;
        m_busy = true;
    }
    m_changed.notify_all();
}

void TStoredStream::finish() {
    closeBlock(true);
    // closeBlock() may have handed the buffer over; the tail then starts a new one.
    char tail[4];
    qToBigEndian<quint32>(m_adler, tail);
    // There is room: either nothing was flushed, leaving at least a header and a full block free,
    // or the buffer now starts at 0.
    std::memcpy(m_out.data() + m_blockStart, tail, 4);
    m_blockStart += 4;
    flush();
    waitForWriter();
}
