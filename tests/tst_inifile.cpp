/*
 * Drives TIniFile through a temporary folder. Each test writes an INI file's raw bytes to disk,
 * opens the file with TIniFile, and checks either the values read back or the exact bytes that
 * save() leaves on disk. Data-driven slots pair a _data table with a test that reads one row
 * through QFETCH and compares it with QTEST. Every file lives in the shared m_dir. initTestCase
 * sets the ANSI code page first, so the code-page rows and the expected bytes of later writes
 * depend on that call running before any other slot. The failure tests expect EStreamError and
 * check that the previous file content survives.
 */
#include "base/errors.h"
#include "project/ansicodec.h"
#include "project/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected non-empty content instead of aborting the test.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncate matters because data rows reuse one file name, and each row must replace the
    // previous row's bytes completely. A short or failed write aborts the whole run through
    // qFatal, since every later check would otherwise test the wrong input.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Built once as a function-local static and shared by several tests. It holds the cases the
    // readers must handle: a comment before any section, padding around a value, a commented-out
    // key, keys that differ only in case, and a second section whose name differs only in case
    // from the first.
    static const QByteArray& sample() {
        static const QByteArray bytes = "; settings\r\n"
                                        "[Options]\r\n"
                                        "DictionaryFile = /opt/x.txt \r\n"
                                        "OpenOutputFolder=1\r\n"
                                        "; comment=not a key\r\n"
                                        "Number=$1F\r\n"
                                        "Dup=first\r\n"
                                        "dup=second\r\n"
                                        "\r\n"
                                        "[FILE_LIST]\r\n"
                                        "F0=/a.vpr\r\n"
                                        "F1=/b.vpr\r\n"
                                        "[options]\r\n"
                                        "Hidden=second section\r\n";
        return bytes;
    }

