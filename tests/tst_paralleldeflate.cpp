#include "base/errors.h"
#include "build/paralleldeflate.h"

#include <QtTest>

#include <zlib.h>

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

QByteArray compressInPieces(const QByteArray& input, int level, int threads, qint64 piece) {
    QByteArray out;
    TParallelDeflate d([&](const char* p, qint64 n) { out.append(p, n); }, level, threads);
    for (qint64 at = 0; at < input.size(); at += piece)
        d.write(input.constData() + at, std::min(piece, input.size() - at));
    d.finish();
    return out;
}

QByteArray inflateAll(const QByteArray& stream, bool* ok) {
    z_stream zs{};
    inflateInit(&zs);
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
    void sameStreamWhateverTheThreads_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("piece");
        QTest::newRow("empty") << qint64(0) << -1 << qint64(1);
        QTest::newRow("one byte") << qint64(1) << -1 << qint64(1);
        QTest::newRow("a block less one") << kBlock - 1 << 1 << qint64(4096);
        QTest::newRow("exactly a block") << kBlock << 9 << kBlock;
        QTest::newRow("a block and one") << kBlock + 1 << -1 << qint64(100000);
        QTest::newRow("stored, three and a half") << kBlock * 7 / 2 << 0 << qint64(333333);
        QTest::newRow("fast, three and a half") << kBlock * 7 / 2 << 1 << qint64(1 << 22);
        QTest::newRow("default, five") << kBlock * 5 << -1 << qint64(65536);
    }
    void sameStreamWhateverTheThreads() {
        // The stream inflates back to the input, and one thread, two or eight give the same bytes
        // whatever pieces the input is written in.
        QFETCH(qint64, size);
        QFETCH(int, level);
        QFETCH(qint64, piece);
        const QByteArray input = sample(size);
        const QByteArray one = compressInPieces(input, level, 1, piece);
        QCOMPARE(compressInPieces(input, level, 2, piece), one);
        QCOMPARE(compressInPieces(input, level, 8, 7777), one);
        bool ok = false;
        QCOMPARE(inflateAll(one, &ok), input);
        QVERIFY(ok);
        QCOMPARE(quint16((quint8(one[0]) << 8) | quint8(one[1])),
                 TParallelDeflate::zlibHeader(level));
    }

    void shortInputIsZlibsOwnStream_data() {
        QTest::addColumn<int>("level");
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
            const qint64 blocks = compressInPieces(input, level, 2, kBlock).size();
            const qint64 single = zlibOneCall(input, level).size();
            QVERIFY2(blocks <= single + single / 100,
                     qPrintable(QStringLiteral("level %1: %2 bytes against %3")
                                    .arg(level)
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

    void refusesWhatZlibRefuses() {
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
        TParallelDeflate all([](const char*, qint64) {}, 1, 0);
        QCOMPARE(all.threads(), TParallelDeflate::defaultThreads());
        QVERIFY(TParallelDeflate::defaultThreads() >= 1);
        TParallelDeflate three([](const char*, qint64) {}, 1, 3);
        QCOMPARE(three.threads(), 3);
    }
};

QTEST_GUILESS_MAIN(TstParallelDeflate)
#include "tst_paralleldeflate.moc"
