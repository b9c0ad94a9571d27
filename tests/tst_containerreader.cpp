/*
 * Tests the container reader on setup files that the readertestutil helpers write into a temporary
 * folder. The tests cover the opening header items, the code page taken from the summary's first
 * line, the fields of each record kind, FILE content streamed in pieces, database script records,
 * volumes split across folders, and the error kind each sort of damage ends in. Each test either
 * reads a whole setup at once through readAll or failureOf, or drives a TVolumeReader and a
 * TContainerReader over it. In the second case, Next moves record by record and ReadContent draws
 * the current FILE's bytes before the following Next. setupOf hands a plain container to
 * writeSetup, while rawSetup takes an already compressed logical image for tests that build or
 * damage the stream themselves.
 */
#include "readertestutil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ReaderTest;

// Declared so that the two enums can serve as QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(TRecordKind)
Q_DECLARE_METATYPE(TReaderErrorKind)

namespace {

using TFieldList = QList<QPair<QByteArray, QByteArray>>;

// Gives the shape of a well-formed container: opening items, then records, then END. Leaving END
// out fails as Truncated (row "no END").
QByteArray withEnd(const QByteArray& records) {
    return openingItems() + records + text(ContainerFormat::EndRecord);
}

// Lists the record kinds in the order read; the END record is not among them.
QList<TRecordKind> kindsOf(const TReadResult& r) {
    QList<TRecordKind> kinds;
    for (const auto& record : r.records)
        kinds << record.kind;
    return kinds;
}

// A setup whose every part is stored uncompressed, written out byte by byte.
QByteArray goldenSetup() {
    // Every piece, length word and checksum is spelled out, so readsTheGoldenSetup pins the
    // on-disk layout. writeVolumes must reproduce these bytes exactly, and the reader must recover
    // each item from them.
    return QByteArray("MZ\0\0", 4)                    // runtime image, data start 4
           + QByteArray::fromHex("7801 01 5100 aeff") // zlib header, final stored block of 81
           + QByteArray::fromHex("e5963c5a") + "ID=1" // package list: 4 ^ 0x5A3C96E1
           + QByteArray::fromHex("ec963c5a") + "1\t<INSTALL>\t2"          // folder list (13)
           + QByteArray::fromHex("02000000") + "CB"                       // component block, plain
           + QByteArray::fromHex("e2963c5a") + "A=1"                      // summary (3)
           + QByteArray::fromHex("e1963c5a")                              // empty auxiliary text
           + QByteArray::fromHex("f7963c5a") + "OBJECT_TYPE=FILE\r\nID=7" // FILE record (22)
           + QByteArray::fromHex("e3963c5a") + "hi"                       // its content (2)
           + QByteArray::fromHex("e2963c5a") + "END"                      // END (3)
           + QByteArray::fromHex("4bd61b31")                              // Adler-32
           + QByteArray::fromHex("04000000 60000000"); // trailer: data start 4, 96 bytes
}

} // namespace

class TestContainerReader : public QObject {
    Q_OBJECT

private:
    // Lives for the whole run, so every setup written stays until the test object is destroyed.
    // m_serial gives each setup its own numbered path, so data rows never overwrite each other's
    // files.
    QTemporaryDir m_dir;
    int m_serial = 0;

    QString setupOf(const QByteArray& container) {
        return writeSetup(m_dir.filePath(QString::number(++m_serial)), container);
    }
    // Writes a logical image (runtime bytes, then the compressed stream) as it stands, with
    // dataStart as the offset where the stream begins.
    QString rawSetup(const QByteArray& logical, quint32 dataStart) {
        return writeVolumes(m_dir.filePath(QString::number(++m_serial)), logical, dataStart);
    }

private slots:
    void readsTheGoldenSetup() {
        // The golden bytes minus their 8-byte trailer go in as the logical image, so the file
        // equals goldenSetup only if writeVolumes appends exactly that trailer.
        const QString path = rawSetup(goldenSetup().chopped(8), 4);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == goldenSetup());

