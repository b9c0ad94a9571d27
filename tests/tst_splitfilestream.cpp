/*
 * Tests TSplitFileStream, which writes a runtime image and then data either to one file or across
 * DiskN volume folders of a set size. The set is closed with an 8-byte trailer of data start and
 * total size at the end of the first volume. Helpers build fixed byte patterns, expected trailers
 * and runtime images with resources; tests write through the stream and then compare the files
 * byte for byte. Covered are volume naming, splitting by capacity, stale volumes, capacity and
 * file-size errors, and patching the SETUPDATA resource entry.
 */
#include "base/errors.h"
#include "build/splitfilestream.h"
#include "buildtestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace BuildTest;

namespace {

// Byte i is (7*i + 13*seed) mod 256, so slices from different offsets or seeds differ, and a
// misplaced or dropped byte shows up in a comparison.
QByteArray pattern(int size, int seed) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed * 13) & 0xFF);
    return b;
}

// Expected trailer: the data start at offset 0 and the total bytes written at offset 4.
QByteArray trailer(quint32 dataStart, quint32 total) {
    QByteArray t(8, '\0');
    putU32(t, 0, dataStart);
    putU32(t, 4, total);
    return t;
}

// Returns the message of an EVexorError thrown by the action, or an empty string when nothing is
// thrown, so a test can compare the error text in one QCOMPARE.
QString capacityMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const EVexorError& e) {
        return e.message();
    }
    return QString();
}

// A runtime image with icons, another named RCDATA resource before "SETUPDATA", and an id one.
QList<Resource> runtimeResources() {
    // The order matters: resourceEntryPointsAtTheData takes index 2 of the layout's dataEntries as
    // SETUPDATA and indices 0, 1, 3 and 4 as the others.
    return {{3, {}, 1, QByteArray(40, 'i')},
            {10, QStringLiteral("AAA"), 0, QByteArray("first")},
            {10, QStringLiteral("SETUPDATA"), 0, QByteArray(4, '\0')},
            {10, {}, 7, QByteArray("seven")},
            {14, {}, 1, groupDirectory({{16, 16, 0, 32, 40, 1}})}};
}

} // namespace

