/*
 * Checks the PE export-name reader against images made by the TestPe builder: PE32 and PE32+
 * libraries, exports placed in other sections, and images damaged in place through a Layout of
 * offsets that build() fills in. Each case goes through namesOf, which wraps the bytes in a
 * read-only QBuffer so PeExports::exportNames reads from memory. A byte-flipping sweep checks that
 * no damaged image throws. The last pair of tests writes files to a temporary directory and checks
 * that registerOnInstall and exportsName agree with the names read.
 */
#include "build/peexports.h"
#include "testpe.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace TestPe;
using Mutation = std::function<void(QByteArray&, const Layout&)>;
// Lets a std::function be stored in a QTest data column, so each damaged row carries the edit that
// damaged() applies to a freshly built image.
Q_DECLARE_METATYPE(Mutation)

namespace {

// Builds the base library image with resources off and the given names exported; rows change
// fields of the returned builder before calling build().
Builder library(bool pe32Plus, QList<QByteArray> exports) {
    Builder b;
    b.pe32Plus = pe32Plus;
    b.withResources = false;
    b.exports = std::move(exports);
    return b;
}

// Takes the bytes by value because QBuffer points at a non-const QByteArray; the buffer lives only
// for this call.
QByteArrayList namesOf(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return PeExports::exportNames(&buffer);
}

} // namespace

class TestPeExports : public QObject {
    Q_OBJECT
private slots:
    void exportNames_data();
    void exportNames();
    void damaged_data();
    void damaged();
    void damagedFilesNeverThrow();
    void registerOnInstall_data();
    void registerOnInstall();
};

void TestPeExports::exportNames_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("names");
    const QByteArrayList com{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer"};

    // Both header formats export the same three names and must read back as that same list.
    QTest::newRow("PE32") << library(false, com).build() << com;
    QTest::newRow("PE32+") << library(true, com).build() << com;
    // Turning resources back on, with one icon and group, places a resource section in the image;
    // the exports must still be found.
    Builder withIcons = library(false, {"Only"});
    withIcons.withResources = true;
    withIcons.icons = {{1, "x"}};
    withIcons.groups = {{QString(), 1, {{16, 16, 0, 8, 1}}}};
    QTest::newRow("after a resource section") << withIcons.build() << QByteArrayList{"Only"};
    Builder elsewhere = library(false, com);
    // Both rows expect an empty list, so whether exports are found depends on the section's name,
    // compared case-sensitively, not only on the directory address.
    elsewhere.exportSectionName = ".rdata";
    QTest::newRow("exports in another section") << elsewhere.build() << QByteArrayList();
    Builder upper = library(false, com);
    upper.exportSectionName = ".EDATA";
    QTest::newRow("section name in upper case") << upper.build() << QByteArrayList();
    QTest::newRow("no exports") << library(false, {}).build() << QByteArrayList();
    // Input that is not PE, from text that holds an export name down to no bytes at all, gives an
    // empty list rather than an error.
    QTest::newRow("text file") << QByteArray("DllRegisterServer\n").repeated(10)
                               << QByteArrayList();
    QTest::newRow("empty file") << QByteArray() << QByteArrayList();
}

void TestPeExports::exportNames() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, names);
    QCOMPARE(namesOf(bytes), names);
}

