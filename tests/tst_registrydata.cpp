// Registry values of a REGISTRY record turned into the bytes the setup runtime writes.
#include "registrydata.h"

#include <QtTest>

#include <cstring>

namespace {

// Checks SplitRegistryValues and ConvertRegistryValue against expected bytes built by hand. The
// helpers in the anonymous namespace lay out the little-endian forms: UTF-16 text with a two-byte
// terminator, 64-bit integers and raw double bits. The convert callback plays the part of the
// runtime's text conversion. The data-driven converts test feeds each typed text together with its
// expected RegData type and bytes, and refusesTextsThatDoNotFit expects a failure whose error
// names the value. utf8To16 itself only decodes UTF-8 into UTF-16 code units.
std::u16string utf8To16(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

// Decodes as UTF-8 and stands in for the runtime's macro expansion.
std::u16string convert(std::string_view text) {
    // Only the literal "<INSTALL>" is replaced, at every occurrence; environment references such
    // as %SystemRoot% pass through untouched, which the "expandable" row relies on.
    return QString::fromStdU16String(utf8To16(text))
        .replace("<INSTALL>", "C:\\App")
        .toStdU16String();
}

// Wraps the converted bytes in a QByteArray so QCOMPARE can compare them with the expected column
// and print both on a mismatch.
QByteArray bytesOf(const std::vector<std::uint8_t>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

// Expected bytes of a string value: each UTF-16 code unit low byte first, then two zero bytes as
// terminator; "abc" gives 61 00 62 00 63 00 00 00, eight bytes.
QByteArray utf16z(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out + QByteArray(2, '\0');
}

// Eight bytes, least significant first. Casting to quint64 before shifting keeps the shift defined
// for negative values, so -1 yields eight ff bytes and 123400 (0x1E208) yields 08 e2 01 00 00 00
// 00 00.
QByteArray le64(qint64 v) {
    QByteArray out;
    for (int i = 0; i < 8; ++i)
        out.append(char(quint64(v) >> (8 * i)));
    return out;
}

// Copies the double's raw bit pattern with memcpy and lays it out through le64, the expected form
// of FLOAT and DATETIME values.
QByteArray doubleBytes(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    return le64(qint64(bits));
}

} // namespace

class TestRegistryData : public QObject {
    Q_OBJECT

private slots:
    // Entries are separated by the "#13#10" marker. The empty entry and "broken", which has no
    // '=', are dropped, leaving three. The name ends at the first '=', so "a=b" stays whole in the
    // typed part.
    void splitsTheValueList() {
        const auto values = SplitRegistryValues(
            "(Default)=STRING:a=b#13#10Count=INTEGER:5#13#10#13#10broken#13#10Last=BOOL:TRUE");
        QCOMPARE(values.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(values[0].name), QString("(Default)"));
        QCOMPARE(QString::fromStdString(values[0].typed), QString("STRING:a=b"));
        QCOMPARE(QString::fromStdString(values[1].name), QString("Count"));
        QCOMPARE(QString::fromStdString(values[2].typed), QString("BOOL:TRUE"));
        QVERIFY(SplitRegistryValues("").empty());
    }

    // Case of the prefix does not matter, as the "bool:True" and "String:txtfile" rows show, and a
    // text with no prefix is stored as a string. INTEGER takes both signed and full unsigned
    // 32-bit values, so -2 and 4294967295 come out as their bit patterns. A blank integer is 0,
    // and HEX2 gives an expandable string.
    void converts_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("data");
        const uint dword = RegData::DWord, binary = RegData::Binary, sz = RegData::String,
                   expand = RegData::ExpandString;
        QTest::newRow("boolean true")
            << QByteArray("BOOL:TRUE") << dword << QByteArray::fromHex("01000000");
        QTest::newRow("boolean false")
            << QByteArray("BOOL:FALSE") << dword << QByteArray::fromHex("00000000");
        QTest::newRow("boolean mixed case")
            << QByteArray("bool:True") << dword << QByteArray::fromHex("01000000");
        QTest::newRow("integer") << QByteArray("INTEGER:305419896") << dword
                                 << QByteArray::fromHex("78563412");
        QTest::newRow("negative integer")
            << QByteArray("INTEGER:-2") << dword << QByteArray::fromHex("feffffff");
        QTest::newRow("largest unsigned")
            << QByteArray("INTEGER:4294967295") << dword << QByteArray::fromHex("ffffffff");
        QTest::newRow("blank integer")
            << QByteArray("INTEGER:") << dword << QByteArray::fromHex("00000000");
        QTest::newRow("string") << QByteArray("STRING:abc") << sz << utf16z("abc");
        QTest::newRow("file type string")
            << QByteArray("String:txtfile") << sz << utf16z("txtfile");
        QTest::newRow("string with macro")
            << QByteArray("STRING:<INSTALL>\\a.exe") << sz << utf16z("C:\\App\\a.exe");
        QTest::newRow("chinese string") << QByteArray("STRING:\xe4\xbd\xa0\xe5\xa5\xbd") << sz
                                        << utf16z(QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd"));
        QTest::newRow("expandable") << QByteArray("HEX2:%SystemRoot%\\<INSTALL>") << expand
                                    << utf16z("%SystemRoot%\\C:\\App");
        QTest::newRow("no prefix") << QByteArray("plain") << sz << utf16z("plain");
        QTest::newRow("binary") << QByteArray("HEX:00fFa1") << binary
                                << QByteArray::fromHex("00ffa1");
        // An odd count of hex digits is padded with a leading zero, so "01F" becomes 00 1f.
        QTest::newRow("binary odd digits")
            << QByteArray("HEX:01F") << binary << QByteArray::fromHex("001f");
        QTest::newRow("binary empty") << QByteArray("HEX:") << binary << QByteArray();
        QTest::newRow("float") << QByteArray("FLOAT:3.25") << binary << doubleBytes(3.25);
        QTest::newRow("negative float") << QByteArray("FLOAT:-0.1") << binary << doubleBytes(-0.1);
        QTest::newRow("date time")
            << QByteArray("DATETIME:45000.5") << binary << doubleBytes(45000.5);
        // CURRENCY is stored as a 64-bit integer in ten-thousandths. 12.34 gives 123400, 7 gives
        // 70000 and -0.0001 gives -1. 1.23456 rounds from 12345.6 to 12346, and 1e+3 gives
        // 10000000. The 0.29 row checks that the scaling yields exactly 2900.
        QTest::newRow("currency") << QByteArray("CURRENCY:12.34") << binary << le64(123400);
        QTest::newRow("currency whole") << QByteArray("CURRENCY:7") << binary << le64(70000);
        QTest::newRow("currency negative") << QByteArray("CURRENCY:-0.0001") << binary << le64(-1);
        QTest::newRow("currency rounded")
            << QByteArray("CURRENCY:1.23456") << binary << le64(12346);
        QTest::newRow("currency exact decimal")
            << QByteArray("CURRENCY:0.29") << binary << le64(2900);
        QTest::newRow("currency with exponent")
            << QByteArray("CURRENCY:1e+3") << binary << le64(10000000);
    }

    // Conversion must succeed, and the error text is printed if it does not; the name "V" must
    // come back as UTF-16.
    void converts() {
        QFETCH(QByteArray, typed);
        QFETCH(uint, type);
        QFETCH(QByteArray, data);
        TRegistryData out;
        std::string error;
        QVERIFY2(ConvertRegistryValue({"V", typed.toStdString()}, convert, out, &error),
                 error.c_str());
        QCOMPARE(uint(out.type), type);
        QCOMPARE(bytesOf(out.data), data);
        QCOMPARE(QString::fromStdU16String(out.name), QString("V"));
    }

    // "(Default)" is stored with an empty name, and a null error pointer is accepted.
    void defaultValueHasNoName() {
        TRegistryData out;
        QVERIFY(ConvertRegistryValue({"(Default)", "STRING:x"}, convert, out, nullptr));
        QVERIFY(out.name.empty());
    }

    void refusesTextsThatDoNotFit_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("boolean") << QByteArray("BOOL:maybe");
        QTest::newRow("integer letters") << QByteArray("INTEGER:12a");
        // The accepted integer range runs from -2147483648 to 4294967295; these two rows each sit
        // one step outside an end.
        QTest::newRow("integer too large") << QByteArray("INTEGER:4294967296");
        QTest::newRow("integer too small") << QByteArray("INTEGER:-2147483649");
        // A comma is not accepted as decimal separator.
        QTest::newRow("float") << QByteArray("FLOAT:1,5");
        QTest::newRow("date") << QByteArray("DATETIME:tomorrow");
        QTest::newRow("currency") << QByteArray("CURRENCY:1.2.3");
        // Twenty nines times ten thousand is far past the 64-bit range of the scaled currency
        // value.
        QTest::newRow("currency overflow") << QByteArray("CURRENCY:99999999999999999999");
        QTest::newRow("binary") << QByteArray("HEX:0x1F");
    }

    void refusesTextsThatDoNotFit() {
        QFETCH(QByteArray, typed);
        TRegistryData out;
        std::string error;
        // Each refusal returns false with an error that starts with the value's quoted name
        // followed by ": ".
        QVERIFY(!ConvertRegistryValue({"Bad", typed.toStdString()}, convert, out, &error));
        QVERIFY2(QString::fromStdString(error).startsWith("value \"Bad\": "), error.c_str());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(TestRegistryData)
#include "tst_registrydata.moc"
