#pragma once

#include "deflatemethod.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// One zlib stream (header, deflate data, Adler-32) compressed on several threads.
//
// The input is cut into blocks of kBlockSize bytes. Each block is deflated on its own by the
// method's engine (TBlockCompressor), primed with the last kDictionary bytes before it as a preset
// dictionary where the engine takes one, and ended on a byte boundary (an empty stored block),
// except the last, which ends the stream. The compressed blocks are joined in order and the
// Adler-32 values of the blocks combined, so the result is one ordinary zlib stream that any
// inflater reads. Block boundaries depend only on the input, never on the number of threads: the
// output is the same byte for byte whatever `threads` is. With the zlib engine an input shorter
// than a block comes out exactly as zlib's own deflate() writes it. The Stored engine writes its
// stored blocks on the calling thread (TStoredStream); with more than one thread it hands them to
// one writer thread, which calls the sink while the caller reads on.
//
// The sink is called in stream order, never twice at once: on the thread that calls write() and
// finish(), except for the Stored engine's writer thread, whose calls have all returned when
// finish() returns or the object is destroyed. A failing sink's exception leaves write() or
// finish(); the workers are stopped by the destructor.
class TParallelDeflate {
public:
    using TSink = std::function<void(const char* data, qint64 count)>;

    static constexpr qint64 kBlockSize = 1024 * 1024;
    static constexpr int kDictionary = 32 * 1024;

    // `threads` 0: one per processor core; 1: all work on the calling thread. Throws EStreamError
    // for a level the engine does not have.
    TParallelDeflate(TSink sink, const TDeflateMethod& method, int threads);
    // zlib's deflate() at `zlibLevel`: -1 (zlib's default) or 0..9.
    TParallelDeflate(TSink sink, int zlibLevel, int threads)
        : TParallelDeflate(std::move(sink), TDeflateMethod::zlib(zlibLevel), threads) {}
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate&) = delete;
    TParallelDeflate& operator=(const TParallelDeflate&) = delete;

    void write(const char* data, qint64 count);
    // Input can also be put straight where it is kept until compressed, saving a copy:
    // inputSpace() tells where and how many bytes fit there (at least 1), commit() takes the
    // `count` bytes put there.
    char* inputSpace(qint64& room);
    void commit(qint64 count);
    // Compresses what is left, ends the stream and hands the rest of the output to the sink.
    void finish();

    // Threads that compress (1: the calling thread).
    int threads() const;
    // The number of threads `threads` 0 stands for on this machine.
    static int defaultThreads();

    // The two header bytes zlib writes for a stream of this level.
    static quint16 zlibHeader(int zlibLevel);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
