/*
 * Compresses the blocks of one raw deflate stream with zlib, ISA-L's igzip or libdeflate,
 * whichever create() picks from the method's engine. A constructor throws EStreamError for a level
 * its engine refuses; after that, a failed compress() leaves its message in block.error and
 * returns instead of throwing. zlib and ISA-L restart for every block, take the block's dictionary
 * as preset history, and end every block but the last with a sync flush. libdeflate compresses
 * each block alone as a finished stream, which openEnd() then rewrites so that the next block can
 * follow it.
 */
#include "blockcompressor.h"

#include "base/errors.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <vector>

namespace {

// zlib's defaults for deflateInit(): a 32 KiB window and memory level 8.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

QString compressionError() {
    return QStringLiteral("Compression error");
}

// Marked noreturn so that a constructor can refuse a level from inside a plain if.
[[noreturn]] void refuseLevel(int level) {
    throw EStreamError(
        QStringLiteral("The compression stream cannot be started (level %1)").arg(level));
}

// zlib's deflate(), one raw stream reused from block to block.
class TZlibCompressor final : public TBlockCompressor {
public:
    explicit TZlibCompressor(int level) {
        // The negative window size selects raw deflate with no zlib header or trailer, which is
        // what lets the blocks be joined into one stream.
        if (deflateInit2(&m_zs, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            refuseLevel(level);
    }
    ~TZlibCompressor() override { deflateEnd(&m_zs); }
    TZlibCompressor(const TZlibCompressor&) = delete;
    TZlibCompressor& operator=(const TZlibCompressor&) = delete;

    void compress(TDeflateBlock& block) override {
        // Resetting keeps the allocated state but drops the history of the previous block, so the
        // only history a block sees is its dictionary.
        if (deflateReset(&m_zs) != Z_OK) {
            block.error = compressionError();
            return;
        }
        // The dictionary lets back references reach up to 32 KiB into the input before the block,
        // although each block is compressed on its own.
        if (!block.dictionary.isEmpty() &&
            deflateSetDictionary(&m_zs,
                                 reinterpret_cast<const Bytef*>(block.dictionary.constData()),
                                 uInt(block.dictionary.size())) != Z_OK) {
            block.error = compressionError();
            return;
        }
        // A sync flush ends the output on a byte boundary with the empty stored block 00 00 FF FF.
        // Z_FINISH instead writes the final block of the stream.
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        // This is a first size only; the loop below grows the output by 64 KiB whenever deflate
        // fills it.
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
                block.error = compressionError();
                return;
            }
            // A block that is not last is done only when all input has been taken and output room
            // is left over. A full output can mean that part of the flush is still pending.
            const bool complete =
                block.last ? rc == Z_STREAM_END : m_zs.avail_in == 0 && m_zs.avail_out != 0;
            if (complete)
                break;
            if (m_zs.avail_out == 0)
                block.output.resize(block.output.size() + 64 * 1024);
        }
        block.output.resize(produced);
    }

private:
    z_stream m_zs{};
};

// ISA-L's igzip: a sync flush after every block but the last, primed with the dictionary.
class TIsalCompressor final : public TBlockCompressor {
public:
    explicit TIsalCompressor(int level) : m_level(level) {
        if (level < 0 || level > 3)
            refuseLevel(level);
        // One buffer of the level-3 default size is handed to every level.
        m_levelBuffer.resize(ISAL_DEF_LVL3_DEFAULT);
    }

