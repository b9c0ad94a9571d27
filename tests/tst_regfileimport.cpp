// The .reg import on the tables of a blank project: the value forms, key lines, both encodings,
// what is left out and listed, each malformed line (ending the import with its line number,
// what came before staying), unreadable, oversized and junk files, and the new project's import.
#include "base/errors.h"
#include "project/newprojectanswers.h"
#include "project/regfileimport.h"
#include "project/registryrules.h"
#include "project/rulesimporter.h"
#include "registrytestutil.h"
#include "rulesfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using RegistryTest::dump;
using RegistryTest::regFile;

// Each test builds its own Fixture, so every import starts on a blank project in an empty
// temporary folder. The import is built on the rules over d, so what it adds shows in dump(d), and
// its counts and skipped list show in import.result().
struct Fixture : RulesFixture::Project {
    QTemporaryDir dir;
    TRegistryRules rules{d};
    TRegFileImport import{rules, 1};

    // Writes the bytes under the temporary folder and returns the path. If the write fails, qFatal
    // stops the whole run, because no later check could mean anything.
    QString write(const QByteArray& bytes, const QString& name = "test.reg") {
        const QString path = dir.filePath(name);
        if (!RegistryTest::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Imports the file; the error's message, empty when none.
    QString run(const QString& path) {
        // Only EVexorError is turned into a returned message. Any other exception leaves run and
        // fails the test.
        try {
            import.importFile(path);
        } catch (const EVexorError& e) {
            return e.message();
        }
        return {};
    }
    // Formats each left-out entry as "line:key|name|reason form". A form entry reads like
    // "4:HKEY_CURRENT_USER\A|m|form hex(7)", because the reason text "form " ends in a blank
    // before the form is added. A key deletion reads like "3:HKEY_CURRENT_USER\Gone||deletion",
    // since its name and form are empty.
    QStringList skipped() const {
        QStringList out;
        for (const TRegFileSkipped& s : import.result().skipped)
            out << QStringLiteral("%1:%2|%3|%4%5")
                       .arg(s.line)
                       .arg(s.key, s.name)
                       .arg(s.reason == TRegFileSkipped::Form       ? QString("form ")
                            : s.reason == TRegFileSkipped::Deletion ? QString("deletion")
                                                                    : QString("too long"))
                       .arg(s.form);
        return out;
    }
};

// The full root name as dump writes it. Short or lower-case roots in a file come out in this
// spelling too.
const QString HKCU = QStringLiteral("HKEY_CURRENT_USER");

} // namespace

class TstRegFileImport : public QObject {
    Q_OBJECT

private slots:
    // Each case is the body of a file (after its header and a blank line, so its first line is
    // line 3), what the project's registry then holds, and what was left out.
    void forms_data() {
        // Each row is one dump line: a key as "root\path", or a value as "key|name|type|data". In
        // these cases strings show type 5, dwords 4, hex data 6 and hex(2) 7.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("skipped");

        // Doubled backslashes in the data become single ones. Importing Software\App also adds its
        // parent Software as a row of its own.
        QTest::newRow("string with doubled backslashes")
            << "[HKEY_CURRENT_USER\\Software\\App]\n\"Path\"=\"C:\\\\Program Files\\\\App\\\\\""
            << QStringList{HKCU + "\\Software", HKCU + "\\Software\\App",
                           HKCU + "\\Software\\App|Path|5|C:\\Program Files\\App\\"}
            << QStringList{};
        // An escaped quote inside a name or string becomes a plain quote. A backslash before any
        // other character is kept as written.
        QTest::newRow("escaped quotes in name and string")
            << "[HKEY_CURRENT_USER\\A]\n\"a\\\"b\"=\"c\\\"d\"\n\"x\"=\"back\\slash\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|a\"b|5|c\"d", HKCU + "\\A|x|5|back\\slash"}
            << QStringList{};
        // The name runs up to its closing quote, so an = inside it does not split the line.
        QTest::newRow("a name holding =")
            << "[HKEY_CURRENT_USER\\A]\n\"a=b\"=\"c\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|a=b|5|c"} << QStringList{};
        // @ names the default value, which is stored under the name "(Default)".
        QTest::newRow("default value and quoted name")
            << "[HKEY_CURRENT_USER\\A]\n@=\"d\"\n\"a\"=\"b\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|(Default)|5|d", HKCU + "\\A|a|5|b"}
            << QStringList{};
        QTest::newRow("two key lines in a row")
            << "[HKEY_CURRENT_USER\\A]\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\B]\n\"b\"=\"2\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|a|5|1", HKCU + "\\B", HKCU + "\\B|b|5|2"}
            << QStringList{};
        // The dword prefix is read in any case, and fewer than eight digits are accepted. The data
        // is stored as a signed number: 00000010 gives 16, 2A gives 42, and ffffffff gives -1.
        QTest::newRow("dwords")
            << "[HKEY_CURRENT_USER\\A]\n\"a\"=dword:00000010\n\"b\"=dword:ffffffff\n"
               "\"c\"=DWORD:0000002A\n\"d\"=dword:7"
            << QStringList{HKCU + "\\A", HKCU + "\\A|a|4|16", HKCU + "\\A|b|4|-1",
                           HKCU + "\\A|c|4|42", HKCU + "\\A|d|4|7"}
            << QStringList{};
        // A trailing backslash continues the data on the next line, and the blanks that lead the
        // continued line are dropped. Hex digits keep the case they are written in ("aFF"). A bare
        // "hex:" stores empty binary data, and the following value shows the continuation has
        // ended.
        QTest::newRow("binary over several lines")
            << "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,02,\\\n  0a,FF,\\\n  10\n\"e\"=hex:\n"
               "\"after\"=\"x\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|b|6|01020aFF10", HKCU + "\\A|e|6|",
                           HKCU + "\\A|after|5|x"}
            << QStringList{};
        // The hex(2) bytes are read as UTF-16 little-endian text, with the final zero pair
        // dropped.
        QTest::newRow("expandable string")
            << "[HKEY_CURRENT_USER\\A]\n\"p\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,"
               "52,00,\\\n  6f,00,6f,00,74,00,25,00,00,00"
            << QStringList{HKCU + "\\A", HKCU + "\\A|p|7|%SystemRoot%"} << QStringList{};
        QTest::newRow("forms without a type are listed")
            << "[HKEY_CURRENT_USER\\A]\n\"m\"=hex(7):61,00,00,00,00,00\n\"s\"=\"kept\"\n"
               "\"q\"=hex(b):01,02,03,04,05,06,07,08\n\"n\"=HEX(0):\n\"x\"=hex(4):10,00,00,00"
            << QStringList{HKCU + "\\A", HKCU + "\\A|s|5|kept"}
            << QStringList{"4:" + HKCU + "\\A|m|form hex(7)", "6:" + HKCU + "\\A|q|form hex(b)",
                           "7:" + HKCU + "\\A|n|form hex(0)", "8:" + HKCU + "\\A|x|form hex(4)"};
        QTest::newRow("deletions are listed")
            << "[-HKEY_CURRENT_USER\\Gone]\n\"v\"=\"not imported\"\n[HKEY_CURRENT_USER\\A]\n"
               "\"x\"=-\n\"y\"=\"1\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|y|5|1"}
            << QStringList{"3:" + HKCU + "\\Gone||deletion", "6:" + HKCU + "\\A|x|deletion"};
        // A value under a root with no path is dropped without being listed. A deep key adds each
        // parent key between the root and itself.
        QTest::newRow("a root alone adds nothing")
            << "[HKEY_CURRENT_USER]\n\"lost\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\A\\B]\n"
               "\"v\"=\"2\""
            << QStringList{HKCU + "\\Software", HKCU + "\\Software\\A", HKCU + "\\Software\\A\\B",
                           HKCU + "\\Software\\A\\B|v|5|2"}
            << QStringList{};
        // HKLM and a lower-case root are both accepted, and each is stored under its full
        // upper-case name.
        QTest::newRow("roots written short or in other letters")
            << "[HKLM\\Software\\X]\n\"v\"=\"1\"\n[hkey_current_user\\A]"
            << QStringList{HKCU + "\\A", "HKEY_LOCAL_MACHINE\\Software",
                           "HKEY_LOCAL_MACHINE\\Software\\X",
                           "HKEY_LOCAL_MACHINE\\Software\\X|v|5|1"}
            << QStringList{};
        // A key line that ends the file, with no line end after it, still creates its key.
        QTest::newRow("a key line as the last line")
            << "[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n[HKEY_CURRENT_USER\\Last]"
            << QStringList{HKCU + "\\A", HKCU + "\\A|v|5|1", HKCU + "\\Last"} << QStringList{};
        // A backslash at the end of the key path and blanks after the closing bracket are both
        // ignored.
        QTest::newRow("a trailing backslash, blanks after the bracket")
            << "[HKEY_CURRENT_USER\\A\\]  \n\"v\"=\"1\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|v|5|1"} << QStringList{};
        // Lines starting with ';' are comments even when they hold an =. A line without = is
        // ignored.
        QTest::newRow("comments and lines without =")
            << "; a comment = not a value\n[HKEY_CURRENT_USER\\A]\n;\"c\"=\"no\"\nnothing here\n"
               "\"v\"=\"1\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|v|5|1"} << QStringList{};
        // A value before any key line is dropped without being listed and without an error.
        QTest::newRow("values before any key are skipped")
            << "\"early\"=\"1\"\n[HKEY_CURRENT_USER\\A]" << QStringList{HKCU + "\\A"}
            << QStringList{};
        QTest::newRow("a value too long for the project")
            << "[HKEY_CURRENT_USER\\A]\n\"long\"=\"" + QString(10001, 'x') + "\"\n\"ok\"=\"" +
                   QString(10000, 'y') + "\""
            << QStringList{HKCU + "\\A", HKCU + "\\A|ok|5|" + QString(10000, 'y')}
            << QStringList{"4:" + HKCU + "\\A|long|too long"};
        // Non-ASCII key names, value names and data survive both encodings.
        QTest::newRow("chinese text")
            << QString::fromUtf8("[HKEY_CURRENT_USER\\软件]\n\"名称\"=\"数据\"")
            << QStringList{HKCU + QString::fromUtf8("\\软件"),
                           HKCU + QString::fromUtf8("\\软件|名称|5|数据")}
            << QStringList{};
    }
    // Both encodings and both line ends give the same rows.
    void forms() {
        QFETCH(QString, body);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, skipped);
        // Runs each case four times, in both encodings and with CRLF and LF line ends. A fresh
        // Fixture each time keeps rows from piling up across runs.
        for (const bool unicode : {false, true})
            for (const bool crlf : {true, false}) {
                Fixture f;
                const QString error = f.run(f.write(regFile(body, unicode, crlf)));
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QCOMPARE(dump(f.d), rows);
                QCOMPARE(f.skipped(), skipped);
                // The values count must equal the number of value rows. Only value rows contain a
                // '|'.
                QCOMPARE(f.import.result().values, int(rows.filter("|").size()));
            }
    }

    // skippedMessage puts a heading first and joins its lines with CRLF. A form entry shows the
    // key in brackets, the quoted name and the form in parentheses, and a deletion shows the key
    // with a deletion mark.
    void skippedEntriesMakeOneMessage() {
        Fixture f;
        QString body = "[HKEY_CURRENT_USER\\A]\n\"m\"=hex(7):00,00\n[-HKEY_CURRENT_USER\\B]\n";
        QCOMPARE(f.run(f.write(regFile(body, false))), QString());
        QCOMPARE(TRegFileImport::skippedMessage(f.d, f.import.result().skipped),
                 QString::fromUtf8("以下内容无法保存在方案中，没有导入：\r\n"
                                   "[HKEY_CURRENT_USER\\A] \"m\" (hex(7))\r\n"
                                   "[HKEY_CURRENT_USER\\B] (删除)"));
        // An empty list gives an empty message, with no heading.
        QCOMPARE(TRegFileImport::skippedMessage(f.d, {}), QString());
        // A long list names the first 40 and counts the others.
        QList<TRegFileSkipped> many(45);
        const QStringList lines = TRegFileImport::skippedMessage(f.d, many).split("\r\n");
        QCOMPARE(lines.size(), 42);
        QCOMPARE(lines.last(), QString::fromUtf8("……另有 5 项"));
    }

    // The import does not look for values already present, so the same value is added twice. The
    // key still appears only once.
    void importingTwiceDoublesTheValues() {
        Fixture f;
        const QString file = f.write(regFile("[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"", false));
        QCOMPARE(f.run(file), QString());
        QCOMPARE(f.run(file), QString());
        QCOMPARE(dump(f.d), (QStringList{HKCU + "\\A", HKCU + "\\A|v|5|1", HKCU + "\\A|v|5|1"}));
    }

    // A malformed line ends the import with its number (line 1 is the header); everything
    // before it stays.
    void malformedLine_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("missing closing bracket") << "[HKEY_CURRENT_USER\\B";
        QTest::newRow("bracket alone") << "[";
        // The doubled backslash leaves an empty key name between the two separators.
        QTest::newRow("empty key name") << "[HKEY_CURRENT_USER\\\\B]";
        QTest::newRow("empty root name") << "[\\B]";
        QTest::newRow("not a root") << "[HKEY_NOWHERE\\B]";
        QTest::newRow("unclosed quoted name") << "\"abc=\"1\"";
        QTest::newRow("unclosed string") << "\"a\"=\"abc";
        QTest::newRow("escaped closing quote") << "\"a\"=\"abc\\\"";
        QTest::newRow("text after the string") << "\"a\"=\"abc\" x";
        QTest::newRow("unquoted data") << "\"a\"=abc";
        QTest::newRow("no data") << "\"a\"=";
        QTest::newRow("text between name and =") << "\"a\"x=\"b\"";
        QTest::newRow("text after @") << "@x=\"b\"";
        QTest::newRow("dword without digits") << "\"a\"=dword:";
        // Eight hex digits is the most a dword takes.
        QTest::newRow("dword with nine digits") << "\"a\"=dword:123456789";
        QTest::newRow("dword not hex") << "\"a\"=dword:12x4";
        QTest::newRow("dword with 0x") << "\"a\"=dword:0x10";
        // A value starting with 'd' that is not "dword:" is malformed rather than left out.
        QTest::newRow("d but no dword") << "\"a\"=delete";
        QTest::newRow("odd hex digits") << "\"a\"=hex:0,1,2";
        QTest::newRow("not hex digits") << "\"a\"=hex:zz";
        QTest::newRow("hex kind unclosed") << "\"a\"=hex(2:00";
        QTest::newRow("hex kind not hex") << "\"a\"=hex(x):00";
        // Digits are checked even for a hex kind that would only be listed and not imported.
        QTest::newRow("bad digits of a skipped kind") << "\"a\"=hex(7):0g";
        QTest::newRow("h but no hex") << "\"a\"=hello";
        QTest::newRow("binary junk") << QString::fromLatin1("\"a\"=\x01\x02\xff");
    }
    void malformedLine() {
        QFETCH(QString, line);
        for (const bool unicode : {false, true}) {
            Fixture f;
            const QString body = "[HKEY_CURRENT_USER\\A]\n\"before\"=\"1\"\n\"m\"=hex(7):00,00\n" +
                                 line + "\n[HKEY_CURRENT_USER\\After]\n\"after\"=\"2\"";
            const QString file = f.write(regFile(body, unicode));
            const QString error = f.run(file);
            // The message is the file path followed by the line number and the error text.
            QCOMPARE(error, file + QString::fromUtf8(" 第 6 行：Invalid Value"));
            QCOMPARE(dump(f.d), (QStringList{HKCU + "\\A", HKCU + "\\A|before|5|1"}));
            QCOMPARE(f.skipped(), QStringList{"5:" + HKCU + "\\A|m|form hex(7)"});
        }
    }

    void malformedLineNumberCountsContinuedLines() {
        Fixture f;
        const QString file = f.write(regFile(
            "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n  02,\\\n  03\n\"bad\"=x", false, false));
        QCOMPARE(f.run(file), file + QString::fromUtf8(" 第 7 行：Invalid Value"));
        QCOMPARE(dump(f.d), (QStringList{HKCU + "\\A", HKCU + "\\A|b|6|010203"}));
    }

    void keyPathsDeeperThanWindowsAllowsAreMalformed() {
        // MaxKeyDepth parts import as one counted key line. One part more is malformed, and no key
        // is counted.
        for (const int depth : {TRegistryRules::MaxKeyDepth, TRegistryRules::MaxKeyDepth + 1}) {
            Fixture f;
            QStringList parts(depth, "k");
            const QString error =
                f.run(f.write(regFile("[HKEY_CURRENT_USER\\" + parts.join('\\') + "]", false)));
            QCOMPARE(error.isEmpty(), depth <= TRegistryRules::MaxKeyDepth);
            QCOMPARE(f.import.result().keys, depth <= TRegistryRules::MaxKeyDepth ? 1 : 0);
        }
    }

    void theLanguageFileWordsTheError() {
        Fixture f;
        QTemporaryDir dir;
        QFile lang(dir.filePath("Test.txt"));
        QVERIFY(lang.open(QIODevice::WriteOnly));
        lang.write("\xEF\xBB\xBF[DisplayName]=Test\r\n[FontName]=Sans\r\n[FontCharset]=0\r\n"
                   "[FontSize]=9\r\n[LanguageID]=1033\r\nInvalidValue=Invalid value\r\n"
                   "RegFileLineError=<FILE>, line <LINE>: <ERROR>\r\n");
        lang.close();
        f.d.LoadDictionary(lang.fileName());
        const QString file = f.write(regFile("[HKEY_CURRENT_USER\\A\n", false));
        QCOMPARE(f.run(file), file + ", line 3: Invalid value");
    }

    void unreadableFiles_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // Each case checks only a part of the message: a missing path, a folder, and a file one
        // byte over MaxFileSize.
        QTest::newRow("missing") << "missing"
                                 << "无法读取文件";
        QTest::newRow("a folder") << "folder"
                                  << "不是文件";
        QTest::newRow("too large") << "large"
                                   << "太大";
    }
    void unreadableFiles() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Fixture f;
        QString path = f.dir.filePath(what);
        if (what == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (what == "large") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(TRegFileImport::MaxFileSize + 1)); // sparse, nothing read
        }
        // These failures come out as EStreamError, caught here directly, and they leave the
        // project empty.
        try {
            f.import.importFile(path);
            QFAIL("no error");
        } catch (const EStreamError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(dump(f.d), QStringList{});
    }

    void junkNeverCrashesOrHangs() {
        // Random bytes with line breaks and, at some line starts, a "[": the first such line
        // that does not end in "]" stops the import with its number.
        QRandomGenerator random(20240613);
        QByteArray junk;
        // Builds 1 MiB of random bytes, inserting "\r\n[" after byte 0 and after every 997th byte.
        // Which line fails depends on the bytes, so only the form of the message is checked.
        for (int i = 0; i < 1 << 20; ++i) {
            const char c = char(random.bounded(256));
            junk.append(c);
            if (i % 997 == 0)
                junk.append("\r\n[");
        }
        Fixture f;
        const QString error = f.run(f.write(junk));
        QVERIFY2(error.contains(QString::fromUtf8(" 行：Invalid Value")), qPrintable(error));

        // Without key lines nothing is imported, however long the lines.
        QByteArray noKeys = junk;
        // Turning every '[' into 'x' removes all key lines. The added 4 MiB of '=' makes one very
        // long value line that has no key. Values without a key are dropped, so nothing is
        // imported and no error is raised.
        noKeys.replace('[', 'x');
        noKeys.append(QByteArray(4 << 20, '='));
        Fixture g;
        QCOMPARE(g.run(g.write(noKeys)), QString());
        QCOMPARE(dump(g.d), QStringList{});
        QCOMPARE(g.import.result().keys, 0);
    }

    void aHugeButSoundFileIsImportedWhole() {
        // 40,000 keys below one parent and a value each: the import does not scan the table for
        // every key.
        QString body;
        const int count = 40000;
        for (int i = 0; i < count; ++i)
            body += QStringLiteral("[HKEY_CURRENT_USER\\Big\\K%1]\n\"v\"=dword:%2\n")
                        .arg(i)
                        .arg(i, 8, 16, QLatin1Char('0'));
        body += "[HKEY_CURRENT_USER\\Big]\n\"one long\"=hex:" + QString(3 << 20, '0') + "\n";
        Fixture f;
        QCOMPARE(f.run(f.write(regFile(body, true))), QString());
        // Big's own key line is counted too, which gives count+1 keys. Its long value is left out,
        // so the values count is count.
        QCOMPARE(f.import.result().keys, count + 1);
        QCOMPARE(f.import.result().values, count);
        QCOMPARE(f.rules.subKeys(f.rules.findSubKey(1005, "Big")).size(), count);
        QCOMPARE(f.skipped(),
                 QStringList{QString("%1:").arg(2 * count + 4) + HKCU + "\\Big|one long|too long"});
    }

    // The new project's .reg answer goes through the same import into the default package.
    void newProjectImportsTheRegFile() {
        RulesFixture::Project p;
        QTemporaryDir dir;
        const QString file = dir.filePath("wizard.reg");
        QVERIFY(RegistryTest::writeFile(
            file, regFile("[HKEY_LOCAL_MACHINE\\Software\\Wizard]\n\"v\"=dword:00000001\n"
                          "\"m\"=hex(7):00,00",
                          true)));
        // NewProject sends the regFile answer through the importer set on the project. The
        // importer is reset to null at the end because it is a local object.
        TRulesImporter importer(p.d, {});
        p.d.SetImporter(&importer);
        TNewProjectAnswers answers;
        answers.regFile = file;
        p.d.NewProject(answers, true);
        QCOMPARE(dump(p.d), (QStringList{"HKEY_LOCAL_MACHINE\\Software",
                                         "HKEY_LOCAL_MACHINE\\Software\\Wizard",
                                         "HKEY_LOCAL_MACHINE\\Software\\Wizard|v|4|1"}));
        // The importer keeps the list of left-out entries, here the single hex(7) value.
        QCOMPARE(importer.skippedRegEntries().size(), 1);
        QCOMPARE(importer.skippedRegEntries().first().form, QString("hex(7)"));
        QVERIFY(p.d.Modified());

        // A malformed file ends the new project with its error; what came before stays.
        QVERIFY(RegistryTest::writeFile(
            file, regFile("[HKEY_CURRENT_USER\\Kept]\n\"v\"=\"1\"\n\"bad\"=bad", false)));
        try {
            p.d.NewProject(answers, true);
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), file + QString::fromUtf8(" 第 5 行：Invalid Value"));
        }
        // The Wizard rows are gone, so the second NewProject started from fresh tables. The key
        // and value read before the bad line remain.
        QCOMPARE(dump(p.d), (QStringList{HKCU + "\\Kept", HKCU + "\\Kept|v|5|1"}));
        p.d.SetImporter(nullptr);
    }
};

QTEST_GUILESS_MAIN(TstRegFileImport)
#include "tst_regfileimport.moc"
