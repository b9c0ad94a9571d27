#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// A zlib stream of stored deflate blocks (no compression), written without zlib: the header
// 78 01, blocks of kBlockSize bytes (the last holds the rest and may be empty; it is marked
// final), then the Adler-32 of the input. Block boundaries depend only on the input.
//
// Input can be read straight into the output buffer between the block headers (inputSpace(),
// then commit()), so the bytes of a file are copied once on their way to the sink. The sink gets
// whole runs of blocks, about 1 MiB at a time.
class TStoredStream {
public:
    using TSink = std::function<void(const char* data, qint64 count)>;

    // The largest length of a stored block.
    static constexpr qint64 kBlockSize = 65535;
    // Blocks gathered before they go to the sink.
    static constexpr int kBlocksPerWrite = 16;

    explicit TStoredStream(TSink sink);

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

    TSink m_sink;
    QByteArray m_out;
    qsizetype m_blockStart = 0; // where the open block's header goes in m_out
    qint64 m_fill = 0;          // bytes in the open block
    quint32 m_adler = 1;
};