class TstSplitFileStream : public QObject {
    Q_OBJECT

private:
    // One temporary folder shared by all slots, so each test uses its own subfolder or file name,
    // with the data tag added where a test has several rows.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // In these rows a base named like an .EXE file is that one file; any other base is a folder
    // where volume i goes to Disk(i+1), as Setup.exe for the first volume and Setup.T plus i in at
    // least two digits for the rest, e.g. index 100 gives Disk101/Setup.T100.
    void volumeNames_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("single file") << "o/My.EXE" << qint64(0) << 0 << "o/My.EXE";
        QTest::newRow("folder, unlimited") << "o/out" << qint64(0) << 0 << "o/out/Disk1/Setup.exe";
        QTest::newRow("folder, first") << "o/out" << qint64(100) << 0 << "o/out/Disk1/Setup.exe";
        QTest::newRow("second") << "o/out" << qint64(100) << 1 << "o/out/Disk2/Setup.T01";
        QTest::newRow("tenth") << "o/out" << qint64(100) << 9 << "o/out/Disk10/Setup.T09";
        QTest::newRow("three digits")
            << "o/out" << qint64(100) << 100 << "o/out/Disk101/Setup.T100";
        QTest::newRow("trailing slash") << "o/out/" << qint64(100) << 1 << "o/out/Disk2/Setup.T01";
    }
    void volumeNames() {
        QFETCH(QString, base);
        QFETCH(qint64, volumeSize);
        QFETCH(int, index);
        QFETCH(QString, name);
        TSplitFileStream s(path(base));
        s.SetVolumeSize(volumeSize);
        QCOMPARE(s.VolumeName(index), path(name));
        // Constructing the stream already creates the first volume, before anything is written.
        QVERIFY(QFileInfo::exists(s.VolumeName(0)));
    }

    // The file holds exactly image, data and trailer(700, 12700): the data starts after the
    // 700-byte image, and 700 + 12000 bytes are written in total.
    void singleFileReplacesEarlierFileAndEndsWithTrailer() {
        const QString file = path("single/Setup.exe");
        QDir().mkpath(path("single"));
        QVERIFY(writeFile(file, QByteArray(50000, 'x')));
        const QByteArray image = pattern(700, 1); // not a PE file: no patch
        const QByteArray data = pattern(12000, 2);
        {
            TSplitFileStream s(file);
            QCOMPARE(QFileInfo(file).size(), 0); // the earlier file is gone at construction
            QCOMPARE(s.Write(image.constData(), image.size()), qint64(image.size()));
            s.SetDataStart(quint32(image.size()));
            s.Write(data.constData(), data.size());
            QCOMPARE(s.Position(), qint64(image.size() + data.size()));
        } // the destructor closes
        QCOMPARE(readFile(file), image + data + trailer(700, 12700));
    }

    void folderWithoutVolumeSizeIsOneVolume() {
        const QString out = path("one");
        const QByteArray data = pattern(20000, 3);
        TSplitFileStream s(out);
        s.Write(data.constData(), data.size());
        s.close();
        // With no SetDataStart call the trailer's data start is 0, and without a volume size only
        // Disk1 is made.
        QCOMPARE(readFile(out + "/Disk1/Setup.exe"), data + trailer(0, 20000));
        QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Disk1"});
    }

    // Each volume holds 100 bytes, but the first keeps 8 for the trailer: Disk1 gets bytes 0 to
    // 91, Disk2 gets 92 to 191 and Disk3 gets the remaining 58. CurrentVolume counts from 0, so 2
    // means Disk3.
    void volumesSplitAtTheirCapacity() {
        const QString out = path("split");
        const QByteArray data = pattern(250, 4);
        TSplitFileStream s(out);
        s.SetVolumeSize(100);
        s.Write(data.constData(), 10);
        s.SetDataStart(10);
        s.Write(data.constData() + 10, 240);
        QCOMPARE(s.CurrentVolume(), 2);
        s.close();
        QCOMPARE(readFile(out + "/Disk1/Setup.exe"), data.left(92) + trailer(10, 250));
        QCOMPARE(readFile(out + "/Disk2/Setup.T01"), data.mid(92, 100));
        QCOMPARE(readFile(out + "/Disk3/Setup.T02"), data.mid(192));
    }

    // 192 bytes fill exactly 92 + 100, whether in one write, in two writes meeting at the
    // boundary, or in one write crossing it; no empty Disk3 may follow the last byte.
    void sequenceEndingAtCapacityCreatesNoFurtherVolume_data() {
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("one write") << QList<int>{192};
        QTest::newRow("write ends at first capacity") << QList<int>{92, 100};
        QTest::newRow("write ends at second capacity") << QList<int>{150, 42};
    }
    void sequenceEndingAtCapacityCreatesNoFurtherVolume() {
        QFETCH(QList<int>, writes);
        const QString out = path(QStringLiteral("exact%1").arg(QTest::currentDataTag()));
        const QByteArray data = pattern(192, 5);
        {
            TSplitFileStream s(out);
            s.SetVolumeSize(100);
            int at = 0;
            for (int n : writes) {
                s.Write(data.constData() + at, n);
                at += n;
            }
        }
        QCOMPARE(readFile(out + "/Disk1/Setup.exe"), data.left(92) + trailer(0, 192));
        QCOMPARE(readFile(out + "/Disk2/Setup.T01"), data.mid(92));
        QVERIFY(!QFileInfo::exists(out + "/Disk3"));
    }

    // A Setup file in a Disk-plus-number folder is removed when it has the name that number's
    // volume would get, and the first volume is truncated; everything else stays, including other
    // files in those folders.
    void staleVolumesAreDeletedOtherFilesStay() {
        const QString out = path("stale");
        for (const char* f :
             {"Disk1/Setup.exe", "Disk2/Setup.T01", "Disk5/Setup.T04", "Disk5/readme.txt",
              "Diskette/Setup.T01", "Disk3.bak/Setup.T02", "Disk7/Setup.T05"}) {
            QDir().mkpath(QFileInfo(out + "/" + f).path());
            QVERIFY(writeFile(out + "/" + f, "old"));
        }
        TSplitFileStream s(out);
        s.SetVolumeSize(100);
        QCOMPARE(QFileInfo(out + "/Disk1/Setup.exe").size(), 0); // created anew
        QVERIFY(!QFileInfo::exists(out + "/Disk2/Setup.T01"));
        QVERIFY(!QFileInfo::exists(out + "/Disk5/Setup.T04"));
        QVERIFY(QFileInfo::exists(out + "/Disk5/readme.txt"));
        QVERIFY(QFileInfo::exists(out + "/Diskette/Setup.T01"));  // no number
        QVERIFY(QFileInfo::exists(out + "/Disk3.bak/Setup.T02")); // has a "."
        QVERIFY(QFileInfo::exists(out + "/Disk7/Setup.T05"));     // not the name of volume 6
    }

    // Other files under a volume folder, in subfolders too, count against its size: 25 + 5 bytes
    // leave Disk2 room for 70 data bytes (92 to 161), and the last 30 go to Disk3.
    void filesBesideAVolumeTakeRoom() {
        const QString out = path("beside");
        TSplitFileStream s(out);
        s.SetVolumeSize(100);
        QDir().mkpath(out + "/Disk2/sub");
        QVERIFY(writeFile(out + "/Disk2/readme.txt", QByteArray(25, 'r')));
        QVERIFY(writeFile(out + "/Disk2/sub/deep.txt", QByteArray(5, 'd')));
        const QByteArray data = pattern(192, 6);
        s.Write(data.constData(), data.size());
        s.close();
        QCOMPARE(readFile(out + "/Disk2/Setup.T01"), data.mid(92, 70));
        QCOMPARE(readFile(out + "/Disk3/Setup.T02"), data.mid(162));
    }

    // Disk1 has room for 20000 - 8 = 19992 bytes at first and only 9992 once the 10000-byte notes
    // file exists. Disk1 therefore ends at byte 9992, Disk2 takes the next 20000 bytes and Disk3
    // gets the last 8.
    void capacityIsReevaluatedForEveryChunk() {
        // A file that grows beside the open volume between two writes shrinks its room.
        const QString out = path("regrow");
        TSplitFileStream s(out);
        s.SetVolumeSize(20000);
        const QByteArray data = pattern(30000, 7);
        s.Write(data.constData(), 6000);
        QVERIFY(writeFile(out + "/Disk1/notes.txt", QByteArray(10000, 'n')));
        s.Write(data.constData() + 6000, 24000);
        s.close();
        QCOMPARE(readFile(out + "/Disk1/Setup.exe"), data.left(9992) + trailer(0, 30000));
        QCOMPARE(readFile(out + "/Disk2/Setup.T01"), data.mid(9992, 20000));
        QCOMPARE(readFile(out + "/Disk3/Setup.T02"), data.mid(29992));
    }

    // The first volume must hold the data start and the 8-byte trailer before any data: a size of
    // 8 leaves no room, 3 cannot even take the trailer, and 93 + 8 exceeds 100.
    void tooSmallFirstVolumeFails_data() {
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("dataStart");
        QTest::newRow("no room for the trailer") << qint64(8) << 0;
        QTest::newRow("smaller than the trailer") << qint64(3) << 0;
        QTest::newRow("smaller than the runtime") << qint64(100) << 93;
    }
    void tooSmallFirstVolumeFails() {
        QFETCH(qint64, volumeSize);
        QFETCH(int, dataStart);
        const QString out = path(QStringLiteral("small%1").arg(QTest::currentDataTag()));
        {
            TSplitFileStream s(out);
            s.SetVolumeSize(volumeSize);
            s.SetDataStart(quint32(dataStart));
            QCOMPARE(capacityMessage([&] { s.Write("abc", 3); }),
                     QString::fromUtf8("分卷 Disk1容量不足"));
            QCOMPARE(s.Position(), 0);
        }
        // The volume set is still closed with its trailer.
        QCOMPARE(readFile(out + "/Disk1/Setup.exe"), trailer(quint32(dataStart), 0));
    }

    // Disk1 takes 92 bytes; the 100-byte file already in Disk2 then leaves no room there, so the
    // error names Disk2 and the position stops at 92.
    void fullLaterVolumeNamesItsDisk() {
        const QString out = path("fulllater");
        TSplitFileStream s(out);
        s.SetVolumeSize(100);
        QDir().mkpath(out + "/Disk2");
        QVERIFY(writeFile(out + "/Disk2/big.bin", QByteArray(100, 'b')));
        const QByteArray data = pattern(150, 8);
        QCOMPARE(capacityMessage([&] { s.Write(data.constData(), data.size()); }),
                 QString::fromUtf8("分卷 Disk2容量不足"));
        QCOMPARE(s.Position(), 92);
    }

    // The second constructor argument looks up message text by key with a default; <N> in the text
    // it returns is replaced by the disk number, and other keys fall back to their defaults here.
    // SetSize(10) is refused.
    void messagesComeFromTheDictionary() {
        TSplitFileStream s(path("dict"), [](const QString& key, const QString& def) {
            return key == "VolumeCapacityTooSmall" ? QStringLiteral("Disk <N> is full") : def;
        });
        s.SetVolumeSize(4);
        QCOMPARE(capacityMessage([&] { s.Write("a", 1); }), QStringLiteral("Disk 1 is full"));
        QCOMPARE(capacityMessage([&] { s.SetSize(10); }), QStringLiteral("not allow set size"));
    }

    void refusedWriteIsNotCounted_data() {
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("counted");
        // In 5120-byte chunks the second one is cut short by the limit; unlimited, the whole
        // request is one chunk.
        QTest::newRow("chunks of a volume") << qint64(1000000) << 5120;
        QTest::newRow("single unlimited volume") << qint64(0) << 0;
    }
    // The lowered file-size limit makes the operating system refuse part of the write. The error
    // must name the volume file, and the position and file size must both equal the counted bytes,
    // with no partial chunk left behind.
    void refusedWriteIsNotCounted() {
        QFETCH(qint64, volumeSize);
        QFETCH(int, counted);
        const QString out = path(QStringLiteral("limit%1").arg(volumeSize));
        const QString file = out + "/Disk1/Setup.exe";
        const QByteArray data = pattern(20000, 9);
        TSplitFileStream s(out);
        s.SetVolumeSize(volumeSize);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 6000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            s.Write(data.constData(), data.size());
        } catch (const EStreamError& e) {
            message = e.message();
        }
        // Restored before the checks, so later writes and other slots run under the saved limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY2(message.contains(file), qPrintable(message));
        QCOMPARE(s.Position(), counted);
        QCOMPARE(QFileInfo(file).size(), counted);
        // Writing goes on where the counted bytes end.
        s.Write(data.constData() + counted, 100);
        s.close();
        QCOMPARE(readFile(file), data.left(counted + 100) + trailer(0, quint32(counted + 100)));
    }

    // Switching to an earlier volume keeps its content and reads it from the start; Disk2 still
    // holds bytes 92 to 149 after switching back, and close leaves it intact.
    void switchToVolumeKeepsContent() {
        const QString out = path("switch");
        const QByteArray data = pattern(150, 10);
        TSplitFileStream s(out);
        s.SetVolumeSize(100);
        s.Write(data.constData(), data.size());
        QCOMPARE(s.CurrentVolume(), 1);
        s.SwitchToVolume(0);
        QCOMPARE(s.CurrentVolume(), 0);
        QCOMPARE(s.VolumeFile()->readAll(), data.left(92));
        s.SwitchToVolume(1);
        QCOMPARE(s.VolumeFile()->readAll(), data.mid(92));
        s.close();
        QCOMPARE(readFile(out + "/Disk2/Setup.T01"), data.mid(92));
    }

    void resourceEntryPointsAtTheData_data() {
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("dataSize");
        QTest::newRow("single file") << qint64(0) << 3000;
        QTest::newRow("volumes") << qint64(4000) << 9000;
    }
    // After closing, the SETUPDATA entry holds the address of the appended data: image size minus
    // the resource section's raw offset plus its virtual address. Its size covers the data in the
    // first file plus the 8-byte trailer.
    void resourceEntryPointsAtTheData() {
        QFETCH(qint64, volumeSize);
        QFETCH(int, dataSize);
        RuntimeLayout l;
        const QByteArray image = runtimeImage(runtimeResources(), &l);
        const QByteArray data = pattern(dataSize, 11);
        const QString out = path(volumeSize ? "patched" : "patched.exe");
        {
            TSplitFileStream s(out);
            s.SetVolumeSize(volumeSize);
            s.Write(image.constData(), image.size());
            s.SetDataStart(quint32(image.size()));
            s.Write(data.constData(), data.size());
        }
        const QString first = volumeSize ? out + "/Disk1/Setup.exe" : out;
        // Data bytes in the first file: all of them for a single file, otherwise the volume size
        // less the trailer and the image, e.g. 4000 - 8 - image size.
        const qint64 inFirst = volumeSize ? volumeSize - 8 - image.size() : dataSize;
        QByteArray expected = image;
        const quint32 entry = l.dataEntries[2]; // SETUPDATA
        putU32(expected, entry, quint32(image.size()) - l.rsrcRaw + l.rsrcVirtual);
        putU32(expected, entry + 4, quint32(inFirst + 8));
        expected +=
            data.left(inFirst) + trailer(quint32(image.size()), quint32(image.size() + dataSize));
        QCOMPARE(readFile(first), expected);
        // The other resources keep their entries.
        for (int i : {0, 1, 3, 4})
            QCOMPARE(getU32(readFile(first), l.dataEntries[i]),
                     l.data[i] - l.rsrcRaw + l.rsrcVirtual);
    }

    // Each row damages the image or its resources so that no usable SETUPDATA entry is found; the
    // output must then be the unchanged image followed by data and trailer.
    void imageWithoutUsableResourceStaysUnchanged_data() {
        QTest::addColumn<QByteArray>("image");
        RuntimeLayout l;
        const QByteArray good = runtimeImage(runtimeResources(), &l);
        QTest::newRow("not a PE file") << pattern(2000, 12);
        QTest::newRow("truncated headers") << good.left(0x100);
        QByteArray flipped = good;
        flipped[0x81] = 'X'; // "PE" signature
        QTest::newRow("signature byte flipped") << flipped;
        QByteArray noRsrc = good;
        // 0x80 + 24 + 224 + 40 is the name of the second section header, after the 24-byte
        // signature and file header and the 224-byte optional header; renaming it leaves no .rsrc
        // section.
        noRsrc.replace(0x80 + 24 + 224 + 40, 5, ".rsrx");
        QTest::newRow("no resource section") << noRsrc;
        QByteArray farSection = good;
        // Offset 20 in that section header is its raw data pointer, moved far past the end of the
        // file.
        putU32(farSection, 0x80 + 24 + 224 + 40 + 20, 0x7FFFFF00);
        QTest::newRow("resource section beyond the file") << farSection;
        QByteArray manyEntries = good;
        // Offset 14 of the root resource directory is its count of id entries.
        putU16(manyEntries, l.rsrcRaw + 14, 0xFFFF);
        QTest::newRow("root id count too large") << manyEntries;
        // Name matching is case-sensitive, and names longer than 64 characters are rejected.
        QTest::newRow("lower-case name")
            << runtimeImage({{10, QStringLiteral("setupdata"), 0, QByteArray(4, '\0')}});
        QTest::newRow("name longer than 64") << runtimeImage(
            {{10, QStringLiteral("SETUPDATA") + QString(60, 'X'), 0, QByteArray(4, '\0')}});
        QTest::newRow("no RCDATA") << runtimeImage({{3, {}, 1, QByteArray(8, 'i')}});
        QTest::newRow("only an id RCDATA") << runtimeImage({{10, {}, 1, QByteArray(8, 'i')}});
        QByteArray longName = good;
        // The name length of "AAA" grows past the file; the search stops without a change.
        const quint32 rcDir = getU32(good, l.rsrcRaw + 16 + 8 + 4) & 0x7FFFFFFF;
        // Offset 16 of that subdirectory is its first entry, the named "AAA" one, whose name
        // offset is read the same way.
        const quint32 nameAt = getU32(good, l.rsrcRaw + rcDir + 16) & 0x7FFFFFFF;
        putU16(longName, l.rsrcRaw + nameAt, 64);
        putU32(longName, l.rsrcRaw + rcDir + 16, 0x80000000u | 0x7FFFFFF0u);
        QTest::newRow("name offset beyond the file") << longName;
    }
    void imageWithoutUsableResourceStaysUnchanged() {
        QFETCH(QByteArray, image);
        const QString file =
            path(QStringLiteral("plain%1.exe").arg(QTest::currentDataTag()).remove(' '));
        const QByteArray data = pattern(500, 13);
        {
            TSplitFileStream s(file);
            s.Write(image.constData(), image.size());
            s.SetDataStart(quint32(image.size()));
            s.Write(data.constData(), data.size());
        }
        QCOMPARE(readFile(file),
                 image + data + trailer(quint32(image.size()), quint32(image.size() + 500)));
    }
};

QTEST_GUILESS_MAIN(TstSplitFileStream)
#include "tst_splitfilestream.moc"
