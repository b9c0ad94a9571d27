/*
 * Tests the container writer, which turns a sequence of text items, file contents and a setup
 * component block into one zlib stream passed piece by piece to a sink callback. Each test builds
 * a writer from a sink that collects or rejects bytes plus a deflate method, writes items, then
 * calls finish and inflates or compares the collected output. Text and file items carry a length
 * field XORed with ContainerFormat::LengthMask, while the component block carries its length
 * unmasked. Failures while reading a file or in the sink surface as EStreamError to the caller.
 */
#include "base/errors.h"
#include "build/containerformat.h"
#include "build/containerwriter.h"
#include "buildtestutil.h"
#include "project/ansicodec.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace BuildTest;

namespace {

// Four-byte length field filled by putU32 at offset 0, matching how the writer frames items.
QByteArray lengthField(quint32 value) {
    QByteArray b(4, '\0');
    putU32(b, 0, value);
    return b;
}

// Expected framing of a text or file item: masked length, then the bytes, so masked("END") is
// lengthField(3 ^ LengthMask) followed by "END", seven bytes.
QByteArray masked(const QByteArray& bytes) {
    return lengthField(quint32(bytes.size()) ^ ContainerFormat::LengthMask) + bytes;
}

} // namespace

class TstContainerWriter : public QObject {
    Q_OBJECT

private:
    // Shared by every slot, so a name reused by file() is overwritten by the latest test that
    // writes it.
    QTemporaryDir m_dir;

    // Writes bytes to a fresh path in the temporary directory and returns that path for the writer
    // to read.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        writeFile(p, bytes);
        return p;
    }

