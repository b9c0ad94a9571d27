#include "paralleldeflate.h"

#include "base/errors.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <zlib.h>

namespace {

// zlib's defaults for deflateInit(): a 32 KiB window and memory level 8.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

struct TBlock {
    QByteArray input;
    qint64 inputSize = 0;
    QByteArray dictionary;
    bool last = false;
    QByteArray output;
    uLong adler = 1;
    QString error;
    bool done = false;
};

// A raw deflate stream reused from block to block.
class TBlockCompressor {
public:
    explicit TBlockCompressor(int level) {
        if (deflateInit2(&m_zs, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw EStreamError(
                QStringLiteral("The compression stream cannot be started (level %1)").arg(level));
    }
    ~TBlockCompressor() { deflateEnd(&m_zs); }
    TBlockCompressor(const TBlockCompressor&) = delete;
    TBlockCompressor& operator=(const TBlockCompressor&) = delete;

    void compress(TBlock& block) {
        block.adler = adler32(1, reinterpret_cast<const Bytef*>(block.input.constData()),
                              uInt(block.input.size()));
        if (deflateReset(&m_zs) != Z_OK) {
            block.error = QStringLiteral("Compression error");
            return;
        }
        if (!block.dictionary.isEmpty() &&
            deflateSetDictionary(&m_zs,
                                 reinterpret_cast<const Bytef*>(block.dictionary.constData()),
                                 uInt(block.dictionary.size())) != Z_OK) {
            block.error = QStringLiteral("Compression error");
            return;
        }
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        const uLong bound = deflateBound(&m_zs, uLong(block.input.size())) + 16;
        block.output.resize(qsizetype(bound));
        m_zs.next_in = reinterpret_cast<Bytef*>(block.input.data());
        m_zs.avail_in = uInt(block.input.size());
        qsizetype produced = 0;
        for (;;) {
            m_zs.next_out = reinterpret_cast<Bytef*>(block.output.data() + produced);
            m_zs.avail_out = uInt(block.output.size() - produced);
            const int rc = deflate(&m_zs, flush);
            produced = block.output.size() - qsizetype(m_zs.avail_out);
            if (rc == Z_STREAM_ERROR) {
                block.error = QStringLiteral("Compression error");
                return;
            }
            const bool complete =
                block.last ? rc == Z_STREAM_END : m_zs.avail_in == 0 && m_zs.avail_out != 0;
            if (complete)
                break;
            if (m_zs.avail_out == 0)
                block.output.resize(block.output.size() + 64 * 1024);
        }
        block.output.resize(produced);
        block.input = QByteArray();
        block.dictionary = QByteArray();
    }

private:
    z_stream m_zs{};
};

} // namespace

struct TParallelDeflate::Impl {
    TSink sink;
    int level = -1;
    int threadCount = 1;
    QByteArray pending;  // input of the block being filled
    QByteArray previous; // the last kDictionary bytes of input before `pending`
    bool headerWritten = false;
    bool finished = false;
    uLong adler = 1;

    // Calling-thread compression (threadCount 1).
    std::unique_ptr<TBlockCompressor> local;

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

    void workerLoop() {
        std::unique_ptr<TBlockCompressor> compressor;
        QString startError;
        try {
            compressor = std::make_unique<TBlockCompressor>(level);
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
                    compressor->compress(*block);
                else
                    block->error = startError;
            } catch (const std::exception&) {
                block->error = QStringLiteral("Compression error: out of memory");
            }
            {
                std::lock_guard lock(mutex);
                block->done = true;
            }
            doneSignal.notify_all();
        }
    }

    void writeHeader() {
        if (headerWritten)
            return;
        char header[2];
        qToBigEndian(zlibHeader(level), header);
        sink(header, 2);
        headerWritten = true;
    }

    void emitBlock(const TBlock& block) {
        if (!block.error.isEmpty())
            throw EStreamError(block.error);
        writeHeader();
        adler = adler32_combine(adler, block.adler, z_off_t(block.inputSize));
        if (!block.output.isEmpty())
            sink(block.output.constData(), block.output.size());
    }

    // Hands the compressed blocks at the front of the stream to the sink; with `wait`, waits for
    // the oldest until at most `keep` blocks are in flight.
    void drain(std::size_t keep) {
        for (;;) {
            std::shared_ptr<TBlock> front;
            {
                std::unique_lock lock(mutex);
                if (inOrder.empty())
                    return;
                if (!inOrder.front()->done) {
                    if (inOrder.size() <= keep)
                        return;
                    doneSignal.wait(lock, [this] { return inOrder.front()->done; });
                }
                front = inOrder.front();
                inOrder.pop_front();
            }
            emitBlock(*front);
        }
    }

    void submit(bool last) {
        auto block = std::make_shared<TBlock>();
        block->inputSize = pending.size();
        block->dictionary = previous;
        block->last = last;
        // The next block's dictionary: the last kDictionary bytes of input so far.
        if (pending.size() >= kDictionary)
            previous = pending.right(kDictionary);
        else
            previous = (previous + pending).right(kDictionary);
        block->input = std::move(pending);
        pending = QByteArray();
        pending.reserve(kBlockSize);
        if (workers.empty()) {
            local->compress(*block);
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

TParallelDeflate::TParallelDeflate(TSink sink, int zlibLevel, int threads)
    : m(std::make_unique<Impl>()) {
    if (zlibLevel < -1 || zlibLevel > 9)
        throw EStreamError(
            QStringLiteral("The compression stream cannot be started (level %1)").arg(zlibLevel));
    m->sink = std::move(sink);
    m->level = zlibLevel;
    m->threadCount = threads > 0 ? threads : defaultThreads();
    m->pending.reserve(kBlockSize);
    if (m->threadCount == 1)
        m->local = std::make_unique<TBlockCompressor>(zlibLevel);
    else
        m->startWorkers();
}

TParallelDeflate::~TParallelDeflate() {
    m->stopWorkers();
}

int TParallelDeflate::threads() const {
    return m->threadCount;
}

int TParallelDeflate::defaultThreads() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

quint16 TParallelDeflate::zlibHeader(int zlibLevel) {
    // CMF: deflate with a 32 KiB window; FLG: the level class zlib records, and check bits that
    // make the pair a multiple of 31.
    const int level = zlibLevel < 0 ? 6 : zlibLevel;
    const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    quint16 header = quint16(0x7800 | (levelClass << 6));
    header = quint16(header + 31 - header % 31);
    return header;
}

void TParallelDeflate::write(const char* data, qint64 count) {
    if (m->finished)
        throw EStreamError(QStringLiteral("The container stream is already closed"));
    while (count > 0) {
        const qint64 room = kBlockSize - m->pending.size();
        const qint64 n = std::min(room, count);
        m->pending.append(data, qsizetype(n));
        data += n;
        count -= n;
        if (m->pending.size() == kBlockSize)
            m->submit(false);
    }
}

void TParallelDeflate::finish() {
    if (m->finished)
        return;
    m->finished = true;
    m->submit(true);
    m->drain(0);
    m->writeHeader();
    char tail[4];
    qToBigEndian(quint32(m->adler), tail);
    m->sink(tail, 4);
}