    void compress(TDeflateBlock& block) override {
        // Initialising again for every block plays the part of deflateReset.
        isal_deflate_init(&m_zs);
        m_zs.level = quint32(m_level);
        m_zs.level_buf = m_levelBuffer.data();
        m_zs.level_buf_size = quint32(m_levelBuffer.size());
        m_zs.gzip_flag = IGZIP_DEFLATE;
        // The last block is not flushed but marked as the end of the stream, so igzip writes the
        // final block.
        m_zs.flush = block.last ? NO_FLUSH : SYNC_FLUSH;
        m_zs.end_of_stream = block.last ? 1 : 0;
        if (!block.dictionary.isEmpty() &&
            isal_deflate_set_dict(&m_zs, reinterpret_cast<uint8_t*>(block.dictionary.data()),
                                  quint32(block.dictionary.size())) != COMP_OK) {
            block.error = compressionError();
            return;
        }
        // First size, for example 65536 input bytes give 65536 + 4096 + 1024 = 70656 bytes; it
        // grows by 64 KiB when full.
        block.output.resize(block.input.size() + block.input.size() / 16 + 1024);
        m_zs.next_in = reinterpret_cast<uint8_t*>(block.input.data());
        m_zs.avail_in = quint32(block.input.size());
        qsizetype produced = 0;
        for (;;) {
            m_zs.next_out = reinterpret_cast<uint8_t*>(block.output.data() + produced);
            m_zs.avail_out = quint32(block.output.size() - produced);
            if (isal_deflate(&m_zs) != COMP_OK) {
                block.error = compressionError();
                return;
            }
            produced = block.output.size() - qsizetype(m_zs.avail_out);
            // ZSTATE_NEW_HDR means the sync flush is fully written and igzip waits for a new block
            // header; before that, flush bytes may still be pending.
            const bool complete = block.last ? m_zs.internal_state.state == ZSTATE_END
                                             : m_zs.avail_in == 0 && m_zs.avail_out != 0 &&
                                                   m_zs.internal_state.state == ZSTATE_NEW_HDR;
            if (complete)
                break;
            if (m_zs.avail_out == 0)
                block.output.resize(block.output.size() + 64 * 1024);
        }
        block.output.resize(produced);
    }

private:
    int m_level;
    isal_zstream m_zs{};
    std::vector<uint8_t> m_levelBuffer;
};

// libdeflate compresses whole buffers into a stream that ends, and takes no dictionary: every
// block is compressed on its own, and every block but the last has its end opened.
class TLibdeflateCompressor final : public TBlockCompressor {
public:
    // Levels outside 1 to 12 leave the pointer null, so the constructor throws without allocating.
    explicit TLibdeflateCompressor(int level)
        : m_compressor(level >= 1 && level <= 12 ? libdeflate_alloc_compressor(level) : nullptr) {
        if (!m_compressor)
            refuseLevel(level);
    }
    ~TLibdeflateCompressor() override { libdeflate_free_compressor(m_compressor); }
    TLibdeflateCompressor(const TLibdeflateCompressor&) = delete;
    TLibdeflateCompressor& operator=(const TLibdeflateCompressor&) = delete;

    void compress(TDeflateBlock& block) override {
        const size_t bound =
            libdeflate_deflate_compress_bound(m_compressor, size_t(block.input.size()));
        block.output.resize(qsizetype(bound) + 8);
        const size_t n =
            libdeflate_deflate_compress(m_compressor, block.input.constData(),
                                        size_t(block.input.size()), block.output.data(), bound);
        // A result of 0 means the compressed data did not fit in `bound` bytes.
        if (n == 0) {
            block.error = compressionError();
            return;
        }
        block.output.resize(qsizetype(n));
        // Reopening the end clears the final-block bit and appends an empty stored block, so the
        // following block's output continues the same stream.
        if (!block.last && !DeflateBlocks::openEnd(block.output, block.input.size()))
            block.error = compressionError();
    }

private:
    libdeflate_compressor* m_compressor;
};

} // namespace

