/*
 * Tests TVolumeReader, which joins a first file and its numbered volume files into one logical
 * byte sequence. DiskVolumePath and SideVolumePath give the two places where a volume is looked
 * for. The constructor reads the first file's trailer, and it throws EReaderError on a bad trailer
 * or a missing first file. Read walks the volumes in order and counts them in VolumesFound; at a
 * gap it throws MissingVolume unless a locator callback names the file. Volumes are written by
 * writeVolumes into a temporary folder, and the data starts at the offset given as its third
 * argument.
 */
#include "readertestutil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReaderTest;

// Registering Layout as a metatype lets it be a QTest data column that QFETCH reads back.
Q_DECLARE_METATYPE(ReaderTest::Layout)

class TestVolumeReader : public QObject {
    Q_OBJECT

private:
    // A logical sequence whose every byte differs from its neighbours'.
    static QByteArray pattern(int size) {
        QByteArray b(size, '\0');
        // Byte i is (131·i + i/251) mod 256, so bytes 0 to 2 are 0, 131 and 6. Since 131·256 is a
        // multiple of 256, bytes i and i+256 differ by the change in i/251, which is one or two,
        // so a read that is shifted by 256 bytes also fails the comparison.
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 131 + i / 251) & 0xFF);
        return b;
    }

