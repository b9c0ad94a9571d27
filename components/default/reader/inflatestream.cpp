/*
 * Pulls compressed bytes from the volume reader into m_in, inflates them into the 64 KiB m_out
 * window and hands that window out through Read. ReadExact, ReadText and Skip are built on Read
 * and turn a short read into a Truncated error naming what was being read. m_outBegin and m_outEnd
 * mark the unread part of m_out, and fill runs only once that part is empty. Finish is meant for
 * after the last expected byte: it checks that the zlib stream ends there and that neither
 * buffered input nor volume bytes remain.
 */
#include "inflatestream.h"

#include "containerformat.h"
#include "readererror.h"
#include "volumereader.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t OutputBufferSize = 64 * 1024;
}

// The volume file the data came from when it turned out damaged or cut short: a volume of a set
// that was truncated or replaced shows here by name.
std::string TInflateStream::inFile() const {
    // A negative current volume means no volume file is open, so the message gets no file part.
    const int current = m_volumes.CurrentVolume();
    if (current < 0)
        return {};
    return "（文件" + m_volumes.VolumePath(current) + "）";
}

TInflateStream::TInflateStream(TVolumeReader& volumes)
    : m_volumes(volumes), m_in(VolumeFormat::ChunkSize), m_out(OutputBufferSize) {
    // fill reads from the volume reader's current position, so this seek must come before the
    // first Read.
    m_volumes.Seek(m_volumes.DataStart());
    if (inflateInit(&m_z) != Z_OK)
        throw EReaderError(TReaderErrorKind::CorruptData, "无法初始化解压缩");
}

TInflateStream::~TInflateStream() {
    inflateEnd(&m_z);
}

bool TInflateStream::fill() {
    // Emptying the window first means a false return leaves m_outBegin == m_outEnd, which stops
    // Read.
    m_outBegin = m_outEnd = 0;
    while (!m_ended) {
        // New input is read only once zlib has used up the last chunk; at the logical end the
        // volume reader returns 0 and avail_in stays 0.
        if (m_z.avail_in == 0) {
            const std::size_t got = m_volumes.Read(m_in.data(), m_in.size());
            m_z.next_in = m_in.data();
            m_z.avail_in = uInt(got);
        }
        // inBefore tells "no input was offered" apart from "the offered input was consumed".
        const uInt inBefore = m_z.avail_in;
        m_z.next_out = m_out.data();
        m_z.avail_out = uInt(m_out.size());
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        m_outEnd = m_out.size() - m_z.avail_out;
        switch (rc) {
        case Z_STREAM_END:
            m_ended = true;
            break;
        case Z_OK:
        case Z_BUF_ERROR:
            // Z_BUF_ERROR alone only means no progress, so the loop reads more input; it is
            // Truncated only when nothing came out, nothing is left and the volume reader gave no
            // bytes at all.
            if (m_outEnd == 0 && m_z.avail_in == 0 && inBefore == 0)
                throw EReaderError(TReaderErrorKind::Truncated,
                                   "安装数据不完整：压缩数据在第 " +
                                       std::to_string(m_volumes.Position()) + " 字节处提前结束" +
                                       inFile());
            break;
        case Z_DATA_ERROR:
            // zlib reports a wrong Adler-32 trailer as Z_DATA_ERROR too; its message text is the
            // only thing that sets it apart.
            if (m_z.msg && std::strcmp(m_z.msg, "incorrect data check") == 0)
                throw EReaderError(TReaderErrorKind::BadChecksum,
                                   "安装数据已损坏：压缩数据的校验和不符" + inFile());
            throw EReaderError(TReaderErrorKind::CorruptData,
                               std::string("安装数据已损坏：压缩数据无效（") +
                                   (m_z.msg ? m_z.msg : "data error") + "）" + inFile());
        case Z_NEED_DICT:
            throw EReaderError(TReaderErrorKind::CorruptData,
                               "安装数据已损坏：压缩数据要求预设字典" + inFile());
        default:
            throw EReaderError(TReaderErrorKind::CorruptData,
                               "安装数据无法解压缩（zlib 错误 " + std::to_string(rc) + "）");
        }
        // A pass that only consumed input loops again; after Z_STREAM_END with output, the next
        // fill call skips the loop and returns false.
        if (m_outEnd > 0)
            return true;
    }
    return false;
}

std::size_t TInflateStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_outBegin == m_outEnd && !fill())
            break;
        const std::size_t n = std::min(count - done, m_outEnd - m_outBegin);
        std::memcpy(out + done, m_out.data() + m_outBegin, n);
        m_outBegin += n;
        done += n;
    }
    m_position += done;
    return done;
}

void TInflateStream::ReadExact(void* buffer, std::size_t count, const char* what) {
    if (Read(buffer, count) != count)
        throw EReaderError(TReaderErrorKind::Truncated,
                           std::string("安装数据不完整：") + what + "在数据末尾被截断" + inFile());
}

void TInflateStream::ReadText(std::string& text, std::uint32_t count, const char* what) {
    // Growing in 64 KiB steps means a corrupt length of e.g. 64 MiB over a 10-byte remainder fails
    // after allocating 64 KiB, not 64 MiB.
    constexpr std::size_t Step = 64 * 1024;
    std::size_t left = count;
    while (left > 0) {
        const std::size_t n = std::min(left, Step);
        const std::size_t old = text.size();
        text.resize(old + n);
        ReadExact(text.data() + old, n, what);
        left -= n;
    }
}

void TInflateStream::Skip(std::uint64_t count, const char* what) {
    unsigned char scratch[4096];
    while (count > 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(count, sizeof scratch));
        ReadExact(scratch, n, what);
        count -= n;
    }
}

void TInflateStream::Finish() {
    unsigned char extra;
    // Zero bytes here means fill saw Z_STREAM_END, so zlib has already checked the Adler-32.
    if (Read(&extra, 1) != 0)
        throw EReaderError(TReaderErrorKind::TrailingData, "安装数据已损坏：结束记录之后还有数据");
    // Leftover compressed input still in m_in plus volume bytes not yet read; e.g. avail_in 3 with
    // the volume at 100 of logical size 100 gives 3 trailing bytes.
    const std::uint64_t unread =
        m_z.avail_in + (std::uint64_t(m_volumes.LogicalSize()) - m_volumes.Position());
    if (unread != 0)
        throw EReaderError(TReaderErrorKind::TrailingData,
                           "安装数据已损坏：压缩数据之后还有 " + std::to_string(unread) + " 字节");
}
