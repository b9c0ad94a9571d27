// This machine's ODBC data sources read from a Wine prefix written here: the list (the user's
// first), the import of a data source below a data source root with its settings (values
// converted, the system folder folded into <SYSTEM>, sub-keys), a machine without a registry,
// and the new project's ODBC answers.
#include "base/errors.h"
#include "platform/folders.h"
#include "project/newprojectanswers.h"
#include "project/odbcdatasources.h"
#include "project/registrycopy.h"
#include "project/registryrules.h"
#include "project/rulesimporter.h"
#include "registrytestutil.h"
#include "rulesfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using RegistryTest::dump;

// The user hive lists two sources, but only Personal has a settings key, with plain, str(2),
// dword, hex, str(7) and hex(b) values and two sub-keys under Engines.
const QByteArray kUserHive = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Personal"="Microsoft Access Driver (*.mdb)"
"Shared"="SQL Server"

[Software\\ODBC\\ODBC.INI\\Personal] 1
@="default"
"Driver"="c:\\Windows\\System32\\odbcjt32.dll"
"DBQ"="C:\\Data\\personal.mdb"
"Fil"=str(2):"C:\\WINDOWS\\SYSTEM32\\x.dll;C:\\windows\\system32\\y.dll"
"PageTimeout"=dword:00000005
"Neg"=dword:fffffffe
"Blob"=hex:01,ab,ff
"Multi"=str(7):"a\0b\0"
"Wide"=hex(b):01,02,03,04,05,06,07,08

[Software\\ODBC\\ODBC.INI\\Personal\\Engines\\Jet] 1
"MaxBufferSize"=dword:00000800

[Software\\ODBC\\ODBC.INI\\Personal\\Engines\\Excel] 1
"Rows"=dword:00000008
)hive";

// Shared is also listed in the user hive, and "Listed only" has no settings key of its own.
const QByteArray kMachineHive = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Stock"="SQL Server"
"Shared"="SQL Server"
"Listed only"="SQL Server"

[Software\\ODBC\\ODBC.INI\\Stock] 1
"Server"="db1"
)hive";

// Key ids of the user and system ODBC roots in the fixture project; importInto, copyInto and
// subKeys take them as the parent key.
constexpr int kUserRoot = 1007;
constexpr int kSystemRoot = 1008;
const QString kUser = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI");
const QString kSystem = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI");

// Members initialise in declaration order, so dir exists before prefix takes a path inside it;
// rules works on the fixture project d.
struct Fixture : RulesFixture::Project {
    QTemporaryDir dir;
    QString prefix = dir.filePath("prefix");
    TRegistryRules rules{d};

    // Without the hives, the prefix is still set, so the "no registry" case is a real prefix with
    // nothing in it.
    explicit Fixture(bool withRegistry = true) {
        if (withRegistry && !(RegistryTest::writeHive(prefix, "user.reg", kUserHive) &&
                              RegistryTest::writeHive(prefix, "system.reg", kMachineHive)))
            qFatal("cannot write the hives");
        d.Settings().setWinePrefix(prefix);
    }
};

// Formats each source as name|driver|origin; origin is numeric, showing 1 for the user hive and 2
// for the machine hive in these tests.
QStringList describe(const QList<TOdbcDataSource>& sources) {
    QStringList out;
    for (const TOdbcDataSource& s : sources)
        out << QStringLiteral("%1|%2|%3").arg(s.name, s.driver).arg(s.origin);
    return out;
}

} // namespace

