#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// A zlib stream of stored deflate blocks (no compression), written without zlib: the header
// 78 01, blocks of kBlockSize bytes (the last holds the rest and may be empty; it is marked
// final), then the Adler-32 of the input. Block boundaries depend only on the input.
//
// Input can be read straight into the output buffer between the block headers (inputSpace(),
// then commit()), so the bytes of a file are copied once on their way to the sink. The sink gets
// whole runs of blocks, about 1 MiB at a time.
//
// With a writer thread (the default), the sink is called on that thread while the caller fills
// the next buffer, so that reading the input and writing the output overlap on two cores. The
// calls are never concurrent, come in stream order, and all have returned when finish() returns
// or the object is destroyed. A sink's exception is thrown again from the next commit(), write()
// or finish(); nothing more reaches the sink after it.
class TStoredStream {
public:
    using TSink = std::function<void(const char* data, qint64 count)>;

    // The largest length of a stored block.
    static constexpr qint64 kBlockSize = 65535;
    // Blocks gathered before they go to the sink.
    static constexpr int kBlocksPerWrite = 16;

    // `writerThread` false: the sink is called on the calling thread.
    explicit TStoredStream(TSink sink, bool writerThread = true);
    ~TStoredStream();
    TStoredStream(const TStoredStream&) = delete;
    TStoredStream& operator=(const TStoredStream&) = delete;

    // Where the next input bytes go and how many fit there (at least 1).
    char* inputSpace(qint64& room);
    // Takes `count` bytes (at most the room) put at inputSpace().
    void commit(qint64 count);
    void write(const char* data, qint64 count);
    // The last block, the rest of the output and the Adler-32.
    void finish();

private:
    void closeBlock(bool last);
    void flush();
    // Waits until the writer thread has nothing in hand; throws what the sink threw.
    void waitForWriter();
    void writerLoop();

    TSink m_sink;
    QByteArray m_out;           // the buffer being filled
    QByteArray m_spare;         // the other one, free when the writer has nothing in hand
    qsizetype m_blockStart = 0; // where the open block's header goes in m_out
    qint64 m_fill = 0;          // bytes in the open block
    quint32 m_adler = 1;

    // The writer thread: `m_handed` holds `m_handedSize` bytes for the sink while `m_busy`.
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_handed;
    qsizetype m_handedSize = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::exception_ptr m_error;
};
