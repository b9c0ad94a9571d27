#include "base/errors.h"
#include "project/memtable.h"
#include "project/tablesnapshot.h"

#include <QtTest>
#include <zlib.h>

namespace {
void fill(TMemTable& t) {
    t.setDefinitions({TFieldDef::integer("id"), TFieldDef::boolean("on"),
                      TFieldDef::string("name", 8), TFieldDef::memo("Text")});
    t.append();
    t.setValue("id", 7);
    t.setValue("on", true);
    t.setValue("name", QString::fromUtf8("新"));
    t.post();
    t.append(); // all null
    t.post();
}

QByteArray le32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray withCrc(QByteArray body) {
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return body + le32(crc);
}
} // namespace

class TstTableSnapshot : public QObject {
    Q_OBJECT

private slots:
    void goldenBytes() {
        TMemTable t("t");
        fill(t);
        QByteArray expected = QByteArray("VXTB") +
                              QByteArray::fromHex("0100"
                                                  "0000") +
                              le32(4);
        expected += QByteArray::fromHex("01") + le32(0) + QByteArray::fromHex("0200") + "id";
        expected += QByteArray::fromHex("02") + le32(0) + QByteArray::fromHex("0200") + "on";
        expected += QByteArray::fromHex("03") + le32(8) + QByteArray::fromHex("0400") + "name";
        expected += QByteArray::fromHex("04") + le32(0) + QByteArray::fromHex("0400") + "Text";
        expected += le32(2);
        // Row 1: only "Text" is null (bit 3); id, on, name in UTF-8.
        expected += QByteArray::fromHex("08") + le32(7) + QByteArray::fromHex("01") + le32(3) +
                    QByteArray::fromHex("e696b0");
        // Row 2: every field null.
        expected += QByteArray::fromHex("0f");
        QCOMPARE(TableSnapshot::save(t).toHex(), withCrc(expected).toHex());
    }

    void roundTripKeepsDefinitionsRowsAndNulls() {
        TMemTable t("t");
        fill(t);
        const auto loaded = TableSnapshot::load(TableSnapshot::save(t), "t");
        QCOMPARE(loaded->fieldCount(), 4);
        QCOMPARE(loaded->fieldDefs()[2].size, 8);
        QCOMPARE(loaded->fieldDefs()[3].type, TFieldType::Memo);
        loaded->first();
        QCOMPARE(loaded->asInteger("ID"), 7);
        QCOMPARE(loaded->asBoolean("on"), true);
        QCOMPARE(loaded->asString("name"), QString::fromUtf8("新"));
        QVERIFY(loaded->isNull("text"));
        loaded->next();
        for (const char* f : {"id", "on", "name", "text"})
            QVERIFY(loaded->isNull(f));
        QCOMPARE(TableSnapshot::save(*loaded), TableSnapshot::save(t));
    }

    // U+FEFF at the start of a stored text is a character of it, not a byte order mark.
    void textBeginningWithU_FEFFKeepsIt() {
        const QString bom = QString(QChar(QChar::ByteOrderMark));
        TMemTable t("t");
        t.setDefinitions({TFieldDef::string(bom + "name", 20), TFieldDef::memo("text")});
        t.append();
        t.setValue(bom + "name", bom + "Key");
        t.setValue("text", bom + bom + "x");
        t.post();
        const QByteArray saved = TableSnapshot::save(t);
        const auto loaded = TableSnapshot::load(saved, "t");
        QCOMPARE(loaded->fieldDefs()[0].name, bom + "name");
        loaded->first();
        QCOMPARE(loaded->asString(bom + "name"), bom + "Key");
        QCOMPARE(loaded->asString("text"), bom + bom + "x");
        QCOMPARE(TableSnapshot::save(*loaded), saved);
    }

    // A name the format cannot hold is refused at save instead of writing an image that cannot
    // be read again.
    void saveRefusesAFieldNameTooLong() {
        TMemTable t("t");
        t.setDefinitions({TFieldDef::integer(QString(200, QChar(0x65B0)))}); // 600 UTF-8 bytes
        QVERIFY_THROWS_EXCEPTION(EStreamError, TableSnapshot::save(t));
    }

    void damagedImagesAreRefused_data() {
        QTest::addColumn<QByteArray>("image");
        TMemTable t("t");
        fill(t);
        const QByteArray good = TableSnapshot::save(t);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() - 5);
        QByteArray flipped = good;
        flipped[30] = char(flipped[30] ^ 0x40);
        QTest::newRow("byte flipped") << flipped;
        QByteArray magic = good;
        magic[0] = 'X';
        QTest::newRow("wrong magic") << magic;
        // Checksums are right, but a length is too large for the image.
        QByteArray body = good.left(good.size() - 4);
        QByteArray hugeRows = body;
        const int rowCountAt = 12 + (7 + 2) * 2 + (7 + 4) * 2;
        hugeRows.replace(rowCountAt, 4, le32(0x7fffffff));
        QTest::newRow("row count too large") << withCrc(hugeRows);
        QByteArray hugeText = body;
        hugeText.replace(rowCountAt + 4 + 1 + 4 + 1, 4, le32(0x10000000));
        QTest::newRow("text length too large") << withCrc(hugeText);
        QByteArray hugeFields = body;
        hugeFields.replace(8, 4, le32(100000));
        QTest::newRow("field count too large") << withCrc(hugeFields);
        QByteArray badType = body;
        badType[12] = char(9);
        QTest::newRow("unknown field type") << withCrc(badType);
        QTest::newRow("trailing bytes") << withCrc(body + "x");
        // "name" with its first byte made a lone UTF-8 continuation byte.
        QByteArray badName = body;
        const int nameAt = 12 + (7 + 2) * 2 + 7;
        QCOMPARE(badName.mid(nameAt, 4), QByteArray("name"));
        badName[nameAt] = char(0x80);
        QTest::newRow("field name not UTF-8") << withCrc(badName);
    }
    void damagedImagesAreRefused() {
        QFETCH(QByteArray, image);
        QVERIFY_THROWS_EXCEPTION(EStreamError, TableSnapshot::load(image, "t"));
    }

    // Rows of nulls take a bit a value on disk and a whole value in memory: a snapshot of 4096
    // fields and 4097 null rows (2 MB) would take 512 MB of values; it is refused by its counts
    // before a row is made.
    void hugeCountOfValuesIsRefusedBeforeAllocating() {
        QByteArray body = QByteArray("VXTB", 4) + QByteArray("\x01\x00\x00\x00", 4) + le32(4096);
        for (int i = 0; i < 4096; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            body +=
                char(1) + le32(0) + QByteArray(1, char(name.size())) + QByteArray(1, '\0') + name;
        }
        body += le32(4097) + QByteArray(4097 * 512, char(0xff));
        try {
            TableSnapshot::read(withCrc(body));
            QFAIL("a snapshot of 16.8 million values was read");
        } catch (const EStreamError& e) {
            QVERIFY2(e.message().contains("too large: 4097 rows of 4096 fields"),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstTableSnapshot)
#include "tst_tablesnapshot.moc"
