// The setup runtime's install plan: packages chosen, paths resolved, record options, the
// command line.
#include "installplan.h"
#include "readertestutil.h"
#include "setupoptions.h"
#include "u16text.h"

#include <QtTest>

namespace {

using U16Text::decodeUtf8;
using U16Text::q;

// Builds a container record of the given kind for the planner. The fields keep their given order
// and are copied into std::string pairs, so a test can pass keys in exactly the case a container
// stores them.
TContainerRecord record(TRecordKind kind, const QList<QPair<QByteArray, QByteArray>>& fields) {
    TContainerRecord r;
    r.kind = kind;
    for (const auto& [key, value] : fields)
        r.fields.push_back({key.toStdString(), value.toStdString()});
    return r;
}

// Shared fixture. The package list is tab-separated KEY=VALUE entries, one package per CRLF line.
// The summary is CRLF-separated KEY=VALUE lines, and its InstallPath ends in a backslash and
// starts with the <PROGRAM_FILES> macro, which the planner must resolve.
TContainerHeader header() {
    TContainerHeader h;
    // Default package, a chosen child, an unchosen child with a chosen grandchild, and a
    // package whose parent comes later.
    h.packageList = "ID=1\tPARENT_ID=0\tNAME=Main\tLANGUAGE=\tVISIBLE=False\tDEFAULT=True\t"
                    "CUSTOMIZABLE=False\r\n"
                    "ID=10\tPARENT_ID=1\tNAME=Docs\tLANGUAGE=\tVISIBLE=True\tDEFAULT=True\t"
                    "CUSTOMIZABLE=True\r\n"
                    "ID=11\tPARENT_ID=1\tNAME=Extra\tLANGUAGE=\tVISIBLE=True\tDEFAULT=False\t"
                    "CUSTOMIZABLE=True\r\n"
                    "ID=12\tPARENT_ID=11\tNAME=Extra docs\tLANGUAGE=\tVISIBLE=True\t"
                    "DEFAULT=True\tCUSTOMIZABLE=True\r\n"
                    "ID=13\tPARENT_ID=14\tNAME=Early\tDEFAULT=True\r\n"
                    "ID=14\tPARENT_ID=0\tNAME=Late\tDEFAULT=True\r\n";
    // ProductName feeds both <PRODUCT_NAME> expansion and the fallback install folder.
    h.summary = "ProductName=Hello World\r\nInstallPath=<PROGRAM_FILES>\\Hello\\\r\n"
                "RunBeforeInstall=0\r\n";
    return h;
}

// Returns a planner with three folder macros bound. <PROGRAM_FILES> is bound with a trailing
// backslash and <INSTALL> without one, so expansions show that separators are neither doubled nor
// lost. Each call builds a fresh planner, so choices made with Choose do not carry into other
// tests.
TInstallPlanner planner() {
    TInstallPlanner p(header(), decodeUtf8);
    p.SetFolder(u"<PROGRAM_FILES>", u"C:\\Program Files\\");
    p.SetFolder(u"<PROGRAMS>", u"C:\\Users\\u\\Start Menu\\Programs");
    p.SetFolder(u"<INSTALL>", u"D:\\Apps\\Hello World");
    return p;
}

} // namespace

