#pragma once

// The zlib stream of a setup (from the data start to the logical size of its volume set),
// inflated on demand. Plain C++ and zlib only.

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

class TVolumeReader;

class TInflateStream {
public:
    // Seeks the volume reader to its data start.
    explicit TInflateStream(TVolumeReader& volumes);
    ~TInflateStream();
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    // Up to `count` inflated bytes; fewer only at the end of the zlib stream (its Adler-32 then
    // checked). Throws EReaderError: CorruptData, BadChecksum, Truncated (the data ends first).
    std::size_t Read(void* buffer, std::size_t count);
    // Exactly `count` bytes or Truncated naming `what`.
    void ReadExact(void* buffer, std::size_t count, const char* what);
    // Appends exactly `count` bytes to `text`, growing it only as the data arrives.
    void ReadText(std::string& text, std::uint32_t count, const char* what);
    // Reads and drops `count` bytes.
    void Skip(std::uint64_t count, const char* what);
    // Checks that the zlib stream ends here and that no bytes follow it (TrailingData).
    void Finish();

    // Inflated bytes handed out so far.
    std::uint64_t Position() const { return m_position; }

private:
    bool fill(); // false at the end of the zlib stream
    std::string inFile() const;

    TVolumeReader& m_volumes;
    z_stream m_z{};
    std::vector<unsigned char> m_in;
    std::vector<unsigned char> m_out;
    std::size_t m_outBegin = 0;
    std::size_t m_outEnd = 0;
    bool m_ended = false;
    std::uint64_t m_position = 0;
};
