/*
 * These tests check TParallelDeflate, which takes input through write() or through inputSpace()
 * and commit(), compresses it with a chosen engine and level, and hands a zlib stream to a sink
 * callback. finish() closes the stream, and a write() after it throws. The output must inflate
 * back to the input, and it must be byte-identical whatever the thread count or the size of the
 * write pieces. It is checked against zlib's deflate, compress2 and inflate, and stored blocks are
 * built by hand for comparison. DeflateBlocks::openEnd, which lets one raw stream be followed by
 * another, and the piecewise DeflateBlocks::adler32 are tested alongside. A sink exception must
 * leave write() or finish(), with no sink call after it.
 */
#include "base/errors.h"
#include "build/blockcompressor.h"
#include "build/paralleldeflate.h"
#include "build/storedstream.h"

#include <QtTest>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Text-like bytes that compress, with matches reaching back across block boundaries.
QByteArray sample(qint64 size, quint32 seed = 1) {
    static const char* const words[] = {"setup ", "folder ",  "file ",  "shortcut ", "registry ",
                                        "\r\n",   "package ", "value ", "0123 ",     "command "};
    QByteArray out;
    out.reserve(size + 16);
    quint32 x = seed;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        out += words[(x >> 16) % 10];
        if ((x >> 8) % 7 == 0)
            out += char('a' + (x >> 20) % 26);
    }
    out.truncate(size);
    return out;
}

// The input is fed in slices of piece bytes, the last one shorter, and finish() is called at the
// end; 10 bytes with piece 4 give writes of 4, 4 and 2. The sink appends every chunk to out.
QByteArray compressInPieces(const QByteArray& input, const TDeflateMethod& method, int threads,
                            qint64 piece) {
    QByteArray out;
    TParallelDeflate d([&](const char* p, qint64 n) { out.append(p, n); }, method, threads);
    for (qint64 at = 0; at < input.size(); at += piece)
        d.write(input.constData() + at, std::min(piece, input.size() - at));
    d.finish();
    return out;
}

QByteArray compressInPieces(const QByteArray& input, int level, int threads, qint64 piece) {
    return compressInPieces(input, TDeflateMethod::zlib(level), threads, piece);
}

// Bytes that do not compress.
QByteArray noise(qint64 size, quint64 seed) {
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        out[i] = char(seed >> 56);
    }
    return out;
}

// windowBits -15 gives a raw deflate stream with no zlib header or Adler-32 trailer, the form
// openEnd works on. The buffer is sized by deflateBound, so a single Z_FINISH call completes the
// stream.
QByteArray rawDeflate(const QByteArray& input, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(input.size()))) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    zs.avail_in = uInt(input.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(out.size() - qsizetype(zs.avail_out));
    deflateEnd(&zs);
    return out;
}

// With the default windowBits of 15, the stream must carry a zlib header and its Adler-32 is
// checked; -15 reads raw deflate. ok is true only if the stream ended and no input is left over,
// so trailing bytes count as failure.
QByteArray inflateAll(const QByteArray& stream, bool* ok, int windowBits = 15) {
    z_stream zs{};
    inflateInit2(&zs, windowBits);
    QByteArray out;
    char buffer[65536];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    zs.avail_in = uInt(stream.size());
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - zs.avail_out));
    } while (rc == Z_OK);
    *ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return out;
}

// A single compress2 call gives zlib's own zlib-format stream at the level, the reference the
// block output is compared against.
QByteArray zlibOneCall(const QByteArray& input, int level) {
    uLongf size = compressBound(uLong(input.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(input.constData()), uLong(input.size()), level);
    out.truncate(qsizetype(size));
    return out;
}

constexpr qint64 kBlock = TParallelDeflate::kBlockSize;

} // namespace