        const TReadResult r = readAll(path);
        QCOMPARE(QByteArray::fromStdString(r.header.packageList), QByteArray("ID=1"));
        QCOMPARE(QByteArray::fromStdString(r.header.folderList), QByteArray("1\t<INSTALL>\t2"));
        QCOMPARE(QByteArray::fromStdString(r.header.componentBlock), QByteArray("CB"));
        QCOMPARE(QByteArray::fromStdString(r.header.summary), QByteArray("A=1"));
        QVERIFY(r.header.auxText.empty());
        // The END record ends the read and is not returned, so only the FILE record is left.
        QCOMPARE(r.records.size(), 1);
        QCOMPARE(r.records[0].kind, TRecordKind::File);
        QCOMPARE(r.records[0].text, QByteArray("OBJECT_TYPE=FILE\r\nID=7"));
        QCOMPARE(r.records[0].content, QByteArray("hi"));
    }

    void readsTheOpeningItems() {
        // Binary bytes (NUL, CR LF, 0xff) show that the component block comes back as stored, not
        // split into lines or cut at the NUL.
        const QByteArray component("\0\x01\xff\r\nbinary", 10);
        const QByteArray aux("\xb0\xb2\xd7\xb0 readme\r\n"); // ANSI (GBK) bytes stay as they are
        const TReadResult r =
            readAll(setupOf(openingItems(component, aux) + text(ContainerFormat::EndRecord)));
        QVERIFY(QByteArray::fromStdString(r.header.componentBlock) == component);
        QVERIFY(QByteArray::fromStdString(r.header.auxText) == aux);
        // This is openingItems' default folder list, read back with its CR LF kept.
        QCOMPARE(QByteArray::fromStdString(r.header.folderList),
                 QByteArray("1\t<INSTALL>\t12\r\n"));
        QVERIFY(QByteArray::fromStdString(r.header.packageList).startsWith("ID=1\tPARENT_ID=0"));
        QCOMPARE(QByteArray::fromStdString(r.header.summary), kSummary);
        QVERIFY(r.records.isEmpty());
    }

    // The summary's first line records the code page; a container without it is in 936.
    void codePage_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<unsigned>("codePage");
        QTest::addColumn<bool>("recorded");
        const QByteArray rest = "AppName=Demo\r\nRunBeforeInstall=0\r\n";
        QTest::newRow("936") << "AnsiCodePage=936\r\n" + rest << 936u << true;
        QTest::newRow("1252") << "AnsiCodePage=1252\r\n" + rest << 1252u << true;
        QTest::newRow("65001") << "AnsiCodePage=65001\r\n" + rest << 65001u << true;
        QTest::newRow("largest") << "AnsiCodePage=65535\r\n" + rest << 65535u << true;
        QTest::newRow("only line, no line end") << QByteArray("AnsiCodePage=950") << 950u << true;
        QTest::newRow("first line counts")
            << "AnsiCodePage=1252\r\nAnsiCodePage=932\r\n" + rest << 1252u << true;
        // Absent also gives 936, so only CodePageRecorded tells a stored 936 from the default one.
        QTest::newRow("absent") << rest << 936u << false;
        QTest::newRow("empty summary") << QByteArray() << 936u << false;
        // Only the first line is examined. A later AnsiCodePage line, another case, a longer name
        // or a name with no '=' all count as absent, not as malformed.
        QTest::newRow("parameter further down")
            << "AppName=Demo\r\nAnsiCodePage=1252\r\n" + rest << 936u << false;
        QTest::newRow("other case") << "ansicodepage=1252\r\n" + rest << 936u << false;
        QTest::newRow("longer name") << "AnsiCodePages=1252\r\n" + rest << 936u << false;
        QTest::newRow("name without value") << "AnsiCodePage\r\n" + rest << 936u << false;
    }
    void codePage() {
        QFETCH(QByteArray, summary);
        QFETCH(unsigned, codePage);
        QFETCH(bool, recorded);
        // Component block "CB", no auxiliary text and the row's summary, followed by one FILE
        // record.
        const QString path =
            setupOf(openingItems("CB", {}, summary) + fileRecord(2, "<INSTALL>\\a.txt", "abc") +
                    text(ContainerFormat::EndRecord));
        TVolumeReader volumes(path.toStdString());
        TContainerReader reader(volumes);
        // The code page is known straight after construction, before the first Next.
        QCOMPARE(reader.CodePage(), codePage);
        QCOMPARE(reader.CodePageRecorded(), recorded);
        // The summary stays as stored, and the records after it read as usual.
        QCOMPARE(QByteArray::fromStdString(reader.Header().summary), summary);
        TContainerRecord record;
        QVERIFY(reader.Next(record));
        QCOMPARE(record.kind, TRecordKind::File);
        QVERIFY(!reader.Next(record));
    }

    // A code page line whose value is not a code page number is refused: decoding the texts in
    // a guessed code page would install files and keys under wrong names.
    void malformedCodePage_data() {
        // The value after "AnsiCodePage=" on the first line must be plain decimal digits from 1 to
        // 65535, with no sign, blank or leading zero. It must end at CR LF or at the end of the
        // summary. Each row breaks one of these rules.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("word") << QByteArray("GBK");
        QTest::newRow("trailing letter") << QByteArray("1252a");
        QTest::newRow("leading blank") << QByteArray(" 1252");
        QTest::newRow("trailing blank") << QByteArray("1252 ");
        QTest::newRow("sign") << QByteArray("+1252");
        QTest::newRow("negative") << QByteArray("-1");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("leading zero") << QByteArray("01252");
        QTest::newRow("above 65535") << QByteArray("65536");
        QTest::newRow("six digits") << QByteArray("100000");
        // 4294968548 is 2^32 + 1252, so a parse that wrapped at 32 bits would read 1252 and accept
        // it.
        QTest::newRow("wraps 32 bits") << QByteArray("4294968548");
        // Only CR LF ends the line, so with a lone LF the value runs on as "1252\nAppName=Demo".
        QTest::newRow("LF instead of CR LF") << QByteArray("1252\nAppName=Demo");
        // The literal is split in two so that \0 is not read as the octal escape \052. The
        // explicit length 5 keeps the NUL inside the array.
        QTest::newRow("NUL byte") << QByteArray("12\0"
                                                "52",
                                                5);
    }
    void malformedCodePage() {
        QFETCH(QByteArray, value);
        const auto failure = failureOf(
            setupOf(openingItems("CB", {}, "AnsiCodePage=" + value + "\r\nAppName=Demo\r\n") +
                    text(ContainerFormat::EndRecord)));
        QVERIFY(failure);
        // A bad code page is reported under the unknown-record kind, and the message also quotes
        // the key.
        QCOMPARE(failure->kind, TReaderErrorKind::UnknownRecord);
        QVERIFY2(failure->message.contains(QStringLiteral("代码页无效")),
                 qPrintable(failure->message));
        QVERIFY2(failure->message.contains("AnsiCodePage="), qPrintable(failure->message));
    }

    // Fields come back in stored order with keys as written. A value is everything after the first
    // '=', so PARAMS=-a=b and the registry VALUES keep theirs whole. An empty value stays as an
    // empty field, a final CR LF adds no field, and non-ASCII bytes stay raw.
    void parsesRecords_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<TRecordKind>("kind");
        QTest::addColumn<TFieldList>("fields");
        QTest::newRow("folder") << QByteArray("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=4\r\n"
                                              "FOLDER=<INSTALL>\\\xb0\xb2\r\nOPTION=2\r\n"
                                              "ReadOnly=False\r\nHidden=True")
                                << TRecordKind::Folder
                                << TFieldList{{"OBJECT_TYPE", "FOLDER"},
                                              {"PACKAGE_ID", "1"},
                                              {"ID", "4"},
                                              {"FOLDER", "<INSTALL>\\\xb0\xb2"},
                                              {"OPTION", "2"},
                                              {"ReadOnly", "False"},
                                              {"Hidden", "True"}};
        QTest::newRow("shortcut, last line ended")
            << QByteArray("OBJECT_TYPE=SHORTCUT\r\nID=9\r\nPACKAGE_ID=0\r\nTARGET=\r\n"
                          "PARAMS=-a=b\r\n")
            << TRecordKind::Shortcut
            << TFieldList{{"OBJECT_TYPE", "SHORTCUT"},
                          {"ID", "9"},
                          {"PACKAGE_ID", "0"},
                          {"TARGET", ""},
                          {"PARAMS", "-a=b"}};
        QTest::newRow("registry, values with '='")
            << QByteArray("OBJECT_TYPE=REGISTRY\r\nROOT=HKEY_CURRENT_USER\r\nKEY=Software\\X\r\n"
                          "VALUES=x=STRING:a#13#10n=INTEGER:5#13#10")
            << TRecordKind::Registry
            << TFieldList{{"OBJECT_TYPE", "REGISTRY"},
                          {"ROOT", "HKEY_CURRENT_USER"},
                          {"KEY", "Software\\X"},
                          {"VALUES", "x=STRING:a#13#10n=INTEGER:5#13#10"}};
        QTest::newRow("command") << QByteArray("OBJECT_TYPE=COMMAND\r\nTARGET=<TEMP>\\a.exe\r\n"
                                               "URL=False")
                                 << TRecordKind::Command
                                 << TFieldList{{"OBJECT_TYPE", "COMMAND"},
                                               {"TARGET", "<TEMP>\\a.exe"},
                                               {"URL", "False"}};
        QTest::newRow("alias") << QByteArray("OBJECT_TYPE=BDEALIAS\r\nPARAMS=A=1#13#10B=2")
                               << TRecordKind::BdeAlias
                               << TFieldList{{"OBJECT_TYPE", "BDEALIAS"},
                                             {"PARAMS", "A=1#13#10B=2"}};
        QTest::newRow("mdac") << QByteArray("OBJECT_TYPE=MDAC\r\nVERSION=2.6\r\n")
                              << TRecordKind::Mdac
                              << TFieldList{{"OBJECT_TYPE", "MDAC"}, {"VERSION", "2.6"}};
        QTest::newRow("database without script")
            << QByteArray("OBJECT_TYPE=MSDB\r\npackage_id=1\r\ntype=1\r\nscript=False")
            << TRecordKind::Database
            << TFieldList{{"OBJECT_TYPE", "MSDB"},
                          {"package_id", "1"},
                          {"type", "1"},
                          {"script", "False"}};
        QTest::newRow("application")
            << QByteArray("OBJECT_TYPE=MTS_APP\r\nname=App\r\n") << TRecordKind::MtsApp
            << TFieldList{{"OBJECT_TYPE", "MTS_APP"}, {"name", "App"}};
        QTest::newRow("component")
            << QByteArray("OBJECT_TYPE=MTS_COMPONENT\r\nProgID=a.b\r\n")
            << TRecordKind::MtsComponent
            << TFieldList{{"OBJECT_TYPE", "MTS_COMPONENT"}, {"ProgID", "a.b"}};
    }

    void parsesRecords() {
        QFETCH(QByteArray, record);
        QFETCH(TRecordKind, kind);
        QFETCH(TFieldList, fields);
        // An MDAC record follows each tested record, so the test also shows that Next stops after
        // exactly one record and resumes with the next.
        TVolumeReader volumes(
            setupOf(withEnd(text(record) + text("OBJECT_TYPE=MDAC"))).toStdString());
        TContainerReader reader(volumes);
        TContainerRecord r;
        QVERIFY(reader.Next(r));
        QCOMPARE(r.kind, kind);
        // The raw text is kept as stored, trailing CR LF included.
        QVERIFY(QByteArray::fromStdString(r.text) == record);
        TFieldList got;
        for (const auto& f : r.fields)
            got.append({QByteArray::fromStdString(f.key), QByteArray::fromStdString(f.value)});
        QCOMPARE(got, fields);
        QCOMPARE(QByteArray::fromStdString(r.Value(fields.last().first.toStdString())),
                 fields.last().second);
        // Find yields something that tests false when the key is missing and dereferences to the
        // value. OBJECT_TYPE holds the name RecordKindName gives for the kind.
        QVERIFY(r.Find("OBJECT_TYPE") && *r.Find("OBJECT_TYPE") == RecordKindName(kind));
        QVERIFY(!r.Find("object_type")); // keys keep their case
        // Value's second argument is what it returns when the key is missing.
        QCOMPARE(r.Value("NOT_THERE", "-"), std::string("-"));
        QVERIFY(reader.Next(r));
        QCOMPARE(r.kind, TRecordKind::Mdac);
        QVERIFY(!reader.Next(r));
        QVERIFY(!reader.Next(r)); // stays at the end
    }

    void readsFileContentInPieces_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("readFirst"); // bytes read before moving on; -1 = all
        QTest::newRow("empty") << 0 << 10 << -1;
        QTest::newRow("one byte") << 1 << 10 << -1;
        // With odd sizes the pieces straddle internal buffer boundaries: 300001 bytes in pieces of
        // 4099 are 73 full pieces and a last one of 774.
        QTest::newRow("odd pieces across buffers") << 300001 << 4099 << -1;
        QTest::newRow("bigger pieces than the file") << 5120 << 100000 << -1;
        // Nothing is read, so the following Next must skip all 200000 bytes. "partly read" leaves
        // 129999 for it.
        QTest::newRow("skipped") << 200000 << 1000 << 0;
        QTest::newRow("partly read") << 200000 << 1000 << 70001;
    }

    void readsFileContentInPieces() {
        QFETCH(int, size);
        QFETCH(int, piece);
        QFETCH(int, readFirst);
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char((i * 2654435761u) >> 24);
        TVolumeReader volumes(setupOf(withEnd(fileRecord(1, "<INSTALL>\\a.bin", content) +
                                              fileRecord(2, "<INSTALL>\\b.txt", "tail")))
                                  .toStdString());
        TContainerReader reader(volumes);
        TContainerRecord r;
        QVERIFY(reader.Next(r));
        QCOMPARE(r.kind, TRecordKind::File);
        QCOMPARE(r.contentSize, quint32(size));
        QCOMPARE(r.Value("DESTINATION"), std::string("<INSTALL>\\a.bin"));
        QByteArray got;
        QByteArray buffer(piece, '\0');
        // Requests never ask past want. For "partly read", 70 pieces of 1000 and then one of 1
        // reach 70001.
        const int want = readFirst < 0 ? size : readFirst;
        while (got.size() < want) {
            const std::size_t n =
                reader.ReadContent(buffer.data(), std::size_t(qMin(piece, want - int(got.size()))));
            // A zero return before want is reached fails the test at once instead of looping.
            QVERIFY(n > 0);
            got.append(buffer.constData(), qsizetype(n));
        }
        QVERIFY(got == content.left(want));
        // The remaining count falls by exactly what was read: 200000 - 70001 = 129999 for "partly
        // read".
        QCOMPARE(reader.ContentRemaining(), quint32(size - want));
        if (readFirst < 0)
            QCOMPARE(reader.ReadContent(buffer.data(), 1), std::size_t(0));

        QVERIFY(reader.Next(r)); // skips what is left of the first file
        QCOMPARE(r.Value("ID"), std::string("2"));
        char tail[10];
        // A buffer larger than the content gets only the 4 bytes there are.
        QCOMPARE(reader.ReadContent(tail, sizeof tail), std::size_t(4));
        QCOMPARE(QByteArray(tail, 4), QByteArray("tail"));
        QVERIFY(!reader.Next(r));
        // After the last record, ReadContent keeps returning 0.
        QCOMPARE(reader.ReadContent(tail, sizeof tail), std::size_t(0));
    }

    // An MSDB record with script=True is followed by one text record, read as a Script whatever it
    // holds. type=3 also needs a FILE record (the backup) before any script, and needs it even
    // without a script.
    void databaseScripts_data() {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QList<TRecordKind>>("kinds");
        QTest::addColumn<QByteArray>("script");
        const QByteArray script = "CREATE TABLE t (a int)\r\nGO\r\n";
        QTest::newRow("new database with script")
            << text("OBJECT_TYPE=MSDB\r\ntype=1\r\nscript=True") + text(script)
            << QList<TRecordKind>{TRecordKind::Database, TRecordKind::Script} << script;
        QTest::newRow("exported database with script")
            << text("OBJECT_TYPE=MSDB\r\ntype=3\r\nscript=True") +
                   fileRecord(5, "<TEMP>\\TEMP.DAT", "backup") + text(script)
            << QList<TRecordKind>{TRecordKind::Database, TRecordKind::File, TRecordKind::Script}
            << script;
        QTest::newRow("exported database without script")
            << text("OBJECT_TYPE=MSDB\r\ntype=3\r\nscript=False") +
                   fileRecord(5, "<TEMP>\\TEMP.DAT", "backup")
            << QList<TRecordKind>{TRecordKind::Database, TRecordKind::File} << QByteArray();
        // The script "END" is returned as a Script, not taken for the end of the container.
        QTest::newRow("script that looks like records")
            << text("OBJECT_TYPE=MSDB\r\ntype=2\r\nscript=True") + text("END")
            << QList<TRecordKind>{TRecordKind::Database, TRecordKind::Script} << QByteArray("END");
    }

    void databaseScripts() {
        QFETCH(QByteArray, records);
        QFETCH(QList<TRecordKind>, kinds);
        QFETCH(QByteArray, script);
        // The MDAC record after them shows that the reader goes back to ordinary records after a
        // script.
        const TReadResult r = readAll(setupOf(withEnd(records + text("OBJECT_TYPE=MDAC"))));
        QCOMPARE(kindsOf(r), kinds + QList<TRecordKind>{TRecordKind::Mdac});
        if (kinds.contains(TRecordKind::File))
            QCOMPARE(r.records[kinds.indexOf(TRecordKind::File)].content, QByteArray("backup"));
        if (!script.isEmpty()) {
            // The script is the last kind in the row, so its index is kinds.size() - 1.
            QVERIFY(r.records[kinds.size() - 1].text == script);
        }
    }

    void readsAcrossVolumes_data() {
        QTest::addColumn<Layout>("layout");
        QTest::newRow("disk folders") << Layout::DiskFolders;
        QTest::newRow("one folder") << Layout::OneFolder;
    }

    void readsAcrossVolumes() {
        QFETCH(Layout, layout);
        // These bytes barely compress, so the stream spreads across many 20000-byte volumes.
        QByteArray big(150000, '\0');
        quint32 x = 1;
        for (char& c : big) // incompressible
            c = char((x = x * 1103515245u + 12345u) >> 24);
        const QByteArray container =
            withEnd(fileRecord(1, "a", big) + fileRecord(2, "b", {}) + fileRecord(3, "c", "xyz"));
        const QString first =
            writeSetup(m_dir.filePath(QString::number(++m_serial)), container, 20000, layout);
        const TReadResult r = readAll(first);
        QCOMPARE(r.records.size(), 3);
        QVERIFY(r.records[0].content == big);
        QVERIFY(r.records[1].content.isEmpty());
        QCOMPARE(r.records[2].content, QByteArray("xyz"));
        TVolumeReader volumes(first.toStdString());
        TContainerReader reader(volumes);
        TContainerRecord record;
        // Reading to the end makes the volume reader visit every volume, so VolumesFound counts
        // all of them.
        while (reader.Next(record)) {
        }
        // Volume 0 carries 20000 - 8 bytes, every other one 20000.
        QCOMPARE(volumes.VolumesFound(), 1 + int((volumes.LogicalSize() - 19992 + 19999) / 20000));
        // Seven volumes hold only 19992 + 6 * 20000 = 139992 bytes, fewer than the 150000
        // incompressible ones, so there must be at least 8.
        QVERIFY(volumes.VolumesFound() >= 8);
    }

    // A volume that lost its tail, or whose bytes changed, fails the read with a message that
    // names a volume file of the set: the damaged one or, since volumes carry no length of their
    // own, one after it (the next one missing when it was the last).
    void damagedVolumeIsNamed_data() {
        // volume is a 0-based index. -1 with last set means the final volume, whatever the count
        // turns out to be.
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<bool>("last");
        QTest::newRow("second volume truncated") << 1 << true << false;
        QTest::newRow("fourth volume truncated") << 3 << true << false;
        QTest::newRow("last volume truncated") << -1 << true << true;
        QTest::newRow("byte changed in the third volume") << 2 << false << false;
        QTest::newRow("byte changed in the last volume") << -1 << false << true;
    }
    void damagedVolumeIsNamed() {
        QFETCH(int, volume);
        QFETCH(bool, truncate);
        QFETCH(bool, last);
        QByteArray big(150000, '\0');
        quint32 x = 7;
        for (char& c : big) // incompressible
            c = char((x = x * 1103515245u + 12345u) >> 24);
        const QString folder = m_dir.filePath(QString::number(++m_serial));
        const QString first =
            writeSetup(folder, withEnd(fileRecord(1, "a", big)), 20000, Layout::DiskFolders);
        QVERIFY(!failureOf(first));
        int count = 0;
        // Counts the Disk1, Disk2, ... folders until one is missing.
        while (QFile::exists(QStringLiteral("%1/Disk%2").arg(folder).arg(count + 1)))
            ++count;
        QVERIFY(count >= 8);
        const int index = last ? count - 1 : volume;
        // The volume at index i lives in Disk(i+1)/Setup.Tnn, where nn is the 0-based index in two
        // digits: index 3 gives Disk4/Setup.T03.
        const QString path = QStringLiteral("%1/Disk%2/Setup.T%3")
                                 .arg(folder)
                                 .arg(index + 1)
                                 .arg(index, 2, 10, QLatin1Char('0'));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (truncate) {
            QVERIFY(f.resize(f.size() / 2));
        } else {
            QVERIFY(f.seek(f.size() / 2));
            // peek does not move the position, so the write overwrites the very byte that was
            // read, with bit 0x40 flipped.
            const char flipped = char(f.peek(1).at(0) ^ 0x40);
            QVERIFY(f.write(&flipped, 1) == 1);
        }
        f.close();
        const auto failure = failureOf(first);
        QVERIFY(failure);
        // The damaged volume or one of those after it, by its path.
        bool named = false;
        // i runs to count, one past the last volume, so a message naming the missing next volume
        // Disk(count+1) also counts.
        for (int i = index; i <= count; ++i)
            named =
                named ||
                failure->message.contains(
                    QStringLiteral("Disk%1/Setup.T%2").arg(i + 1).arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY2(named, qPrintable(failure->message));
    }

    // Error paths: each malformed input ends in its own reader error.

    void truncatedAnywhere() {
        // The compressed stream cut at every length (trailer adjusted): always "ends early".
        const QByteArray compressed =
            zlibCompress(withEnd(fileRecord(1, "a", QByteArray(3000, 'z'))), Z_BEST_COMPRESSION);
        QVERIFY(compressed.size() > 50);
        for (int cut = 0; cut < compressed.size(); ++cut) {
            const auto failure = failureOf(rawSetup("MZ" + compressed.left(cut), 2));
            QVERIFY2(failure, qPrintable(QString("cut at %1").arg(cut)));
            QVERIFY2(failure->kind == TReaderErrorKind::Truncated,
                     qPrintable(QString("cut at %1: %2").arg(cut).arg(failure->message)));
        }
    }

    void truncatedFile() {
        // A volume that lost its tail lost its trailer too.
        const QString path = setupOf(withEnd({}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() - 3));
        f.close();
        QVERIFY(failureOf(path));
    }

    void flippedByteAnywhere() {
        // Every byte of the data and the trailer matters.
        const QByteArray image = fakeImage(40);
        // The image length is the data start, and the flips begin there, so the image bytes
        // themselves are not tested.
        const QByteArray logical =
            image + zlibCompress(withEnd(fileRecord(1, "<INSTALL>\\a.txt", "hello, world")));
        const QString path = rawSetup(logical, quint32(image.size()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();
        QVERIFY(!failureOf(path));
        for (int i = image.size(); i < good.size(); ++i) {
            QByteArray bad = good;
            // Each copy, with one byte XORed by 0x55, goes to its own file, which is removed after
            // the check.
            bad[i] = char(bad[i] ^ 0x55);
            const QString badPath = m_dir.filePath(QString("flip%1.exe").arg(i));
            QFile b(badPath);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write(bad);
            b.close();
            QVERIFY2(failureOf(badPath), qPrintable(QString("byte %1 flipped").arg(i)));
            QFile::remove(badPath);
        }
    }

    void badChecksum() {
        QByteArray compressed = zlibCompress(withEnd(fileRecord(1, "a", "content")));
        // A zlib stream ends with its Adler-32, so flipping the low bit of the last byte must be
        // reported as BadChecksum.
        compressed[compressed.size() - 1] = char(compressed.back() ^ 1);
        const auto failure = failureOf(rawSetup("MZ" + compressed, 2));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::BadChecksum);
    }

    void corruptStream() {
        // A data start that does not point at the zlib header.
        const QByteArray compressed = zlibCompress(withEnd({}));
        // Data start 1 points at the 'Z' of "MZ", so the bytes read as the zlib header are not
        // one.
        const auto failure = failureOf(rawSetup("MZ" + compressed, 1));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::CorruptData);
    }

    void lengthTooLarge_data() {
        QTest::addColumn<QByteArray>("container");
        // Text lengths are stored XORed with LengthMask, so this decodes to one more than
        // MaxTextRecordLength. The 100 bytes after it show the limit is checked without needing
        // the data.
        const QByteArray tooLong = le32((MaxTextRecordLength + 1) ^ ContainerFormat::LengthMask);
        QTest::newRow("package list") << tooLong + QByteArray(100, 'x');
        QTest::newRow("record") << openingItems() + tooLong + QByteArray(100, 'x');
        // ~LengthMask XOR LengthMask is all ones, a length of 0xFFFFFFFF, refused with no data
        // behind it.
        QTest::newRow("record of 4 GiB") << openingItems() + le32(~ContainerFormat::LengthMask);
        // Two empty texts take the place of the package and folder lists. The component block
        // length is stored without the mask.
        QTest::newRow("component block")
            << text("") + text("") + le32(MaxComponentBlockLength + 1) + QByteArray(100, 'x');
    }

    void lengthTooLarge() {
        QFETCH(QByteArray, container);
        const auto failure = failureOf(setupOf(container));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::LengthTooLarge);
    }

    void lengthRunningPastTheData_data() {
        QTest::addColumn<QByteArray>("container");
        // A length of 1000 is within the limits but more than the bytes left, which gives
        // Truncated rather than LengthTooLarge.
        QTest::newRow("text record")
            << openingItems() + le32(1000 ^ ContainerFormat::LengthMask) + "OBJECT_TYPE=FOLDER";
        QTest::newRow("file content") << openingItems() + text("OBJECT_TYPE=FILE\r\nID=1") +
                                             le32(1000 ^ ContainerFormat::LengthMask) + "short";
        QTest::newRow("component block") << text("") + text("") + le32(50) + "short";
        QTest::newRow("no END") << openingItems() + text("OBJECT_TYPE=MDAC");
        // Two bytes stand where a 4-byte length is due.
        QTest::newRow("half a length") << openingItems() + QByteArray("\x01\x02", 2);
    }

    void lengthRunningPastTheData() {
        QFETCH(QByteArray, container);
        const auto failure = failureOf(setupOf(container));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::Truncated);
    }

    void bytesAfterEnd_data() {
        QTest::addColumn<QByteArray>("logical"); // after the 2-byte image
        const QByteArray ended = withEnd({});
        // Anything after END fails the same way, whether it lies inside the zlib stream (a record,
        // one byte) or after it (junk, a second stream).
        QTest::newRow("record after END") << zlibCompress(ended + text("OBJECT_TYPE=MDAC"));
        QTest::newRow("one byte after END") << zlibCompress(ended + "x");
        QTest::newRow("bytes after the stream") << zlibCompress(ended) + "junk";
        QTest::newRow("second stream") << zlibCompress(ended) + zlibCompress(ended);
    }

    void bytesAfterEnd() {
        QFETCH(QByteArray, logical);
        const auto failure = failureOf(rawSetup("MZ" + logical, 2));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::TrailingData);
    }

    void unknownRecord_data() {
        QTest::addColumn<QByteArray>("records");
        // OBJECT_TYPE must be on the first line; further down it does not count.
        QTest::newRow("no object type") << text("ID=1\r\nOBJECT_TYPE=FILE");
        QTest::newRow("unknown object type") << text("OBJECT_TYPE=PRINTER\r\nID=1");
        QTest::newRow("line without '='") << text("OBJECT_TYPE=FOLDER\r\nID");
        QTest::newRow("empty record") << text("");
        QTest::newRow("database without script line") << text("OBJECT_TYPE=MSDB\r\ntype=1");
        // An exported database (type=3) must have its backup FILE next. An MDAC record or the END
        // record in that place is refused.
        QTest::newRow("exported database without backup file")
            << text("OBJECT_TYPE=MSDB\r\ntype=3\r\nscript=True") + text("OBJECT_TYPE=MDAC");
        QTest::newRow("END instead of the backup file")
            << text("OBJECT_TYPE=MSDB\r\ntype=3\r\nscript=True");
    }

    void unknownRecord() {
        QFETCH(QByteArray, records);
        const auto failure = failureOf(setupOf(withEnd(records)));
        QVERIFY(failure);
        QCOMPARE(failure->kind, TReaderErrorKind::UnknownRecord);
        // The message must carry the fixed word the reader uses in its record errors.
        QVERIFY2(failure->message.contains("记录"), qPrintable(failure->message));
    }
};

QTEST_GUILESS_MAIN(TestContainerReader)
#include "tst_containerreader.moc"
