// The setup runtime's commands, host side: COMMAND records as plan items, the stages, the files
// of the commands before installation, text processing of a file's bytes in its encoding, and
// the install-log line of a before-uninstall command.
#include "commandplan.h"
#include "u16text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

// Tests how setup commands are planned and run on the host side: COMMAND records are built from
// key/value fields and passed through a fresh TInstallPlanner with code page 936, and each test
// checks the targets, arguments, flags and errors that come back. Other cases cover parsing and
// applying replacement pairs, rewriting a file's bytes with GBK callbacks or the encoding a byte
// order mark picks, and the rule for which stage and action fail the install. They also cover
// TCommandSchedule, which links FILE records to their commands and keeps each stage in order, and
// the round trip of a command through install-log fields. The helpers keep no state between tests,
// and the metatype declaration lets TTextProcessing serve as a QTest data column.
Q_DECLARE_METATYPE(TTextProcessing)

namespace {

using U16Text::decodeUtf8;
using U16Text::q;
using U16Text::u;

// Fields keep the order given, and duplicate keys are all kept; each key and value is converted to
// std::string as is.
TContainerRecord record(TRecordKind kind, const QList<QPair<QByteArray, QByteArray>>& fields) {
    TContainerRecord r;
    r.kind = kind;
    for (const auto& [key, value] : fields)
        r.fields.push_back({key.toStdString(), value.toStdString()});
    return r;
}

// The defaults are empty PARAMS, URL and HIDDEN "False", and id 7, which is the id the refusal
// messages below expect ("command 7: ..."). PACKAGE_ID is fixed at 1, the only package the
// planner's header lists.
TContainerRecord command(const QByteArray& target, int type, int stage,
                         const QByteArray& params = {}, const QByteArray& url = "False",
                         const QByteArray& hidden = "False", int id = 7) {
    return record(TRecordKind::Command, {{"OBJECT_TYPE", "COMMAND"},
                                         {"PACKAGE_ID", "1"},
                                         {"ID", QByteArray::number(id)},
                                         {"TARGET", target},
                                         {"TYPE", QByteArray::number(type)},
                                         {"EXECUTE_TYPE", QByteArray::number(stage)},
                                         {"PARAMS", params},
                                         {"HIDDEN", hidden},
                                         {"URL", url}});
}

// One default package "Main", product "Hello World", and three folders. <TEMP> is set with a
// trailing backslash, yet the tests expect "C:\\Temp\\sub\\setup.exe" with a single separator and
// a "<TEMP>" value of "C:\\Temp".
TInstallPlanner planner() {
    TContainerHeader h;
    h.packageList = "ID=1\tPARENT_ID=0\tNAME=Main\tDEFAULT=True\r\n";
    h.summary = "ProductName=Hello World\r\n";
    TInstallPlanner p(h, decodeUtf8);
    p.SetFolder(u"<INSTALL>", u"D:\\Apps\\Hello");
    p.SetFolder(u"<TEMP>", u"C:\\Temp\\");
    p.SetFolder(u"<SYSTEM>", u"C:\\Windows\\System32");
    return p;
}

// An absent result, meaning a command that was left out, becomes a TPlanError here, so callers
// only ever get a plan. Each call uses a fresh planner.
TPlanCommand plan(const TContainerRecord& r) {
    const std::optional<TPlanCommand> c = PlanCommand(planner(), r, 936);
    if (!c)
        throw TPlanError{"no command"};
    return *c;
}

// The setup's code page as the runtime uses it: decoding, and encoding that fails for a
// character the code page has no place for.
std::u16string decodeGbk(std::string_view bytes) {
    QStringDecoder decoder("GBK");
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return text.toStdU16String();
}

bool encodeGbk(std::u16string_view text, std::string& out) {
    QStringEncoder encoder("GBK");
    const QString s = QString::fromStdU16String(std::u16string(text));
    const QByteArray bytes = encoder.encode(s);
    out = bytes.toStdString();
    // Success needs both no encoder error and a decode of the produced bytes that gives back the
    // same text. A character GBK cannot hold therefore reports false even when the encoder emitted
    // bytes, and out is written in either case.
    return !encoder.hasError() && QString::fromStdU16String(decodeGbk(out)) == s;
}

// Builds fixtures with no error check, so it is only used for text that GBK holds.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Writes each UTF-16 code unit as two bytes, high byte first when bigEndian: '<' (0x003C) gives 00
// 3C big-endian and 3C 00 little-endian. No byte order mark is added; callers prepend one.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Order, duplicate names and empty names are kept as given, and the replacement tests depend on
// all three.
std::vector<TTextReplacement> pairs(const QList<QPair<QString, QString>>& list) {
    std::vector<TTextReplacement> out;
    for (const auto& [name, value] : list)
        out.push_back({u(name), u(value)});
    return out;
}

} // namespace

