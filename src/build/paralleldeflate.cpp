/*
 * Produces a zlib stream from input that arrives in pieces. Input fills fixed-size blocks, and
 * each block is compressed on its own with the preceding kDictionary bytes as its dictionary.
 * Compressed blocks reach the sink in input order, followed by the combined Adler-32. With one
 * thread, blocks are compressed on the calling thread. With more, workers take blocks from
 * `queue`, while `inOrder` preserves stream order for drain. The Stored engine skips blocks
 * entirely and passes input to TStoredStream. Callers write, or use inputSpace and commit, and
 * then call finish.
 */
#include "paralleldeflate.h"

#include "base/errors.h"
#include "blockcompressor.h"
#include "storedstream.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <zlib.h>

namespace {

using TBlock = TDeflateBlock;

// The checksum covers the uncompressed input and is taken before compressing. Input and dictionary
// are then released, so a finished block waiting in `inOrder` holds only its output.
void compressBlock(TBlockCompressor& compressor, TBlock& block) {
    block.adler = DeflateBlocks::adler32(1, block.input.constData(), block.input.size());
    compressor.compress(block);
    block.input = QByteArray();
    block.dictionary = QByteArray();
}

} // namespace

struct TParallelDeflate::Impl {
    TSink sink;
    TDeflateMethod method;
    int threadCount = 1;
    QByteArray pending; // input of the block being filled: kBlockSize bytes, `fill` of them used
    qint64 fill = 0;
    QByteArray previous; // the last kDictionary bytes of input before `pending`
    bool headerWritten = false;
    bool finished = false;
    // Running Adler-32 of all input emitted so far; 1 is the checksum of no data.
    uLong adler = 1;

    // Calling-thread compression (threadCount 1).
    std::unique_ptr<TBlockCompressor> local;
    // The Stored engine instead of blocks.
    std::unique_ptr<TStoredStream> stored;

    // Worker threads: blocks waiting (`queue`) and blocks in stream order (`inOrder`).
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable doneSignal;
    std::deque<std::shared_ptr<TBlock>> queue;
    std::deque<std::shared_ptr<TBlock>> inOrder;
    std::vector<std::thread> workers;
    bool stopping = false;

    void startWorkers() {
        for (int i = 0; i < threadCount; ++i)
            workers.emplace_back([this] { workerLoop(); });
    }

    // Workers leave as soon as they see `stopping`, so blocks still queued are abandoned, not
    // compressed.
    void stopWorkers() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }

    // A worker whose compressor cannot be created still takes blocks and marks them with the
    // error. drain therefore never waits forever, and the error surfaces in emitBlock.
    void workerLoop() {
        std::unique_ptr<TBlockCompressor> compressor;
        QString startError;
        try {
            compressor = TBlockCompressor::create(method);
        } catch (const EVexorError& e) {
            startError = e.message();
        }
        for (;;) {
            std::shared_ptr<TBlock> block;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    return;
                block = queue.front();
                queue.pop_front();
            }
            try {
                if (compressor)
                    compressBlock(*compressor, *block);
                else
                    block->error = startError;
            } catch (const std::exception&) {
                // Any std::exception during compression is recorded on the block as this message
                // rather than ending the thread.
                block->error = QStringLiteral("Compression error: out of memory");
            }
            {
                std::lock_guard lock(mutex);
                // Set under the mutex so that drain's wait predicate, also evaluated under the
                // mutex, sees it.
                block->done = true;
            }
            doneSignal.notify_all();
        }
    }

    // The two-byte header goes out just before the first block's output, and finish writes it if
    // that never happened.
    void writeHeader() {
        if (headerWritten)
            return;
        char header[2];
        qToBigEndian(zlibHeader(method.zlibLevel), header);
        sink(header, 2);
        headerWritten = true;
    }

    void emitBlock(const TBlock& block) {
        if (!block.error.isEmpty())
            throw EStreamError(block.error);
        writeHeader();
        // adler32_combine joins the checksum of all earlier input with this block's checksum over
        // its inputSize bytes.
        adler = adler32_combine(adler, block.adler, z_off_t(block.inputSize));
        if (!block.output.isEmpty())
            sink(block.output.constData(), block.output.size());
    }

    // Hands the compressed blocks at the front of the stream to the sink; with `wait`, waits for
    // the oldest until at most `keep` blocks are in flight.
    void drain(std::size_t keep) {
        // With four threads, keep is 8: when the front block is not done, drain returns while 8 or
        // fewer blocks are in flight, and waits when there are 9.
        for (;;) {
            std::shared_ptr<TBlock> front;
            {
                std::unique_lock lock(mutex);
                if (inOrder.empty())
                    return;
                if (!inOrder.front()->done) {
                    if (inOrder.size() <= keep)
                        return;
                    // Only the front block is awaited, so output order holds even when later
                    // blocks finish first.
                    doneSignal.wait(lock, [this] { return inOrder.front()->done; });
                }
                front = inOrder.front();
                inOrder.pop_front();
            }
            // Emitted outside the lock so workers keep running; a block error throws from here.
            emitBlock(*front);
        }
    }

    void submit(bool last) {
        auto block = std::make_shared<TBlock>();
        // Trims the buffer to the bytes used, so the last block may be short or empty.
        pending.resize(qsizetype(fill));
        block->inputSize = fill;
        block->dictionary = previous;
        block->last = last;
        // The next block's dictionary: the last kDictionary bytes of input so far.
        if (pending.size() >= kDictionary)
            previous = pending.right(kDictionary);
        else
            previous = (previous + pending).right(kDictionary);
        // The filled buffer moves into the block and a new one is allocated, so a worker can read
        // the block's input without it being overwritten.
        block->input = std::move(pending);
        pending = QByteArray(kBlockSize, Qt::Uninitialized);
        fill = 0;
        // No workers means single-threaded: the block is compressed and emitted at once.
        if (workers.empty()) {
            compressBlock(*local, *block);
            emitBlock(*block);
            return;
        }
        {
            std::lock_guard lock(mutex);
            queue.push_back(block);
            inOrder.push_back(block);
        }
        work.notify_one();
        // Two blocks per thread in flight keep every core busy while memory stays bounded.
        drain(last ? 0 : std::size_t(2 * threadCount));
    }
};

