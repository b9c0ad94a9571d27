#pragma once

// How the container's stream is compressed: a deflate engine and its own level. Every engine
// writes raw deflate blocks that zlib's inflate reads; the stream around them (zlib header,
// Adler-32) is always the same, its header naming `zlibLevel`'s class.
//
//   Zlib        zlib's deflate() at `level` (-1 = zlib's default, 6)
//   Stored      stored blocks written directly, no compression (zlib level 0's format)
//   Isal        ISA-L's igzip at `level` (0..3), much faster than zlib level 1 at a like ratio
//   Libdeflate  libdeflate at `level` (1..12): whole blocks, faster than zlib at a like ratio
enum class TDeflateEngine { Zlib, Stored, Isal, Libdeflate };

struct TDeflateMethod {
    TDeflateEngine engine = TDeflateEngine::Zlib;
    int level = -1;
    // The level the zlib header records (-1: zlib's default).
    int zlibLevel = -1;

    bool operator==(const TDeflateMethod&) const = default;

    static constexpr TDeflateMethod zlib(int level) { return {TDeflateEngine::Zlib, level, level}; }
};

namespace DeflateMethods {

// The method of each project CompressionLevel 0..3 (docs/container.md, "Compression level").
inline constexpr TDeflateMethod ForCompressionLevel[4] = {
    {TDeflateEngine::Stored, 0, 0},
    {TDeflateEngine::Isal, 1, 1},
    {TDeflateEngine::Zlib, -1, -1},
    {TDeflateEngine::Libdeflate, 8, 9},
};

} // namespace DeflateMethods