class TestCommandPlan : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the raw TARGET, TYPE, EXECUTE_TYPE, PARAMS, URL and HIDDEN fields and the
    // expected target, arguments and URL flag. The TYPE and EXECUTE_TYPE numbers are compared
    // directly with the action and stage enum values.
    void plansCommands_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("hidden");
        QTest::addColumn<QString>("plannedTarget");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("isUrl");
        // Folder macros and <PRODUCT_NAME> in PARAMS are expanded, and the quotes stay as written.
        QTest::newRow("execute after copying, macros in the arguments")
            << QByteArray("<INSTALL>\\bin\\tool.exe") << 1 << 0
            << QByteArray("/dir \"<INSTALL>\" <PRODUCT_NAME>") << QByteArray("False")
            << QByteArray("True") << "D:\\Apps\\Hello\\bin\\tool.exe"
            << "/dir \"D:\\Apps\\Hello\" Hello World" << false;
        // With URL "True", macros in the URL target are expanded as well, and the arguments stay
        // empty.
        QTest::newRow("open a URL")
            << QByteArray("https://example.com/<PRODUCT_NAME>") << 0 << 2 << QByteArray()
            << QByteArray("True") << QByteArray("False") << "https://example.com/Hello World"
            << "" << true;
        QTest::newRow("delete before uninstall")
            << QByteArray("<INSTALL>\\cache.dat") << 2 << 3 << QByteArray() << QByteArray("False")
            << QByteArray("False") << "D:\\Apps\\Hello\\cache.dat"
            << "" << false;
        QTest::newRow("register after installation")
            << QByteArray("<SYSTEM>\\x.ocx") << 3 << 2 << QByteArray() << QByteArray("False")
            << QByteArray("False") << "C:\\Windows\\System32\\x.ocx"
            << "" << false;
        // "<TEMP>" plus "\\sub" joins into a single backslash even though the folder value ends
        // with one.
        QTest::newRow("before installation, in the temporary folder")
            << QByteArray("<TEMP>\\sub\\setup.exe") << 1 << 1 << QByteArray("-q")
            << QByteArray("False") << QByteArray("True") << "C:\\Temp\\sub\\setup.exe"
            << "-q" << false;
    }

    void plansCommands() {
        QFETCH(QByteArray, target);
        QFETCH(int, type);
        QFETCH(int, stage);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, hidden);
        // Id 42 replaces the default 7, which shows that the ID field is actually read. None of
        // these plans carries replacements or a file yet.
        const TPlanCommand c = plan(command(target, type, stage, params, url, hidden, 42));
        QCOMPARE(c.id, 42);
        QCOMPARE(c.packageId, 1);
        QCOMPARE(int(c.action), type);
        QCOMPARE(int(c.stage), stage);
        QTEST(q(c.target), "plannedTarget");
        QTEST(q(c.arguments), "arguments");
        QTEST(c.url, "isUrl");
        QCOMPARE(c.hidden, hidden == "True");
        QCOMPARE(c.codePage, 936u);
        QVERIFY(c.replacements.empty());
        QVERIFY(!c.hasFile);
    }

    // A URL command whose URL is empty has the target "\": nothing to run.
    void leavesOutCommandsWithoutTarget() {
        QVERIFY(!PlanCommand(planner(), command("\\", 0, 0), 936));
        // An empty TARGET is also left out (no value returned, no throw), unlike an unknown
        // folder, which throws.
        QVERIFY(!PlanCommand(planner(), command("", 1, 2), 936));
    }

    // Each message is matched as a prefix of the error text. PARAMS is only parsed for TYPE 4, as
    // the last two rows show.
    void refusesCommandsItCannotRun_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown action")
            << QByteArray("<INSTALL>\\a") << 5 << 0 << QByteArray() << "command 7: unknown TYPE=5";
        QTest::newRow("unknown stage") << QByteArray("<INSTALL>\\a") << 0 << 4 << QByteArray()
                                       << "command 7: unknown EXECUTE_TYPE=4";
        QTest::newRow("unknown folder")
            << QByteArray("<NOPE>\\a.exe") << 1 << 0 << QByteArray() << "unknown folder <NOPE>";
        // In "A=1|B" the first pair is fine and the second has no '='; the message quotes the bad
        // piece.
        QTest::newRow("pair without =") << QByteArray("<INSTALL>\\a.ini") << 4 << 0
                                        << QByteArray("A=1|B") << "text processing: \"B\"";
        // " =1" has a blank name once trimmed, and the message quotes the piece without its
        // leading blank.
        QTest::newRow("pair without name") << QByteArray("<INSTALL>\\a.ini") << 4 << 0
                                           << QByteArray(" =1") << "text processing: \"=1\"";
    }

    void refusesCommandsItCannotRun() {
        QFETCH(QByteArray, target);
        QFETCH(int, type);
        QFETCH(int, stage);
        QFETCH(QByteArray, params);
        QFETCH(QString, message);
        try {
            PlanCommand(planner(), command(target, type, stage, params), 936);
            // Reached when PlanCommand returns without throwing, whether or not it planned
            // anything.
            QFAIL("no error");
        } catch (const TPlanError& e) {
            QVERIFY2(QString::fromStdString(e.message).startsWith(message), e.message.c_str());
        }
    }

    // Names as written (a macro name in PARAMS is not expanded), values expanded; then every
    // folder macro and the product name.
    void plansTextProcessing() {
        const TPlanCommand c =
            plan(command("<INSTALL>\\app.ini", 4, 0,
                         "%DB%=<INSTALL>\\data | <INSTALL>=mine|GREETING=Hi <PRODUCT_NAME>"));
        QCOMPARE(c.action, TCommandAction::ProcessText);
        QCOMPARE(q(c.target), QString("D:\\Apps\\Hello\\app.ini"));
        QVERIFY(c.arguments.empty());
        // The user's pairs come first, in PARAMS order, followed by the folders and the product
        // name in the order listed. Because ReplaceText takes the first of equal names, the user's
        // <INSTALL>=mine wins over the folder value.
        const std::vector<TTextReplacement> expected =
            pairs({{"%DB%", "D:\\Apps\\Hello\\data"},
                   {"<INSTALL>", "mine"},
                   {"GREETING", "Hi Hello World"},
                   {"<INSTALL>", "D:\\Apps\\Hello"},
                   {"<SYSTEM>", "C:\\Windows\\System32"},
                   {"<TEMP>", "C:\\Temp"},
                   {"<UNINSTALL>", "D:\\Apps\\Hello\\Uninstall.exe"},
                   {"<PRODUCT_NAME>", "Hello World"}});
        // The sizes are checked first so the indexed loop cannot run past either vector.
        QCOMPARE(c.replacements.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(q(c.replacements[i].name), q(expected[i].name));
            QCOMPARE(q(c.replacements[i].value), q(expected[i].value));
        }
    }

    // The rows fix the trimming rule: blanks around a pair and before '=' are dropped, but a blank
    // right after '=' stays (" 1"). Only the first '=' splits name from value, empty pieces
    // between '|' are skipped, and any non-blank name is accepted.
    void parsesReplacementPairs_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("expected"); // name, value, name, value, ...
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("two") << "A=1|B=2" << QStringList{"A", "1", "B", "2"};
        QTest::newRow("blanks around pairs and names")
            << " A = 1 |B=2 " << QStringList{"A", " 1", "B", "2"};
        QTest::newRow("= in the value") << "CONN=a=b;c=d" << QStringList{"CONN", "a=b;c=d"};
        QTest::newRow("empty pairs") << "||A=|" << QStringList{"A", ""};
        QTest::newRow("any name") << "<MY DIR>=x|$v$=y" << QStringList{"<MY DIR>", "x", "$v$", "y"};
    }

    void parsesReplacementPairs() {
        QFETCH(QString, params);
        QFETCH(QStringList, expected);
        QStringList got;
        // The parse is raw: no macro expansion happens here, unlike in PlanCommand.
        for (const TTextReplacement& r : ParseReplacementPairs(u(params)))
            got << q(r.name) << q(r.value);
        QCOMPARE(got, expected);
    }

    // The rows run against the fixed list in replacesText. At each position the longest matching
    // name wins ("ABC AB A" gives "long two one"), and the first of equal names wins ("X" gives
    // "first"). The empty name never matches, replaced text is not scanned again ("<LOOP>" ends as
    // "<INSTALL>", not "C:\\A"), and matching is case-sensitive.
    void replacesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing") << "plain text"
                                 << "plain text" << false;
        QTest::newRow("macro") << "dir=<INSTALL>\r\n"
                               << "dir=C:\\A\r\n"
                               << true;
        QTest::newRow("every occurrence") << "<INSTALL>;<INSTALL>"
                                          << "C:\\A;C:\\A" << true;
        QTest::newRow("longest name wins") << "ABC AB A"
                                           << "long two one" << true;
        QTest::newRow("first of equal names") << "X"
                                              << "first" << true;
        QTest::newRow("no second pass") << "<LOOP>"
                                        << "<INSTALL>" << true;
        QTest::newRow("unknown macro stays") << "<NOPE>"
                                             << "<NOPE>" << false;
        QTest::newRow("case matters") << "<install>"
                                      << "<install>" << false;
        // One match starts at the first character and another ends at the last.
        QTest::newRow("at both ends") << "A<INSTALL>"
                                      << "oneC:\\A" << true;
    }

    void replacesText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, changed);
        const std::vector<TTextReplacement> replacements = pairs({{"A", "one"},
                                                                  {"AB", "two"},
                                                                  {"ABC", "long"},
                                                                  {"X", "first"},
                                                                  {"X", "second"},
                                                                  {"", "never"},
                                                                  {"<LOOP>", "<INSTALL>"},
                                                                  {"<INSTALL>", "C:\\A"}});
        // didChange starts opposite to the expected value, so the check proves that ReplaceText
        // wrote the flag rather than left it alone.
        bool didChange = !changed;
        QCOMPARE(q(ReplaceText(u(text), replacements, &didChange)), expected);
        QCOMPARE(didChange, changed);
    }

    // The bytes of the file in its encoding: the setup's code page (GBK here), or the one its
    // byte order mark names; what is not replaced stays byte for byte.
    void processesText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TTextProcessing>("result");
        QTest::addColumn<QByteArray>("expected");
        // The same replacements as in processesText; after is the text every Changed row must
        // produce from before.
        const QString chinese = QString::fromUtf8("\xe6\x95\xb0\xe6\x8d\xae"); // 数据
        const QString before = chinese + "=<INSTALL>\r\nname=<PRODUCT_NAME>\r\ndb=%DB%\r\n";
        const QString after =
            chinese + "=C:\\" + chinese + "\r\nname=Hello " + chinese + "\r\ndb=vexor\r\n";
        QTest::newRow("code page") << gbk(before) << TTextProcessing::Changed << gbk(after);
        QTest::newRow("nothing to replace")
            << gbk(chinese + "=1\r\n") << TTextProcessing::Unchanged << QByteArray();
        QTest::newRow("empty file") << QByteArray() << TTextProcessing::Unchanged << QByteArray();
        // Per the row name, the trailing bytes are not text of GBK, so the result is NotText even
        // though a macro is present.
        QTest::newRow("not text of the code page")
            << QByteArray("a=<INSTALL>\x81\x20") << TTextProcessing::NotText << QByteArray();
        // The <EMOJI> value cannot be held in GBK, so encodeGbk fails and the result is
        // NotEncodable.
        QTest::newRow("replacement the code page cannot hold")
            << QByteArray("x=<EMOJI>") << TTextProcessing::NotEncodable << QByteArray();
        // With a UTF-8 mark the mark is kept in the output and the rest is read and written as
        // UTF-8.
        QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + before.toUtf8() << TTextProcessing::Changed
                                    << "\xEF\xBB\xBF" + after.toUtf8();
        // The same replacement that fails under GBK fits once the file is UTF-8.
        QTest::newRow("UTF-8 mark, an emoji fits")
            << QByteArray("\xEF\xBB\xBFx=<EMOJI>") << TTextProcessing::Changed
            << QByteArray("\xEF\xBB\xBFx=\xF0\x9F\x98\x80");
        // After the mark, bytes that are not valid UTF-8 give NotText rather than a rewrite.
        QTest::newRow("UTF-8 mark, bytes that are not UTF-8")
            << QByteArray("\xEF\xBB\xBF<INSTALL>\xC0\xAF") << TTextProcessing::NotText
            << QByteArray();
        // The UTF-16 rows are built with utf16; FF FE marks little-endian and FE FF big-endian.
        QTest::newRow("UTF-16LE mark")
            << "\xFF\xFE" + utf16(before, false) << TTextProcessing::Changed
            << "\xFF\xFE" + utf16(after, false);
        QTest::newRow("UTF-16BE mark")
            << "\xFE\xFF" + utf16(before, true) << TTextProcessing::Changed
            << "\xFE\xFF" + utf16(after, true);
        // An odd byte count after the mark cannot be split into UTF-16 units, so the result is
        // NotText.
        QTest::newRow("UTF-16 of an odd length") << "\xFF\xFE" + utf16("<INSTALL>", false) + "x"
                                                 << TTextProcessing::NotText << QByteArray();
    }

    void processesText() {
        QFETCH(QByteArray, bytes);
        QFETCH(TTextProcessing, result);
        QFETCH(QByteArray, expected);
        const QString chinese = QString::fromUtf8("\xe6\x95\xb0\xe6\x8d\xae");
        const std::vector<TTextReplacement> replacements =
            pairs({{"%DB%", "vexor"},
                   {"<EMOJI>", QString::fromUtf8("\xF0\x9F\x98\x80")},
                   {"<INSTALL>", "C:\\" + chinese},
                   {"<PRODUCT_NAME>", "Hello " + chinese}});
        // out starts as "untouched" so the non-Changed branch can prove ProcessText left it as it
        // was.
        std::string out = "untouched";
        QCOMPARE(ProcessText(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             replacements, decodeGbk, encodeGbk, out),
                 result);
        if (result == TTextProcessing::Changed)
            QCOMPARE(QByteArray::fromStdString(out), expected);
        else
            QCOMPARE(out, std::string("untouched"));
    }

    // Windows decodes a byte that has no character in the code page to a stand-in, which then
    // encodes without complaint to other bytes: such a file is refused, not rewritten.
    void refusesBytesThatWouldNotComeBack() {
        // Each byte maps to the character of the same value, except 0x81, which maps to '?'.
        const auto decode = [](std::string_view bytes) {
            std::u16string text;
            for (char c : bytes)
                text += c == '\x81' ? u'?' : char16_t(static_cast<unsigned char>(c));
            return text;
        };
        // The reverse mapping accepts characters up to 0xFF, so '?' encodes as 0x3F and not as the
        // original 0x81.
        const auto encode = [](std::u16string_view text, std::string& out) {
            out.clear();
            for (char16_t c : text) {
                if (c > 0xFF)
                    return false;
                out += char(c);
            }
            return true;
        };
        const std::vector<TTextReplacement> replacements = pairs({{"<INSTALL>", "C:\\A"}});
        std::string out;
        // "dir=<INSTALL>\x81" decodes to "dir=<INSTALL>?", and re-encoding would put 0x3F where
        // 0x81 was, so the file is refused.
        QCOMPARE(ProcessText("dir=<INSTALL>\x81", replacements, decode, encode, out),
                 TTextProcessing::NotText);
        // 0xE9 decodes and encodes back to the same byte, so the rewrite goes ahead and keeps that
        // byte.
        QCOMPARE(ProcessText("dir=<INSTALL>\xE9", replacements, decode, encode, out),
                 TTextProcessing::Changed);
        QCOMPARE(out, std::string("dir=C:\\A\xE9"));
    }

    // Expected rule: only stages 0 and 1 (after copying, before installation) combined with
    // execute (1), register (3) or text (4) fail the install. For example, stage 1 with action 3
    // fails, stage 0 with delete (2) does not, and stage 2 with execute does not. The row names
    // come from the two arrays, indexed by enum value.
    void decidesWhatFailsTheInstall_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("fails");
        const char* const stages[] = {"after copying", "before installation", "after installation",
                                      "before uninstall"};
        const char* const actions[] = {"open", "execute", "delete", "register", "text"};
        for (int stage = 0; stage < 4; ++stage)
            for (int action = 0; action < 5; ++action)
                QTest::addRow("%s, %s", stages[stage], actions[action])
                    << stage << action << (stage <= 1 && (action == 1 || action >= 3));
    }

    void decidesWhatFailsTheInstall() {
        QFETCH(int, stage);
        QFETCH(int, action);
        // Only stage and action are set; every other field keeps its default.
        TPlanCommand c;
        c.stage = TCommandStage(stage);
        c.action = TCommandAction(action);
        QTEST(FailsTheInstall(c), "fails");
    }

    // Group 6: each command before installation is followed by the FILE record of the file it
    // runs, with the command's id; any other FILE record is an installed file.
    void findsTheFilesOfCommandsBeforeInstallation() {
        // These FILE records carry only OBJECT_TYPE and ID, and matching uses nothing else.
        const auto file = [](int id) {
            return record(TRecordKind::File,
                          {{"OBJECT_TYPE", "FILE"}, {"ID", QByteArray::number(id)}});
        };
        TCommandSchedule schedule;
        // An empty schedule owns no file.
        QVERIFY(!schedule.FileOwner(file(5)));
        TPlanCommand c = plan(command("<TEMP>\\a.exe", 1, 1, {}, "False", "False", 5));
        schedule.Add(c);
        // Id 6 matches no command, and a FOLDER record with a matching id is not taken as a file.
        QVERIFY(!schedule.FileOwner(file(6)));
        QVERIFY(!schedule.FileOwner(
            record(TRecordKind::Folder, {{"OBJECT_TYPE", "FOLDER"}, {"ID", "5"}})));
        // The result points into the schedule, so setting hasFile changes the stored command, and
        // after that the same id no longer matches.
        TPlanCommand* owner = schedule.FileOwner(file(5));
        QVERIFY(owner);
        QCOMPARE(owner->id, 5);
        owner->hasFile = true;
        QVERIFY(!schedule.FileOwner(file(5))); // its file came already

        // A command that is not installed still owns its file (which is then skipped).
        c = plan(command("<TEMP>\\b.exe", 1, 1, {}, "False", "False", 8));
        // plan returns a fresh command, which is then marked not chosen before it is added.
        c.chosen = false;
        schedule.Add(c);
        owner = schedule.FileOwner(file(8));
        QVERIFY(owner && !owner->chosen);

        // URL commands and the commands of the other stages have no file of their own.
        schedule.Add(plan(command("http://x.org", 0, 1, {}, "True", "False", 9)));
        QVERIFY(!schedule.FileOwner(file(9)));
        schedule.Add(plan(command("<INSTALL>\\a.exe", 1, 0, {}, "False", "False", 10)));
        QVERIFY(!schedule.FileOwner(file(10)));
    }

    // Each stage in stream order (the container lists commands by package, stage and
    // sequence); commands of packages not installed are left out.
    void ordersTheStages() {
        TCommandSchedule schedule;
        // Each tuple is id, stage and chosen. Stage 0 receives 2, 5 and 7, but 5 is not chosen,
        // giving {2, 7}. Stage 2 receives 3, 9 and 10 with 9 left out, giving {3, 10}.
        const QList<std::tuple<int, int, bool>> commands = {
            {1, 1, true}, {2, 0, true}, {3, 2, true}, {4, 3, true},  {5, 0, false},
            {6, 1, true}, {7, 0, true}, {8, 3, true}, {9, 2, false}, {10, 2, true}};
        for (const auto& [id, stage, chosen] : commands) {
            TPlanCommand c = plan(command("<INSTALL>\\a.exe", 1, stage, {}, "False", "False", id));
            c.chosen = chosen;
            schedule.Add(c);
        }
        const auto ids = [&](TCommandStage stage) {
            QList<int> out;
            for (const TPlanCommand& c : schedule.Stage(stage))
                out << c.id;
            return out;
        };
        QCOMPARE(ids(TCommandStage::BeforeInstall), QList<int>({1, 6}));
        QCOMPARE(ids(TCommandStage::AfterCopying), QList<int>({2, 7}));
        QCOMPARE(ids(TCommandStage::AfterInstall), QList<int>({3, 10}));
        QCOMPARE(ids(TCommandStage::BeforeUninstall), QList<int>({4, 8}));
    }

    // A line holds stage, action, flags (HIDDEN, URL, both joined by a comma in that order, or
    // empty), code page, target, arguments, then one "name=value" field per replacement. In the
    // text-processing row an '=' inside a value stays ("%E%=x=y") and an empty value gives "N=".
    void keepsCommandsInTheInstallLog_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("url");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("replacements");
        QTest::addColumn<QString>("line");
        QTest::newRow("execute") << 1 << true << false << "C:\\A\\tool.exe"
                                 << "/x \"C:\\A B\"" << QStringList()
                                 << "3\t1\tHIDDEN\t936\tC:\\A\\tool.exe\t/x \"C:\\A B\"";
        QTest::newRow("open a URL")
            << 0 << false << true << "https://example.com/?a=b"
            << "" << QStringList() << "3\t0\tURL\t936\thttps://example.com/?a=b\t";
        QTest::newRow("both flags")
            << 0 << true << true << "www.example.com"
            << "" << QStringList() << "3\t0\tHIDDEN,URL\t936\twww.example.com\t";
        QTest::newRow("text processing")
            << 4 << false << false << QString::fromUtf8("C:\\\xe6\x95\xb0\\a.ini") << ""
            << QStringList{"<INSTALL>", QString::fromUtf8("C:\\\xe6\x95\xb0"), "%E%", "x=y", "N",
                           ""}
            << QString::fromUtf8(
                   "3\t4\t\t936\tC:\\\xe6\x95\xb0\\a.ini\t\t<INSTALL>=C:\\\xe6\x95\xb0"
                   "\t%E%=x=y\tN=");
    }

    void keepsCommandsInTheInstallLog() {
        QFETCH(int, action);
        QFETCH(bool, hidden);
        QFETCH(bool, url);
        QFETCH(QString, target);
        QFETCH(QString, arguments);
        QFETCH(QStringList, replacements);
        QFETCH(QString, line);
        TPlanCommand c;
        c.stage = TCommandStage::BeforeUninstall;
        c.action = TCommandAction(action);
        c.hidden = hidden;
        c.url = url;
        c.codePage = 936;
        c.target = u(target);
        c.arguments = u(arguments);
        // The list is flat, name then value; a trailing odd entry would be ignored.
        for (qsizetype i = 0; i + 1 < replacements.size(); i += 2)
            c.replacements.push_back({u(replacements[i]), u(replacements[i + 1])});
        // The fields are compared joined with TAB, and parsing them back must give a command equal
        // to c.
        const std::vector<std::string> fields = CommandLogFields(c);
        QStringList joined;
        for (const std::string& f : fields)
            joined << QString::fromStdString(f);
        QCOMPARE(joined.join('\t'), line);
        const std::optional<TPlanCommand> back = CommandFromLogFields(fields);
        QVERIFY(back);
        QVERIFY(*back == c);
    }

    // A line with a TAB in a text would fall apart: the TAB becomes a blank.
    void keepsLogFieldsOnOneLine() {
        TPlanCommand c;
        c.stage = TCommandStage::BeforeUninstall;
        c.action = TCommandAction::Execute;
        c.target = u"C:\\a.exe";
        c.arguments = u"a\tb\r\nc";
        const std::vector<std::string> fields = CommandLogFields(c);
        QCOMPARE(fields.size(), std::size_t(6));
        // TAB, CR and LF each become one blank, so "a\tb\r\nc" becomes "a b  c". There are six
        // fields because this command has no replacements.
        QCOMPARE(QString::fromStdString(fields[5]), QString("a b  c"));
    }

    // Each row breaks exactly one rule: fewer than six fields, stage 4, an action that is not a
    // number or is above 4, code page 70000, an empty target, or a replacement field without '='
    // or without a name.
    void refusesBrokenLogLines_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("too few") << QStringList{"3", "1", "", "936", "C:\\a.exe"};
        QTest::newRow("stage out of range") << QStringList{"4", "1", "", "936", "C:\\a.exe", ""};
        QTest::newRow("action not a number") << QStringList{"3", "x", "", "936", "C:\\a.exe", ""};
        QTest::newRow("action out of range") << QStringList{"3", "5", "", "936", "C:\\a.exe", ""};
        QTest::newRow("code page out of range")
            << QStringList{"3", "1", "", "70000", "C:\\a.exe", ""};
        QTest::newRow("no target") << QStringList{"3", "1", "", "936", "", ""};
        QTest::newRow("replacement without =")
            << QStringList{"3", "4", "", "936", "C:\\a.ini", "", "<INSTALL>"};
        QTest::newRow("replacement without name")
            << QStringList{"3", "4", "", "936", "C:\\a.ini", "", "=x"};
    }

    void refusesBrokenLogLines() {
        QFETCH(QStringList, fields);
        std::vector<std::string> raw;
        for (const QString& f : fields)
            raw.push_back(f.toStdString());
        QVERIFY(!CommandFromLogFields(raw));
        // Not UTF-8.
        QVERIFY(!CommandFromLogFields({"3", "1", "", "936", "C:\\\xff.exe", ""}));
    }

    // According to the rows, any key under HKEY_CLASSES_ROOT counts. Under the machine and user
    // roots a key counts when it is Software\\Classes or below, in any letter case and with an
    // optional leading backslash. "ClassesExtra" does not count, and neither does HKEY_USERS.
    void recognisesFileTypeKeys_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fileTypes");
        QTest::newRow("classes root") << "HKEY_CLASSES_ROOT"
                                      << ".vxr" << true;
        QTest::newRow("a type's verb") << "HKEY_CLASSES_ROOT"
                                       << "Vexor.Doc\\Shell\\open\\command" << true;
        QTest::newRow("machine classes") << "HKEY_LOCAL_MACHINE"
                                         << "SOFTWARE\\Classes\\.vxr" << true;
        QTest::newRow("user classes") << "HKEY_CURRENT_USER"
                                      << "Software\\classes" << true;
        QTest::newRow("leading slash") << "HKEY_CURRENT_USER"
                                       << "\\Software\\Classes\\x" << true;
        QTest::newRow("other key") << "HKEY_CURRENT_USER"
                                   << "Software\\Vexor" << false;
        QTest::newRow("similar name") << "HKEY_LOCAL_MACHINE"
                                      << "Software\\ClassesExtra\\x" << false;
        QTest::newRow("users root") << "HKEY_USERS"
                                    << "Software\\Classes" << false;
    }

    void recognisesFileTypeKeys() {
        QFETCH(QString, root);
        QFETCH(QString, key);
        // The root is passed as a std::string and the key as UTF-16 text.
        QTEST(IsFileTypeKey(root.toStdString(), u(key)), "fileTypes");
    }
};

// Runs without a GUI. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestCommandPlan)
#include "tst_commandplan.moc"
