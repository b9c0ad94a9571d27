// The reader's side of a signed setup: the certificate table named by the PE security directory
// follows volume 0's trailer, and the reader finds the trailer just before it (docs/signing.md).
#include "certificatetable.h"
#include "readertestutil.h"
#include "setupcheck.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace ReaderTest;

namespace {

constexpr int kPeOffset = 64;
constexpr int kOptionalOffset = kPeOffset + 4 + 20;
constexpr int kOptionalSize = 240; // PE32+: 112 bytes, then 16 data directories
constexpr int kSecurityEntry = kOptionalOffset + 112 + 4 * 8;
constexpr int kImageSize = 512;

void put32(QByteArray& b, int pos, quint32 v) {
    qToLittleEndian(v, b.data() + pos);
}

// A runtime image with the headers that name the security directory (PE32+ or PE32).
QByteArray peImage(bool pe32Plus = true) {
    QByteArray image = fakeImage(kImageSize);
    image.replace(2, kImageSize - 2, QByteArray(kImageSize - 2, '\0'));
    put32(image, 60, kPeOffset);
    image.replace(kPeOffset, 4, QByteArray("PE\0\0", 4));
    qToLittleEndian<quint16>(kOptionalSize, image.data() + kPeOffset + 4 + 16);
    qToLittleEndian<quint16>(pe32Plus ? 0x20B : 0x10B, image.data() + kOptionalOffset);
    put32(image, kOptionalOffset + (pe32Plus ? 108 : 92), 16);
    return image;
}

int securityEntry(bool pe32Plus) {
    return kOptionalOffset + (pe32Plus ? 112 : 96) + 4 * 8;
}

// A signed single-file setup: image, container, zeros up to the alignment, trailer, and a
// certificate table of `tableSize` bytes; the security directory says (offset, size).
QByteArray signedSetup(const QByteArray& logical, quint32 dataStart, bool pe32Plus,
                       std::optional<std::pair<quint32, quint32>> entry = {},
                       int tableSize = 1448) {
    QByteArray file = logical;
    file.append(QByteArray((8 - (file.size() + 8) % 8) % 8, '\0'));
    file += le32(dataStart) + le32(quint32(logical.size()));
    const quint32 offset = quint32(file.size());
    QByteArray table(tableSize, '\x5A');
    put32(table, 0, quint32(tableSize));
    file += table;
    const auto [at, size] = entry.value_or(std::pair{offset, quint32(tableSize)});
    put32(file, securityEntry(pe32Plus), at);
    put32(file, securityEntry(pe32Plus) + 4, size);
    return file;
}

QByteArray demoContainer() {
    return openingItems() + fileRecord(10, "<INSTALL>\\a.txt", "alpha") + text("END");
}

QString save(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("Setup.exe");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class TestCertificateTable : public QObject {
    Q_OBJECT

private slots:
    void readsTheSecurityDirectory_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<quint64>("size");
        QTest::addColumn<quint64>("unsignedLength");
        const QByteArray image = peImage();
        QTest::newRow("no PE headers")
            << QByteArray("MZ not a PE file") << quint64(0) << quint64(0) << quint64(16);
        QTest::newRow("empty directory") << image << quint64(0) << quint64(0) << quint64(512);
        QByteArray inside = image + QByteArray(100, 'x');
        put32(inside, kSecurityEntry, 520);
        put32(inside, kSecurityEntry + 4, 40);
        // A signed runtime image: its table belongs to the image, the file goes on after it.
        QTest::newRow("table inside") << inside << quint64(520) << quint64(40) << quint64(612);
        QByteArray atEnd = image + QByteArray(88, 'x');
        put32(atEnd, kSecurityEntry, 520);
        put32(atEnd, kSecurityEntry + 4, 80);
        QTest::newRow("table at the end") << atEnd << quint64(520) << quint64(80) << quint64(520);
        QByteArray pe32 = peImage(false) + QByteArray(16, 'x');
        put32(pe32, securityEntry(false), 520);
        put32(pe32, securityEntry(false) + 4, 8);
        QTest::newRow("PE32") << pe32 << quint64(520) << quint64(8) << quint64(520);
        QByteArray fewDirectories = atEnd;
        put32(fewDirectories, kOptionalOffset + 108, 4);
        QTest::newRow("no security directory")
            << fewDirectories << quint64(0) << quint64(0) << quint64(600);
    }
    void readsTheSecurityDirectory() {
        QFETCH(QByteArray, file);
        QFETCH(quint64, offset);
        QFETCH(quint64, size);
        QFETCH(quint64, unsignedLength);
        std::istringstream in(file.toStdString());
        const TCertificateTable table = ReadCertificateTable(in, quint64(file.size()), "Setup.exe");
        QCOMPARE(quint64(table.offset), table.size == 0 ? quint64(0) : offset);
        QCOMPARE(quint64(table.size), size);
        QCOMPARE(quint64(UnsignedLength(table, quint64(file.size()))), unsignedLength);
    }

    // A table that runs past the end of the file or starts inside the headers is refused.
    void badTable_data() {
        QTest::addColumn<quint32>("offset");
        QTest::addColumn<quint32>("size");
        QTest::newRow("past the end") << quint32(520) << quint32(81);
        QTest::newRow("offset past the end") << quint32(601) << quint32(0x10);
        QTest::newRow("size overflows") << quint32(520) << quint32(0xFFFFFFF8u);
        QTest::newRow("inside the headers") << quint32(100) << quint32(500);
    }
    void badTable() {
        QFETCH(quint32, offset);
        QFETCH(quint32, size);
        QByteArray file = peImage() + QByteArray(88, 'x');
        put32(file, kSecurityEntry, offset);
        put32(file, kSecurityEntry + 4, size);
        std::istringstream in(file.toStdString());
        try {
            ReadCertificateTable(in, quint64(file.size()), "Setup.exe");
            QFAIL("no error");
        } catch (const EReaderError& e) {
            QCOMPARE(e.kind(), TReaderErrorKind::BadTrailer);
            QVERIFY2(QString::fromUtf8(e.what()).contains("Setup.exe"), e.what());
        }
    }

    // The whole container reads back from a signed setup, PE32 and PE32+, with and without
    // zeros between the logical end and the trailer; the summary names the signature.
    void readsASignedSetup_data() {
        QTest::addColumn<bool>("pe32Plus");
        QTest::addColumn<int>("extra"); // bytes added to the container to vary the padding
        for (int extra : {0, 1, 5, 7})
            for (bool plus : {true, false})
                QTest::addRow("%s, %d", plus ? "PE32+" : "PE32", extra) << plus << extra;
    }
    void readsASignedSetup() {
        QFETCH(bool, pe32Plus);
        QFETCH(int, extra);
        QTemporaryDir dir;
        const QByteArray image = peImage(pe32Plus);
        // The image's length varies the padding before the trailer.
        const QByteArray varied = image + QByteArray(extra, 'i');
        const QByteArray setup =
            signedSetup(varied + zlibCompress(demoContainer()), quint32(varied.size()), pe32Plus);
        const QString path = save(dir, setup);
        const TReadResult result = readAll(path);
        QCOMPARE(result.records.size(), 1);
        QCOMPARE(result.records.first().content, QByteArray("alpha"));
        TVolumeReader volumes(path.toStdString());
        QCOMPARE(quint64(volumes.SignatureSize()), quint64(1448));
        QCOMPARE(volumes.DataStart(), quint32(varied.size()));

        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QCOMPARE(CheckSetup(path.toStdString(), false, out, err), 0);
        std::rewind(out);
        char buffer[4096] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        std::fclose(err);
        QVERIFY(QByteArray(buffer, qsizetype(n)).contains("\nsignature: 1448\n"));
    }

    // Damage that the reader must refuse rather than read past: a security directory that no
    // longer names the table makes the trailer come from the signature's bytes.
    void tamperedSignatureIsRefused_data() {
        QTest::addColumn<int>("offsetDelta");
        QTest::addColumn<int>("sizeDelta");
        QTest::addColumn<int>("kind"); // -1: any reader error
        QTest::newRow("size one short") << 0 << -1 << int(TReaderErrorKind::BadTrailer);
        QTest::newRow("size one long") << 0 << 1 << int(TReaderErrorKind::BadTrailer);
        QTest::newRow("offset moved") << 8 << -8 << -1;
    }
    void tamperedSignatureIsRefused() {
        QFETCH(int, offsetDelta);
        QFETCH(int, sizeDelta);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QByteArray image = peImage();
        QByteArray setup =
            signedSetup(image + zlibCompress(demoContainer()), quint32(image.size()), true);
        const quint32 offset = qFromLittleEndian<quint32>(setup.constData() + kSecurityEntry);
        const quint32 size = qFromLittleEndian<quint32>(setup.constData() + kSecurityEntry + 4);
        put32(setup, kSecurityEntry, offset + quint32(offsetDelta));
        put32(setup, kSecurityEntry + 4, size + quint32(sizeDelta));
        const std::optional<TFailure> failure = failureOf(save(dir, setup));
        QVERIFY(failure);
        if (kind >= 0)
            QCOMPARE(int(failure->kind), kind);
    }

    // A flipped byte of the container of a signed setup fails the check of the compressed data.
    void flippedContainerByteIsRefused() {
        QTemporaryDir dir;
        const QByteArray image = peImage();
        const QByteArray compressed = zlibCompress(demoContainer());
        QByteArray setup = signedSetup(image + compressed, quint32(image.size()), true);
        setup[image.size() + compressed.size() / 2] =
            char(setup[image.size() + compressed.size() / 2] ^ 0x40);
        const std::optional<TFailure> failure = failureOf(save(dir, setup));
        QVERIFY(failure);
        QVERIFY(failure->kind == TReaderErrorKind::CorruptData ||
                failure->kind == TReaderErrorKind::BadChecksum);
    }
};

QTEST_APPLESS_MAIN(TestCertificateTable)
#include "tst_certificatetable.moc"
