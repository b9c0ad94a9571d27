/*
 * Tests TDictionary, which loads a language file of Name=value lines plus bracketed header entries
 * for display name, font name, font charset, font size and language ID. Each test writes its file
 * into one shared temporary folder through writeFile, loads it, and checks getText lookups, header
 * values, the raw lines and error behaviour. Files starting with a UTF-8 byte-order mark are read
 * as UTF-8, others through the ANSI code page chosen in initTestCase. A load that fails or throws
 * leaves the previously loaded dictionary untouched. Static helpers read just the display name,
 * list the Languages folder and replace tokens.
 */
#include "base/errors.h"
#include "project/ansicodec.h"
#include "project/dictionary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// UTF-8 byte-order mark placed in front of files that must be read as UTF-8 rather than through
// the ANSI code page.
const QByteArray Bom = "\xEF\xBB\xBF";

// Builds the five header lines with CRLF ends; the parameters let rows put edge or broken values
// into the three numeric entries, and the defaults are 134, 9 and 2052.
QByteArray header(const QByteArray& charset = "134", const QByteArray& size = "9",
                  const QByteArray& language = "2052") {
    return "[DisplayName]=Test\r\n[FontName]=Sans\r\n[FontCharset]=" + charset +
           "\r\n[FontSize]=" + size + "\r\n[LanguageID]=" + language + "\r\n";
}

} // namespace

