#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// One zlib stream (header, deflate data, Adler-32) compressed on several threads.
//
// The input is cut into blocks of kBlockSize bytes. Each block is deflated on its own, primed
// with the last kDictionary bytes before it as a preset dictionary, and ended on a byte boundary
// (an empty stored block), except the last, which ends the stream. The compressed blocks are
// joined in order and the Adler-32 values of the blocks combined, so the result is one ordinary
// zlib stream that any inflater reads. Block boundaries depend only on the input, never on the
// number of threads: the output is the same byte for byte whatever `threads` is. An input shorter
// than a block comes out exactly as zlib's own deflate() writes it.
//
// The sink is called on the thread that calls write() and finish(), in stream order. A failing
// sink's exception leaves write() or finish(); the workers are stopped by the destructor.
class TParallelDeflate {
public:
    using TSink = std::function<void(const char* data, qint64 count)>;

    static constexpr qint64 kBlockSize = 1024 * 1024;
    static constexpr int kDictionary = 32 * 1024;

    // `zlibLevel` -1 (zlib's default) or 0..9. `threads` 0: one per processor core; 1: all work
    // on the calling thread.
    TParallelDeflate(TSink sink, int zlibLevel, int threads);
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate&) = delete;
    TParallelDeflate& operator=(const TParallelDeflate&) = delete;

    void write(const char* data, qint64 count);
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
