// What the build writes, read back by the setup runtime's container reader: one file, volumes in
// Disk folders, and volumes copied into one folder.
#include "readertestutil.h"
#include "testpe.h"

#include "build/buildjob.h"
#include "project/ansicodec.h"
#include "project/dmmain.h"
#include "project/lossyparams.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReaderTest;

namespace {

// Three layouts the build output is read back from: the single setup executable, the volumes left
// in their DiskN folders as the build wrote them, and the same volumes copied into one flat
// folder.
enum class Output { OneFile, DiskFolders, OneFolder };

// Seventeen bytes with an embedded NUL and a CR LF. The explicit length keeps the bytes after the
// NUL. The stub compiler writes exactly these bytes, and the header check compares them byte for
// byte, so the container must store the block unchanged.
const QByteArray kComponentBlock("component\0block\r\n", 17);

// Minimal buildable project in a temporary folder. Each file() call writes a real source file and
// a table row. It also records the destination and content the reader must later yield, so a test
// can compare the whole set at once.
struct TProject {
    TdmMain dm;
    // Bound to dm's setup data. It works only because it is declared after dm, and members are
    // initialised in declaration order.
    TSetupData& d = dm.SetupData();
    QString sourceFolder;
    // The keys use the same backslash form and numeric prefix as the DESTINATION the reader
    // decodes, so the two maps can be compared key for key.
    QMap<QString, QByteArray> files; // destination -> content
    int readmeId = 0;

    // Creates a fresh project with one setups row whose SetupFile is runtime.exe in the test
    // folder. The runtime file is written after the row is posted; it only has to exist by the
    // time build() runs.
    explicit TProject(const QString& folder) : sourceFolder(folder + "/src") {
        d.NewProject();
        QDir().mkpath(sourceFolder);
        dm.cdSetups.append();
        dm.cdSetups.setValue(TableField::Id, 0);
        dm.cdSetups.setValue(TableField::Caption, "Test");
        dm.cdSetups.setValue(TableField::ClassName, "Test.Component");
        dm.cdSetups.setValue(TableField::SetupFile, folder + "/runtime.exe");
        dm.cdSetups.post();
        // A runtime image the icon step can parse: a PE file with one icon group.
        TestPe::Builder pe;
        // The icon step needs a parseable image: icon 1 is a generated 32-bit 16-pixel bitmap, and
        // the single group below refers to it.
        pe.icons = {{1, TestPe::dib32(16, 0xFF2060A0)}};
        TestPe::Group group;
        group.id = 1;
        group.entries = {{16, 16, 0, 32, 1}};
        pe.groups = {group};
        QFile runtime(folder + "/runtime.exe");
        if (runtime.open(QIODevice::WriteOnly))
            runtime.write(pe.build());
        d.SetSetupClassName("Test.Component");
    }

    // Returns -1 when no folder row is named <INSTALL>. The test rejects that through install > 0.
    // On success, locate leaves the cursor on that row, so asInteger reads its Id.
    int installFolder() {
        return dm.cdFolder.locate(TableField::Name, QVariantList{QString("<INSTALL>")})
                   ? dm.cdFolder.asInteger(TableField::Id)
                   : -1;
    }

    // Appends a subfolder of parent in package 1 and returns its Id. The Id is read right after
    // append, before post, so it depends on the table assigning it at append time. Only
    // DisplayName carries the name; Name stays empty.
    int folder(int parent, const QString& name) {
        dm.cdFolder.append();
        const int id = dm.cdFolder.asInteger(TableField::Id);
        dm.cdFolder.setValue(TableField::PackageId, 1);
        dm.cdFolder.setValue(TableField::ParentId, parent);
        dm.cdFolder.setValue(TableField::Name, "");
        dm.cdFolder.setValue(TableField::DisplayName, name);
        dm.cdFolder.setValue(TableField::UninstallOption, 2);
        dm.cdFolder.post();
        return id;
    }

