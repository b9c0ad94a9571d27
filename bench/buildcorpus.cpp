/*
 * Writes deterministic test files of four kinds (source-like text, structured binary records,
 * random bytes and deflated text), each kind in its own subfolder and sized by a fixed share of
 * the requested total. One xorshift generator with a constant seed is passed by reference to every
 * block writer and drawn from in a fixed order, so the same megabytes give the same files. A
 * marker file is created only after every file was written; a later call that finds it lists the
 * existing files instead of writing new ones.
 */
#include "buildcorpus.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

// xorshift64 with shifts 13, 7 and 17; the state must not be zero, since zero maps to zero.
// below(n) needs n > 0 and returns 0..n-1.
struct Random {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

const char* const kWords[] = {"int",     "return", "const",  "void",    "static",      "struct",
                              "if",      "else",   "for",    "while",   "value",       "size",
                              "count",   "index",  "buffer", "stream",  "file",        "folder",
                              "path",    "name",   "error",  "result",  "data",        "table",
                              "record",  "write",  "read",   "setup",   "install",     "package",
                              "options", "=",      "+",      "(",       ")",           "{",
                              "}",       ";",      "->",     "::",      "0",           "1",
                              "nullptr", "true",   "false",  "QString", "std::vector", "auto",
                              "// ",     "the",    "of",     "and",     "to",          "is"};

// Words are joined by spaces; once the column passes a limit drawn from 60..89 a CRLF and 0 to 3
// indents of four spaces follow. About one word in 50 is followed by a number below 100000. The
// last word overshoots, so the result is truncated to exactly size.
QByteArray textBlock(Random& r, qint64 size) {
    QByteArray out;
    out.reserve(size + 64);
    int column = 0;
    while (out.size() < size) {
        const char* w = kWords[r.below(int(std::size(kWords)))];
        out.append(w);
        column += int(qstrlen(w)) + 1;
        if (column > 60 + r.below(30)) {
            out.append("\r\n");
            for (int i = r.below(4); i > 0; --i)
                out.append("    ");
            column = 0;
        } else {
            out.append(' ');
        }
        if (r.below(50) == 0)
            out.append(QByteArray::number(qulonglong(r.next() % 100000)));
    }
    out.truncate(size);
    return out;
}

// Records of mixed fields, repeated structures and tables, like program images and data files.
QByteArray binaryBlock(Random& r, qint64 size) {
    QByteArray out;
    out.reserve(size + 256);
    while (out.size() < size) {
        switch (r.below(4)) {
        case 0: { // a table of small integers
            for (int i = 0; i < 64; ++i) {
                const std::uint32_t v = std::uint32_t(r.below(4096));
                out.append(reinterpret_cast<const char*>(&v), 4);
            }
            break;
        }
        case 1: // padding
            // Zero padding of 16 to 512 bytes, in steps of 16.
            out.append(QByteArray(16 * (1 + r.below(32)), '\0'));
            break;
        case 2: { // code-like bytes from a small alphabet
            static const unsigned char ops[] = {0x8B, 0x89, 0x48, 0xE8, 0xC3, 0x55, 0x5D, 0x83,
                                                0xFF, 0x74, 0x75, 0x0F, 0x85, 0x84, 0x31, 0xC0};
            for (int i = 0; i < 128; ++i)
                out.append(char(ops[r.below(16)]));
            break;
        }
        default: // a few random bytes
            for (int i = 0; i < 32; ++i)
                out.append(char(r.next()));
        }
    }
    out.truncate(size);
    return out;
}

// Whole 8-byte words first, then a byte-wise tail from size & ~7: for size 21, words go to 0 and
// 8, and bytes 16..20 are filled one at a time.
QByteArray randomBlock(Random& r, qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = r.next();
        memcpy(out.data() + i, &v, 8);
    }
    for (qint64 i = size & ~qint64(7); i < size; ++i)
        out[i] = char(r.next());
    return out;
}

// One-shot zlib at level 6; compressBound sizes a worst-case buffer, compress2 sets length to the
// real output size and the buffer is cut to it.
QByteArray deflated(const QByteArray& in) {
    uLongf length = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 6);
    out.truncate(qsizetype(length));
    return out;
}

} // namespace

QStringList GenerateBuildCorpus(const QString& folder, int megabytes) {
    // A corpus written before (to the end) is taken as it is.
    const QString marker = QStringLiteral("%1/.complete-%2").arg(folder).arg(megabytes);
    if (QFile::exists(marker)) {
        QStringList found;
        for (const char* part : {"text", "bin", "random", "compressed"}) {
            const QDir dir(folder + QLatin1Char('/') + QLatin1String(part));
            for (const QString& name : dir.entryList(QDir::Files))
                found << dir.filePath(name);
        }
        // Sorted like a freshly written corpus, so both paths return the same order.
        found.sort();
        return found;
    }
    Random r{0x9E3779B97F4A7C15ull};
    // For example 100 megabytes give 104,857,600 bytes, and text's 35 % is 36,700,160 of them; the
    // integer shares can leave a few bytes short of the total.
    const qint64 total = qint64(megabytes) << 20;
    // Shares of the corpus: text 35 %, binary 30 %, random 15 %, compressed 20 %.
    const struct {
        const char* dir;
        int percent;
        int kind;
    } parts[] = {{"text", 35, 0}, {"bin", 30, 1}, {"random", 15, 2}, {"compressed", 20, 3}};
    QStringList files;
    for (const auto& part : parts) {
        const QString dir = folder + QLatin1Char('/') + QLatin1String(part.dir);
        QDir().mkpath(dir);
        qint64 left = total * part.percent / 100;
        for (int n = 0; left > 0; ++n) {
            // Sizes from 4 KiB to 4 MiB, many small ones and a few large ones.
            const int shift = 12 + r.below(11);
            const qint64 size =
                std::max<qint64>(1, std::min(left, (qint64(1) << shift) - r.below(1000)));
            QByteArray bytes;
            switch (part.kind) {
            case 0:
                bytes = textBlock(r, size);
                break;
            case 1:
                bytes = binaryBlock(r, size);
                break;
            case 2:
                bytes = randomBlock(r, size);
                break;
            default:
                // Compressed files deflate three times the size of text, so the file is smaller
                // than size and the share takes more files to fill.
                bytes = deflated(textBlock(r, size * 3));
                break;
            }
            // Five-digit numbers (f00042.z) keep name order equal to creation order up to 99,999
            // files per kind.
            const QString name = QStringLiteral("%1/f%2.%3")
                                     .arg(dir)
                                     .arg(n, 5, 10, QLatin1Char('0'))
                                     .arg(part.kind == 3 ? "z" : "dat");
            QFile f(name);
            // A failed write returns an empty list before the marker exists, so the next call
            // writes the corpus again.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return {};
            files << name;
            // Counting at least one byte keeps the loop moving even if a block comes back empty.
            left -= std::max<qint64>(bytes.size(), 1);
        }
    }
    files.sort();
    // Opening the marker for writing creates it empty; it is reached only after all four kinds
    // were written.
    QFile done(marker);
    done.open(QIODevice::WriteOnly);
    return files;
}