private slots:
    // Each row gives the first volume's path, a volume index and two expected paths. The disk path
    // is the volume in the next Disk folder and the side path is the volume beside the first file.
    // The disk path is empty where the first file's folder is not named Disk plus a number.
    void volumePaths_data() {
        QTest::addColumn<QString>("volume0");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("side");
        // Index 1 gives folder Disk2 (the index plus one) and extension T01 (at least two digits).
        QTest::newRow("backslashes")
            << "C:\\Out\\Disk1\\Setup.exe" << 1 << "C:\\Out\\Disk2\\Setup.T01"
            << "C:\\Out\\Disk1\\Setup.T01";
        // Index 9 gives Disk10. The lower-case folder is still recognised, but the new folder is
        // spelled Disk.
        QTest::newRow("slashes, lower-case disk")
            << "/media/cd/disk1/Setup.exe" << 9 << "/media/cd/Disk10/Setup.T09"
            << "/media/cd/disk1/Setup.T09";
        // The folder number comes from the index, not from the first folder: DISK3 with index 100
        // gives Disk101, and the extension grows to three digits.
        QTest::newRow("three digits") << "D:/x/DISK3/Setup.exe" << 100 << "D:/x/Disk101/Setup.T100"
                                      << "D:/x/DISK3/Setup.T100";
        QTest::newRow("mixed separators")
            << "C:/Out\\Disk2\\Setup.exe" << 2 << "C:/Out\\Disk3\\Setup.T02"
            << "C:/Out\\Disk2\\Setup.T02";
        QTest::newRow("not a disk folder") << "C:\\Out\\MySetup.exe" << 1 << ""
                                           << "C:\\Out\\MySetup.T01";
        // The name is cut at its first dot, so Setup.v2.exe gives Setup.T02, while dots in folder
        // names are kept.
        QTest::newRow("dots in folder and name") << "C:\\My.Files\\Setup.v2.exe" << 2 << ""
                                                 << "C:\\My.Files\\Setup.T02";
        // A name with no dot gets the extension appended, and a relative Disk folder still counts.
        QTest::newRow("name without dot") << "Disk1/Setup" << 1 << "Disk2/Setup.T01"
                                          << "Disk1/Setup.T01";
        // With no folder at all there is no Disk folder to step from.
        QTest::newRow("bare name") << "Setup.exe" << 1 << ""
                                   << "Setup.T01";
    }

    void volumePaths() {
        QFETCH(QString, volume0);
        QFETCH(int, index);
        QFETCH(QString, disk);
        QFETCH(QString, side);
        QCOMPARE(
            QString::fromStdString(TVolumeReader::DiskVolumePath(volume0.toStdString(), index)),
            disk);
        QCOMPARE(
            QString::fromStdString(TVolumeReader::SideVolumePath(volume0.toStdString(), index)),
            side);
    }

    // The seek loop below takes the first volume to end after volumeSize - 8 logical bytes and
    // each later one volumeSize bytes after that. So 4321 bytes at 1000 end volumes at 992, 1992,
    // 2992 and 3992, which needs five volumes. A volumeSize of 0 keeps everything in the first
    // file.
    void readsLogicalSequence_data() {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("volumes");
        QTest::newRow("one file") << Layout::SingleFile << 20000 << qint64(0) << 1;
        QTest::newRow("disk folders") << Layout::DiskFolders << 4321 << qint64(1000) << 5;
        // Volume ends at 11992 and 23992 give three volumes for 30000 bytes.
        QTest::newRow("volumes above a chunk")
            << Layout::DiskFolders << 30000 << qint64(12000) << 3;
        // Volume ends at 769, 1546 and 2323 give four volumes for 3000 bytes.
        QTest::newRow("one folder") << Layout::OneFolder << 3000 << qint64(777) << 4;
        // 992 + 1000 bytes: the last volume is exactly full.
        QTest::newRow("ends at a volume's end") << Layout::DiskFolders << 1992 << qint64(1000) << 2;
    }

    void readsLogicalSequence() {
        QFETCH(Layout, layout);
        QFETCH(int, size);
        QFETCH(qint64, volumeSize);
        QFETCH(int, volumes);
        QTemporaryDir dir;
        const QByteArray logical = pattern(size);
        // A non-ASCII folder name checks that the path survives toStdString and the reader's
        // opening of each volume.
        const QString first = writeVolumes(dir.path() + "/设置", logical, 100, volumeSize, layout);
        QVERIFY(!first.isEmpty());

        // Request sizes run from one byte, through an odd size that splits reads across volume
        // ends, to more than the whole sequence.
        for (const int step : {1, 7, 5121, 100000}) {
            // A fresh reader per step makes VolumesFound count from the first file each time.
            TVolumeReader reader(first.toStdString());
            QCOMPARE(reader.DataStart(), 100u);
            QCOMPARE(reader.LogicalSize(), quint32(size));
            QByteArray got;
            QByteArray buffer(step, '\0');
            // A zero return marks the end of the logical data.
            while (const std::size_t n = reader.Read(buffer.data(), std::size_t(step)))
                got.append(buffer.constData(), qsizetype(n));
            QCOMPARE(got.size(), logical.size());
            QVERIFY(got == logical);
            QCOMPARE(reader.VolumesFound(), volumes);
        }

        // Seeks around every volume boundary, backwards and forwards.
        TVolumeReader reader(first.toStdString());
        // The offsets are 0, the last byte and the end itself, where a read must return nothing.
        QList<qint64> offsets{0, size - 1, size};
        // Around each volume end b, the bytes before, at and after it are read; for 1992 bytes at
        // 1000 this adds 991, 992 and 993.
        if (volumeSize > 0)
            for (qint64 b = volumeSize - 8; b < size; b += volumeSize)
                offsets << b - 1 << b << b + 1;
        // Once reversed, the boundary seeks run from the last volume back to the first, then go to
        // the end, the last byte and 0.
        std::reverse(offsets.begin(), offsets.end());
        for (const qint64 offset : offsets) {
            reader.Seek(quint64(offset));
            char buffer[3];
            const std::size_t n = reader.Read(buffer, sizeof buffer);
            // Three bytes are read, fewer near the end: one at size - 1 and none at size.
            QCOMPARE(qint64(n), qMin<qint64>(3, size - offset));
            QVERIFY(QByteArray(buffer, qsizetype(n)) == logical.mid(offset, 3));
            QCOMPARE(reader.Position(), quint64(offset) + n);
        }
    }

    void stopsAtTheLogicalSize() {
        // Bytes of the volume files beyond the trailer's logical size are not part of the data.
        QTemporaryDir dir;
        const QByteArray logical = pattern(2500);
        // The last argument gives the trailer a logical size of 1500 while 2500 bytes are written.
        // So the files hold three volumes (ending at 992 and 1992), but the data stops in the
        // second.
        const QString first =
            writeVolumes(dir.path(), logical, 10, 1000, Layout::DiskFolders, 1500);
        TVolumeReader reader(first.toStdString());
        QByteArray buffer(4000, '\0');
        // One Read crosses the first volume's end and returns exactly 1500 bytes, not the 4000
        // asked for.
        QCOMPARE(reader.Read(buffer.data(), 4000), std::size_t(1500));
        QVERIFY(buffer.left(1500) == logical.left(1500));
        QCOMPARE(reader.Read(buffer.data(), 4000), std::size_t(0));
        // The third volume file is never opened.
        QCOMPARE(reader.VolumesFound(), 2);
    }

    // The last eight bytes of each file are two little-endian 32-bit values, the data start and
    // then a size, going by the row names. Here 20 bytes come before them.
    void badTrailer_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("shorter than a trailer") << QByteArray("MZ\0\0\0", 5);
        // A data start of 21 lies past the 20 bytes in front of the trailer.
        QTest::newRow("data start beyond the file") << QByteArray(20, 'x') + le32(21) + le32(21);
        // The size 9 is below the data start 10.
        QTest::newRow("size below data start") << QByteArray(20, 'x') + le32(10) + le32(9);
    }

    void badTrailer() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QFile f(dir.filePath("Setup.exe"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        try {
            TVolumeReader reader(f.fileName().toStdString());
            QFAIL("no error");
        } catch (const EReaderError& e) {
            QCOMPARE(e.kind(), TReaderErrorKind::BadTrailer);
            // The message must contain either a fixed phrase or the file's path.
            QVERIFY2(QString::fromUtf8(e.what()).contains("安装数据") ||
                         QString::fromUtf8(e.what()).contains(f.fileName()),
                     e.what());
        }
    }

    void missingVolume_data() {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("removed");  // relative path of the volume taken away
        QTest::addColumn<QString>("reported"); // relative path in the message
        // With 3500 bytes at 1000, volumes end at 992, 1992 and 2992, so four volumes exist. The
        // third is Disk3/Setup.T02: index 2, in folder index plus one.
        QTest::newRow("disk folders") << Layout::DiskFolders << "Disk3/Setup.T02"
                                      << "Disk3/Setup.T02";
        QTest::newRow("one folder") << Layout::OneFolder << "Setup.T02"
                                    << "Setup.T02";
        // Nothing is removed here. A logical size of 5000, beyond the 3500 bytes in the single
        // file, makes the reader look for a side volume, which is reported as MySetup.T01.
        QTest::newRow("one file with a size beyond it") << Layout::SingleFile << ""
                                                        << "MySetup.T01";
    }

    void missingVolume() {
        QFETCH(Layout, layout);
        QFETCH(QString, removed);
        QFETCH(QString, reported);
        QTemporaryDir dir;
        const QByteArray logical = pattern(3500);
        const QString first = layout == Layout::SingleFile
                                  ? writeVolumes(dir.path(), logical, 10, 0, layout, 5000)
                                  : writeVolumes(dir.path(), logical, 10, 1000, layout);
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(dir.filePath(removed)));
        TVolumeReader reader(first.toStdString());
        QByteArray buffer(6000, '\0');
        try {
            // One Read that asks past the gap throws instead of returning the bytes before it.
            reader.Read(buffer.data(), 6000);
            QFAIL("no error");
        } catch (const EReaderError& e) {
            QCOMPARE(e.kind(), TReaderErrorKind::MissingVolume);
            // The message wraps the expected path in fixed text, and path() gives the same path on
            // its own.
            QCOMPARE(QString::fromUtf8(e.what()), "文件" + dir.filePath(reported) + "不存在");
            QCOMPARE(QString::fromStdString(e.path()), dir.filePath(reported));
        }
        // What lies before the gap is still readable.
        reader.Seek(5);
        // Offsets 5 to 104 lie in the first volume, ahead of the removed one.
        QCOMPARE(reader.Read(buffer.data(), 100), std::size_t(100));
        QVERIFY(buffer.left(100) == logical.mid(5, 100));
    }

    // Volumes moved out of their Disk folders: the locator is asked for the first one it misses
    // (by the place it was expected), a path that is not a file is asked about again, and the
    // volumes after a located one are looked for beside it. An empty answer keeps the error.
    void asksTheLocatorForMissingVolumes_data() {
        QTest::addColumn<QStringList>("moved");   // volumes moved into the folder "moved"
        QTest::addColumn<QStringList>("answers"); // the locator's answers, in order
        QTest::addColumn<QStringList>("asked");   // what it was asked about
        QTest::addColumn<QStringList>("paths");   // volumes 1-4 as read; empty: not readable
        const QStringList twoMoved{"Disk3/Setup.T02", "Disk4/Setup.T03"};
        // Only the T02 question is asked: T03 is found beside the located file in moved, and T04
        // is found again in Disk5.
        QTest::newRow("located, its successor beside it")
            << twoMoved << QStringList{"moved/Setup.T02"} << QStringList{"Disk3/Setup.T02"}
            << QStringList{"Disk2/Setup.T01", "moved/Setup.T02", "moved/Setup.T03",
                           "Disk5/Setup.T04"};
        // With only T02 moved, T03 and T04 are still read from their Disk folders after the
        // located volume.
        QTest::newRow("the Disk folders come first")
            << QStringList{"Disk3/Setup.T02"} << QStringList{"moved/Setup.T02"}
            << QStringList{"Disk3/Setup.T02"}
            << QStringList{"Disk2/Setup.T01", "moved/Setup.T02", "Disk4/Setup.T03",
                           "Disk5/Setup.T04"};
        // The first answer names no file, so the locator is next asked about that answered path.
        QTest::newRow("asked again after a path that is no file")
            << twoMoved << QStringList{"nowhere/Setup.T02", "moved/Setup.T02"}
            << QStringList{"Disk3/Setup.T02", "nowhere/Setup.T02"}
            << QStringList{"Disk2/Setup.T01", "moved/Setup.T02", "moved/Setup.T03",
                           "Disk5/Setup.T04"};
        // The empty second answer stops the asking. Since paths is empty, the read must throw.
        QTest::newRow("given up") << twoMoved << QStringList{"nowhere/Setup.T02", ""}
                                  << QStringList{"Disk3/Setup.T02", "nowhere/Setup.T02"}
                                  << QStringList{};
    }

    void asksTheLocatorForMissingVolumes() {
        QFETCH(QStringList, moved);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, paths);
        QTemporaryDir dir;
        const QByteArray logical = pattern(4321);
        const QString first = writeVolumes(dir.path(), logical, 10, 1000, Layout::DiskFolders);
        QVERIFY(QDir().mkpath(dir.filePath("moved")));
        for (const QString& volume : moved)
            QVERIFY(QFile::rename(dir.filePath(volume),
                                  dir.filePath("moved/" + QFileInfo(volume).fileName())));

        QStringList calls;
        // The locator records each path it is asked about, relative to the folder, and answers
        // with the next entry of answers as an absolute path. Past the end of the list, or on an
        // empty entry, it returns an empty string.
        TVolumeReader reader(first.toStdString(), [&](const std::string& missing) {
            calls << QDir(dir.path()).relativeFilePath(QString::fromStdString(missing));
            const QString answer = answers.value(calls.size() - 1);
            return answer.isEmpty() ? std::string() : dir.filePath(answer).toStdString();
        });
        QByteArray got(logical.size(), '\0');
        try {
            // When every volume is reached, a single Read returns all 4321 bytes.
            QCOMPARE(reader.Read(got.data(), std::size_t(got.size())), std::size_t(got.size()));
            QVERIFY(!paths.isEmpty());
            QVERIFY(got == logical);
        } catch (const EReaderError& e) {
            QVERIFY2(paths.isEmpty(), e.what());
            QCOMPARE(e.kind(), TReaderErrorKind::MissingVolume);
            // The error names the place where the volume was expected, not the locator's last
            // answer.
            QCOMPARE(QString::fromStdString(e.path()), dir.filePath("Disk3/Setup.T02"));
            QCOMPARE(QString::fromUtf8(e.what()),
                     "文件" + dir.filePath("Disk3/Setup.T02") + "不存在");
        }
        QCOMPARE(calls, asked);
        QStringList found;
        // Index 0 is the first file, so volumes 1 onwards are listed by the path each one was read
        // from.
        for (int i = 1; i < reader.VolumesFound(); ++i)
            found
                << QDir(dir.path()).relativeFilePath(QString::fromStdString(reader.VolumePath(i)));
        // After giving up, only Disk2/Setup.T01 had been found before the gap.
        QCOMPARE(found, paths.isEmpty() ? QStringList{"Disk2/Setup.T01"} : paths);
    }

    void missingFirstVolume() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Disk1/Setup.exe");
        try {
            // The first file is checked in the constructor, so its absence throws before any Read.
            TVolumeReader reader(path.toStdString());
            QFAIL("no error");
        } catch (const EReaderError& e) {
            QCOMPARE(e.kind(), TReaderErrorKind::MissingVolume);
            QCOMPARE(QString::fromUtf8(e.what()), "文件" + path + "不存在");
        }
    }

    void seekBeyondTheEnd() {
        QTemporaryDir dir;
        // Fifty bytes, with data starting at 5 and the remaining writeVolumes arguments left at
        // their defaults.
        const QString first = writeVolumes(dir.path(), pattern(50), 5);
        TVolumeReader reader(first.toStdString());
        // Seeking exactly to the logical size is allowed, and a read there returns nothing.
        reader.Seek(50);
        char c;
        QCOMPARE(reader.Read(&c, 1), std::size_t(0));
        try {
            reader.Seek(51);
            QFAIL("no error");
        } catch (const EReaderError& e) {
            QCOMPARE(e.kind(), TReaderErrorKind::BadSeek);
        }
        // The failed seek leaves the position where it was.
        QCOMPARE(reader.Position(), quint64(50));
    }
};

QTEST_GUILESS_MAIN(TestVolumeReader)
#include "tst_volumereader.moc"