TParallelDeflate::TParallelDeflate(TSink sink, const TDeflateMethod& method, int threads)
    : m(std::make_unique<Impl>()) {
    // Only zlib levels -1 to 9 are accepted. A thread count of zero or less means
    // defaultThreads().
    if (method.zlibLevel < -1 || method.zlibLevel > 9)
        throw EStreamError(QStringLiteral("The compression stream cannot be started (level %1)")
                               .arg(method.zlibLevel));
    m->sink = std::move(sink);
    m->method = method;
    m->threadCount = threads > 0 ? threads : defaultThreads();
    if (method.engine == TDeflateEngine::Stored) {
        // Nothing to compress: a second thread only writes while the caller reads.
        m->threadCount = m->threadCount > 1 ? 2 : 1;
        m->stored = std::make_unique<TStoredStream>(m->sink, m->threadCount > 1);
        return;
    }
    // A level the engine does not have fails here rather than in a worker.
    m->local = TBlockCompressor::create(method);
    m->pending = QByteArray(kBlockSize, Qt::Uninitialized);
    if (m->threadCount > 1) {
        // With workers, the local compressor only served to check the method, and each worker
        // creates its own.
        m->local.reset();
        m->startWorkers();
    }
}

TParallelDeflate::~TParallelDeflate() {
    // Workers are stopped even when finish was never called.
    m->stopWorkers();
}

int TParallelDeflate::threads() const {
    return m->threadCount;
}

int TParallelDeflate::defaultThreads() {
    // hardware_concurrency may report 0, so at least one thread is used.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

quint16 TParallelDeflate::zlibHeader(int zlibLevel) {
    // CMF: deflate with a 32 KiB window; FLG: the level class zlib records, and check bits that
    // make the pair a multiple of 31.
    const int level = zlibLevel < 0 ? 6 : zlibLevel;
    // Level -1 becomes 6, class 2, giving 0x789C. Level 9 gives class 3 and 0x78DA. Level 1 gives
    // class 0 and 0x7801.
    const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    quint16 header = quint16(0x7800 | (levelClass << 6));
    header = quint16(header + 31 - header % 31);
    return header;
}

// Loops because each inputSpace offers at most the rest of the current block, and commit may
// submit it.
void TParallelDeflate::write(const char* data, qint64 count) {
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

char* TParallelDeflate::inputSpace(qint64& room) {
    if (m->finished)
        throw EStreamError(QStringLiteral("The container stream is already closed"));
    if (m->stored)
        return m->stored->inputSpace(room);
    // room is what is left of the current block.
    room = kBlockSize - m->fill;
    return m->pending.data() + m->fill;
}

void TParallelDeflate::commit(qint64 count) {
    if (m->stored) {
        m->stored->commit(count);
        return;
    }
    m->fill += count;
    // A full block is submitted at once; a partial block waits for more input or for finish.
    if (m->fill == kBlockSize)
        m->submit(false);
}

void TParallelDeflate::finish() {
    // A second finish does nothing.
    if (m->finished)
        return;
    m->finished = true;
    if (m->stored) {
        m->stored->finish();
        return;
    }
    // Submits the last block, even if empty, then waits for every block before writing the
    // big-endian Adler-32 trailer.
    m->submit(true);
    m->drain(0);
    m->writeHeader();
    char tail[4];
    qToBigEndian(quint32(m->adler), tail);
    m->sink(tail, 4);
}