// Stored, and any value outside the listed engines, leaves the switch and ends in the throw below.
std::unique_ptr<TBlockCompressor> TBlockCompressor::create(const TDeflateMethod& method) {
    switch (method.engine) {
    case TDeflateEngine::Zlib:
        return std::make_unique<TZlibCompressor>(method.level);
    case TDeflateEngine::Isal:
        return std::make_unique<TIsalCompressor>(method.level);
    case TDeflateEngine::Libdeflate:
        return std::make_unique<TLibdeflateCompressor>(method.level);
    case TDeflateEngine::Stored:
        break;
    }
    throw EStreamError(QStringLiteral("Stored blocks have no block compressor"));
}

namespace DeflateBlocks {

// Pass 1 to start a new checksum, or the previous result to continue it over following data.
quint32 adler32(quint32 adler, const char* data, qint64 count) {
    return isal_adler32(adler, reinterpret_cast<const unsigned char*>(data), quint64(count));
}

bool openEnd(QByteArray& stream, qint64 size) {
    z_stream zs{};
    if (inflateInit2(&zs, -kWindowBits) != Z_OK)
        return false;
    std::vector<Bytef> scratch(64 * 1024);
    zs.next_in = reinterpret_cast<Bytef*>(stream.data());
    zs.avail_in = uInt(stream.size());
    qint64 produced = 0;
    qint64 lastHeader = 0; // bit position of the header of the block being decoded
    qint64 endBit = -1;
    int rc = Z_OK;
    for (;;) {
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        // Z_BLOCK makes inflate stop at every block boundary, which is what lets the loop record
        // the bit positions.
        rc = inflate(&zs, Z_BLOCK);
        produced += qint64(scratch.size() - zs.avail_out);
        if (rc == Z_STREAM_END)
            break;
        // This stops on damaged data, or when the input runs out without inflate standing at a
        // block end (a stream cut short).
        if (rc != Z_OK || (zs.avail_in == 0 && zs.avail_out != 0 && !(zs.data_type & 128)))
            break; // damaged or ends early
        // Stopped at the end of a block (bit 128; bit 64: the last one), before the next header.
        // The low bits count the bits of the last byte taken that are still unread.
        const qint64 consumed = stream.size() - qint64(zs.avail_in);
        // For example, 10 bytes taken with 3 of their bits still unread put the boundary at bit
        // 77.
        const qint64 bit = consumed * 8 - (zs.data_type & 7);
        // At the end of the final block the position is the stream's end. At any other block end
        // it is where the next block's header starts, so lastHeader ends up at the header of the
        // final block.
        if ((zs.data_type & 128) && (zs.data_type & 64))
            endBit = bit;
        else if (zs.data_type & 128)
            lastHeader = bit;
    }
    // The stream must finish, use every byte and inflate to exactly `size` bytes; otherwise it is
    // left unchanged.
    const bool ended = rc == Z_STREAM_END && zs.avail_in == 0 && produced == size;
    inflateEnd(&zs);
    if (!ended || endBit <= lastHeader)
        return false;

    stream.truncate(qsizetype((endBit + 7) / 8));
    auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
    // The final-block flag is the first header bit, and deflate packs bits from the low end of
    // each byte.
    bytes[lastHeader / 8] &= static_cast<unsigned char>(~(1u << (lastHeader % 8)));
    // For example, endBit 77 keeps 10 bytes with 5 bits of the last one used. The stored header's
    // three zero bits fit in bits 5 to 7, so no byte is appended; with 6 or 7 used bits they would
    // not fit.
    const int used = int(endBit % 8); // bits of the last byte that belong to the stream
    if (used != 0)
        bytes[endBit / 8] &= static_cast<unsigned char>((1u << used) - 1);
    // An empty stored block: three header bits (not final, stored) in the last byte when they
    // fit, else in a byte of their own, then the padding and LEN 0, NLEN FFFF.
    if (used == 0 || used > 5)
        stream.append('\0');
    // These are the stored block's LEN 0 and its complement NLEN, both little-endian 16-bit
    // values.
    stream.append(QByteArray::fromRawData("\x00\x00\xFF\xFF", 4));
    return true;
}

} // namespace DeflateBlocks