    // Returns -1 if the source file cannot be written in full, and callers check for an id above
    // zero. Empty content passes, because writing zero bytes returns zero. The numeric prefix (the
    // count of files so far) keeps source names distinct: the first file, readme.txt, becomes
    // src/0_readme.txt with the key <INSTALL>\0_readme.txt.
    int file(int folderId, const QString& destinationFolder, const QString& name,
             const QByteArray& content) {
        const QString path = sourceFolder + "/" + QString::number(files.size()) + "_" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return -1;
        f.close();
        dm.cdFile.append();
        const int id = dm.cdFile.asInteger(TableField::Id);
        dm.cdFile.setValue(TableField::FolderId, folderId);
        dm.cdFile.setValue(TableField::FileName, path);
        dm.cdFile.setValue(TableField::Visible, true);
        dm.cdFile.setValue(TableField::ReadOnly, false);
        dm.cdFile.setValue(TableField::Register, false);
        dm.cdFile.setValue(TableField::Uninstall, true);
        dm.cdFile.setValue(TableField::ReplaceOption, 2);
        dm.cdFile.post();
        // files.size() is read before the insert, so the key's prefix matches the one used for the
        // source path above.
        files.insert(destinationFolder + "\\" + QString::number(files.size()) + "_" + name,
                     content);
        return id;
    }

    // Every shortcut gets the display name "Read me" and IconFileId -1.
    void shortcut(int folderId, int target) {
        dm.cdShortCut.append();
        dm.cdShortCut.setValue(TableField::FolderId, folderId);
        dm.cdShortCut.setValue(TableField::TargetId, target);
        dm.cdShortCut.setValue(TableField::DisplayName, "Read me");
        dm.cdShortCut.setValue(TableField::IconFileId, -1);
        dm.cdShortCut.setValue(TableField::IconIndex, 0);
        dm.cdShortCut.post();
    }