// Qt Test class: each private slot is a test, and a slot named X_data supplies the rows that X
// reads with QFETCH.
class TestInstallPlan : public QObject {
    Q_OBJECT

private slots:
    // Expected default selection per id, traced through header(). 1 is a top-level default. 10 is
    // its default child. 11 has DEFAULT=False. 12 is a default, but its parent 11 is unchosen, so
    // it drops out. 13 names parent 14, which is listed after it, and is not chosen. 14 is a
    // top-level default. Id 0 means no package and counts as chosen, while 99, an id absent from
    // the list, does not.
    void choosesTheDefaultPackages_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("default package") << 1 << true;
        QTest::newRow("default child") << 10 << true;
        QTest::newRow("child not by default") << 11 << false;
        QTest::newRow("default child of an unchosen package") << 12 << false;
        QTest::newRow("parent listed later") << 13 << false;
        QTest::newRow("top level") << 14 << true;
        QTest::newRow("no package") << 0 << true;
        QTest::newRow("unknown package") << 99 << false;
    }

    // A fresh planner per row, so every row sees only the defaults.
    void choosesTheDefaultPackages() {
        QFETCH(int, id);
        QFETCH(bool, chosen);
        QCOMPARE(planner().IsChosen(id), chosen);
    }

    // packages[1] is the second line of the list, so parsing keeps file order. The lines for 13
    // and 14 lack VISIBLE, LANGUAGE and CUSTOMIZABLE, yet they still count, giving six entries.
    void readsThePackageList() {
        const auto packages = ParsePackageList(header().packageList);
        QCOMPARE(packages.size(), std::size_t(6));
        QCOMPARE(packages[1].id, 10);
        QCOMPARE(packages[1].parentId, 1);
        QCOMPARE(QString::fromStdString(packages[1].name), QString("Docs"));
        QVERIFY(packages[1].visible && packages[1].customizable && packages[1].byDefault);
        QVERIFY(!packages[0].visible);
        // A line without '=' and a line without an ID both yield no package. The result is an
        // empty list rather than an error.
        QVERIFY(ParsePackageList("garbage\r\nNAME=x\r\n").empty());
    }

    // The packages page: only visible, customizable packages follow the user's choice; a child
    // follows its parent out.
    void followsTheUsersChoice_data() {
        // Each row gives the ids the user ticks and the expected chosen ids in list order. With
        // nothing ticked, 10 loses its default because it is customizable. 1 (hidden, not
        // customizable) keeps its default, and so does 14, which has no VISIBLE or CUSTOMIZABLE
        // keys.
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<QList<int>>("chosen");
        QTest::newRow("nothing asked") << QList<int>{} << QList<int>{1, 14};
        QTest::newRow("extra and its child") << QList<int>{11, 12} << QList<int>{1, 11, 12, 14};
        // 12 is ticked but its parent 11 is not, so 12 is left out along with it.
        QTest::newRow("child without its parent") << QList<int>{10, 12} << QList<int>{1, 10, 14};
        // 13 has no VISIBLE or CUSTOMIZABLE keys, so ticking it changes nothing and it keeps its
        // default of not chosen.
        QTest::newRow("hidden or fixed packages keep their default")
            << QList<int>{10, 13} << QList<int>{1, 10, 14};
    }

    void followsTheUsersChoice() {
        QFETCH(QList<int>, wanted);
        QFETCH(QList<int>, chosen);
        TInstallPlanner p = planner();
        // Choose takes a std::vector<int>, so the QList is copied across by iterator range.
        p.Choose(std::vector<int>(wanted.begin(), wanted.end()));
        QList<int> got;
        // Packages() is walked in order, which keeps got comparable with the ordered expected
        // lists.
        for (const TPlanPackage& package : p.Packages())
            if (package.chosen)
                got << package.id;
        QCOMPARE(got, chosen);
    }

    // <PROGRAM_FILES> is bound here without a trailing backslash. The summary's
    // "<PROGRAM_FILES>\Hello\" must come out as "C:\Program Files\Hello", with its trailing
    // backslash dropped.
    void findsTheInstallationFolder() {
        TInstallPlanner p(header(), decodeUtf8);
        p.SetFolder(u"<PROGRAM_FILES>", u"C:\\Program Files");
        QCOMPARE(q(p.DefaultInstallFolder()), QString("C:\\Program Files\\Hello"));
        // Without InstallPath in the summary, the folder falls back to
        // <PROGRAM_FILES>\ProductName: "C:\PF" and "Hi" give "C:\PF\Hi".
        TContainerHeader bare = header();
        bare.summary = "ProductName=Hi";
        TInstallPlanner fallback(bare, decodeUtf8);
        fallback.SetFolder(u"<PROGRAM_FILES>", u"C:\\PF");
        QCOMPARE(q(fallback.DefaultInstallFolder()), QString("C:\\PF\\Hi"));
    }

    // Rows run against planner(). In "trailing slash dropped", the bound "C:\Program Files\"
    // followed by "\x" yields a single separator. <UNINSTALL> is never bound with SetFolder, yet
    // it expands to Uninstall.exe inside the install folder. <PRODUCT_NAME> comes from the
    // summary. Unknown macros, lower-case names and a '<' with no closing '>' are left as written.
    void expandsMacros_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("install") << "<INSTALL>\\a.txt"
                                 << "D:\\Apps\\Hello World\\a.txt";
        QTest::newRow("trailing slash dropped") << "<PROGRAM_FILES>\\x"
                                                << "C:\\Program Files\\x";
        QTest::newRow("uninstaller") << "<UNINSTALL>"
                                     << "D:\\Apps\\Hello World\\Uninstall.exe";
        QTest::newRow("product name") << "<PRODUCT_NAME> 1"
                                      << "Hello World 1";
        QTest::newRow("two macros") << "<INSTALL>;<PROGRAMS>"
                                    << "D:\\Apps\\Hello World;C:\\Users\\u\\Start Menu\\Programs";
        QTest::newRow("unknown stays") << "<NOPE>\\x"
                                       << "<NOPE>\\x";
        QTest::newRow("case matters") << "<install>"
                                      << "<install>";
        QTest::newRow("lone bracket") << "a<b"
                                      << "a<b";
    }

    void expandsMacros() {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        // Expand works on UTF-16 text; q turns the result back into a QString for the comparison.
        QCOMPARE(q(planner().Expand(text.toStdU16String())), expanded);
    }

    // OPTION "2" maps to TFolderUninstall::WithContent, and the trailing backslash of FOLDER is
    // removed after expansion. The flag keys of folder records are mixed case (ReadOnly, Hidden),
    // unlike the upper-case keys of file records.
    void plansFolders() {
        const TPlanFolder f =
            planner().Folder(record(TRecordKind::Folder, {{"OBJECT_TYPE", "FOLDER"},
                                                          {"PACKAGE_ID", "10"},
                                                          {"ID", "7"},
                                                          {"FOLDER", "<INSTALL>\\docs\\"},
                                                          {"OPTION", "2"},
                                                          {"ReadOnly", "True"},
                                                          {"Hidden", "False"}}));
        QCOMPARE(f.id, 7);
        QCOMPARE(f.packageId, 10);
        QCOMPARE(q(f.path), QString("D:\\Apps\\Hello World\\docs"));
        QCOMPARE(f.option, TFolderUninstall::WithContent);
        QVERIFY(f.readOnly);
        QVERIFY(!f.hidden);
    }

    // REPLACE_OPTION digits 0, 1 and 2 map to ask-when-newer, never and always; any other text
    // falls back to asking. The enum travels as int so it fits a QTest column.
    void plansFiles_data() {
        QTest::addColumn<QByteArray>("replace");
        QTest::addColumn<int>("expected");
        QTest::newRow("ask") << QByteArray("0") << int(TReplaceOption::AskWhenNewer);
        QTest::newRow("never") << QByteArray("1") << int(TReplaceOption::Never);
        QTest::newRow("always") << QByteArray("2") << int(TReplaceOption::Always);
        QTest::newRow("unknown asks") << QByteArray("x") << int(TReplaceOption::AskWhenNewer);
    }

    // The destination holds non-ASCII UTF-8 bytes, so the path check also covers decoding through
    // decodeUtf8. VISIBLE=False must give hidden, REGISTER=True sets registerServer, and
    // UNINSTALL=False clears uninstall. FILE_AGE is kept unchanged as dosTime.
    void plansFiles() {
        QFETCH(QByteArray, replace);
        QFETCH(int, expected);
        const TPlanFile f = planner().File(
            record(TRecordKind::File, {{"OBJECT_TYPE", "FILE"},
                                       {"PACKAGE_ID", "1"},
                                       {"ID", "9"},
                                       {"DESTINATION", "<INSTALL>\\\xe8\xaf\xb4\xe6\x98\x8e.txt"},
                                       {"VISIBLE", "False"},
                                       {"READONLY", "True"},
                                       {"UNINSTALL", "False"},
                                       {"REGISTER", "True"},
                                       {"REPLACE_OPTION", replace},
                                       {"FILE_AGE", "1569754598"}}));
        QCOMPARE(q(f.path),
                 QString::fromUtf8("D:\\Apps\\Hello World\\\xe8\xaf\xb4\xe6\x98\x8e.txt"));
        QVERIFY(f.hidden && f.readOnly && !f.uninstall && f.registerServer);
        QCOMPARE(int(f.replace), expected);
        QVERIFY(f.dosTime.has_value());
        QCOMPARE(*f.dosTime, 1569754598u);
    }

    // FILE_AGE "-1" leaves dosTime empty. UNINSTALL is absent, yet uninstall is true, so files are
    // removed on uninstall unless told otherwise.
    void fileWithoutAgeKeepsNoTime() {
        const TPlanFile f =
            planner().File(record(TRecordKind::File, {{"OBJECT_TYPE", "FILE"},
                                                      {"DESTINATION", "<INSTALL>\\a"},
                                                      {"FILE_AGE", "-1"},
                                                      {"VISIBLE", "True"}}));
        QVERIFY(!f.dosTime);
        QVERIFY(!f.hidden && f.uninstall);
    }

    // Each row expects File to throw TPlanError with a message starting with the given text. A
    // macro with no bound folder is named in the message. A path with no leading macro, and an
    // empty one, both give "no destination".
    void refusesPathsItCannotResolve_data() {
        QTest::addColumn<QByteArray>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown macro") << QByteArray("<FONTS>\\a.ttf") << "unknown folder <FONTS>";
        QTest::newRow("missing folder") << QByteArray("\\a.txt") << "no destination";
        QTest::newRow("empty") << QByteArray() << "no destination";
    }

    // QFAIL runs only when File returns instead of throwing. QVERIFY2 prints the whole message on
    // a mismatch, since only its prefix is compared.
    void refusesPathsItCannotResolve() {
        QFETCH(QByteArray, destination);
        QFETCH(QString, message);
        try {
            planner().File(
                record(TRecordKind::File, {{"OBJECT_TYPE", "FILE"}, {"DESTINATION", destination}}));
            QFAIL("no error");
        } catch (const TPlanError& e) {
            QVERIFY2(QString::fromStdString(e.message).startsWith(message), e.message.c_str());
        }
    }

    // The working folder is the target's own folder, here the bin directory of
    // "<INSTALL>\bin\hello.exe". ICON_FILE "<UNINSTALL>" resolves to the uninstaller, and PARAMS
    // expand macros too, so the arguments become "-x Hello World".
    void plansShortcuts() {
        const TPlanShortcut s = planner().Shortcut(
            record(TRecordKind::Shortcut, {{"OBJECT_TYPE", "SHORTCUT"},
                                           {"ID", "5"},
                                           {"PACKAGE_ID", "1"},
                                           {"TARGET", "<INSTALL>\\bin\\hello.exe"},
                                           {"FILE_NAME", "<PROGRAMS>\\Hello.lnk"},
                                           {"ICON_FILE", "<UNINSTALL>"},
                                           {"ICON_INDEX", "1"},
                                           {"PARAMS", "-x <PRODUCT_NAME>"}}));
        QVERIFY(!s.url);
        QCOMPARE(q(s.path), QString("C:\\Users\\u\\Start Menu\\Programs\\Hello.lnk"));
        QCOMPARE(q(s.target), QString("D:\\Apps\\Hello World\\bin\\hello.exe"));
        QCOMPARE(q(s.workingFolder), QString("D:\\Apps\\Hello World\\bin"));
        QCOMPARE(q(s.iconFile), QString("D:\\Apps\\Hello World\\Uninstall.exe"));
        QCOMPARE(s.iconIndex, 1);
        QCOMPARE(q(s.arguments), QString("-x Hello World"));
    }

    // A web target makes a URL shortcut. The .lnk extension of FILE_NAME becomes .url, the target
    // is kept as given, and there is no working folder. No PACKAGE_ID or ID is given, so a
    // shortcut can be planned without them.
    void urlShortcutsBecomeUrlFiles() {
        const TPlanShortcut s = planner().Shortcut(
            record(TRecordKind::Shortcut, {{"OBJECT_TYPE", "SHORTCUT"},
                                           {"TARGET", "https://example.com/a?b=c"},
                                           {"FILE_NAME", "<PROGRAMS>\\Site.lnk"}}));
        QVERIFY(s.url);
        QCOMPARE(q(s.path), QString("C:\\Users\\u\\Start Menu\\Programs\\Site.url"));
        QCOMPARE(q(s.target), QString("https://example.com/a?b=c"));
        QVERIFY(s.workingFolder.empty());
    }

    void tellsUrlsFromPaths_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("url");
        QTest::newRow("http") << "http://x.org" << true;
        QTest::newRow("mailto") << "MailTo:a@b.c" << true;
        QTest::newRow("www") << "www.example.com" << true;
        QTest::newRow("path") << "C:\\a\\b.exe" << false;
        QTest::newRow("drive letter is no scheme") << "C://a" << false;
        QTest::newRow("blank in scheme") << "a b://c" << false;
    }

    void tellsUrlsFromPaths() {
        QFETCH(QString, target);
        QFETCH(bool, url);
        QCOMPARE(IsUrlTarget(target.toStdU16String()), url);
    }

    // VALUES holds name=TYPE:data entries separated by the literal text "#13#10". ROOT is spelled
    // out in full, and KEY and the string data both expand macros. A STRING entry becomes
    // RegData::String and a BOOL entry becomes RegData::DWord.
    void plansRegistryKeys() {
        const TPlanRegistryKey k = planner().Registry(record(
            TRecordKind::Registry, {{"OBJECT_TYPE", "REGISTRY"},
                                    {"PACKAGE_ID", "1"},
                                    {"ID", "3"},
                                    {"ROOT", "HKEY_LOCAL_MACHINE"},
                                    {"KEY", "Software\\<PRODUCT_NAME>"},
                                    {"VALUES", "Path=STRING:<INSTALL>#13#10On=BOOL:TRUE#13#10"}}));
        QCOMPARE(QString::fromStdString(k.root), QString("HKEY_LOCAL_MACHINE"));
        QCOMPARE(q(k.key), QString("Software\\Hello World"));
        QCOMPARE(k.values.size(), std::size_t(2));
        QCOMPARE(q(k.values[0].name), QString("Path"));
        QCOMPARE(k.values[0].type, RegData::String);
        QCOMPARE(k.values[1].type, RegData::DWord);
    }

    // "HKLM" is refused, so only full root names pass. An INTEGER value with non-numeric data
    // fails with a message naming the root and key ("HKEY_CURRENT_USER\K") and then the value
    // ("N").
    void refusesBadRegistryRecords_data() {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown root")
            << QByteArray("HKLM") << QByteArray() << "unknown registry root \"HKLM\"";
        QTest::newRow("bad value")
            << QByteArray("HKEY_CURRENT_USER") << QByteArray("N=INTEGER:x#13#10")
            << "registry key HKEY_CURRENT_USER\\K: value \"N\"";
    }

    void refusesBadRegistryRecords() {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, values);
        QFETCH(QString, message);
        try {
            planner().Registry(record(
                TRecordKind::Registry,
                {{"OBJECT_TYPE", "REGISTRY"}, {"ROOT", root}, {"KEY", "K"}, {"VALUES", values}}));
            QFAIL("no error");
        } catch (const TPlanError& e) {
            QVERIFY2(QString::fromStdString(e.message).startsWith(message), e.message.c_str());
        }
    }

    // Each row gives a record kind, its fields as "|"-separated KEY=VALUE pairs, and the expected
    // text. Kinds the runtime installs give an empty string. The database and COM+ application
    // rows use lower-case keys (package_id, id, name), while the nameless database row uses
    // upper-case ID; both still show the id. The texts carry the quoted name, the OBJECT_TYPE tag
    // and the id when present.
    void namesRecordsItCannotInstall_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << int(TRecordKind::Folder) << QByteArray("ID=1") << "";
        QTest::newRow("file") << int(TRecordKind::File) << QByteArray("ID=2") << "";
        QTest::newRow("shortcut") << int(TRecordKind::Shortcut) << QByteArray("ID=3") << "";
        QTest::newRow("registry") << int(TRecordKind::Registry) << QByteArray("ID=4") << "";
        QTest::newRow("command") << int(TRecordKind::Command) << QByteArray("ID=5") << "";
        QTest::newRow("script") << int(TRecordKind::Script) << QByteArray() << "";
        QTest::newRow("bde alias") << int(TRecordKind::BdeAlias) << QByteArray("ID=6") << "";
        QTest::newRow("mdac") << int(TRecordKind::Mdac) << QByteArray("ID=7") << "";
        QTest::newRow("database as built")
            << int(TRecordKind::Database) << QByteArray("package_id=1|id=8|name=Sales")
            << "SQL Server database \"Sales\" (MSDB, id 8)";
        QTest::newRow("database without a name") << int(TRecordKind::Database) << QByteArray("ID=8")
                                                 << "SQL Server database (MSDB, id 8)";
        QTest::newRow("com+ application")
            << int(TRecordKind::MtsApp) << QByteArray("package_id=1|id=9|name=Shop")
            << "COM+ application \"Shop\" (MTS_APP, id 9)";
        QTest::newRow("com+ component")
            << int(TRecordKind::MtsComponent) << QByteArray("APPLICATION=Shop|ProgID=Shop.Order")
            << "COM+ component \"Shop.Order\" of \"Shop\" (MTS_COMPONENT)";
        QTest::newRow("com+ component, nothing known")
            << int(TRecordKind::MtsComponent) << QByteArray() << "COM+ component (MTS_COMPONENT)";
    }
    void namesRecordsItCannotInstall() {
        QFETCH(int, kind);
        QFETCH(QByteArray, fields);
        QFETCH(QString, expected);
        // Pieces with no key before '=' are skipped, so rows with empty fields pass no fields at
        // all.
        QList<QPair<QByteArray, QByteArray>> values;
        for (const QByteArray& f : fields.split('|'))
            if (const qsizetype eq = f.indexOf('='); eq > 0)
                values.append({f.left(eq), f.mid(eq + 1)});
        // The int column is cast back to TRecordKind before the record is built.
        QCOMPARE(QString::fromStdString(UnhandledRecordText(record(TRecordKind(kind), values))),
                 expected);
    }

    // The reason depends on what the target offers.
    void reasonsForRecordsItCannotInstall() {
        // The second argument is two flags describing what the machine offers. With none given,
        // the database reason is the missing ODBC driver, and {true, false} moves it to the server
        // refusing the database.
        QCOMPARE(UnhandledReason(TRecordKind::Database, {}),
                 std::string("this machine has no ODBC driver for SQL Server"));
        QCOMPARE(UnhandledReason(TRecordKind::Database, {true, false}),
                 std::string("the SQL Server of this machine cannot take it"));
        // The same {true, false} flags give a COM+ component the missing-catalog reason.
        QCOMPARE(UnhandledReason(TRecordKind::MtsComponent, {true, false}),
                 std::string("this machine has no COM+ catalog (COMAdmin.COMAdminCatalog)"));
        // Where the catalog can be made, the runtime asks it about each COM+ record instead.
        QCOMPARE(UnhandledReason(TRecordKind::MtsApp, {false, true}), std::string());
    }

    // The whole container is looked through, also past file contents and the records the
    // runtime installs, so that the install can refuse before it changes anything.
    void findsRecordsItCannotInstallInTheContainer() {
        using namespace ReaderTest;
        // Records are built with ReaderTest::text, using CRLF-separated KEY=VALUE lines as the
        // container stores them.
        const QByteArray folder =
            text("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=2\r\nFOLDER=<INSTALL>\\a\r\n"
                 "OPTION=0\r\nReadOnly=False\r\nHidden=False");
        const QByteArray registry = text("OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=1\r\nID=4\r\n"
                                         "ROOT=HKEY_CURRENT_USER\r\nKEY=Software\\A\r\nVALUES=");
        // The MSDB record has script=True and is followed by the script text itself, which the
        // scan has to step over rather than read as a record.
        const QByteArray database =
            text("OBJECT_TYPE=MSDB\r\nPACKAGE_ID=1\r\nID=7\r\nscript=True") +
            text("CREATE TABLE t (a int)");
        const QByteArray component = text("OBJECT_TYPE=MTS_COMPONENT\r\nPACKAGE_ID=1\r\nID=9");
        const QByteArray end = text("END");
        // Each case writes its own setup file into this temporary directory, named by a running
        // counter.
        QTemporaryDir dir;
        // In the first case every record is one the runtime installs, so nothing is listed and
        // package 1 counts the 5000 bytes of its single file. The second case adds an MSDB record
        // and a COM+ component. Only the component is listed, with its id; the database goes to
        // scan.databases instead, and package 1 counts 3 bytes.
        const struct {
            QByteArray records;
            QStringList expected;
            quint64 bytes;             // content of package 1
            std::size_t databases = 0; // MSDB records, kept for the check on the SQL Server
        } cases[] = {
            {folder + fileRecord(3, "<INSTALL>\\a\\x.txt", QByteArray(5000, 'x')) + registry + end,
             {},
             5000},
            {folder + fileRecord(3, "<INSTALL>\\x.txt", "abc") + registry + database + component +
                 end,
             {"COM+ component (MTS_COMPONENT, id 9)"},
             3,
             1},
        };
        int n = 0;
        for (const auto& c : cases) {
            const QString setup =
                writeSetup(dir.filePath(QString::number(++n)), openingItems() + c.records);
            QVERIFY(!setup.isEmpty());
            // The volume reader opens the setup by path, and the container reader reads items
            // through it. ScanContainer then walks the whole container.
            TVolumeReader volumes(setup.toStdString());
            TContainerReader reader(volumes);
            QStringList found;
            const TContainerScan scan = ScanContainer(reader);
            for (const std::string& t : scan.unhandled)
                found << QString::fromStdString(t);
            QCOMPARE(found, c.expected);
            QCOMPARE(scan.databases.size(), c.databases);
            // contentBytes is keyed by package id; in both cases only package 1 carries file
            // content.
            QCOMPARE(scan.contentBytes.size(), std::size_t(1));
            QCOMPARE(scan.contentBytes.at(1), c.bytes);
        }
    }

    // Each row gives a summary and whether UninstallEntry yields a key. PROJECT_ID is required and
    // must not contain a backslash. Uninstall=False suppresses the entry, and a missing Uninstall
    // allows it.
    void plansTheUninstallEntry_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("made");
        const QByteArray id = "PROJECT_ID={AB}\r\n";
        QTest::newRow("allowed") << id + "Uninstall=True\r\n" << true;
        QTest::newRow("allowed when not said") << id << true;
        QTest::newRow("not allowed") << id + "Uninstall=False\r\n" << false;
        QTest::newRow("no id") << QByteArray("Uninstall=True\r\n") << false;
        QTest::newRow("id with a backslash") << QByteArray("PROJECT_ID=a\\b\r\n") << false;
    }
    void plansTheUninstallEntry() {
        QFETCH(QByteArray, summary);
        QFETCH(bool, made);
        TContainerHeader h;
        h.summary = summary.toStdString();
        // A bare header with no package list; only <INSTALL> is bound before the entry is
        // requested.
        TInstallPlanner p(h, decodeUtf8);
        p.SetFolder(u"<INSTALL>", u"D:\\Apps\\A");
        QCOMPARE(p.UninstallEntry(0).has_value(), made);
    }

    // An update package and the key through which it finds the installed product.
    void findsTheInstalledProductsKey_data() {
        // IsPatch is read loosely: case and a leading blank are ignored, -1 counts as true and 0
        // as false, and a word such as "yes" counts as false. The key depends only on PROJECT_ID.
        // Uninstall=False still yields the key, while a missing id, or one containing a backslash,
        // gives an empty key.
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("patch");
        QTest::addColumn<QString>("key");
        const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{AB}";
        QTest::newRow("update") << QByteArray("PROJECT_ID={AB}\r\nIsPatch=True\r\n") << true << key;
        QTest::newRow("full setup")
            << QByteArray("PROJECT_ID={AB}\r\nIsPatch=False\r\n") << false << key;
        QTest::newRow("not said") << QByteArray("PROJECT_ID={AB}\r\n") << false << key;
        QTest::newRow("any case, blanks")
            << QByteArray("PROJECT_ID={AB}\r\nIsPatch= tRUE\r\n") << true << key;
        QTest::newRow("a number") << QByteArray("PROJECT_ID={AB}\r\nIsPatch=-1\r\n") << true << key;
        QTest::newRow("zero") << QByteArray("PROJECT_ID={AB}\r\nIsPatch=0\r\n") << false << key;
        QTest::newRow("not a boolean")
            << QByteArray("PROJECT_ID={AB}\r\nIsPatch=yes\r\n") << false << key;
        QTest::newRow("update without uninstall")
            << QByteArray("PROJECT_ID={AB}\r\nUninstall=False\r\nIsPatch=True\r\n") << true << key;
        QTest::newRow("no id") << QByteArray("IsPatch=True\r\n") << true << QString();
        QTest::newRow("id with a backslash")
            << QByteArray("PROJECT_ID=a\\b\r\nIsPatch=True\r\n") << true << QString();
    }
    void findsTheInstalledProductsKey() {
        QFETCH(QByteArray, summary);
        QFETCH(bool, patch);
        QFETCH(QString, key);
        TContainerHeader h;
        h.summary = summary.toStdString();
        TInstallPlanner p(h, decodeUtf8);
        // IsPatch and UninstallKey are asked before any folder is bound.
        QCOMPARE(p.IsPatch(), patch);
        QCOMPARE(q(p.UninstallKey()), key);
        p.SetFolder(u"<INSTALL>", u"D:\\Apps\\A");
        // When an entry is made, its key must equal UninstallKey, so an update and a full setup
        // point at the same registry key.
        if (const std::optional<TPlanRegistryKey> entry = p.UninstallEntry(0))
            QCOMPARE(q(entry->key), key);
    }

    // The texts of the project, the folder, the uninstall commands, the icon and the size.
    void fillsTheUninstallEntry() {
        // Publisher is present but empty, so the company name stands in for it. RunBeforeInstall
        // does not appear among the values.
        TContainerHeader h;
        h.summary = "PROJECT_ID={AB}\r\nCompanyName=Co\r\nProductName=Hello World\r\n"
                    "Version=1.2\r\nUninstall=True\r\nPublisher=\r\nSupport=call us\r\n"
                    "Update=<INSTALL>\\news.txt\r\nRunBeforeInstall=0\r\n"
                    "DisplayIcon=<INSTALL>\\hello.exe,2";
        TInstallPlanner p(h, decodeUtf8);
        // Bound with a trailing backslash. InstallLocation comes out without it, while the
        // expanded paths get exactly one separator.
        p.SetFolder(u"<INSTALL>", u"D:\\Apps\\Hello World\\");
        // The argument is the size behind EstimatedSize; 2049 must come out as 3 below.
        const std::optional<TPlanRegistryKey> k = p.UninstallEntry(2049);
        QVERIFY(k);
        // The entry lives under HKEY_LOCAL_MACHINE, and PROJECT_ID is the last part of its key.
        QCOMPARE(QString::fromStdString(k->root), "HKEY_LOCAL_MACHINE");
        QCOMPARE(q(k->key), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{AB}");
        QMap<QString, QString> texts;
        QMap<QString, quint32> dwords;
        // Values come back as raw bytes. String data is UTF-16 ending in a two-byte terminator,
        // which the length bytes/2 - 1 leaves out. Every other value must be a four-byte
        // little-endian DWORD.
        for (const TRegistryData& v : k->values) {
            const QByteArray bytes(reinterpret_cast<const char*>(v.data.data()),
                                   qsizetype(v.data.size()));
            if (v.type == RegData::String) {
                QVERIFY(bytes.endsWith(QByteArray(2, '\0')));
                texts[q(v.name)] = QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2 - 1);
            } else {
                QCOMPARE(v.type, RegData::DWord);
                QCOMPARE(bytes.size(), 4);
                dwords[q(v.name)] = qFromLittleEndian<quint32>(bytes.constData());
            }
        }
        // Support feeds URLInfoAbout, and Update feeds URLUpdateInfo after expansion. DisplayIcon
        // keeps its ",2" icon index. The uninstall command quotes the uninstaller path, and the
        // quiet form adds /S.
        const QString uninstaller = "D:\\Apps\\Hello World\\Uninstall.exe";
        const QMap<QString, QString> expectedTexts = {
            {"DisplayName", "Hello World"},
            {"DisplayVersion", "1.2"},
            {"Publisher", "Co"}, // the company when there is no publisher
            {"URLInfoAbout", "call us"},
            {"URLUpdateInfo", "D:\\Apps\\Hello World\\news.txt"},
            {"DisplayIcon", "D:\\Apps\\Hello World\\hello.exe,2"},
            {"InstallLocation", "D:\\Apps\\Hello World"},
            {"UninstallString", "\"" + uninstaller + "\""},
            {"QuietUninstallString", "\"" + uninstaller + "\" /S"},
        };
        QCOMPARE(texts, expectedTexts);
        // NoModify and NoRepair are set to 1 alongside the size.
        const QMap<QString, quint32> expectedDwords = {
            {"EstimatedSize", 3}, {"NoModify", 1}, {"NoRepair", 1}};
        QCOMPARE(dwords, expectedDwords);
    }

    // Columns: the full command line, then the expected silent flag, log file, install folder and
    // unrecognised text. /S and -s both mean silent, so switches ignore case and take either
    // prefix. /D= takes everything to the end of the line, with trailing blanks trimmed, so a
    // later /S becomes part of the folder. Quoting the whole "/D=..." argument bounds it instead.
    void parsesTheCommandLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("silent") << "Setup.exe /S" << true << ""
                                << ""
                                << "";
        // The program path is quoted because it contains a blank, and it is skipped as one
        // argument before the switches.
        QTest::newRow("quoted program") << "\"C:\\a b\\Setup.exe\" -s" << true << ""
                                        << ""
                                        << "";
        QTest::newRow("folder with blanks") << "Setup.exe /S /D=C:\\My Apps\\Hello  " << true << ""
                                            << "C:\\My Apps\\Hello"
                                            << "";
        QTest::newRow("folder takes the rest") << "Setup.exe /D=C:\\x /S" << false << ""
                                               << "C:\\x /S"
                                               << "";
        QTest::newRow("quoted folder") << "Setup.exe /S \"/D=C:\\My Apps\\Hello\"" << true << ""
                                       << "C:\\My Apps\\Hello"
                                       << "";
        // /LOG= ends at the next blank unless its value is quoted, and a lower-case /d= still sets
        // the folder.
        QTest::newRow("log") << "Setup.exe /LOG=C:\\l.txt /S /d=D:\\" << true << "C:\\l.txt"
                             << "D:\\"
                             << "";
        QTest::newRow("quoted log")
            << "Setup.exe /S /log=\"C:\\a b\\l.txt\"" << true << "C:\\a b\\l.txt"
            << ""
            << "";
        // An unknown switch is kept as text in unknown instead of failing the parse.
        QTest::newRow("unknown") << "Setup.exe /S /Q" << true << ""
                                 << ""
                                 << "/Q";
        QTest::newRow("nothing") << "Setup.exe" << false << ""
                                 << ""
                                 << "";
    }

    void parsesTheCommandLine() {
        QFETCH(QString, line);
        QFETCH(bool, silent);
        QFETCH(QString, log);
        QFETCH(QString, folder);
        QFETCH(QString, unknown);
        // ParseSetupCommandLine takes the whole line, program name included, as UTF-16.
        const TSetupOptions o = ParseSetupCommandLine(line.toStdU16String());
        QCOMPARE(o.silent, silent);
        QCOMPARE(q(o.logFile), log);
        QCOMPARE(q(o.folder), folder);
        QCOMPARE(q(o.unknown), unknown);
    }

    // Check switches also ignore case and accept either prefix: /verify, -LIST and /? set verify,
    // list and help.
    void parsesTheCheckSwitches() {
        QVERIFY(ParseSetupCommandLine(u"Setup.exe /verify").verify);
        QVERIFY(ParseSetupCommandLine(u"Setup.exe -LIST").list);
        QVERIFY(ParseSetupCommandLine(u"Setup.exe /?").help);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI. The moc include supplies
// the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestInstallPlan)
#include "tst_installplan.moc"
