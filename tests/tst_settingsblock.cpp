// The default component's settings block: exact bytes, round trip and every reader error.
#include "settingsblock.h"

#include <QtTest>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns hex text into the byte vector type that Encode returns, so the two compare directly.
Bytes fromHex(const char* hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return Bytes(raw.begin(), raw.end());
}

// The block's bytes with the CRC-32 (computed by zlib) appended.
Bytes withCrc(Bytes body) {
    // zlib's crc32 seeded with 0 is appended low byte first, the layout Encode is expected to
    // produce.
    const uLong crc = crc32(0L, body.data(), uInt(body.size()));
    for (int i = 0; i < 4; ++i)
        body.push_back(std::uint8_t(crc >> (8 * i)));
    return body;
}

// Returns the what() text of SettingsBlock::Error, or "<no error>" when Decode accepts the bytes;
// any other exception type escapes and fails the test.
QString errorOf(const Bytes& block) {
    try {
        SettingsBlock::Decode(block.data(), block.size());
    } catch (const SettingsBlock::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

// The sample covers a value with CRLF, an empty value, and a multi-byte UTF-8 key and value.
const std::vector<SettingsBlock::Entry> kSample = {{"Ab", "x\r\ny"}, {"K", ""}, {"中", "文"}};
// "VXSB", version 1, 3 entries; "Ab" = "x\r\ny"; "K" = ""; "中" = "文" (UTF-8).
const char kSampleHex[] = "56585342"
                          "0100"
                          "0300"
                          "0200"
                          "4162"
                          "04000000"
                          "780d0a79"
                          "0100"
                          "4b"
                          "00000000"
                          "0300"
                          "e4b8ad"
                          "03000000"
                          "e69687";

} // namespace

class TestSettingsBlock : public QObject {
    Q_OBJECT

private slots:
    void encodeIsByteExact() {
        QCOMPARE(SettingsBlock::Encode(kSample), withCrc(fromHex(kSampleHex)));
        // An empty list still encodes the header with a zero count, followed by the CRC.
        QCOMPARE(SettingsBlock::Encode({}), withCrc(fromHex("5658534201000000")));
    }

    void crcIsTheZlibOne() {
        const Bytes data = fromHex(kSampleHex);
        QCOMPARE(SettingsBlock::Crc32(data.data(), data.size()),
                 std::uint32_t(crc32(0L, data.data(), uInt(data.size()))));
    }

    void decodeReadsWhatEncodeWrote() {
        const Bytes block = SettingsBlock::Encode(kSample);
        QVERIFY(SettingsBlock::Decode(block.data(), block.size()) == kSample);
    }

    void everyTruncationIsRefused() {
        const Bytes block = SettingsBlock::Encode(kSample);
        // Every proper prefix, including zero bytes, must be refused; cutting two bytes leaves
        // only part of the checksum.
        for (std::size_t n = 0; n < block.size(); ++n) {
            const QString error = errorOf(Bytes(block.begin(), block.begin() + qsizetype(n)));
            QVERIFY2(error != "<no error>", qPrintable(QString::number(n)));
        }
        QCOMPARE(errorOf(Bytes(block.begin(), block.end() - 2)),
                 QStringLiteral("settings block truncated in checksum"));
    }

    void everyFlippedByteIsRefused() {
        const Bytes block = SettingsBlock::Encode(kSample);
        for (std::size_t i = 0; i < block.size(); ++i) {
            Bytes bad = block;
            // XOR with 0x20 changes every byte; header or length flips may fail for structural
            // reasons, but none may decode.
            bad[i] ^= 0x20;
            QVERIFY2(errorOf(bad) != "<no error>", qPrintable(QString::number(i)));
        }
        Bytes value = block;
        value[16] ^= 0x20; // inside the first value: only the checksum can tell
        QCOMPARE(errorOf(value), QStringLiteral("settings block checksum mismatch"));
    }

    void malformedBlocks_data() {
        QTest::addColumn<QByteArray>("hex"); // without the checksum, which is added
        QTest::addColumn<QString>("error");
        QTest::newRow("magic") << QByteArray("5658534301000000") << "not a settings block";
        QTest::newRow("version") << QByteArray("5658534202000000")
                                 << "unknown settings block version";
        QTest::newRow("count too large")
            << QByteArray("5658534201000104") << "settings block entry count too large";
        QTest::newRow("key length too large")
            << QByteArray("56585342010001000101") << "settings block key length too large";
        QTest::newRow("value length too large") << QByteArray("565853420100010001004b01000001")
                                                << "settings block value length too large";
        QTest::newRow("value longer than the data")
            << QByteArray("565853420100010001004b0a00000041")
            << "settings block value length too large";
    }

    void malformedBlocks() {
        QFETCH(QByteArray, hex);
        QFETCH(QString, error);
        // The CRC is computed over the malformed bytes, so the checksum passes and the structural
        // check must produce the expected message.
        QCOMPARE(errorOf(withCrc(fromHex(hex.constData()))), error);
    }

    void bytesAfterTheChecksum() {
        Bytes block = SettingsBlock::Encode(kSample);
        // Even a single zero byte after a valid checksum is refused.
        block.push_back(0);
        QCOMPARE(errorOf(block), QStringLiteral("bytes after the settings block"));
    }

    void encoderLimits() {
        // A 257-byte key and one entry more than MaxEntries are refused, while a key of exactly
        // MaxKeyBytes with a 1000-byte value round-trips.
        const std::vector<SettingsBlock::Entry> longKey = {{std::string(257, 'k'), ""}};
        QVERIFY_THROWS_EXCEPTION(SettingsBlock::Error, SettingsBlock::Encode(longKey));
        const std::vector<SettingsBlock::Entry> tooMany(SettingsBlock::MaxEntries + 1);
        QVERIFY_THROWS_EXCEPTION(SettingsBlock::Error, SettingsBlock::Encode(tooMany));
        const std::vector<SettingsBlock::Entry> limits = {
            {std::string(SettingsBlock::MaxKeyBytes, 'k'), std::string(1000, 'v')}};
        const Bytes block = SettingsBlock::Encode(limits);
        QVERIFY(SettingsBlock::Decode(block.data(), block.size()) == limits);
    }
};

QTEST_GUILESS_MAIN(TestSettingsBlock)
#include "tst_settingsblock.moc"