private slots:
    void storedStreamIsByteExact() {
        // At level 0 the whole zlib stream can be written down: header, one final stored
        // block, Adler-32 (big-endian).
        QByteArray out;
        TContainerWriter w([&](const char* d, qint64 n) { out.append(d, n); },
                           TContainerWriter::methodFor(QStringLiteral("0")));
        w.writeText(QStringLiteral("AB"));
        w.writeComponentBlock(file("block.bin", "xyz"), 3);
        w.writeFileContent(file("content.bin", "hello"), 5);
        w.finish();
        // Uncompressed payload the writer must produce: the text and content items with their
        // masked length fields, and the component block with a plain length, 22 bytes in all.
        const QByteArray payload = QByteArray::fromHex("e3963c5a") + "AB" +
                                   QByteArray::fromHex("03000000") + "xyz" +
                                   QByteArray::fromHex("e4963c5a") + "hello";
        // 01 starts one final stored deflate block (BFINAL set, BTYPE 00), so no compression is
        // applied.
        QByteArray expected = QByteArray::fromHex("7801") + QByteArray::fromHex("01");
        QByteArray len(4, '\0');
        // A stored block holds LEN then its ones' complement NLEN, each 16 bits; for 22 bytes NLEN
        // is ~22 cut to 16 bits, so payload must stay below 65536 bytes.
        putU16(len, 0, quint16(payload.size()));
        putU16(len, 2, quint16(~payload.size()));
        expected += len + payload;
        const quint32 adler = quint32(
            adler32(1, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())));
        QByteArray tail(4, '\0');
        qToBigEndian(adler, tail.data());
        expected += tail;
        QCOMPARE(out, expected);
        // totalIn counts uncompressed bytes including length fields, not just item data.
        QCOMPARE(w.totalIn(), payload.size());
    }

    void compressionLevels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("zlibLevel");
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("engineLevel");
        const int stored = int(TDeflateEngine::Stored);
        const int isal = int(TDeflateEngine::Isal);
        const int zlib = int(TDeflateEngine::Zlib);
        const int libdeflate = int(TDeflateEngine::Libdeflate);
        // zlibLevel is the plain zlib level each setting maps to; engineLevel is what the chosen
        // engine gets, and for "max" libdeflate is given 8 while zlib would use 9.
        QTest::newRow("none") << "0" << 0 << stored << 0;
        QTest::newRow("fastest") << "1" << 1 << isal << 1;
        QTest::newRow("default") << "2" << -1 << zlib << -1;
        QTest::newRow("max") << "3" << 9 << libdeflate << 8;
        // Surrounding blanks are ignored, so " 3 " maps like "3".
        QTest::newRow("blanks") << " 3 " << 9 << libdeflate << 8;
        // Any text that is not 0 to 3 falls back to the same zlib default row as "2".
        QTest::newRow("not a number") << "abc" << -1 << zlib << -1;
        QTest::newRow("empty") << "" << -1 << zlib << -1;
        QTest::newRow("above the table") << "4" << -1 << zlib << -1;
        QTest::newRow("negative") << "-1" << -1 << zlib << -1;
    }
    void compressionLevels() {
        QFETCH(QString, text);
        QFETCH(int, zlibLevel);
        QFETCH(int, engine);
        QFETCH(int, engineLevel);
        QCOMPARE(TContainerWriter::zlibLevelFor(text), zlibLevel);
        const TDeflateMethod method = TContainerWriter::methodFor(text);
        QCOMPARE(int(method.engine), engine);
        QCOMPARE(method.level, engineLevel);
        QCOMPARE(method.zlibLevel, zlibLevel);
    }

    void itemsRoundTripAtEveryLevel_data() {
        // Every CompressionLevel's engine, and zlib at the levels the others stand in for.
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("zlibLevel");
        // DeflateMethods::ForCompressionLevel is read at indexes 0 to 3, one row per setting.
        for (int i = 0; i < 4; ++i) {
            const TDeflateMethod m = DeflateMethods::ForCompressionLevel[i];
            QTest::addRow("CompressionLevel %d", i) << int(m.engine) << m.level << m.zlibLevel;
        }
        for (int level : {0, 1, 9})
            QTest::addRow("zlib %d", level) << int(TDeflateEngine::Zlib) << level << level;
    }
    void itemsRoundTripAtEveryLevel() {
        QFETCH(int, engine);
        QFETCH(int, level);
        QFETCH(int, zlibLevel);
        // 300000 bytes of varied data so compressing engines go through many internal buffers
        // instead of a single call.
        QByteArray big(300000, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char((quint32(i) * quint32(i)) >> 3); // wraps, as unsigned numbers may
        QByteArray out;
        qint64 sinkCalls = 0;
        TContainerWriter w(
            [&](const char* d, qint64 n) {
                out.append(d, n);
                ++sinkCalls;
            },
            TDeflateMethod{TDeflateEngine(engine), level, zlibLevel});
        const QString chinese = QString::fromUtf8("安装程序");
        w.writeText(chinese);
        // An empty string still yields an item: a masked length of zero with no bytes.
        w.writeText(QString());
        w.writeFileContent(file("big.bin", big), big.size());
        // An empty file behaves like the empty text, a masked zero length and nothing else.
        w.writeFileContent(file("empty.bin", QByteArray()), 0);
        w.writeComponentBlock(file("settings.bin", "[Setup]\r\n"), 9);
        w.writeText(QStringLiteral("END"));
        w.finish();
        // A second finish must add nothing, or the inflated stream would not match expected.
        w.finish(); // once only
        bool complete = false;
        const QByteArray inflated = inflateAll(out, &complete);
        // complete is set only when inflation reached the end of the zlib stream, so a missing
        // trailer fails here.
        QVERIFY(complete);
        // Text is stored after AnsiCodec::encode, and the component block's 9 appears unmasked
        // before its bytes.
        const QByteArray expected = masked(AnsiCodec::encode(chinese)) + masked(QByteArray()) +
                                    masked(big) + masked(QByteArray()) + lengthField(9) +
                                    "[Setup]\r\n" + masked("END");
        QCOMPARE(inflated, expected);
        QCOMPARE(AnsiCodec::encode(chinese).size(), 8); // two bytes a character in GBK
        // Only a lower bound is checked; how the writer splits output into sink calls is left
        // open.
        QVERIFY(sinkCalls >= 1);
    }

    void unreadableFileLeavesNoLength() {
        QByteArray out;
        TContainerWriter w([&](const char* d, qint64 n) { out.append(d, n); },
                           TContainerWriter::methodFor(QStringLiteral("1")));
        w.writeText(QStringLiteral("before"));
        QString message;
        try {
            // The missing file must throw before its length field is written.
            w.writeFileContent(m_dir.filePath("missing.bin"), 10);
        } catch (const EStreamError& e) {
            message = e.message();
        }
        // The error message has to name the path of the unreadable file.
        QVERIFY2(message.contains(m_dir.filePath("missing.bin")), qPrintable(message));
        w.finish();
        // Only the "before" item survives, which proves no partial length for the failed item
        // reached the stream.
        QCOMPARE(inflateAll(out), masked("before"));
    }

    void fileShorterThanItsSizeFails() {
        QByteArray out;
        TContainerWriter w([&](const char* d, qint64 n) { out.append(d, n); },
                           TContainerWriter::methodFor(QStringLiteral("1")),
                           [](const QString& key, const QString& def) {
                               // Third argument looks up message templates by key with a fallback;
                               // <FILE> in the template is replaced by the path.
                               return key == "FileReadError" ? QStringLiteral("read <FILE>") : def;
                           });
        const QString p = file("short.bin", "abc");
        QString message;
        try {
            w.writeFileContent(p, 10);
        } catch (const EStreamError& e) {
            message = e.message();
        }
        // With no <REASON> in the template, the message is exactly the prefix plus the path.
        QCOMPARE(message, QStringLiteral("read ") + p);
    }

    // The size of a file is taken before its length goes out; a file that is longer or shorter
    // by the time it is read (it changed while the build ran) fails the item, for file contents
    // and the setup component's block alike, at every level.
    void fileOfAnotherSizeThanRecordedFails_data() {
        // Each file is eight bytes; recorded sizes 5 and 0 are smaller (file grew), 9 and 100000
        // larger (file shrank).
        QTest::addColumn<QString>("level");
        QTest::addColumn<qint64>("recordedSize");
        QTest::addColumn<bool>("block");
        QTest::addColumn<QString>("reason");
        for (const char* level : {"0", "1", "9"}) {
            QTest::addRow("grew, content, level %s", level)
                << level << qint64(5) << false << "became longer";
            QTest::addRow("grew, block, level %s", level)
                << level << qint64(0) << true << "became longer";
            QTest::addRow("shrank, content, level %s", level)
                << level << qint64(9) << false << "became shorter";
            QTest::addRow("shrank, block, level %s", level)
                << level << qint64(100000) << true << "became shorter";
        }
    }
    void fileOfAnotherSizeThanRecordedFails() {
        QFETCH(QString, level);
        QFETCH(qint64, recordedSize);
        QFETCH(bool, block);
        QFETCH(QString, reason);
        QByteArray out;
        TContainerWriter w(
            [&](const char* d, qint64 n) { out.append(d, n); }, TContainerWriter::methodFor(level),
            [](const QString& key, const QString& def) {
                // Template with <REASON>, so the check can see which of "became longer" or "became
                // shorter" was reported.
                return key == "FileReadError" ? QStringLiteral("read <FILE>: <REASON>") : def;
            });
        const QString p = file("changing.bin", "12345678");
        QString message;
        try {
            if (block)
                w.writeComponentBlock(p, recordedSize);
            else
                w.writeFileContent(p, recordedSize);
        } catch (const EStreamError& e) {
            message = e.message();
        }
        // Both the path and the direction of the size change must appear in the message.
        QVERIFY2(message.startsWith(QStringLiteral("read ") + p) && message.contains(reason),
                 qPrintable(message));
    }

    void sinkErrorsReachTheCaller() {
        // Sink that fails on every call, standing in for a full disk.
        TContainerWriter w([](const char*, qint64) { throw EStreamError("disk full"); },
                           TContainerWriter::methodFor(QStringLiteral("0")));
        // A one-byte item at level 0 must not reach the sink yet, otherwise the throw would escape
        // before the check.
        w.writeText(QStringLiteral("x"));
        // The sink's exception propagates out of finish unchanged in type.
        QVERIFY_THROWS_EXCEPTION(EStreamError, w.finish());
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TstContainerWriter)
#include "tst_containerwriter.moc"