class TstParallelDeflate : public QObject {
    Q_OBJECT

private slots:
    // Sizes sit around the block size (one less, exact, one more) and at non-multiples such as
    // three and a half blocks. Pieces range from single bytes to whole blocks. For libdeflate the
    // engine level (8) and the zlib level (9) differ. compressible false feeds noise.
    void sameStreamWhateverTheThreads_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("zlibLevel");
        QTest::addColumn<qint64>("piece");
        QTest::addColumn<bool>("compressible");
        const int zlib = int(TDeflateEngine::Zlib);
        const int isal = int(TDeflateEngine::Isal);
        const int libdeflate = int(TDeflateEngine::Libdeflate);
        const int stored = int(TDeflateEngine::Stored);
        const qint64 storedBlock = TStoredStream::kBlockSize;
        QTest::newRow("empty") << qint64(0) << zlib << -1 << -1 << qint64(1) << true;
        QTest::newRow("one byte") << qint64(1) << zlib << -1 << -1 << qint64(1) << true;
        QTest::newRow("a block less one") << kBlock - 1 << zlib << 1 << 1 << qint64(4096) << true;
        QTest::newRow("exactly a block") << kBlock << zlib << 9 << 9 << kBlock << true;
        QTest::newRow("a block and one")
            << kBlock + 1 << zlib << -1 << -1 << qint64(100000) << true;
        QTest::newRow("zlib stored, three and a half")
            << kBlock * 7 / 2 << zlib << 0 << 0 << qint64(333333) << true;
        QTest::newRow("fast, three and a half")
            << kBlock * 7 / 2 << zlib << 1 << 1 << qint64(1 << 22) << true;
        QTest::newRow("default, five") << kBlock * 5 << zlib << -1 << -1 << qint64(65536) << true;
        QTest::newRow("isal, empty") << qint64(0) << isal << 1 << 1 << qint64(1) << true;
        QTest::newRow("isal, three and a half")
            << kBlock * 7 / 2 << isal << 1 << 1 << qint64(333333) << true;
        QTest::newRow("isal, noise, two") << kBlock * 2 << isal << 1 << 1 << qint64(65536) << false;
        QTest::newRow("libdeflate, empty")
            << qint64(0) << libdeflate << 8 << 9 << qint64(1) << true;
        QTest::newRow("libdeflate, exactly two")
            << kBlock * 2 << libdeflate << 8 << 9 << kBlock << true;
        QTest::newRow("libdeflate, three and a half")
            << kBlock * 7 / 2 << libdeflate << 8 << 9 << qint64(333333) << true;
        QTest::newRow("libdeflate, noise, two and one")
            << kBlock * 2 + 1 << libdeflate << 1 << 1 << qint64(65536) << false;
        QTest::newRow("stored, empty") << qint64(0) << stored << 0 << 0 << qint64(1) << true;
        QTest::newRow("stored, one block")
            << storedBlock << stored << 0 << 0 << qint64(1000) << true;
        QTest::newRow("stored, sixteen blocks and one byte")
            << storedBlock * 16 + 1 << stored << 0 << 0 << storedBlock << false;
        QTest::newRow("stored, three and a half")
            << kBlock * 7 / 2 << stored << 0 << 0 << qint64(333333) << true;
    }
    void sameStreamWhateverTheThreads() {
        // The stream inflates back to the input, and one thread, two or eight give the same bytes
        // whatever pieces the input is written in.
        QFETCH(qint64, size);
        QFETCH(int, engine);
        QFETCH(int, level);
        QFETCH(int, zlibLevel);
        QFETCH(qint64, piece);
        QFETCH(bool, compressible);
        const TDeflateMethod method{TDeflateEngine(engine), level, zlibLevel};
        const QByteArray input = compressible ? sample(size) : noise(size, 11);
        const QByteArray one = compressInPieces(input, method, 1, piece);
        QCOMPARE(compressInPieces(input, method, 2, piece), one);
        // Eight threads with pieces of 7777 bytes make write boundaries that never line up with
        // the blocks, yet the bytes must be the same.
        QCOMPARE(compressInPieces(input, method, 8, 7777), one);
        bool ok = false;
        QCOMPARE(inflateAll(one, &ok), input);
        QVERIFY(ok);
        // The first two bytes are the zlib header (CMF, then FLG) and must equal
        // zlibHeader(zlibLevel). So for libdeflate the header names zlib level 9, not the engine's
        // 8.
        QCOMPARE(quint16((quint8(one[0]) << 8) | quint8(one[1])),
                 TParallelDeflate::zlibHeader(zlibLevel));
    }

    // inputSpace(room) lends a buffer inside the deflater and reports its size, and commit(n)
    // takes n bytes of it. Each copy is capped at 50000 bytes, so a block fills over several
    // commits.
    void inputReadIntoPlace() {
        // Bytes put at inputSpace() and committed make the same stream as the same bytes
        // written, for the block engines and for stored blocks.
        const QByteArray input = sample(kBlock * 2 + 70000, 9);
        for (const TDeflateMethod& method :
             {TDeflateMethod::zlib(1), TDeflateMethod{TDeflateEngine::Stored, 0, 0},
              TDeflateMethod{TDeflateEngine::Isal, 1, 1}}) {
            QByteArray out;
            TParallelDeflate d([&](const char* p, qint64 n) { out.append(p, n); }, method, 2);
            for (qint64 at = 0; at < input.size();) {
                qint64 room = 0;
                char* to = d.inputSpace(room);
                // A room of at least one byte keeps the loop moving forward.
                QVERIFY(room >= 1);
                const qint64 n = std::min({room, input.size() - at, qint64(50000)});
                memcpy(to, input.constData() + at, size_t(n));
                d.commit(n);
                at += n;
            }
            d.finish();
            // The reference is the same method with one thread and ordinary 4096-byte writes.
            QCOMPARE(out, compressInPieces(input, method, 1, 4096));
        }
    }

    void storedBlocksAreByteExact() {
        // Stored: 78 01, blocks of 65535 bytes with their 5-byte headers, the last one final
        // (empty when the input fills the blocks exactly), the Adler-32 big-endian.
        for (const qint64 size : {qint64(0), qint64(3), TStoredStream::kBlockSize,
                                  TStoredStream::kBlockSize * 2 + 10}) {
            const QByteArray input = noise(size, quint64(size) + 1);
            QByteArray expected = QByteArray::fromHex("7801");
            qint64 at = 0;
            for (;;) {
                // For size 3 the only block is final: 01 03 00 FC FF followed by the 3 bytes. For
                // size kBlockSize the full block is not final, so an empty final block 01 00 00 FF
                // FF follows it.
                const qint64 n = std::min(TStoredStream::kBlockSize, size - at);
                const bool last = n < TStoredStream::kBlockSize;
                expected += char(last ? 1 : 0);
                expected += char(n & 0xFF);
                expected += char(n >> 8);
                // The block length follows in little-endian order, then its one's complement NLEN
                // in the same order.
                expected += char(~n & 0xFF);
                expected += char((~n >> 8) & 0xFF);
                expected += input.mid(at, n);
                at += n;
                if (last)
                    break;
            }
            // Adler-32 runs over the uncompressed input and is appended big-endian, unlike the
            // block lengths.
            const uLong adler =
                adler32(1, reinterpret_cast<const Bytef*>(input.constData()), uInt(input.size()));
            expected += char(adler >> 24);
            expected += char(adler >> 16);
            expected += char(adler >> 8);
            expected += char(adler);
            QCOMPARE(compressInPieces(input, TDeflateMethod{TDeflateEngine::Stored, 0, 0}, 1, 1000),
                     expected);
        }
    }

    void openEndJoinsStreams_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("level");
        QTest::newRow("empty, fixed codes") << QByteArray() << 6;
        QTest::newRow("one byte") << QByteArray("x") << 6;
        QTest::newRow("text, several blocks") << sample(600000, 4) << 9;
        QTest::newRow("noise, stored blocks") << noise(200000, 3) << 6;
        QTest::newRow("zlib stored") << sample(100000, 5) << 0;
        // Ends at every bit position of the last byte.
        for (int n = 1; n <= 12; ++n)
            QTest::addRow("short %d", n) << sample(n * 3, quint32(n)) << 1;
    }
    void openEndJoinsStreams() {
        // A finished stream, opened, followed by another inflates to both inputs, and the
        // opened stream ends on a byte boundary with the sync marker.
        QFETCH(QByteArray, first);
        QFETCH(int, level);
        // openEnd is given the uncompressed length of first; it returns true and changes the
        // stream in place.
        QByteArray stream = rawDeflate(first, level);
        QVERIFY(DeflateBlocks::openEnd(stream, first.size()));
        QVERIFY(stream.endsWith(QByteArray::fromHex("0000ffff")));
        const QByteArray second = sample(5000, 77);
        bool ok = false;
        // Raw inflate (-15) reads the opened stream and then the second, whose final block ends
        // the whole stream, so both inputs come out joined.
        QCOMPARE(inflateAll(stream + rawDeflate(second, 6), &ok, -15), first + second);
        QVERIFY(ok);
    }

    // A wrong length, a cut stream, trailing bytes and bytes that are no stream all make openEnd
    // return false. The first two are checked to leave the bytes untouched.
    void openEndRefusesWhatIsNoStream() {
        const QByteArray input = sample(100000, 6);
        const QByteArray good = rawDeflate(input, 6);
        QByteArray wrongSize = good;
        QVERIFY(!DeflateBlocks::openEnd(wrongSize, input.size() + 1));
        QCOMPARE(wrongSize, good);
        QByteArray cut = good.left(good.size() / 2);
        QVERIFY(!DeflateBlocks::openEnd(cut, input.size()));
        QCOMPARE(cut, good.left(good.size() / 2));
        QByteArray trailing = good + "junk";
        QVERIFY(!DeflateBlocks::openEnd(trailing, input.size()));
        QByteArray garbage = QByteArray(100, char(0xFF));
        QVERIFY(!DeflateBlocks::openEnd(garbage, 100));
    }

    void adlerMatchesZlib() {
        const QByteArray input = noise(300001, 8);
        // The running value starts at 1. A sum continued from the first 1000 bytes equals the sum
        // over the whole input, and a zero length returns the start value.
        const quint32 whole = DeflateBlocks::adler32(1, input.constData(), input.size());
        QCOMPARE(whole, quint32(adler32(1, reinterpret_cast<const Bytef*>(input.constData()),
                                        uInt(input.size()))));
        const quint32 first = DeflateBlocks::adler32(1, input.constData(), 1000);
        QCOMPARE(DeflateBlocks::adler32(first, input.constData() + 1000, input.size() - 1000),
                 whole);
        QCOMPARE(DeflateBlocks::adler32(1, input.constData(), 0), 1u);
    }

    void shortInputIsZlibsOwnStream_data() {
        QTest::addColumn<int>("level");
        // The levels cover zlib's default (-1), stored (0) and a spread from fastest to best.
        for (int level : {-1, 0, 1, 2, 5, 6, 7, 9})
            QTest::addRow("level %d", level) << level;
    }
    void shortInputIsZlibsOwnStream() {
        // Below one block nothing differs from zlib's deflate(): the same header, data and
        // checksum, byte for byte.
        QFETCH(int, level);
        const QByteArray input = sample(200000, 7);
        QCOMPARE(compressInPieces(input, level, 2, 5000), zlibOneCall(input, level));
        QCOMPARE(compressInPieces(QByteArray(), level, 1, 1), zlibOneCall(QByteArray(), level));
    }

    void blocksCostLittle() {
        // Priming every block with the 32 KiB before it keeps the stream within 1 % of
        // zlib's single stream.
        const QByteArray input = sample(kBlock * 6, 3);
        for (int level : {1, -1, 9}) {
            // Whole-block pieces with two threads. The allowed excess is single / 100, so a
            // 100000-byte single stream allows up to 101000 bytes.
            const qint64 blocks = compressInPieces(input, level, 2, kBlock).size();
            const qint64 single = zlibOneCall(input, level).size();
            QVERIFY2(blocks <= single + single / 100,
                     qPrintable(QStringLiteral("level %1: %2 bytes against %3")
                                    .arg(level)
                                    .arg(blocks)
                                    .arg(single)));
        }
        // The other engines of the compression levels against zlib's single stream at the
        // level they stand for, within 10 % on this text of few words (the benchmark measures
        // the targets on its mixed corpus: fastest within 10 %, max within 1 %).
        for (int i : {1, 3}) {
            // Entries 1 and 3 of ForCompressionLevel are measured, each against zlib at its own
            // zlibLevel, with a margin of single / 10.
            const TDeflateMethod m = DeflateMethods::ForCompressionLevel[i];
            const qint64 blocks = compressInPieces(input, m, 2, kBlock).size();
            const qint64 single = zlibOneCall(input, m.zlibLevel).size();
            const qint64 margin = single / 10;
            QVERIFY2(blocks <= single + margin,
                     qPrintable(QStringLiteral("CompressionLevel %1: %2 bytes against %3")
                                    .arg(i)
                                    .arg(blocks)
                                    .arg(single)));
        }
    }

    void failingSinkStopsTheStream() {
        // A sink that fails (a full disk) ends write() with its error; the workers stop with
        // the object, blocks still in flight or not.
        const QByteArray input = sample(kBlock * 12, 5);
        int calls = 0;
        bool thrown = false;
        try {
            TParallelDeflate d(
                [&](const char*, qint64) {
                    // The third sink call throws. calls must stay at 3, so the sink is never
                    // called after the failure; this constructor takes the plain zlib level -1 and
                    // four threads.
                    if (++calls == 3)
                        throw EStreamError(QStringLiteral("disk full"));
                },
                -1, 4);
            d.write(input.constData(), input.size());
            d.finish();
        } catch (const EStreamError& e) {
            thrown = e.message() == QLatin1String("disk full");
        }
        QVERIFY(thrown);
        QCOMPARE(calls, 3);
    }

    void failingSinkStopsStoredWriting_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("failingCall");
        QTest::newRow("calling thread, first") << 1 << 1;
        QTest::newRow("writer thread, first") << 2 << 1;
        QTest::newRow("writer thread, third") << 2 << 3;
        QTest::newRow("writer thread, the tail") << 4 << 5;
    }
    void failingSinkStopsStoredWriting() {
        // Stored blocks: the sink's error leaves write() or finish() whichever thread met it,
        // and the sink is not called again after it.
        QFETCH(int, threads);
        QFETCH(int, failingCall);
        // Sixty-four stored-stream blocks plus 100 bytes give the sink enough calls for every
        // failing call number in the rows.
        const QByteArray input = noise(TStoredStream::kBlockSize * 16 * 4 + 100, 9);
        // Atomic because, as the row names say, the sink may run on a writer thread rather than
        // the calling one.
        std::atomic<int> calls = 0;
        bool thrown = false;
        try {
            TParallelDeflate d(
                [&](const char*, qint64) {
                    if (++calls == failingCall)
                        throw EStreamError(QStringLiteral("disk full"));
                },
                TDeflateMethod{TDeflateEngine::Stored, 0, 0}, threads);
            d.write(input.constData(), input.size());
            d.finish();
        } catch (const EStreamError& e) {
            thrown = e.message() == QLatin1String("disk full");
        }
        QVERIFY(thrown);
        QCOMPARE(calls.load(), failingCall);
    }

    // Each method names a level its engine does not have, and the constructor must throw
    // EStreamError both with one thread and with two.
    void refusesLevelsTheEnginesLack() {
        for (const TDeflateMethod& m : {TDeflateMethod{TDeflateEngine::Isal, 4, 1},
                                        TDeflateMethod{TDeflateEngine::Isal, -1, 1},
                                        TDeflateMethod{TDeflateEngine::Libdeflate, 0, 1},
                                        TDeflateMethod{TDeflateEngine::Libdeflate, 13, 9}}) {
            for (int threads : {1, 2}) {
                bool thrown = false;
                try {
                    TParallelDeflate d([](const char*, qint64) {}, m, threads);
                } catch (const EStreamError&) {
                    thrown = true;
                }
                QVERIFY2(thrown,
                         qPrintable(
                             QStringLiteral("engine %1 level %2").arg(int(m.engine)).arg(m.level)));
            }
        }
    }

    void refusesWhatZlibRefuses() {
        // -2 and 10 fall outside zlib's levels -1 to 9, so construction throws.
        for (int level : {-2, 10}) {
            bool thrown = false;
            try {
                TParallelDeflate d([](const char*, qint64) {}, level, 2);
            } catch (const EStreamError&) {
                thrown = true;
            }
            QVERIFY2(thrown, qPrintable(QString::number(level)));
        }
        QByteArray out;
        TParallelDeflate d([&](const char* p, qint64 n) { out.append(p, n); }, 1, 1);
        // Once finish() has run, the stream is closed, and a further write() must throw.
        d.finish();
        bool thrown = false;
        try {
            d.write("x", 1);
        } catch (const EStreamError&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    void threadsSetting() {
        // Zero threads means defaultThreads(), which is at least 1; any other count is kept as
        // given.
        TParallelDeflate all([](const char*, qint64) {}, 1, 0);
        QCOMPARE(all.threads(), TParallelDeflate::defaultThreads());
        QVERIFY(TParallelDeflate::defaultThreads() >= 1);
        TParallelDeflate three([](const char*, qint64) {}, 1, 3);
        QCOMPARE(three.threads(), 3);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no window system.
QTEST_GUILESS_MAIN(TstParallelDeflate)
#include "tst_paralleldeflate.moc"