void TestPeExports::damaged_data() {
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QByteArrayList>("names");
    const QByteArrayList all{"Alpha", "DllRegisterServer", "Omega"};

    // Each mutation edits its own copy of the three-name image built in damaged(); here only the
    // first 64 bytes are kept.
    QTest::newRow("64 bytes long")
        << Mutation([](QByteArray& b, const Layout&) { b.truncate(64); }) << QByteArrayList();
    // The signature offset plus 4 must lie below the file size.
    QTest::newRow("signature ends the file")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.signature + 4); })
        << QByteArrayList();
    QTest::newRow("signature flipped")
        << Mutation([](QByteArray& b, const Layout& l) { b[l.signature] = 'N'; })
        << QByteArrayList();
    // As the row name says, offset 60 holds the signature offset; a value near 2^32 must give no
    // names.
    QTest::newRow("signature offset too large")
        << Mutation([](QByteArray& b, const Layout&) { putU32(b, 60, 0xfffffff0); })
        << QByteArrayList();
    QTest::newRow("truncated in the section table")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.sectionTable + 60); })
        << QByteArrayList();
    QTest::newRow("truncated in the export directory")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.exportDirectory + 30); })
        << QByteArrayList();
    // As the row names say, bytes 24 and 32 of the export directory hold the name count and the
    // name-table address; an impossible value in either gives no names at all.
    QTest::newRow("name count too large") << Mutation([](QByteArray& b, const Layout& l) {
        putU32(b, l.exportDirectory + 24, 0x40000000);
    }) << QByteArrayList();
    QTest::newRow("name table address too large") << Mutation([](QByteArray& b, const Layout& l) {
        putU32(b, l.exportDirectory + 32, 0xfffffff0);
    }) << QByteArrayList();
    // A bad entry in the name table drops only that name: the second 4-byte entry now points far
    // past the file, so Alpha and Omega remain.
    QTest::newRow("one name address too large") << Mutation([](QByteArray& b, const Layout& l) {
        putU32(b, l.exportNameTable + 4, 0xfffffff0);
    }) << QByteArrayList{"Alpha", "Omega"};
    // Omega has 5 letters, so truncating 5 bytes past its start removes only its terminator; that
    // name is dropped and the first two remain.
    QTest::newRow("last name without terminator")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.exportNames.at(2) + 5); })
        << QByteArrayList{"Alpha", "DllRegisterServer"};
    // Moves the export directory address to 0x1000; the expected empty list shows that address is
    // not inside the export section.
    QTest::newRow("export directory outside the section")
        << Mutation(
               [](QByteArray& b, const Layout& l) { putU32(b, l.optionalHeader + 96, 0x1000); })
        << QByteArrayList();
    // Reads the first directory's address at optionalHeader + 96 and copies it into the 15 entries
    // after it, 8 bytes apart; each name is still listed once.
    QTest::newRow("all directories at the export directory") << Mutation([](QByteArray& b,
                                                                            const Layout& l) {
        const quint32 address = qFromLittleEndian<quint32>(b.constData() + l.optionalHeader + 96);
        for (int i = 1; i < 16; ++i)
            putU32(b, l.optionalHeader + 96 + 8 * i, address);
    }) << all;
    QTest::newRow("a second directory in the section") << Mutation([](QByteArray& b,
                                                                      const Layout& l) {
        // Builds a second 40-byte export table right after Omega's terminator: at is its offset
        // from the first directory, its count is 1, its name-table address is address + 44, and
        // the second directory entry points at it; its one name is listed after the first three.
        const quint32 address = qFromLittleEndian<quint32>(b.constData() + l.optionalHeader + 96);
        // An "import directory" holding a second export table with one name.
        const quint32 at = l.exportNames.at(2) + 6 - l.exportDirectory;
        b.insert(l.exportNames.at(2) + 6, QByteArray(40, '\0'));
        b.truncate(b.size() - 40); // keep the section's raw size
        putU32(b, l.exportDirectory + at + 24, 1);
        putU32(b, l.exportDirectory + at + 32, address + 40 + 4); // second name entry
        putU32(b, l.optionalHeader + 96 + 8, address + at);
    }) << QByteArrayList{"Alpha", "DllRegisterServer", "Omega", "DllRegisterServer"};
}

void TestPeExports::damaged() {
    QFETCH(Mutation, mutate);
    QFETCH(QByteArrayList, names);
    Layout layout;
    QByteArray bytes = library(false, {"Alpha", "DllRegisterServer", "Omega"}).build(&layout);
    mutate(bytes, layout);
    QCOMPARE(namesOf(bytes), names);
}

void TestPeExports::damagedFilesNeverThrow() {
    // Flipping any byte of the headers or the export section gives some list of names and no
    // exception; a list differing from the original shows the flips reached the reader.
    Layout layout;
    const QByteArray good = library(true, {"Alpha", "DllRegisterServer"}).build(&layout);
    const QByteArrayList original = namesOf(good);
    int changed = 0;
    for (qsizetype i = 0; i < good.size(); ++i) {
        if (i >= layout.sectionTable + 80 && i < layout.exportDirectory)
            continue; // padding and code
        QByteArray bytes = good;
        // XOR with 0x5a always changes the byte, so every offset outside the skipped range is
        // tested with a different value.
        bytes[i] = char(bytes.at(i) ^ 0x5a);
        try {
            if (namesOf(bytes) != original)
                ++changed;
        } catch (...) {
            // QFAIL ends the test, so the report names the first offset whose flip threw.
            QFAIL(qPrintable(QStringLiteral("exception with byte %1 flipped").arg(i)));
        }
    }
    QVERIFY(changed > 0);
}

// The rows show the rule: a .dll in either case registers only when it is a PE exporting exactly
// DllRegisterServer, not a longer or differently cased name; an .exe does not; an .ocx does
// whatever its bytes.
void TestPeExports::registerOnInstall_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    const QByteArray selfRegistering =
        library(false, {"DllCanUnloadNow", "DllRegisterServer"}).build();
    const QByteArray plain = library(false, {"DllCanUnloadNow", "DllRegisterServerEx"}).build();

    QTest::newRow("dll exporting it") << "server.dll" << selfRegistering << true;
    QTest::newRow("DLL in upper case") << "SERVER.DLL" << selfRegistering << true;
    QTest::newRow("dll not exporting it") << "plain.dll" << plain << false;
    QTest::newRow("name in other case")
        << "lower.dll" << library(false, {"dllregisterserver"}).build() << false;
    QTest::newRow("exe exporting it") << "server.exe" << selfRegistering << false;
    QTest::newRow("ocx of any content") << "control.OCX" << QByteArray("not a library") << true;
    QTest::newRow("dll that is not PE") << "fake.dll" << QByteArray("DllRegisterServer") << false;
}

void TestPeExports::registerOnInstall() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    // Each row writes to a fresh temporary directory, so the function sees the file name and
    // extension the row gives.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(PeExports::registerOnInstall(path), result);
    // exportsName must agree with the in-memory reader in every row; for the non-PE files both
    // give false.
    QCOMPARE(PeExports::exportsName(path, "DllRegisterServer"),
             namesOf(bytes).contains("DllRegisterServer"));
}

QTEST_GUILESS_MAIN(TestPeExports)
#include "tst_peexports.moc"
