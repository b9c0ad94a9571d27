#pragma once

#include "deflatemethod.h"

#include <QByteArray>
#include <QString>

#include <memory>

// One block of the container's stream on its way through a compressor.
struct TDeflateBlock {
    QByteArray input;      // the block's bytes (released once compressed)
    qint64 inputSize = 0;  // their count
    QByteArray dictionary; // up to 32 KiB of input before the block (empty for the first)
    bool last = false;     // the block that ends the deflate stream
    QByteArray output;     // raw deflate
    quint32 adler = 1;     // Adler-32 of `input`
    QString error;         // set when the block could not be compressed
    bool done = false;
};

// Compresses blocks of one stream into raw deflate with one engine. Every block but the last
// ends on a byte boundary with an empty stored block (00 00 FF FF after the padding), so blocks
// joined in order form one deflate stream; the last ends the stream. An engine that takes a
// preset dictionary is primed with `dictionary`. One compressor serves one thread.
class TBlockCompressor {
public:
    virtual ~TBlockCompressor() = default;
    // Fills output and adler, or error.
    virtual void compress(TDeflateBlock& block) = 0;

    // Throws EStreamError for a level the engine does not have. The Stored engine has no block
    // compressor (TStoredStream writes it).
    static std::unique_ptr<TBlockCompressor> create(const TDeflateMethod& method);
};

namespace DeflateBlocks {

// Adler-32 of `count` bytes continuing `adler` (1 for none yet).
quint32 adler32(quint32 adler, const char* data, qint64 count);

// Turns a complete raw deflate stream that inflates to `size` bytes into one that does not end:
// the final-block bit of its last block is cleared, the bits after its end are zeroed and an
// empty stored block brings it to a byte boundary, as a sync flush would. Found by inflating
// the stream block by block. False (and `stream` unchanged) when it is not such a stream.
bool openEnd(QByteArray& stream, qint64 size);

} // namespace DeflateBlocks
