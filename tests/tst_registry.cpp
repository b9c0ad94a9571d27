/*
 * Tests reading a Wine-style prefix registry from its hive files. Before each test, init clears
 * TRegistry's shared cache and writes system.reg, user.reg and userdef.reg into a fresh prefix
 * folder. A test then opens keys under a root and reads value names, kinds and raw bytes, and
 * checks problems() for malformed lines. The cases cover case-insensitive names, the classes root
 * merging the user side over the machine side, the Users and CurrentConfig roots, how the prefix
 * path is chosen, a hive that changes on disk, and link keys, including chains that reach a depth
 * limit or lead to each other.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void valueKinds_data();
    void valueKinds();
    void accessors();
    void escapes_data();
    void escapes();
    void keyNamesIgnoreCase();
    void classesRootOverlay();
    void usersAndCurrentConfig();
    void missingPrefix();
    void prefixResolution_data();
    void prefixResolution();
    void malformedLine_data();
    void malformedLine();
    void badKeyLineSkipsItsValues();
    void truncatedContinuation();
    void missingHeader();
    void oversizeHive();
    void changedHiveIsReadAgain();
    void linksOfLinks_data();
    void linksOfLinks();

private:
    // The temporary folder lives as long as the test object. The prefix inside it is deleted and
    // written again by each init.
    QTemporaryDir m_dir;
    QString m_prefix;
};

namespace {

// Every hive must start with this line; missingHeader checks a hive without it.
const QByteArray kHeader = "WINE REGISTRY Version 2\n";

// Writes a hive file of the prefix and returns false when that fails.
bool writeHive(const QString& prefix, const QString& file, const QByteArray& content) {
    // The prefix folder may not exist yet, for example when a test writes a hive without init's
    // files, so it is created first.
    QDir().mkpath(prefix);
    QFile f(prefix + QLatin1Char('/') + file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// In the raw string, "\\" stays as two characters, which is how hive lines escape a backslash in
// key names and strings. Lines starting with #time, #arch and #link and the number after each
// key's bracket are part of the format. CurrentControlSet and Loop are link keys whose hex(6)
// value holds the target path.
const QByteArray kMachine = kHeader + R"(;; All keys relative to REGISTRY\\Machine

#arch=win64

[Software\\Vendor\\App] 1797419283
#time=1dd8d4db87a383a
@="default text"
"Plain"="C:\\Program Files\\App\\"
"Expand"=str(2):"%SystemRoot%\\system32"
"Multi"=str(7):"one\0two\0"
"Count"=dword:0000002a
"Negative"=dword:fffffffe
"Blob"=hex:01,ab,FF
"Empty"=hex:
"Long"=hex(b):01,02,03,04,\
  05,06,\
  07,08
"OldExpand"=hex(2):25,00,41,00,25,00,00,00
"Quoted \"name\""="a\"b"

[Software\\Vendor\\App\\Sub Two] 1797419283
"x"="1"

[Software\\Vendor\\App\\sub one] 1797419283
"y"="2"

[Software\\Classes\\.txt] 1797419283
@="txtfile"
"Content Type"="text/plain"

[Software\\Classes\\.txt\\ShellNew] 1797419283

[Software\\Classes\\CLSID\\{00000001-0000-0000-0000-000000000001}\\ProgID] 1797419283
@="Machine.Only"

[System\\ControlSet001\\Hardware Profiles\\Current\\Software] 1797419283
"Profile"="current"

[System\\CurrentControlSet] 1797419283
#time=1dd8d4db8ae8c98
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,\
  5c,00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,79,00,73,00,74,\
  00,65,00,6d,00,5c,00,43,00,6f,00,6e,00,74,00,72,00,6f,00,6c,00,53,00,65,00,\
  74,00,30,00,30,00,31,00

[Loop] 1797419283
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,\
  5c,00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,4c,00,6f,00,6f,00,70,00
)";

// The user hive overlaps the machine's Software\Classes\.txt. Its subkeys are spelled with a
// different case, and its shellnew matches the machine's ShellNew.
const QByteArray kUser = kHeader + R"(;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

[Software\\Classes\\.txt] 1797419283
@="userfile"
"Owner"="me"

[Software\\Classes\\.TXT\\OpenWithList] 1797419283

[Software\\Classes\\.TXT\\shellnew] 1797419283

[Software\\ODBC\\ODBC.INI\\My Source] 1797419283
"Driver"="C:\\windows\\system32\\drv.dll"
)";

const QByteArray kUserDefault = kHeader + R"(;; All keys relative to REGISTRY\\User\\.Default

[Control Panel] 1797419283
"Default"="yes"
)";

// Encodes text as UTF-16 little-endian with a terminating zero unit, the form string data takes.
// For example, "ab" gives 61 00 62 00 00 00.
QByteArray utf16z(const QString& text) {
    QByteArray out;
    for (QChar c : text + QChar(0)) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// A key of the machine hive that is a link to REGISTRY\Machine\<target>.
QByteArray linkKey(const QString& key, const QString& target) {
    // The key's backslashes are doubled as the hive format escapes them. The #link line marks the
    // key as a link.
    QByteArray out = "[" + key.toUtf8().replace("\\", "\\\\") + "] 1797419283\n#link\n";
    out += "\"SymbolicLinkValue\"=hex(6):";
    const QString path = QStringLiteral("\\REGISTRY\\Machine\\") + target;
    QStringList bytes;
    for (QChar c : path)
        bytes << QString::asprintf("%02x,%02x", c.unicode() & 0xff, c.unicode() >> 8);
    return out + bytes.join(QLatin1Char(',')).toLatin1() + "\n\n";
}

// Chain\L0 leads to Chain; Chain\L<i> to Chain followed by ten times L<i-1>, so each link
// stands for ten links of the level below. Chain\B<i> mixes two names per level: B<i-1> and
// L<i-1> in turn. A walk that resolves each named link afresh does 10^i follows for L<i>.
QByteArray chainedLinksHive(int levels) {
    QByteArray hive = kHeader + ";; All keys relative to REGISTRY\\\\Machine\n\n";
    hive += "[Chain] 1797419283\n\"Marker\"=\"end of the chain\"\n\n";
    hive += linkKey("Chain\\L0", "Chain");
    hive += linkKey("Chain\\B0", "Chain");
    // With 16 levels, L16 would cost 10^16 follows if each named link were resolved again. The
    // tests can only finish if resolved links are reused.
    for (int i = 1; i <= levels; ++i) {
        QString chain = QStringLiteral("Chain");
        QString branches = QStringLiteral("Chain");
        for (int n = 0; n < 10; ++n) {
            chain += QStringLiteral("\\L%1").arg(i - 1);
            branches += QString::fromLatin1(n % 2 ? "\\L%1" : "\\B%1").arg(i - 1);
        }
        hive += linkKey(QStringLiteral("Chain\\L%1").arg(i), chain);
        hive += linkKey(QStringLiteral("Chain\\B%1").arg(i), branches);
    }
    // Two links that lead to each other, each named ten times.
    hive += linkKey("Chain\\Ping", "Chain\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\Pong");
    hive += linkKey("Chain\\Pong", "Chain\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\L3\\Ping");
    return hive;
}

} // namespace

void TestRegistry::init() {
    // The cache may still hold hives parsed by an earlier test. Rewriting all three files also
    // undoes tests that overwrote system.reg.
    TRegistry::clearCache();
    m_prefix = m_dir.filePath(QStringLiteral("prefix"));
    QDir(m_prefix).removeRecursively();
    QVERIFY(writeHive(m_prefix, "system.reg", kMachine));
    QVERIFY(writeHive(m_prefix, "user.reg", kUser));
    QVERIFY(writeHive(m_prefix, "userdef.reg", kUserDefault));
}

void TestRegistry::valueKinds_data() {
    QTest::addColumn<QString>("name");
    // The expected kind is a RegKind constant compared as quint32, and the data is the exact value
    // bytes.
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    // An empty name reads the default value written as @.
    QTest::newRow("default") << "" << RegKind::String << utf16z("default text");
    QTest::newRow("string") << "Plain" << RegKind::String << utf16z("C:\\Program Files\\App\\");
    QTest::newRow("expandable") << "Expand" << RegKind::ExpandString
                                << utf16z("%SystemRoot%\\system32");
    // str(7) with \0 escapes gives each string followed by a zero, and then the closing zero that
    // utf16z adds.
    QTest::newRow("multi") << "Multi" << RegKind::MultiString
                           << utf16z(QStringLiteral("one") + QChar(0) + "two" + QChar(0));
    QTest::newRow("dword") << "Count" << RegKind::DWord << QByteArray::fromHex("2a000000");
    QTest::newRow("dword high") << "Negative" << RegKind::DWord << QByteArray::fromHex("feffffff");
    QTest::newRow("binary") << "Blob" << RegKind::Binary << QByteArray::fromHex("01abff");
    QTest::newRow("empty binary") << "Empty" << RegKind::Binary << QByteArray();
    // hex(b) data spread over three continued lines is joined into one eight-byte QWord.
    QTest::newRow("continued qword")
        << "Long" << RegKind::QWord << QByteArray::fromHex("0102030405060708");
    QTest::newRow("hex(2)") << "OldExpand" << RegKind::ExpandString << utf16z("%A%");
    QTest::newRow("quoted name") << "Quoted \"name\"" << RegKind::String << utf16z("a\"b");
}

void TestRegistry::valueKinds() {
    QFETCH(QString, name);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "Software\\Vendor\\App"));
    const auto value = reg.ReadValue(name);
    QVERIFY(value);
    QCOMPARE(value->type, type);
    // Comparing hex text makes a mismatch print readably.
    QCOMPARE(value->data.toHex(), data.toHex());
    QVERIFY(reg.problems().isEmpty());
}

void TestRegistry::accessors() {
    TRegistry reg(m_prefix);
    // OpenKey accepts leading and trailing backslashes and any case. The value names then come in
    // file order, with the default "" first.
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "\\software\\VENDOR\\app\\"));
    QCOMPARE(reg.GetValueNames(),
             QStringList({"", "Plain", "Expand", "Multi", "Count", "Negative", "Blob", "Empty",
                          "Long", "OldExpand", "Quoted \"name\""}));
    QCOMPARE(reg.ReadString("plain"), QStringLiteral("C:\\Program Files\\App\\"));
    QCOMPARE(reg.ReadString("Expand"), QStringLiteral("%SystemRoot%\\system32"));
    // ReadString gives an empty string both for a value that is not a string and for a missing
    // name.
    QCOMPARE(reg.ReadString("Count"), QString());
    QCOMPARE(reg.ReadString("missing"), QString());
    QCOMPARE(reg.ReadValue("Multi")->strings(), QStringList({"one", "two"}));
    // A multi-string splits into strings() but has no single text().
    QCOMPARE(reg.ReadValue("Multi")->text(), QString());
    QCOMPARE(reg.ReadValue("Negative")->dword(), std::optional<quint32>(0xfffffffeu));
    QCOMPARE(qint32(*reg.ReadValue("Negative")->dword()), -2);
    // Blob holds three bytes, so dword() gives no value.
    QCOMPARE(reg.ReadValue("Blob")->dword(), std::nullopt);
    QVERIFY(reg.ValueExists("BLOB"));
    QVERIFY(!reg.ValueExists("Blob2"));
}

void TestRegistry::escapes_data() {
    QTest::addColumn<QByteArray>("quoted");
    QTest::addColumn<QString>("text");
    QTest::newRow("backslash and quote") << QByteArray(R"("a\\b\"c")") << "a\\b\"c";
    // \e gives character 27, and \a, \n, \r and \t give their usual control characters.
    QTest::newRow("control characters")
        << QByteArray(R"("1\n2\r3\t4\a5\e")") << QStringLiteral("1\n2\r3\t4\a5") + QChar(27);
    // \x takes up to four hex digits, so "\x4e2d" is one character. A shorter run ends at the
    // first non-hex character, as in "\xe9t".
    QTest::newRow("four hex digits") << QByteArray(R"("\x4e2d\x6587")") << QStringLiteral(u"中文");
    QTest::newRow("short hex") << QByteArray(R"("\xe9t\xe9")") << QStringLiteral(u"été");
    // Octal escapes are accepted: \101 gives 'A' and \7 gives character 7.
    QTest::newRow("octal") << QByteArray(R"("a\101\7")") << QStringLiteral("aA") + QChar(7);
    QTest::newRow("utf-8 bytes") << QByteArray("\"\xe4\xb8\xad\"") << QStringLiteral(u"中");
    QTest::newRow("other escaped char") << QByteArray(R"("\[x\]")") << "[x]";
}

void TestRegistry::escapes() {
    QFETCH(QByteArray, quoted);
    QFETCH(QString, text);
    // Replaces system.reg with a single key K; the next init restores the usual hive.
    QVERIFY(writeHive(m_prefix, "system.reg", kHeader + "[K]\n\"v\"=" + quoted + "\n"));
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "K"));
    QCOMPARE(reg.ReadString("v"), text);
    QVERIFY(reg.problems().isEmpty());
}

void TestRegistry::keyNamesIgnoreCase() {
    TRegistry reg(m_prefix);
    // Vendor has no line of its own but exists as the parent of App. Such an implied key lists its
    // subkeys but has no values.
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "SOFTWARE\\vendor"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"App"}));
    QCOMPARE(reg.GetValueNames(), QStringList()); // an implied parent key has no values
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "Software\\Vendor\\App"));
    // Subkeys are listed ignoring case, so "sub one" comes before "Sub Two".
    QCOMPARE(reg.GetKeyNames(), QStringList({"sub one", "Sub Two"}));
    QVERIFY(reg.KeyExists(TRegistryRoot::LocalMachine, "software\\vendor\\app\\SUB ONE"));
    QVERIFY(!reg.OpenKey(TRegistryRoot::LocalMachine, "Software\\Vendor\\Missing"));
    // A failed OpenKey leaves nothing open, so later name lists and reads come back empty.
    QVERIFY(!reg.isOpen());
    QVERIFY(reg.GetKeyNames().isEmpty());
    QVERIFY(!reg.ReadValue("Plain"));
    // An empty path opens the root itself and lists the top-level keys of the hive.
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, ""));
    QCOMPARE(reg.GetKeyNames(), QStringList({"Loop", "Software", "System"}));
}

void TestRegistry::classesRootOverlay() {
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::ClassesRoot, ".TXT"));
    // The user's default value overrides the machine's "txtfile". Owner comes only from the user
    // side and Content Type only from the machine side, and names are listed user side first.
    QCOMPARE(reg.ReadString(""), QStringLiteral("userfile"));
    QCOMPARE(reg.ReadString("Content Type"), QStringLiteral("text/plain"));
    QCOMPARE(reg.ReadString("Owner"), QStringLiteral("me"));
    QCOMPARE(reg.GetValueNames(), QStringList({"", "Owner", "Content Type"}));
    // The machine's ShellNew and the user's shellnew are one key, shown once with the user's
    // spelling.
    QCOMPARE(reg.GetKeyNames(), QStringList({"OpenWithList", "shellnew"}));
    // keys of either side are found
    QVERIFY(
        reg.OpenKey(TRegistryRoot::ClassesRoot, "CLSID\\{00000001-0000-0000-0000-000000000001}"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"ProgID"}));
    QVERIFY(reg.OpenKey(TRegistryRoot::ClassesRoot, ".txt\\OpenWithList"));
    // Only Software\Classes is merged, so Vendor, which lies under Software, is not found.
    QVERIFY(!reg.OpenKey(TRegistryRoot::ClassesRoot, "Vendor"));
    // the user side alone through HKEY_CURRENT_USER
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentUser, "Software\\ODBC\\ODBC.INI\\My Source"));
    QCOMPARE(reg.ReadString("driver"), QStringLiteral("C:\\windows\\system32\\drv.dll"));
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentUser, "Software\\Classes\\.txt"));
    // Under HKEY_CURRENT_USER the same key shows only the user's values.
    QCOMPARE(reg.GetValueNames(), QStringList({"", "Owner"}));
}

void TestRegistry::usersAndCurrentConfig() {
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::Users, ""));
    // Users lists .Default from userdef.reg and the SID named in user.reg's first comment line.
    QCOMPARE(reg.GetKeyNames(), QStringList({".Default", "S-1-5-21-0-0-0-1000"}));
    QVERIFY(reg.GetValueNames().isEmpty());
    QVERIFY(reg.OpenKey(TRegistryRoot::Users, ".DEFAULT\\Control Panel"));
    QCOMPARE(reg.ReadString("Default"), QStringLiteral("yes"));
    QVERIFY(reg.OpenKey(TRegistryRoot::Users, "s-1-5-21-0-0-0-1000\\Software\\ODBC\\ODBC.INI"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"My Source"}));
    QVERIFY(!reg.OpenKey(TRegistryRoot::Users, "S-1-5-18"));
    // HKEY_CURRENT_CONFIG goes through the CurrentControlSet link of the machine hive
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentConfig, "Software"));
    // Profile is stored under System\ControlSet001\Hardware Profiles\Current\Software, which
    // CurrentConfig reaches through the link.
    QCOMPARE(reg.ReadString("Profile"), QStringLiteral("current"));
    QVERIFY(
        reg.OpenKey(TRegistryRoot::LocalMachine, "System\\CurrentControlSet\\Hardware Profiles"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"Current"}));
    // a link to itself does not hang
    QVERIFY(!reg.OpenKey(TRegistryRoot::LocalMachine, "Loop"));
    QVERIFY(!reg.OpenKey(TRegistryRoot::LocalMachine, "Loop\\Loop"));
}

void TestRegistry::missingPrefix() {
    const QString prefix = m_dir.filePath(QStringLiteral("no-such-prefix"));
    TRegistry reg(prefix);
    QCOMPARE(reg.prefix(), prefix);
    for (auto root :
         {TRegistryRoot::ClassesRoot, TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine,
          TRegistryRoot::Users, TRegistryRoot::CurrentConfig}) {
        // Without hive files every root fails, for an empty path too. A missing file is not
        // reported as a problem.
        QVERIFY(!reg.OpenKey(root, ""));
        QVERIFY(!reg.OpenKey(root, "Software"));
        QVERIFY(!reg.KeyExists(root, ""));
        QVERIFY(reg.GetKeyNames().isEmpty());
        QVERIFY(reg.GetValueNames().isEmpty());
        QVERIFY(!reg.ReadValue(""));
    }
    QVERIFY(reg.problems().isEmpty());
}

void TestRegistry::prefixResolution_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    // A trailing slash of the setting is dropped, and the setting wins over WINEPREFIX.
    QTest::newRow("setting wins") << "/opt/pfx/" << QByteArray("/env/pfx") << "/opt/pfx";
    QTest::newRow("environment") << "" << QByteArray("/env/pfx") << "/env/pfx";
    // A setting of only blanks counts as unset. Without WINEPREFIX the prefix falls back to .wine
    // in the home folder.
    QTest::newRow("home") << " " << QByteArray() << home + "/.wine";
}

void TestRegistry::prefixResolution() {
    QFETCH(QString, setting);
    QFETCH(QByteArray, environment);
    QFETCH(QString, expected);
    // The variable is restored before QCOMPARE, because a failing QCOMPARE returns at once and
    // would leave the changed value for later tests.
    const QByteArray saved = qgetenv("WINEPREFIX");
    const bool hadSaved = qEnvironmentVariableIsSet("WINEPREFIX");
    if (environment.isEmpty())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", environment);
    const QString prefix = TRegistry(setting).prefix();
    if (hadSaved)
        qputenv("WINEPREFIX", saved);
    else
        qunsetenv("WINEPREFIX");
    QCOMPARE(prefix, expected);
}

void TestRegistry::malformedLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    // Each reason is the text problems() reports after "system.reg:<line>: ".
    QTest::newRow("unclosed name") << QByteArray(R"("bad=dword:00000001)") << "bad value name";
    QTest::newRow("no equals") << QByteArray(R"("bad" "x")") << "\"=\" missing";
    QTest::newRow("unclosed string") << QByteArray(R"("bad"="abc)") << "bad string";
    QTest::newRow("text after string") << QByteArray(R"("bad"="a"b)") << "bad string";
    QTest::newRow("dword too long") << QByteArray(R"("bad"=dword:000000001)") << "bad dword";
    QTest::newRow("dword not hex") << QByteArray(R"("bad"=dword:0000000g)") << "bad dword";
    QTest::newRow("hex byte too long") << QByteArray(R"("bad"=hex:01,234)") << "bad hex data";
    QTest::newRow("hex missing byte") << QByteArray(R"("bad"=hex:01,,02)") << "bad hex data";
    QTest::newRow("hex type unclosed") << QByteArray(R"("bad"=hex(7:00)") << "bad hex type";
    QTest::newRow("str type bad") << QByteArray(R"("bad"=str(x):"a")") << "bad string type";
    QTest::newRow("unknown form") << QByteArray(R"("bad"=qword:1)") << "unknown data form";
    // A value line must start with a quoted name, so leading junk bytes count as a bad value name.
    QTest::newRow("binary garbage") << QByteArray("\x01\xff\"") << "bad value name";
}

void TestRegistry::malformedLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    QVERIFY(writeHive(m_prefix, "system.reg",
                      kHeader + "\"outside\"=\"x\"\n[K]\n\"before\"=\"1\"\n" + line +
                          "\n\"after\"=dword:00000002\n"));
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "K"));
    QCOMPARE(reg.GetValueNames(), QStringList({"before", "after"}));
    QCOMPARE(reg.ReadValue("after")->dword(), std::optional<quint32>(2));
    QCOMPARE(reg.problems(), QStringList({"system.reg:2: value outside a key",
                                          QStringLiteral("system.reg:5: ") + reason}));
}

void TestRegistry::badKeyLineSkipsItsValues() {
    QVERIFY(writeHive(m_prefix, "system.reg",
                      kHeader + "[A]\n\"a\"=\"1\"\n[B\\\\C\n\"c\"=\"3\"\n[D]\n\"d\"=\"4\"\n"));
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, ""));
    QCOMPARE(reg.GetKeyNames(), QStringList({"A", "D"}));
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "A"));
    QCOMPARE(reg.GetValueNames(), QStringList({"a"}));
    QCOMPARE(reg.problems(),
             QStringList({"system.reg:4: bad key line", "system.reg:5: value outside a key"}));
}

void TestRegistry::truncatedContinuation() {
    QVERIFY(writeHive(m_prefix, "system.reg",
                      kHeader + "[K]\n\"ok\"=hex:01,\\\n  02\n\"cut\"=hex:01,02,\\\n"));
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::LocalMachine, "K"));
    QCOMPARE(reg.GetValueNames(), QStringList({"ok"}));
    QCOMPARE(reg.ReadValue("ok")->data, QByteArray::fromHex("0102"));
    QCOMPARE(reg.problems(), QStringList({"system.reg:5: value ends with the file"}));
}

void TestRegistry::missingHeader() {
    QVERIFY(writeHive(m_prefix, "system.reg", "REGEDIT4\n[K]\n\"v\"=\"1\"\n"));
    TRegistry reg(m_prefix);
    QVERIFY(!reg.OpenKey(TRegistryRoot::LocalMachine, "K"));
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentUser, "Software")); // other hives still read
    QCOMPARE(reg.problems(), QStringList({"system.reg:1: not a registry hive (header missing)"}));
}

void TestRegistry::oversizeHive() {
    QFile f(m_prefix + "/system.reg");
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The size is one byte over 1 GiB, and the file is turned down without being read.
    QVERIFY(f.resize((qint64(1) << 30) + 1)); // sparse: nothing is written or read
    f.close();
    TRegistry reg(m_prefix);
    QVERIFY(!reg.OpenKey(TRegistryRoot::LocalMachine, "Software"));
    QCOMPARE(reg.problems(), QStringList({"system.reg: file too large"}));
    QVERIFY(f.remove());
}

void TestRegistry::changedHiveIsReadAgain() {
    TRegistry reg(m_prefix);
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentUser, "Software\\ODBC\\ODBC.INI"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"My Source"}));
    // Rewrites user.reg and sets its modification time 60 seconds ahead. The change is then seen
    // even if the rewrite falls within the same timestamp as the first read.
    QVERIFY(writeHive(m_prefix, "user.reg", kHeader + "[Software\\\\ODBC\\\\ODBC.INI\\\\Other]\n"));
    QFile f(m_prefix + "/user.reg");
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                          QFileDevice::FileModificationTime));
    f.close();
    // an instance opened before the change keeps its view; a new open sees the new file
    QCOMPARE(reg.GetKeyNames(), QStringList({"My Source"}));
    QVERIFY(reg.OpenKey(TRegistryRoot::CurrentUser, "Software\\ODBC\\ODBC.INI"));
    QCOMPARE(reg.GetKeyNames(), QStringList({"Other"}));
    QVERIFY(QFile::remove(m_prefix + "/user.reg"));
    // Once user.reg is deleted, a new instance finds no CurrentUser keys.
    QVERIFY(!TRegistry(m_prefix).KeyExists(TRegistryRoot::CurrentUser, "Software"));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"

void TestRegistry::linksOfLinks_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    // Every found path ends at Chain, whose Marker value is then read.
    QTest::newRow("chained, each link named ten times") << "Chain\\L12" << true;
    QTest::newRow("two names per level") << "Chain\\B12" << true;
    // Resolving L12 reaches Chain; B12 and L5 then start again from Chain.
    QTest::newRow("the chain twice in one path") << "Chain\\L12\\B12\\L5" << true;
    // A path reaching Chain through 16 links deep is the most that is followed; 17 levels make
    // OpenKey fail.
    QTest::newRow("16 links deep: the limit") << "Chain\\L15" << true;
    QTest::newRow("17 links deep") << "Chain\\L16" << false;
    QTest::newRow("17 links deep, branching") << "Chain\\B16" << false;
    QTest::newRow("a missing key behind the chain") << "Chain\\L12\\Nothing" << false;
    QTest::newRow("links that lead to each other") << "Chain\\Ping" << false;
}

void TestRegistry::linksOfLinks() {
    QFETCH(QString, path);
    QFETCH(bool, found);
    // Builds levels 0 to 16, and problems() shows that the link hive parses without complaint.
    QVERIFY(writeHive(m_prefix, "system.reg", chainedLinksHive(16)));
    TRegistry reg(m_prefix);
    QVERIFY(reg.problems().isEmpty());
    QCOMPARE(reg.OpenKey(TRegistryRoot::LocalMachine, path), found);
    QCOMPARE(reg.KeyExists(TRegistryRoot::LocalMachine, path), found);
    QCOMPARE(reg.ReadString("Marker"), found ? QStringLiteral("end of the chain") : QString());
    if (found)
        QCOMPARE(reg.GetKeyNames().size(), 2 * 17 + 2); // L0..L16, B0..B16, Ping, Pong
}