    // A threads value of 0 is passed through unchanged as compressionThreads. The compileComponent
    // stub only writes kComponentBlock to the requested output file, so the header check can
    // predict the component block exactly.
    TBuildResult build(const QString& output, int threads = 0) {
        TBuildParams params;
        params.outputPath = output;
        params.compressionThreads = threads;
        params.compileComponent = [](const QString&, const QString&, QString& outputFile, int) {
            QFile f(outputFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(kComponentBlock);
        };
        TBuildJob job(d, params);
        return job.run();
    }
};

// The same seed always gives the same bytes, and each byte is the low 8 bits of one 32-bit draw.
// The result is repeatable, but compresses poorly.
QByteArray noise(int size, quint32 seed) {
    QByteArray b(size, '\0');
    QRandomGenerator g(seed);
    for (char& c : b)
        c = char(g.generate() & 0xFF);
    return b;
}

// Several compression blocks of text with noise between its lines.
QByteArray textAndNoise(int size) {
    static const char* const words[] = {"setup ", "folder ", "file ", "\r\n", "value "};
    QByteArray b;
    b.reserve(size + 64);
    // The fixed seed makes the text identical on every run and in every data row.
    QRandomGenerator g(3);
    while (b.size() < size) {
        const quint32 x = g.generate();
        // x % 5 picks one of the five words. When x % 97 is 0, up to 299 noise bytes seeded by x
        // follow.
        b += words[x % 5];
        if (x % 97 == 0)
            b += noise(int(x % 300), x);
    }
    // The last word or noise run can overshoot the target, so the buffer is cut back to exactly
    // size bytes.
    b.truncate(size);
    return b;
}

// Sorting gives a stable order. The list is used both to count the volumes written and to copy
// them all.
QStringList filesUnder(const QString& folder) {
    QStringList list;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        list << it.next();
    list.sort();
    return list;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry the Output enum.
Q_DECLARE_METATYPE(Output)

class TestReaderRoundTrip : public QObject {
    Q_OBJECT

private slots:
    // A volumeSize of 0 leaves volumes unset, and the output is then one file. The compression
    // string becomes the CompressionLevel parameter. bigSize decides what big.bin holds.
    void readsWhatTheBuildWrites_data() {
        QTest::addColumn<Output>("output");
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<QString>("compression");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("bigSize");
        // small is 307,200 bytes of noise; with 64 KiB volumes it alone must span several volumes.
        // blocks is 3,670,016 bytes.
        const int small = 300 * 1024;
        const int blocks = 7 * 512 * 1024; // three and a half compression blocks
        QTest::newRow("one file") << Output::OneFile << qint64(0) << "2" << 0 << small;
        QTest::newRow("disk folders")
            << Output::DiskFolders << qint64(64 * 1024) << "3" << 0 << small;
        QTest::newRow("one folder") << Output::OneFolder << qint64(64 * 1024) << "1" << 0 << small;
        // With stored data, 300 KiB of payload in 9000-byte volumes needs at least 35 volume
        // files.
        QTest::newRow("stored, small volumes")
            << Output::DiskFolders << qint64(9000) << "0" << 0 << small;
        // Blocks compressed on several threads and joined, for every level's engine.
        QTest::newRow("fastest, three threads")
            << Output::OneFile << qint64(0) << "1" << 3 << blocks;
        QTest::newRow("default, two threads, volumes")
            << Output::DiskFolders << qint64(64 * 1024) << "2" << 2 << blocks;
        QTest::newRow("max, three threads") << Output::OneFile << qint64(0) << "3" << 3 << blocks;
        QTest::newRow("stored, two threads") << Output::OneFile << qint64(0) << "0" << 2 << blocks;
    }

    void readsWhatTheBuildWrites() {
        QFETCH(Output, output);
        QFETCH(qint64, volumeSize);
        QFETCH(QString, compression);
        QFETCH(int, threads);
        QFETCH(int, bigSize);
        QTemporaryDir dir;
        TProject p(dir.path());
        const int install = p.installFolder();
        QVERIFY(install > 0);
        const int bin = p.folder(install, "bin");
        // The readme's id becomes the shortcut target below. The empty file checks zero-length
        // content, and the Chinese name goes through AnsiCodec on both write and read.
        const int readme = p.file(install, "<INSTALL>", "readme.txt", "Hello\r\nworld\r\n");
        QVERIFY(p.file(install, "<INSTALL>", "empty.txt", {}) > 0);
        QVERIFY(p.file(install, "<INSTALL>", "数据.dat", noise(1000, 1)) > 0);
        // big.bin lands in the bin subfolder. Rows above 1 MiB (the threaded ones) get
        // compressible text with noise; the rest get pure noise.
        QVERIFY(p.file(bin, "<INSTALL>\\bin", "big.bin",
                       bigSize > 1024 * 1024 ? textAndNoise(bigSize) : noise(bigSize, 2)) > 0);
        p.shortcut(install, readme);
        p.d.SetParam("CompressionLevel", compression);
        if (volumeSize > 0)
            p.d.SetVolumeSize(volumeSize);

        // For one-file output the path names the executable itself; for volumes it names the
        // folder. result.setupFile is the file the reader starts from.
        const QString out = dir.filePath(output == Output::OneFile ? "out/My Setup.exe" : "out");
        const TBuildResult result = p.build(out, threads);
        QVERIFY2(result.success, qPrintable(result.errorMessage));
        QString first = result.setupFile;
        // Taken before any copying; it lists every file under out, the first setup file included.
        // VolumesFound is compared against its size later.
        const QStringList volumeFiles = filesUnder(dir.filePath("out"));
        // The out folder is deleted after copying, so the reader can only find the volumes beside
        // the first file. The first file is then taken to be Setup.exe in the flat folder.
        if (output == Output::OneFolder) {
            // Copy every volume into one folder.
            const QString flat = dir.filePath("flat");
            QDir().mkpath(flat);
            for (const QString& f : volumeFiles)
                QVERIFY(QFile::copy(f, flat + "/" + QFileInfo(f).fileName()));
            QVERIFY(QDir(dir.filePath("out")).removeRecursively());
            first = flat + "/Setup.exe";
        }

        // The volume reader opens the first file. The container reader parses the header first,
        // then yields records one by one through Next.
        TVolumeReader volumes(first.toStdString());
        TContainerReader reader(volumes);
        const TContainerHeader& header = reader.Header();
        QVERIFY(QByteArray::fromStdString(header.componentBlock) == kComponentBlock);
        // The package list must begin with package 1 at the root. No command runs before
        // installation, so the summary must say RunBeforeInstall=0.
        QVERIFY(QByteArray::fromStdString(header.packageList).startsWith("ID=1\tPARENT_ID=0\t"));
        QVERIFY(QByteArray::fromStdString(header.summary).contains("RunBeforeInstall=0\r\n"));
        QVERIFY(!header.folderList.empty());

        QMap<QString, QByteArray> got;
        QList<TRecordKind> kinds;
        QStringList folders;
        QString shortcutTarget;
        TContainerRecord record;
        while (reader.Next(record)) {
            kinds << record.kind;
            if (record.kind == TRecordKind::Folder)
                folders << AnsiCodec::decode(QByteArray::fromStdString(record.Value("FOLDER")));
            if (record.kind == TRecordKind::Shortcut)
                shortcutTarget =
                    AnsiCodec::decode(QByteArray::fromStdString(record.Value("TARGET")));
            if (record.kind != TRecordKind::File)
                continue;
            QByteArray content;
            // 777 is an odd size, so reads end at positions that never line up with power-of-two
            // blocks or volume sizes.
            char buffer[777];
            // ReadContent returns 0 once the current record's content is used up; the loop then
            // moves on to the next record.
            while (const std::size_t n = reader.ReadContent(buffer, sizeof buffer))
                content.append(buffer, qsizetype(n));
            // The bytes streamed must total the size the record declares.
            QCOMPARE(content.size(), qsizetype(record.contentSize));
            got.insert(AnsiCodec::decode(QByteArray::fromStdString(record.Value("DESTINATION"))),
                       content);
        }
        // Comparing the sorted key lists catches missing or extra files before the contents are
        // checked.
        QCOMPARE(got.keys(), p.files.keys());
        for (auto it = p.files.cbegin(); it != p.files.cend(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key()));

        // Folders, then files, then the shortcut.
        QCOMPARE(kinds.count(TRecordKind::Folder), p.dm.cdFolder.recordCount());
        // Four files were added: readme, empty, the Chinese-named file and big.bin.
        QCOMPARE(kinds.count(TRecordKind::File), 4);
        QCOMPARE(kinds.last(), TRecordKind::Shortcut);
        // This passes only if the enumerator values of the kinds never decrease, in the order the
        // records were read.
        QVERIFY(std::is_sorted(kinds.begin(), kinds.end()));
        QVERIFY(folders.contains("<INSTALL>\\bin"));
        // The readme was the first file added, so it carries prefix 0.
        QCOMPARE(shortcutTarget, QString("<INSTALL>\\0_readme.txt"));

        // Every volume written was needed, and no more were looked for.
        QCOMPARE(volumes.VolumesFound(), volumeFiles.size());
        // When volumes are used, the set must have more than three files, and none may exceed the
        // volume size.
        if (volumeSize > 0) {
            QVERIFY(volumeFiles.size() > 3);
            for (const QString& f : volumeFiles)
                QVERIFY(QFileInfo(f).size() <= volumeSize);
        }
    }

    // The reader reports the code page the build encoded with, and decoding the records with
    // it gives the names back.
    void recordsTheCodePage_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("name");
        // Each row pairs a code page with a name that only that code page can encode in the
        // records.
        QTest::newRow("936") << 936 << QStringLiteral("数据.dat");
        QTest::newRow("1252") << 1252 << QStringLiteral("café.txt");
        QTest::newRow("950") << 950 << QStringLiteral("資料.dat");
    }
    void recordsTheCodePage() {
        QFETCH(int, codePage);
        QFETCH(QString, name);
        // The guard puts code page 936 back even when a QVERIFY returns early, so later tests
        // start from it.
        const auto restore = qScopeGuard([] { AnsiCodec::setCodePage(936); });
        QTemporaryDir dir;
        TProject p(dir.path());
        QVERIFY(p.file(p.installFolder(), "<INSTALL>", name, "x") > 0);
        // Every text must fit the code page: the default package's Chinese name does not.
        for (p.dm.cdPackage.first(); !p.dm.cdPackage.eof(); p.dm.cdPackage.next()) {
            p.dm.cdPackage.edit();
            p.dm.cdPackage.setValue(TableField::Name, "Main");
            p.dm.cdPackage.post();
        }
        // setCodePage reports failure, for example for a code page the codec cannot use.
        QVERIFY(AnsiCodec::setCodePage(codePage));
        // Any parameter text that cannot be encoded in the chosen code page is replaced by "x", so
        // the build does not fail on it.
        for (const QString& param : ParamsNotInCodePage(p.d.Params()))
            p.d.SetParam(param, "x");
        const TBuildResult result = p.build(dir.filePath("out/Setup.exe"));
        QVERIFY2(result.success, qPrintable(result.errorMessage));
        // Switching back to 936 before reading shows that the names decode with the code page the
        // reader reports, not the current setting.
        QVERIFY(AnsiCodec::setCodePage(936));

        TVolumeReader volumes(result.setupFile.toStdString());
        TContainerReader reader(volumes);
        QCOMPARE(reader.CodePage(), unsigned(codePage));
        QVERIFY(reader.CodePageRecorded());
        QVERIFY(AnsiCodec::setCodePage(int(reader.CodePage())));
        QStringList destinations;
        TContainerRecord record;
        while (reader.Next(record))
            if (record.kind == TRecordKind::File)
                destinations << AnsiCodec::decode(
                    QByteArray::fromStdString(record.Value("DESTINATION")));
        // A single file was added, so only one destination comes back, with prefix 0.
        QCOMPARE(destinations, QStringList{"<INSTALL>\\0_" + name});
    }

    void damagedVolumeSets_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<TReaderErrorKind>("kind");
        QTest::newRow("last volume missing") << "remove" << TReaderErrorKind::MissingVolume;
        // Stored data keeps a flipped byte inside the content, so the reader reports a checksum
        // error.
        QTest::newRow("byte flipped in a middle volume") << "flip" << TReaderErrorKind::BadChecksum;
        // The bytes after the gap move up; the set then ends one volume too early.
        QTest::newRow("middle volume cut short") << "cut" << TReaderErrorKind::MissingVolume;
        // The last byte of the first file is overwritten, so the trailer no longer describes the
        // set.
        QTest::newRow("trailer damaged") << "trailer" << TReaderErrorKind::BadTrailer;
    }

