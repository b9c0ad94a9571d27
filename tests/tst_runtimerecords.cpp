/*
 * Tests for TRuntimeRecords, which turns the rows of cdRunTimes into the records of a runtimes
 * group: MDAC records with an optional installer file, the SQL Server client libraries, and BDE
 * folders, files, registry keys and aliases. Each test builds a fake prefix with Prefix, fills the
 * runtime table through addRuntime and runs WriteRuntimes through a RuntimeWriter. It then reads
 * the records back with items() and compares them with texts built by fileItem, registryItem and
 * aliasItem. Failure cases go through failure(), which hands back the EVexorError message so it
 * can be matched.
 */
#include "base/errors.h"
#include "build/runtimerecords.h"
#include "project/bdealiases.h"
#include "project/dmmain.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "recordsfixture.h"
#include "runtimefixture.h"

#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;
using namespace RuntimeFixture;

namespace {

// The destination-side BDE folder as it appears in FOLDER and DESTINATION fields and in the
// registry values that point the engine at its files; the source side is the fixture's kBdeFolder.
const QString kBde = QStringLiteral("<COMMON_FILES>\\Borland Shared\\BDE");
// Ends with a backslash so a driver name can be appended directly; each driver's own key and its
// DB OPEN and INIT sub-keys sit under it.
const QString kDrivers = QStringLiteral("SOFTWARE\\Borland\\Database Engine\\Settings\\DRIVERS\\");

// Fills one cdRunTimes row; kind is a plain int so a test can pass a kind no writer knows, and an
// empty subParams means no aliases.
void addRuntime(TdmMain& dm, int id, int package, int kind, const QString& params,
                const QString& subParams = {}) {
    set(dm.cdRunTimes, {{TableField::Id, id},
                        {TableField::PackageId, package},
                        {TableField::Type, kind},
                        {TableField::Params, params},
                        {TableField::SubParams, subParams}});
}

// The items of a runtimes group, one text each: a FILE record without its FILE_AGE line and
// with "|" + its content appended, any other record as it is (CR LF shown as "¶").
QStringList items(Writer& w) {
    BuildTest::ItemReader r = w.items();
    QStringList out;
    while (!r.atEnd()) {
        QString text = r.text();
        // Only FILE records carry content, so only they get the age line dropped and the bytes
        // appended.
        if (text.startsWith("OBJECT_TYPE=FILE\r\n")) {
            QStringList lines = text.split("\r\n");
            // A carried file exists, so it has an age.
            if (lines.last().startsWith("FILE_AGE=") && lines.last() != "FILE_AGE=-1")
                lines.removeLast();
            QByteArray content;
            // Reads the record's carried bytes into content, so a test can check which file was
            // packed and not only its name.
            r.masked(content);
            text = lines.join("\r\n") + "|" + QString::fromUtf8(content);
        }
        // QString::replace works in place, so the record is flattened to one line before it is
        // stored; a mismatch then prints readably.
        out << text.replace("\r\n", QString::fromUtf8("¶"));
    }
    return out;
}

// Expects the carried content to be "bytes of " plus the Windows source path, as the prefix
// fixture's files are expected to hold; the tests pass REPLACE_OPTION 1 for system libraries, 0
// for BDE files and 2 for the MDAC installer.
QString fileItem(int package, int id, const QString& destination, int replace,
                 const QString& windowsSource) {
    return QString::fromUtf8("OBJECT_TYPE=FILE¶PACKAGE_ID=%1¶ID=%2¶DESTINATION=%3¶VISIBLE=True¶"
                             "READONLY=True¶UNINSTALL=True¶REGISTER=False¶REPLACE_OPTION=%4|"
                             "bytes of %5")
        .arg(package)
        .arg(id)
        .arg(destination)
        .arg(replace)
        .arg(windowsSource);
}

// The root is always HKEY_LOCAL_MACHINE here; values is "" for a key that only has to exist,
// otherwise name=TYPE:data entries each ending in "#13#10".
QString registryItem(int package, int id, const QString& key, const QString& values) {
    return QString::fromUtf8("OBJECT_TYPE=REGISTRY¶PACKAGE_ID=%1¶ID=%2¶ROOT=HKEY_LOCAL_MACHINE¶"
                             "KEY=%3¶VALUES=%4")
        .arg(package)
        .arg(id)
        .arg(key, values);
}

// Reuses the production BdeAliasRecordText, whose layout aliasRecordText checks on its own, so the
// alias layout is fixed in one test only.
QString aliasItem(int package, int id, const TBdeAlias& a) {
    return TRuntimeRecords::BdeAliasRecordText(package, id, a)
        .replace("\r\n", QString::fromUtf8("¶"));
}

// A record writer whose runtimes come from `prefix`, with `programFolder` as the program folder.
struct RuntimeWriter : Writer {
    // The base Writer is built first, so its out, records and report members exist before runtimes
    // takes them; programFolder is where the MDAC installer is looked for under RunTimes.
    RuntimeWriter(TdmMain& dm, const QString& prefix, const QString& programFolder = {})
        : Writer(dm), runtimes(dm.SetupData(), out, records, report, {prefix, programFolder}) {}
    TRuntimeRecords runtimes;
};

// Returns the error text, or "<no error>" when WriteRuntimes succeeds, so the caller's QVERIFY2
// can print what happened; exceptions of other types still escape.
QString failure(TdmMain& dm, const QString& prefix, const QString& programFolder = {}) {
    RuntimeWriter w(dm, prefix, programFolder);
    try {
        w.runtimes.WriteRuntimes();
    } catch (const EVexorError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TstRuntimeRecords : public QObject {
    Q_OBJECT

private slots:
    void aliasRecordText() {
        // Fields in order: name, driver, params, uninstall flag.
        TBdeAlias a{"Sales", "PARADOX", "PATH=C:\\Data\r\nLEVEL=7\r\nLANGDRIVER=ascii", true};
        // The params' CR LF pairs become the literal text "#13#10" so all params fit on one
        // PARAMS= line; the record has no trailing CR LF, and the flag is written as True or
        // False.
        QCOMPARE(TRuntimeRecords::BdeAliasRecordText(3, 42, a).toLatin1(),
                 QByteArray("OBJECT_TYPE=BDEALIAS\r\nPACKAGE_ID=3\r\nID=42\r\nALIAS_NAME=Sales\r\n"
                            "DRIVE_NAME=PARADOX\r\nPARAMS=PATH=C:\\Data#13#10LEVEL=7#13#10"
                            "LANGDRIVER=ascii\r\nUNINSTALL=True"));
        // Empty params still give a PARAMS= line, with nothing after the equals sign.
        a.Uninstall = false;
        a.Params.clear();
        QVERIFY(
            TRuntimeRecords::BdeAliasRecordText(3, 42, a).endsWith("PARAMS=\r\nUNINSTALL=False"));
    }

    // Across the rows, AUTODETECT=True comes only with TYPE=Download and INCLUDEFILE=True only
    // with TYPE=Local, each value matched exactly. So "type=local" sets neither, and a missing
    // MinVersion reads as 2.6.
    void mdacRecordText_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("lines");
        QTest::newRow("defaults") << RuntimeParams::defaults(RuntimeKind::MDAC)
                                  << "AUTODETECT=True|VERSION=2.6|INCLUDEFILE=False";
        QTest::newRow("always, local") << "AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n"
                                       << "AUTODETECT=False|VERSION=2.8|INCLUDEFILE=True";
        QTest::newRow("names in any case, values exact")
            << "alwaysinstall=n\r\nminversion=2.7\r\ntype=local"
            << "AUTODETECT=False|VERSION=2.7|INCLUDEFILE=False";
        QTest::newRow("empty text") << ""
                                    << "AUTODETECT=False|VERSION=2.6|INCLUDEFILE=False";
    }
    void mdacRecordText() {
        QFETCH(QString, params);
        QFETCH(QString, lines);
        // Unlike the alias record, the MDAC record ends with CR LF, so one is added after the last
        // expected line.
        QCOMPARE(TRuntimeRecords::MdacRecordText(1, 7, params),
                 "OBJECT_TYPE=MDAC\r\nPACKAGE_ID=1\r\nID=7\r\n" +
                     QString(lines).replace('|', "\r\n") + "\r\n");
    }

    // The SQL Server client: three libraries always, the network library or its fallback, and
    // the optional ones that exist; names are matched without regard to case.
    void sqlClient_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("carried");
        const QStringList base{"ntwdblib.dll", "dbnmpntw.dll", "dbnetlib.dll"};
        // Present names come in mixed case; destinations use the writer's own spelling
        // (Dbmssocn.dll), while each source keeps the on-disk spelling found below.
        QTest::newRow("everything")
            << base + QStringList{"DBMSSOCN.DLL", "dbmsspxn.dll", "msvcr71.dll", "msvcrt40.dll"}
            << base + QStringList{"Dbmssocn.dll", "Dbmsspxn.dll", "msvcr71.dll", "msvcrt40.dll"};
        // Without dbmssocn.dll, dbnetlib.dll is carried a second time under the name Dbnetlib.dll;
        // the absent optional libraries are skipped.
        QTest::newRow("no socket library: the net library again")
            << base << base + QStringList{"Dbnetlib.dll"};
    }
    void sqlClient() {
        QFETCH(QStringList, present);
        QFETCH(QStringList, carried);
        Prefix p;
        QVERIFY(p.isValid());
        p.addSystemFiles(present);
        TdmMain dm;
        addRuntime(dm, 60, 2, RuntimeKind::MSSQLClient, "");
        RuntimeWriter w(dm, p.path());
        w.runtimes.WriteRuntimes();
        QStringList expected;
        for (const QString& name : carried) {
            // Finds the on-disk spelling of each carried name; [0] relies on every carried name
            // having a present match, which both rows meet.
            const QString onDisk =
                present.filter(QRegularExpression("^" + QRegularExpression::escape(name) + "$",
                                                  QRegularExpression::CaseInsensitiveOption))[0];
            // System libraries go to <SYSTEM> with REPLACE_OPTION 1, from C:\windows\system32 in
            // the prefix.
            expected << fileItem(2, 60, "<SYSTEM>\\" + name, 1, "C:\\windows\\system32\\" + onDisk);
        }
        QCOMPARE(items(w), expected);
        // One report line for the whole runtime, however many libraries it carries.
        QCOMPARE(w.reports, QStringList{QString::fromUtf8("正在打包SQL SERVER客户端...|1")});
    }

    // dbnmpntw.dll, one of the three required libraries, is left out, so packing stops.
    void sqlClientLibraryMissing() {
        Prefix p;
        p.addSystemFiles({"ntwdblib.dll", "dbnetlib.dll"});
        TdmMain dm;
        addRuntime(dm, 60, 1, RuntimeKind::MSSQLClient, "");
        const QString message = failure(dm, p.path());
        // The message names the prefix's dosdevices/c: path of the missing library; only its start
        // is checked because the reason that follows comes from the file system.
        QVERIFY2(message.startsWith(QString::fromUtf8("无法读取文件“") + p.path() +
                                    "/dosdevices/c:/windows/system32/dbnmpntw.dll”"),
                 qPrintable(message));
    }

    // A small BDE with three aliases: two share PARADOX (whose library the small set carries
    // already), the third uses INTRBASE with a library of its own. Each driver is packed once,
    // with its keys and sub-keys; binary values are left out.
    void smallBdeWithAliases() {
        Prefix p;
        p.writeMachineHive(bdeHive());
        // Only the small file set goes into the BDE folder; INTRBASE's own library is expected to
        // come from the fixture's files.
        addBdeFiles(p, TRuntimeRecords::BdeSmallFiles());
        const QList<TBdeAlias> aliases{
            {"Sales", "PARADOX", "PATH=C:\\Sales\r\nLEVEL=7\r\nLANGDRIVER=", true},
            {"Stock", "PARADOX", "PATH=C:\\Stock", false},
            {"Ledger", "INTRBASE", "SERVER NAME=db.gdb", true}};
        TdmMain dm;
        // The aliases travel as the JSON text of subParams, while params only chooses the small
        // set.
        addRuntime(dm, 50, 1, RuntimeKind::BDE, "TYPE=Small", BdeAliases::toText(aliases));
        RuntimeWriter w(dm, p.path());
        w.runtimes.WriteRuntimes();

        // A FOLDER record with OPTION=2 for the BDE destination comes first, then the small files
        // in BdeSmallFiles order with REPLACE_OPTION 0.
        QStringList expected{QString::fromUtf8("OBJECT_TYPE=FOLDER¶PACKAGE_ID=1¶ID=50¶FOLDER=") +
                             kBde + QString::fromUtf8("¶OPTION=2¶ReadOnly=False¶Hidden=False")};
        for (const QString& name : TRuntimeRecords::BdeSmallFiles())
            expected << fileItem(1, 50, kBde + "\\" + name, 0, kBdeFolder + "\\" + name);
        // Both keys point the engine at kBde with a trailing backslash.
        expected << registryItem(1, 50, "Software\\Borland\\BLW32",
                                 "BLAPIPATH=String:" + kBde + "\\")
                 << registryItem(1, 50, "Software\\Borland\\Database Engine",
                                 "DllPath=String:" + kBde + "\\")
                 << registryItem(1, 50, kDrivers + "PARADOX", "")
                 << registryItem(1, 50, kDrivers + "PARADOX\\DB OPEN",
                                 "PATH=STRING:#13#10LEVEL=INTEGER:7#13#10")
                 << registryItem(1, 50, kDrivers + "PARADOX\\INIT",
                                 "DLL=STRING:IDPDX32.DLL#13#10TYPE=STRING:FILE#13#10")
                 << aliasItem(1, 50, aliases[0]) << aliasItem(1, 50, aliases[1])
                 << fileItem(1, 50, kBde + "\\sqlint32.dll", 0, kBdeFolder + "\\sqlint32.dll")
                 << registryItem(1, 50, kDrivers + "INTRBASE", "")
                 << registryItem(1, 50, kDrivers + "INTRBASE\\DB OPEN",
                                 "SERVER NAME=HEX2:%SERVER%\\db.gdb#13#10"
                                 "USER NAME=STRING:SYSDBA#13#10")
                 << registryItem(1, 50, kDrivers + "INTRBASE\\INIT",
                                 "DLL32=STRING:" + kBdeFolder +
                                     "\\sqlint32.dll#13#10VERSION=STRING:4.0#13#10")
                 << aliasItem(1, 50, aliases[2]);
        // Comparing element by element makes a failure name the first differing record instead of
        // dumping both whole lists.
        const QStringList got = items(w);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], expected[i]);
        QCOMPARE(w.reports, QStringList{QString::fromUtf8("正在打包BDE...|1")});
    }

    // A full BDE carries every file of its folder except configuration files, in name order.
    void fullBde() {
        Prefix p;
        p.writeMachineHive(bdeHive());
        // The expected list also holds extra.dll and sqlint32.dll, which the folder must hold
        // besides these two, and the list comes out sorted by name.
        addBdeFiles(p, {"idapi32.dll", "usa.btl"});
        p.addFile(kBdeFolder + "\\sub\\nested.dll"); // sub-folders are not carried
        TdmMain dm;
        // The parameter name matches in any case; blank alias text reads as no aliases, so no
        // driver keys or alias records follow.
        addRuntime(dm, 50, 1, RuntimeKind::BDE, "type=Full", " \r\n ");
        RuntimeWriter w(dm, p.path());
        w.runtimes.WriteRuntimes();
        const QStringList got = items(w);
        QStringList files;
        for (const QString& item : got)
            if (item.startsWith("OBJECT_TYPE=FILE"))
                files << item.section(QString::fromUtf8("¶"), 3, 3);
        QCOMPARE(files, (QStringList{"DESTINATION=" + kBde + "\\extra.dll",
                                     "DESTINATION=" + kBde + "\\idapi32.dll",
                                     "DESTINATION=" + kBde + "\\sqlint32.dll",
                                     "DESTINATION=" + kBde + "\\usa.btl"}));
        // Seven records: one folder, four files and the two keys that point at the folder.
        QCOMPARE(got.size(), 1 + 4 + 2); // folder, files, the two BDE keys; no aliases
    }

    void bdeFailures_data() {
        QTest::addColumn<bool>("hive");
        QTest::addColumn<QString>("subParams");
        QTest::addColumn<QString>("message");
        // Without a hive the check for an installed BDE fails before any file is read, so the
        // message holds no path.
        QTest::newRow("no BDE") << false << ""
                                << QString::fromUtf8("在此机器上找不到BDE，无法打包BDE");
        QTest::newRow("small set incomplete")
            << true << "" << QString::fromUtf8("无法读取文件“") + "*idapi32.dll”*";
        // This row keeps every small file, so the failure can only come from reading the alias
        // text; the bad Name member is a number.
        QTest::newRow("alias text damaged")
            << true << "[{\"Name\": 5}]" << QString::fromUtf8("BDE别名列表无法读取：*");
    }
    void bdeFailures() {
        QFETCH(bool, hive);
        QFETCH(QString, subParams);
        QFETCH(QString, message);
        Prefix p;
        if (hive)
            p.writeMachineHive(bdeHive());
        QStringList files = TRuntimeRecords::BdeSmallFiles();
        // Both rows with empty subParams lose idapi32.dll, but only the row with a hive gets far
        // enough to miss it.
        if (subParams.isEmpty())
            files.removeAll("idapi32.dll");
        addBdeFiles(p, files);
        TdmMain dm;
        addRuntime(dm, 50, 1, RuntimeKind::BDE, "TYPE=Small", subParams);
        const QString got = failure(dm, p.path());
        // "*" stands for any text.
        const QStringList parts = message.split('*');
        QVERIFY2(got.startsWith(parts.first()) && got.endsWith(parts.last()), qPrintable(got));
        qsizetype at = 0;
        for (const QString& part : parts) {
            at = got.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(got));
            at += part.size();
        }
    }

    // MDAC: the record alone, or with the installer of the program folder's RunTimes folder.
    void mdac() {
        Prefix p;
        QTemporaryDir program;
        TdmMain dm;
        // Package 3 keeps the default TYPE=Download and so gets its MDAC record only.
        addRuntime(dm, 70, 3, RuntimeKind::MDAC, RuntimeParams::defaults(RuntimeKind::MDAC));
        // TYPE=Local also carries the installer. The trailing CR LF doesn't change the record, as
        // the expected text below is built from params without it.
        addRuntime(dm, 71, 4, RuntimeKind::MDAC,
                   "AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n");
        addRuntime(dm, 72, 4, 9, "TYPE=Local"); // an unknown kind writes nothing
        QDir().mkpath(program.filePath("RunTimes"));
        QFile installer(program.filePath("RunTimes/mdac_typ.exe"));
        QVERIFY(installer.open(QIODevice::WriteOnly));
        installer.write("bytes of the installer");
        installer.close();
        RuntimeWriter w(dm, p.path(), program.path());
        w.runtimes.WriteRuntimes();
        const QString crlf = QString::fromUtf8("¶");
        // The installer follows its own MDAC record, goes to <INSTALL> with REPLACE_OPTION 2, and
        // carries the file's bytes.
        QCOMPARE(items(w),
                 (QStringList{TRuntimeRecords::MdacRecordText(3, 70,
                                                              "AlwaysInstall=N\r\n"
                                                              "MinVersion=2.6\r\n"
                                                              "TYPE=Download")
                                  .replace("\r\n", crlf),
                              TRuntimeRecords::MdacRecordText(4, 71,
                                                              "AlwaysInstall=Y\r\n"
                                                              "MinVersion=2.8\r\n"
                                                              "TYPE=Local")
                                  .replace("\r\n", crlf),
                              QString::fromUtf8("OBJECT_TYPE=FILE¶PACKAGE_ID=4¶ID=71¶"
                                                "DESTINATION=<INSTALL>\\mdac_typ.exe¶VISIBLE=True¶"
                                                "READONLY=True¶UNINSTALL=True¶REGISTER=False¶"
                                                "REPLACE_OPTION=2|bytes of the installer")}));
        // One report per MDAC runtime; the unknown kind reports nothing.
        QCOMPARE(w.reports.size(), 2);
    }

    void mdacInstallerMissing() {
        Prefix p;
        QTemporaryDir program;
        TdmMain dm;
        addRuntime(dm, 71, 1, RuntimeKind::MDAC, "AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Local");
        RuntimeWriter w(dm, p.path(), program.path());
        // The first run throws on the missing installer but keeps what it wrote before, which is
        // read back from this same writer below.
        QVERIFY_THROWS_EXCEPTION(EVexorError, w.runtimes.WriteRuntimes());
        // A second run on a fresh writer gives the message; the reason follows the closing quote
        // and full-width colon.
        const QString message = failure(dm, p.path(), program.path());
        QVERIFY2(message.startsWith(QString::fromUtf8("无法读取文件“") + program.path() +
                                    "/RunTimes/mdac_typ.exe”："),
                 qPrintable(message));
        // The MDAC record went out; no FILE record was begun.
        const QStringList got = items(w);
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].startsWith("OBJECT_TYPE=MDAC"));
    }
};

QTEST_GUILESS_MAIN(TstRuntimeRecords)
#include "tst_runtimerecords.moc"