class TstDictionary : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // All files go into one folder for the whole class, so tests reusing a name such as good.txt
    // or broken.txt overwrite the earlier file. Truncate keeps no leftover bytes from a longer
    // earlier version. qFatal stops the run because later checks would be meaningless after a
    // failed write.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Rows that store GBK bytes without a byte-order mark rely on code page 936 being the ANSI
        // code page; initTestCase failing here stops the class.
        QVERIFY(AnsiCodec::setCodePage(936));
    }

    void getText_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("expected");

        // Default texts get the same #13#10 expansion to CRLF as stored values.
        QTest::newRow("absent key gives default with line breaks")
            << QByteArray("Other=x\r\n") << "Missing"
            << "a#13#10b#13#10"
            << "a\r\nb\r\n";
        // An entry that is present but empty wins over the default; presence, not emptiness,
        // decides.
        QTest::newRow("present empty value") << QByteArray("Key=\r\n") << "Key"
                                             << "def"
                                             << "";
        QTest::newRow("value line breaks") << QByteArray("Key=one#13#10two\r\n") << "Key"
                                           << "def"
                                           << "one\r\ntwo";
        QTest::newRow("value not trimmed") << QByteArray("Key= a b \r\n") << "Key"
                                           << "def"
                                           << " a b ";
        // The name is compared without trimming, so "Key " does not match "Key" and the default is
        // returned.
        QTest::newRow("name not trimmed") << QByteArray("Key =x\r\n") << "Key"
                                          << "def"
                                          << "def";
        // The line is split at the first equal sign, so later ones stay in the value.
        QTest::newRow("value holds equal sign") << QByteArray("Key=a=b\r\n") << "Key"
                                                << "def"
                                                << "a=b";
        // Names are matched without regard to case, which is also why the first of the three case
        // variants below wins.
        QTest::newRow("case-insensitive name")
            << QByteArray("TfmMain.actSave=Save\r\n") << "TFMMAIN.ACTSAVE"
            << "def"
            << "Save";
        QTest::newRow("first occurrence wins")
            << QByteArray("Key=first\r\nkey=second\r\nKEY=third\r\n") << "Key"
            << "def"
            << "first";
        // A line without an equal sign is skipped rather than read as a name with an empty value.
        QTest::newRow("line without equal sign ignored")
            << QByteArray("Key\r\nKey=value\r\n") << "Key"
            << "def"
            << "value";
        // Header lines are ordinary entries, found with their brackets and in any case.
        QTest::newRow("header entry is readable") << QByteArray() << "[fontname]"
                                                  << "def"
                                                  << "Sans";
        // LF, lone CR and a missing final line end all split lines the same way as CRLF.
        QTest::newRow("LF line ends") << QByteArray("A=1\nB=2\n") << "B"
                                      << "def"
                                      << "2";
        QTest::newRow("lone CR line ends") << QByteArray("A=1\rB=2\r") << "B"
                                           << "def"
                                           << "2";
        QTest::newRow("last line without line end") << QByteArray("A=1\r\nB=2") << "B"
                                                    << "def"
                                                    << "2";
    }

    void getText() {
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(QString, def);
        QFETCH(QString, expected);

        TDictionary dictionary;
        // The standard header is put in front so every row loads a valid header before its body.
        QVERIFY(dictionary.load(writeFile(QStringLiteral("gettext.txt"), header() + body)));
        QCOMPARE(dictionary.getText(key, def), expected);
    }

    // A default-constructed dictionary has no file name and returns the given default for any
    // name.
    void emptyDictionaryGivesDefaults() {
        const TDictionary dictionary;
        QVERIFY(dictionary.fileName().isEmpty());
        QCOMPARE(dictionary.getText(QStringLiteral("Today"), QStringLiteral(u"今天")),
                 QStringLiteral(u"今天"));
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        // "中文" is D6 D0 CE C4 in GBK.
        QTest::newRow("UTF-8 with BOM")
            << Bom + header() + QStringLiteral(u"Name=中文\r\n").toUtf8();
        QTest::newRow("GBK") << header() + QByteArray("Name=\xD6\xD0\xCE\xC4\r\n");
    }

    void encodings() {
        QFETCH(QByteArray, bytes);
        TDictionary dictionary;
        QVERIFY(dictionary.load(writeFile(QStringLiteral("encoding.txt"), bytes)));
        QCOMPARE(dictionary.getText(QStringLiteral("Name"), QString()), QStringLiteral(u"中文"));
        // The byte-order mark is not part of the first name.
        QCOMPARE(dictionary.displayName(), QStringLiteral("Test"));
        // lines() likewise starts without the mark.
        QCOMPARE(dictionary.lines().first(), QStringLiteral("[DisplayName]=Test"));
    }

    void headerValues_data() {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<int>("expectedCharset");
        QTest::addColumn<int>("expectedSize");
        QTest::addColumn<int>("expectedLanguage");

        // Numbers are read after trimming blanks. Charset is cut to 8 bits and language ID to 16
        // bits: 390 - 256 = 134 and 67588 - 65536 = 2052. The size -11 fits and is kept as a
        // signed value.
        QTest::newRow("plain") << QByteArray("134") << QByteArray("12") << QByteArray("2052") << 134
                               << 12 << 2052;
        QTest::newRow("blanks around digits")
            << QByteArray(" 0 ") << QByteArray("9 ") << QByteArray(" 1033") << 0 << 9 << 1033;
        QTest::newRow("kept to 8 and 16 bits")
            << QByteArray("390") << QByteArray("-11") << QByteArray("67588") << 134 << -11 << 2052;
    }

    void headerValues() {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, size);
        QFETCH(QByteArray, language);
        QFETCH(int, expectedCharset);
        QFETCH(int, expectedSize);
        QFETCH(int, expectedLanguage);

        TDictionary dictionary;
        const QString path = writeFile(QStringLiteral("header.txt"),
                                       header(charset, size, language) + "Extra line\r\n");
        QVERIFY(dictionary.load(path));
        // fileName reports the path exactly as passed to load.
        QCOMPARE(dictionary.fileName(), path);
        QCOMPARE(dictionary.displayName(), QStringLiteral("Test"));
        QCOMPARE(dictionary.fontName(), QStringLiteral("Sans"));
        QCOMPARE(int(dictionary.fontCharset()), expectedCharset);
        QCOMPARE(dictionary.fontSize(), expectedSize);
        QCOMPARE(int(dictionary.languageId()), expectedLanguage);
        // Every line is kept in file order, also lines without "=".
        QCOMPARE(dictionary.lines().size(), 6);
        QCOMPARE(dictionary.lines().last(), QStringLiteral("Extra line"));
    }

    void missingFileChangesNothing() {
        TDictionary dictionary;
        const QString path =
            writeFile(QStringLiteral("good.txt"), header("134", "10") + "Today=Heute\r\n");
        QVERIFY(dictionary.load(path));
        // A missing file or an empty path makes load return false without throwing; the earlier
        // file name, font size and entries stay.
        QVERIFY(!dictionary.load(m_dir.filePath(QStringLiteral("no-such-file.txt"))));
        QVERIFY(!dictionary.load(QString()));
        QCOMPARE(dictionary.fileName(), path);
        QCOMPARE(dictionary.fontSize(), 10);
        QCOMPARE(dictionary.getText(QStringLiteral("Today"), QString()), QStringLiteral("Heute"));
    }

    void brokenHeaderKeepsPreviousDictionary_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("value");

        // Rows cover numbers with letters, a trailing unit, an empty value, a value too large for
        // an integer, a $-prefixed hexadecimal form and a lone sign. They also cover missing
        // entries, for which the quoted value in the message is empty.
        QTest::newRow("size not a number")
            << header("134", "abc") << QStringLiteral("[FontSize]") << QStringLiteral("abc");
        QTest::newRow("size with trailing letters")
            << header("134", "12pt") << QStringLiteral("[FontSize]") << QStringLiteral("12pt");
        QTest::newRow("size empty")
            << header("134", "") << QStringLiteral("[FontSize]") << QString();
        QTest::newRow("size beyond Integer")
            << header("134", "99999999999") << QStringLiteral("[FontSize]")
            << QStringLiteral("99999999999");
        QTest::newRow("charset hexadecimal")
            << header("$86") << QStringLiteral("[FontCharset]") << QStringLiteral("$86");
        QTest::newRow("language sign only")
            << header("134", "9", "-") << QStringLiteral("[LanguageID]") << QStringLiteral("-");
        QTest::newRow("language missing")
            << QByteArray("[FontCharset]=0\r\n[FontSize]=9\r\nToday=Other\r\n")
            << QStringLiteral("[LanguageID]") << QString();
        QTest::newRow("charset missing") << QByteArray("[FontSize]=9\r\n[LanguageID]=1033\r\n")
                                         << QStringLiteral("[FontCharset]") << QString();
    }

    void brokenHeaderKeepsPreviousDictionary() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, entry);
        QFETCH(QString, value);

        TDictionary dictionary;
        const QString good =
            writeFile(QStringLiteral("good.txt"), header("0", "11", "1033") + "Today=Heute\r\n");
        QVERIFY(dictionary.load(good));
        // Clear=X is appended so that a partly applied load would show up in the getText check
        // below.
        const QString broken = writeFile(QStringLiteral("broken.txt"), bytes + "Clear=X\r\n");

        try {
            dictionary.load(broken);
            QFAIL("a broken header number must fail");
        } catch (const EConvertError& e) {
            // The message must name the entry, the broken file's path and the value in single
            // quotes.
            QVERIFY2(e.message().contains(entry), qPrintable(e.message()));
            QVERIFY2(e.message().contains(broken), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1Char('\'') + value + QLatin1Char('\'')),
                     qPrintable(e.message()));
        }
        // After the throw, everything from good.txt remains: file name, header numbers, entries
        // and its six lines (five header lines plus Today).
        QCOMPARE(dictionary.fileName(), good);
        QCOMPARE(dictionary.fontSize(), 11);
        QCOMPARE(int(dictionary.languageId()), 1033);
        QCOMPARE(dictionary.getText(QStringLiteral("Today"), QString()), QStringLiteral("Heute"));
        QCOMPARE(dictionary.getText(QStringLiteral("Clear"), QStringLiteral("def")),
                 QStringLiteral("def"));
        QCOMPARE(dictionary.lines().size(), 6);
    }

    void errorMessageComesFromPreviousDictionary() {
        TDictionary dictionary;
        // The loaded dictionary supplies the LanguageFileBadNumber template with <ENTRY>, <VALUE>
        // and <FILE> tokens, so the error for the next load is worded from the dictionary loaded
        // before it.
        QVERIFY(dictionary.load(
            writeFile(QStringLiteral("messages.txt"),
                      header() + "LanguageFileBadNumber=bad <ENTRY> '<VALUE>' in <FILE>\r\n")));
        const QString broken = writeFile(QStringLiteral("broken.txt"), header("x<FILE>"));
        try {
            dictionary.load(broken);
            QFAIL("a broken header number must fail");
        } catch (const EConvertError& e) {
            // The value is not expanded again although it holds a token.
            QCOMPARE(e.message(), QStringLiteral("bad [FontCharset] 'x<FILE>' in ") + broken);
        }
    }

    void builtInErrorMessage() {
        TDictionary dictionary;
        const QString broken = writeFile(QStringLiteral("broken.txt"), header("134", "abc"));
        try {
            dictionary.load(broken);
            QFAIL("a broken header number must fail");
        } catch (const EConvertError& e) {
            // With nothing loaded yet, the built-in Chinese message is used, holding the path,
            // entry and quoted value, and the dictionary stays empty.
            QCOMPARE(e.message(),
                     QStringLiteral(u"语言文件“") + broken +
                         QStringLiteral(u"”的 [FontSize] 项无效：'abc' 不是有效的整数值"));
        }
        QVERIFY(dictionary.fileName().isEmpty());
    }

    void folderIsAStreamError() {
        TDictionary dictionary;
        // A folder named like a language file raises EStreamError rather than a conversion error,
        // and no file name is taken over.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.txt")));
        QVERIFY_THROWS_EXCEPTION(EStreamError,
                                 dictionary.load(m_dir.filePath(QStringLiteral("folder.txt"))));
        QVERIFY(dictionary.fileName().isEmpty());
    }

    void readDisplayName_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Display names are read from UTF-8 with a mark or from GBK, matched in any case, taken
        // from the first occurrence, and empty when absent.
        QTest::newRow("UTF-8") << Bom + QStringLiteral(u"[DisplayName]=简体中文\r\n").toUtf8()
                               << QStringLiteral(u"简体中文");
        QTest::newRow("GBK, any case")
            << QByteArray("[displayname]=\xD6\xD0\xCE\xC4\r\n") << QStringLiteral(u"中文");
        QTest::newRow("first wins")
            << QByteArray("[DisplayName]=One\r\n[DisplayName]=Two\r\n") << QStringLiteral("One");
        QTest::newRow("missing") << QByteArray("[FontSize]=9\r\n") << QString();
    }

    void readDisplayName() {
        QFETCH(QByteArray, bytes);
        // readDisplayName is static and needs no load; QTEST compares against the expected column
        // of the current row.
        QTEST(TDictionary::readDisplayName(writeFile(QStringLiteral("display.txt"), bytes)),
              "expected");
    }

    void readDisplayNameOfMissingFile() {
        // A missing file gives an empty name rather than an exception.
        QVERIFY(TDictionary::readDisplayName(m_dir.filePath(QStringLiteral("none.txt"))).isEmpty());
    }

    void listLanguageFiles() {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        QDir dir(program.path());
        // sub.txt is created as a folder and c.ini has another extension; neither may be listed,
        // while the upper-case A.TXT is. Results are full paths in the order shown.
        QVERIFY(dir.mkpath(QStringLiteral("Languages/sub.txt")));
        for (const char* name : {"b.txt", "A.TXT", "c.ini", "a2.txt"}) {
            QFile file(dir.filePath(QStringLiteral("Languages/") + QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString folder = dir.filePath(QStringLiteral("Languages"));
        QCOMPARE(TDictionary::listLanguageFiles(program.path()),
                 QStringList({folder + "/A.TXT", folder + "/a2.txt", folder + "/b.txt"}));
        // The default file path is formed in the Languages folder even though no such file exists
        // there.
        QCOMPARE(TDictionary::defaultLanguageFile(program.path()),
                 folder + QStringLiteral("/Chinese(simplified).txt"));
    }

    void listLanguageFilesWithoutFolder() {
        QTemporaryDir program;
        // Without a Languages folder the list is simply empty.
        QVERIFY(TDictionary::listLanguageFiles(program.path()).isEmpty());
    }

    void replaceTokens() {
        // Replacement is a single pass over the text: <A> becomes the literal <B>, which is not
        // then turned into b. The unknown <C> stays as it is.
        QCOMPARE(TDictionary::replaceTokens(
                     QStringLiteral("<A> and <B>, <A>; <C>"),
                     {{u"<A>", QStringLiteral("<B>")}, {u"<B>", QStringLiteral("b")}}),
                 QStringLiteral("<B> and b, <B>; <C>"));
    }
};

// No GUI application is needed, since these tests create no widgets.
QTEST_GUILESS_MAIN(TstDictionary)
#include "tst_dictionary.moc"