    void damagedVolumeSets() {
        QFETCH(QString, damage);
        QFETCH(TReaderErrorKind, kind);
        QTemporaryDir dir;
        TProject p(dir.path());
        // Stored data: a flipped byte changes content, not the deflate framing.
        p.d.SetParam("CompressionLevel", "0");
        QVERIFY(p.file(p.installFolder(), "<INSTALL>", "big.bin", noise(50000, 3)) > 0);
        // 50,000 bytes of stored noise in 10,000-byte volumes needs at least five volume files, as
        // checked below.
        p.d.SetVolumeSize(10000);
        const TBuildResult result = p.build(dir.filePath("out"));
        QVERIFY2(result.success, qPrintable(result.errorMessage));
        const QStringList volumeFiles = filesUnder(dir.filePath("out"));
        QVERIFY(volumeFiles.size() >= 5);
        // Volume n sits in Disk n, with a two-digit suffix of n - 1. For example, six files make
        // the last one out/Disk6/Setup.T05.
        const QString last =
            dir.filePath(QString("out/Disk%1/Setup.T%2")
                             .arg(volumeFiles.size())
                             .arg(volumeFiles.size() - 1, 2, 10, QLatin1Char('0')));
        QVERIFY(QFile::exists(last));
        // The third volume, which has a neighbour on each side when there are five or more.
        const QString middle = dir.filePath("out/Disk3/Setup.T02");

        if (damage == "remove") {
            QVERIFY(QFile::remove(last));
        } else if (damage == "flip" || damage == "cut") {
            QFile f(middle);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == "cut") {
                // The volume is cut by 100 bytes; the file stays open in ReadWrite mode.
                QVERIFY(f.resize(f.size() - 100));
            } else {
                // The byte at offset 5000 is read, then rewritten with bit 0x20 flipped. The seek
                // is repeated because getChar advanced the position.
                QVERIFY(f.seek(5000));
                char c;
                QVERIFY(f.getChar(&c));
                QVERIFY(f.seek(5000));
                QVERIFY(f.putChar(char(c ^ 0x20)));
            }
        } else {
            QFile f(result.setupFile);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() - 5)); // high byte of the data start
            QVERIFY(f.putChar('\x7f'));
        }

        // Reading starts from the first file. The test needs a failure, then compares its kind.
        const auto failure = failureOf(result.setupFile);
        QVERIFY(failure);
        QCOMPARE(failure->kind, kind);
        // For a missing volume, the message names the full path of the absent file.
        if (damage == "remove")
            QCOMPARE(failure->message, "文件" + last + "不存在");
    }
};

QTEST_GUILESS_MAIN(TestReaderRoundTrip)
#include "tst_readerroundtrip.moc"
