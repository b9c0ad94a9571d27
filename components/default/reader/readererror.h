#pragma once

// Errors of the setup container reader. Plain C++ only: the Windows setup runtime and the host
// tests both compile this code. Messages are UTF-8; the runtime converts them for its console.

#include <stdexcept>
#include <string>
#include <utility>

// What went wrong, so that a caller (or a test) can tell the failures apart without parsing the
// message.
enum class TReaderErrorKind {
    FileOpen,      // a volume file exists but cannot be opened or read
    BadTrailer,    // volume 0 has no plausible trailer (too short, data start or size out of range)
    MissingVolume, // a later volume is not found: "文件" + path + "不存在"
    BadSeek,       // a seek outside the logical byte sequence
    Truncated,     // the data ends before the container does (a length running past the data)
    LengthTooLarge, // a record length above the reader's bound
    CorruptData,    // the compressed stream is not valid zlib data
    BadChecksum,    // the zlib stream's Adler-32 does not match its content
    TrailingData,   // bytes after the "END" record or after the compressed stream
    UnknownRecord,  // a record whose layout the reader does not know
};

class EReaderError : public std::runtime_error {
public:
    EReaderError(TReaderErrorKind kind, const std::string& message, std::string path = {})
        : std::runtime_error(message), m_kind(kind), m_path(std::move(path)) {}
    TReaderErrorKind kind() const { return m_kind; }
    // MissingVolume: the path of the volume that is not found (UTF-8).
    const std::string& path() const { return m_path; }

private:
    TReaderErrorKind m_kind;
    std::string m_path;
};