private slots:
    // The code page is set once for the whole run. The code-page rows of encodings and the
    // expected bytes in writeKeepsLayout rely on it.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(AnsiCodec::setCodePage(936));
    }

    // Section and key lookup ignores case. When a name repeats, only its first occurrence counts,
    // so Hidden in the second [options] is never found and the read yields the default def.
    void readString_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << "Options"
                                 << "DictionaryFile"
                                 << "/opt/x.txt";
        QTest::newRow("section any case") << "OPTIONS"
                                          << "OpenOutputFolder"
                                          << "1";
        QTest::newRow("key any case") << "Options"
                                      << "openoutPUTfolder"
                                      << "1";
        QTest::newRow("first key wins") << "options"
                                        << "DUP"
                                        << "first";
        QTest::newRow("first section wins") << "Options"
                                            << "Hidden"
                                            << "def";
        // A line starting with ; is not parsed into a key, even though it contains =.
        QTest::newRow("comment is no key") << "Options"
                                           << "; comment"
                                           << "def";
        QTest::newRow("missing key") << "Options"
                                     << "Nothing"
                                     << "def";
        QTest::newRow("missing section") << "Nothing"
                                         << "F0"
                                         << "def";
        QTest::newRow("other section") << "file_list"
                                       << "f1"
                                       << "/b.vpr";
    }

    void readString() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        // Each row rewrites read.ini before the reader is constructed, so rows do not affect one
        // another.
        const TIniFile ini(writeFile(QStringLiteral("read.ini"), sample()));
        QTEST(ini.readString(section, key, QStringLiteral("def")), "expected");
    }

    // Accepted forms are decimal with optional surrounding blanks and one sign, and hex written
    // with $ or 0x: $1F is 1*16+15 = 31. Anything else gives the default -7, including a value
    // outside int range such as 99999999999. The last two rows pin both ends of the 32-bit range.
    void readInteger_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("12") << 12;
        QTest::newRow("blanks") << QByteArray("  12 ") << 12;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("plus") << QByteArray("+5") << 5;
        QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
        QTest::newRow("0x hex") << QByteArray("0x1f") << 31;
        QTest::newRow("letters") << QByteArray("abc") << -7;
        QTest::newRow("trailing letters") << QByteArray("12abc") << -7;
        QTest::newRow("empty") << QByteArray("") << -7;
        QTest::newRow("sign only") << QByteArray("-") << -7;
        QTest::newRow("two signs") << QByteArray("--1") << -7;
        QTest::newRow("beyond Integer") << QByteArray("99999999999") << -7;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        // The literal is built as a long long because 2147483648 on its own does not fit in int
        // before negation.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    }

    void readInteger() {
        QFETCH(QByteArray, value);
        const TIniFile ini(writeFile(QStringLiteral("int.ini"), "[S]\r\nK=" + value + "\r\n"));
        // Section and key are passed in lower case while the file spells them S and K, so every
        // row also exercises case-insensitive lookup.
        QTEST(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), -7), "expected");
    }

    // A numeric value maps to true when it is non-zero, so -3 is true. A missing key or a
    // non-numeric value such as true returns def unchanged.
    void readBool_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("K=1") << false << true;
        QTest::newRow("0") << QByteArray("K=0") << true << false;
        QTest::newRow("any non-zero") << QByteArray("K=-3") << false << true;
        QTest::newRow("missing, default true") << QByteArray("X=0") << true << true;
        QTest::newRow("missing, default false") << QByteArray("X=1") << false << false;
        QTest::newRow("not a number keeps default") << QByteArray("K=true") << false << false;
    }

    void readBool() {
        QFETCH(QByteArray, line);
        QFETCH(bool, def);
        const TIniFile ini(writeFile(QStringLiteral("bool.ini"), "[S]\r\n" + line + "\r\n"));
        QTEST(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), def), "expected");
    }

    // sectionKeys keeps the file's spelling and order and lists Dup once. It omits Dup's
    // lower-case duplicate and the key of the repeated [options] section. sections likewise lists
    // the repeated name only once. Reading alone must leave isModified false.
    void queries() {
        const TIniFile ini(writeFile(QStringLiteral("queries.ini"), sample()));
        QVERIFY(ini.sectionExists(QStringLiteral("file_list")));
        QVERIFY(!ini.sectionExists(QStringLiteral("FILE")));
        QVERIFY(ini.valueExists(QStringLiteral("OPTIONS"), QStringLiteral("number")));
        QVERIFY(!ini.valueExists(QStringLiteral("FILE_LIST"), QStringLiteral("Number")));
        QCOMPARE(ini.sectionKeys(QStringLiteral("options")),
                 QStringList({"DictionaryFile", "OpenOutputFolder", "Number", "Dup"}));
        QCOMPARE(ini.sections(), QStringList({"Options", "FILE_LIST"}));
        QVERIFY(ini.sectionKeys(QStringLiteral("none")).isEmpty());
        QVERIFY(!ini.isModified());
    }

    // All three rows must decode to the same two characters. The first and third decode through
    // the code page set in initTestCase, the second through its UTF-8 byte order mark, and the
    // third also uses bare LF line ends.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("GBK") << QByteArray("[S]\r\nK=\xD6\xD0\xCE\xC4\r\n");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF[S]\r\nK=\xE4\xB8\xAD\xE6\x96\x87\r\n");
        QTest::newRow("LF line ends") << QByteArray("[S]\nK=\xD6\xD0\xCE\xC4\n");
    }

    void encodings() {
        QFETCH(QByteArray, bytes);
        const TIniFile ini(writeFile(QStringLiteral("enc.ini"), bytes));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QString()),
                 QStringLiteral(u"中文"));
    }

    // Edits go through mixed-case names and must land on the existing lines. The rewritten key
    // loses its padding, and its value is stored as code-page bytes. The new key is appended after
    // the section's last key but before its blank line. deleteKey removes both Dup and dup. A new
    // section is appended after a blank line. The CR LF inside a value becomes two spaces, so a
    // value cannot break the line structure.
    void writeKeepsLayout() {
        const QString path = writeFile(QStringLiteral("layout.ini"), sample());
        TIniFile ini(path);
        ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("dictionaryfile"),
                        QStringLiteral(u"/opt/中文.txt"));
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("BuildToOutputFolder"), false);
        ini.writeInteger(QStringLiteral("Options"), QStringLiteral("Number"), -12);
        ini.deleteKey(QStringLiteral("options"), QStringLiteral("DUP"));
        ini.writeString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("a\r\nb"));
        QVERIFY(ini.isModified());
        ini.save();
        QVERIFY(!ini.isModified());

        const QByteArray expected = "; settings\r\n"
                                    "[Options]\r\n"
                                    "DictionaryFile=/opt/\xD6\xD0\xCE\xC4.txt\r\n"
                                    "OpenOutputFolder=1\r\n"
                                    "; comment=not a key\r\n"
                                    "Number=-12\r\n"
                                    "BuildToOutputFolder=0\r\n"
                                    "\r\n"
                                    "[FILE_LIST]\r\n"
                                    "F0=/a.vpr\r\n"
                                    "F1=/b.vpr\r\n"
                                    "[options]\r\n"
                                    "Hidden=second section\r\n"
                                    "\r\n"
                                    "[New]\r\n"
                                    "Key=a  b\r\n";
        QCOMPARE(readBytes(path), expected);
    }

    // Writing the value a key already holds must not mark the file as modified. save then
    // reproduces the bytes exactly, including the line before any section, the blank lines and the
    // comments.
    void unchangedFileRoundTrips() {
        const QByteArray bytes = "top line\r\n[A]\r\nk=v\r\n\r\n; c\r\n[B]\r\n";
        const QString path = writeFile(QStringLiteral("same.ini"), bytes);
        TIniFile ini(path);
        ini.writeString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("v"));
        QVERIFY(!ini.isModified());
        ini.save();
        QCOMPARE(readBytes(path), bytes);
    }

    // eraseSection removes every section whose name matches in any case, together with its lines,
    // including the blank line before [FILE_LIST]. The comment above the first section stays. F2
    // is then appended at the end of FILE_LIST.
    void eraseSection() {
        const QString path = writeFile(QStringLiteral("erase.ini"), sample());
        TIniFile ini(path);
        ini.eraseSection(QStringLiteral("options"));
        ini.writeString(QStringLiteral("FILE_LIST"), QStringLiteral("F2"), QStringLiteral("/c"));
        ini.save();
        QCOMPARE(readBytes(path),
                 QByteArray("; settings\r\n[FILE_LIST]\r\nF0=/a.vpr\r\nF1=/b.vpr\r\nF2=/c\r\n"));
    }

    // A path that does not exist yet opens as an empty file instead of throwing. In the expected
    // layout, true is written as 1, an empty string as an empty value, and sections are separated
    // by one blank line.
    void newFileGolden() {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        TIniFile ini(path);
        QVERIFY(ini.sections().isEmpty());
        ini.writeString(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("x"));
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("B"), true);
        ini.writeString(QStringLiteral("Other"), QStringLiteral("C"), QString());
        ini.save();
        QCOMPARE(readBytes(path), QByteArray("[Options]\r\nA=x\r\nB=1\r\n\r\n[Other]\r\nC=\r\n"));
    }

    // The value holds characters the test expects the code page cannot encode, so the whole file
    // is saved as UTF-8 with a byte order mark. Re-reading must return the identical string. The
    // inner block destroys the writer before the bytes are compared.
    void unrepresentableTextIsWrittenAsUtf8() {
        const QString path = m_dir.filePath(QStringLiteral("utf8.ini"));
        const QString value = QStringLiteral(u"/home/ü/\U0001F600");
        {
            TIniFile ini(path);
            ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
            ini.save();
        }
        QCOMPARE(readBytes(path),
                 QByteArray("\xEF\xBB\xBF[S]\r\nK=") + value.toUtf8() + QByteArray("\r\n"));
        const TIniFile reread(path);
        QCOMPARE(reread.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), value);
    }

    // Text whose code-page bytes begin like a UTF-8 byte order mark ("锘俊" is EF BB BF A1 in
    // GBK) would be read back as UTF-8 and change: it is written as UTF-8 with the mark. Such a
    // first line comes from a file that was UTF-8 already.
    void textThatLooksLikeAByteOrderMarkIsWrittenAsUtf8() {
        const QByteArray mark("\xEF\xBB\xBF");
        const QString top = QStringLiteral(u"锘俊\r\n[S]\r\n");
        const QString path =
            writeFile(QStringLiteral("mark.ini"), mark + (top + "K=1\r\n").toUtf8());
        {
            TIniFile ini(path);
            ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
            ini.save();
        }
        QCOMPARE(readBytes(path), mark + (top + "K=2\r\n").toUtf8());
    }

    // A folder named like an INI file makes construction itself throw, unlike a missing file,
    // which opens empty.
    void folderCannotBeRead() {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("dir.ini")));
        QVERIFY_THROWS_EXCEPTION(EStreamError, TIniFile(m_dir.filePath(QStringLiteral("dir.ini"))));
    }

    // The error message must name the target path. A failed save must leave isModified true, so
    // the changes are not treated as written.
    void saveIntoMissingFolderFails() {
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.ini"));
        TIniFile ini(path);
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        try {
            ini.save();
            QFAIL("saving into a missing folder must fail");
        } catch (const EStreamError& e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(ini.isModified());
    }

    void failedWriteKeepsOldFile() {
        // The write runs into the file size limit half way: the old file must survive intact
        // and no temporary file may be left behind.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        const QByteArray old = "[Options]\r\nA=old\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        TIniFile ini(path);
        // 4096 characters make the saved file far larger than the 1024-byte limit set below, so
        // the write fails part way through.
        ini.writeString(QStringLiteral("Options"), QStringLiteral("A"), QString(4096, u'n'));

        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Exceeding the limit would otherwise send SIGXFSZ, whose default action ends the process.
        // With the signal ignored, the write just returns an error.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool failed = false;
        try {
            ini.save();
        } catch (const EStreamError& e) {
            failed = e.message().contains(path);
        }
        // Limit and handler are restored before any QVERIFY, because a failing check returns from
        // the slot and would leave the small limit in place for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(failed);
        QCOMPARE(readBytes(path), old);
        // Hidden is included so that a leftover dot-named temporary file would also show up. The
        // folder belongs to this test alone, so Config.ini must be its only entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Config.ini"}));
    }

    void readOnlyFolderKeepsOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        const QByteArray old = "[Options]\r\nA=old\r\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        QFile::Permissions full = QFile::permissions(dir.path());
        // With only read and execute permission, no file can be created in the folder, so a save
        // that writes a new file beside the old one must fail.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // A user for whom permissions are not enforced can still write here. Permissions are
        // restored before skipping so QTemporaryDir can remove the folder.
        if (::access(qPrintable(dir.path()), W_OK) == 0) {
            QFile::setPermissions(dir.path(), full);
            QSKIP("permissions do not restrict this user (root)");
        }
        TIniFile ini(path);
        ini.writeString(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("new"));
        QVERIFY_THROWS_EXCEPTION(EStreamError, ini.save());
        // Restored so the temporary folder can be deleted at cleanup.
        QFile::setPermissions(dir.path(), full);
        QCOMPARE(readBytes(path), old);
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