class TstOdbcDataSources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The tests fold the system folder that the platform names.
        QCOMPARE(PlatformFolders::systemFolder(), QString("C:\\windows\\system32"));
    }

    void listsTheUsersSourcesBeforeTheMachines() {
        Fixture f;
        const TOdbcDataSources machine(f.d);
        QVERIFY(machine.registryFound());
        QCOMPARE(machine.prefix(), f.prefix);
        // User sources come first in hive order, then the machine's; Shared appears once for each
        // origin, so equal names from different origins are not merged.
        QCOMPARE(
            describe(machine.list()),
            (QStringList{"Personal|Microsoft Access Driver (*.mdb)|1", "Shared|SQL Server|1",
                         "Stock|SQL Server|2", "Shared|SQL Server|2", "Listed only|SQL Server|2"}));
        QCOMPARE(machine.driverOf("Stock", TOdbcDataSource::System), QString("SQL Server"));
        // driverOf looks only at the given origin: Stock exists only in the machine hive, so
        // asking the user side gives an empty string.
        QCOMPARE(machine.driverOf("Stock", TOdbcDataSource::User), QString());
        QCOMPARE(TOdbcDataSources::sourceKey("Stock"), QString("Software\\ODBC\\ODBC.INI\\Stock"));
    }

    void importsASourceWithItsSettings() {
        Fixture f;
        const TOdbcDataSources machine(f.d);
        TOdbcDataSource source{"Personal", "Microsoft Access Driver (*.mdb)",
                               TOdbcDataSource::User};
        // Below the root whose menu was used, whatever the origin.
        const int key = machine.importInto(f.rules, kSystemRoot, source);
        QCOMPARE(f.rules.keyName(key), QString("Personal"));
        const QString p = kSystem + "\\Personal";
        // Expected rows: the key with its driver in angle brackets, then its values, where any
        // case of the system folder becomes <SYSTEM>, dword fffffffe reads -2, 0x800 reads 2048
        // and hex bytes become upper-case digits; Multi and Wide have no row.
        QCOMPARE(dump(f.d),
                 (QStringList{p + " <Microsoft Access Driver (*.mdb)>", p + "|(Default)|5|default",
                              p + "|Driver|5|<SYSTEM>\\odbcjt32.dll",
                              p + "|DBQ|5|C:\\Data\\personal.mdb",
                              p + "|Fil|7|<SYSTEM>\\x.dll;<SYSTEM>\\y.dll", p + "|PageTimeout|4|5",
                              p + "|Neg|4|-2", p + "|Blob|6|01ABFF", p + "\\Engines",
                              p + "\\Engines\\Excel", p + "\\Engines\\Excel|Rows|4|8",
                              p + "\\Engines\\Jet", p + "\\Engines\\Jet|MaxBufferSize|4|2048"}));
        // Importing it again merges into the same key (values are added again).
        QCOMPARE(machine.importInto(f.rules, kSystemRoot, source), key);
        // The second import returns the same key id, and the root still has only that one sub-key.
        QCOMPARE(f.rules.subKeys(kSystemRoot), QList<int>{key});
    }

    void aListedSourceWithoutSettingsKeepsItsKey() {
        Fixture f;
        TOdbcDataSource source{"Listed only", "SQL Server", TOdbcDataSource::System};
        TOdbcDataSources(f.d).importInto(f.rules, kUserRoot, source);
        // With no settings key to copy, only the source's key with its driver is created.
        QCOMPARE(dump(f.d), QStringList{kUser + "\\Listed only <SQL Server>"});
    }

    void copyReportsAKeyThatCannotBeOpened() {
        Fixture f;
        TRegistryCopy copy(f.rules, f.prefix, "C:\\windows\\system32");
        // copyInto returns false when the key cannot be opened and true when it can.
        QVERIFY(!copy.copyInto(kUserRoot, TRegistryRoot::CurrentUser, "Software\\Nowhere"));
        QVERIFY(copy.copyInto(kUserRoot, TRegistryRoot::LocalMachine,
                              "Software\\ODBC\\ODBC.INI\\Stock"));
        // The copied key's values go straight into the target key; no Stock sub-key is created,
        // and the machine root's values land under the user root.
        QCOMPARE(dump(f.d), QStringList{kUser + "|Server|5|db1"});
    }

    void aMachineWithoutRegistryOffersNothing() {
        Fixture f(false);
        const TOdbcDataSources machine(f.d);
        QVERIFY(!machine.registryFound());
        QCOMPARE(machine.prefix(), f.prefix);
        QVERIFY(machine.list().isEmpty());
        TOdbcDataSource source{"Personal", "", TOdbcDataSource::User};
        machine.importInto(f.rules, kUserRoot, source);
        // With no hives, import still creates the key, but with no driver and no values.
        QCOMPARE(dump(f.d), QStringList{kUser + "\\Personal"});
    }

    void newProjectImportsTheAnswers() {
        Fixture f;
        TRulesImporter importer(f.d, {});
        // NewProject uses the importer for the ODBC answers; the pointer is cleared before the
        // importer leaves scope.
        f.d.SetImporter(&importer);
        TNewProjectAnswers answers;
        // kind "1" a user source, anything else a system one; no "=" counts as system too.
        answers.odbcSources = {"Personal=1", "Stock=2", "Unknown", "Shared=0", "=1"};
        f.d.NewProject(answers, true);
        f.d.SetImporter(nullptr);
        const QStringList rows = dump(f.d);
        // The machine's driver goes with each source (the build lists it under ODBC Data
        // Sources); a source the machine does not have gets a key without one.
        QCOMPARE(rows.filter(QRegularExpression("^[^|]*$")),
                 (QStringList{kSystem + "\\Stock <SQL Server>", kSystem + "\\Unknown",
                              kSystem + "\\Shared <SQL Server>",
                              kUser + "\\Personal <Microsoft Access Driver (*.mdb)>",
                              kUser + "\\Personal\\Engines", kUser + "\\Personal\\Engines\\Excel",
                              kUser + "\\Personal\\Engines\\Jet"}));
        QVERIFY(rows.contains(kSystem + "\\Stock|Server|5|db1"));
        QVERIFY(rows.contains(kUser + "\\Personal|Driver|5|<SYSTEM>\\odbcjt32.dll"));
    }

    void newProjectAnswersNeedBothRoots() {
        Fixture f;
        // A second TRegistryRules over the same project, so deleting the user root here affects
        // what importAnswers sees.
        TRegistryRules rules(f.d);
        rules.deleteKey(kUserRoot);
        try {
            TOdbcDataSources(f.d).importAnswers(rules, 1, {"Personal=1"});
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), QString::fromUtf8("找不到ODBC根目录"));
        }
        // The dump is empty, so no key was added before the error was thrown.
        QCOMPARE(dump(f.d), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstOdbcDataSources)
#include "tst_odbcdatasources.moc"
