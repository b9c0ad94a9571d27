// COM+ applications installed by the setup runtime under Wine. Wine has no COM+ catalog: a
// stand-in (winhelpers/fakecomadmin.cpp) is registered as COMAdmin.COMAdminCatalog and keeps what
// is saved in C:\complus.state, every call in C:\complus.log. Two COM servers of the tests are
// registered in the prefix for vexor-build, which carries them with the MTS_APP and MTS_COMPONENT
// records of a project with one application and two components; the setup is then installed
// and uninstalled silently in the same prefix.
#include "defaultproject.h"
#include "installfixture.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "readertestutil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

// One Wine prefix shared by every test here; initTestCase resets it and registers the servers and
// the fake catalog in it.
const TWinePrefix kPrefix(QStringLiteral("wineprefix-complus"));
// Folder of the built Windows helpers, given through the VEXOR_WINHELPERS_DIR macro.
const QString kHelpers = QStringLiteral(VEXOR_WINHELPERS_DIR);
// Install folder passed with /D; it contains a blank, and freshCatalog requires it to be absent
// before each install.
const QString kFolder = QStringLiteral("C:\\Vexor Test\\Shop");
// Windows paths inside the prefix; DriveC maps each one to its file on the host.
const QString kState = QStringLiteral("C:\\complus.state");
const QString kCalls = QStringLiteral("C:\\complus.log");
const QString kCatalog = QStringLiteral("C:\\VexorCom\\fakecomadmin.dll");

// Appends one record, sets the listed fields in order and posts it; the new record stays current,
// which initTestCase relies on to read the application id.
void set(TMemTable& t, const QList<QPair<QString, QVariant>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.setValue(field, value);
    t.post();
}

// One saved catalog object: "collection", "parent" and its properties ("Name" -> "s:Shop").
using TSaved = QMap<QString, QString>;

// Parses the catalog's state file: each CRLF line is one object of tab-separated fields,
// collection first, parent second, then key=value pairs whose value keeps everything after the
// first '=' with its type prefix, as in "s:Shop" or "b:1".
QList<TSaved> savedObjects() {
    QList<TSaved> objects;
    const QString text = QString::fromUtf8(contentOf(kPrefix.DriveC(kState)));
    // contentOf returns this text for a missing file, which here means an empty catalog.
    if (text == "<missing>")
        return objects;
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        TSaved o;
        o["collection"] = fields.value(0);
        o["parent"] = fields.value(1);
        for (int i = 2; i < fields.size(); ++i)
            o[fields[i].section('=', 0, 0)] = fields[i].section('=', 1);
        objects << o;
    }
    return objects;
}

// Keeps the objects of one collection, in file order.
QList<TSaved> saved(const QString& collection) {
    QList<TSaved> out;
    for (const TSaved& o : savedObjects())
        if (o["collection"] == collection)
            out << o;
    return out;
}

QString calls() {
    return QString::fromUtf8(contentOf(kPrefix.DriveC(kCalls)));
}

// Runs with the stand-in told to fail the calls named in `fail` ("" fails none).
int runFailing(const QStringList& arguments, const QString& fail) {
    // The list reaches the fake catalog through VEXOR_COMPLUS_FAIL, which the started process
    // inherits; it is cleared right after the run so later runs and regsvr32 calls fail nothing.
    if (fail.isEmpty())
        qunsetenv("VEXOR_COMPLUS_FAIL");
    else
        qputenv("VEXOR_COMPLUS_FAIL", fail.toUtf8());
    const int code = kPrefix.Run(arguments);
    qunsetenv("VEXOR_COMPLUS_FAIL");
    // Waits for the prefix to go idle so the files the run wrote are complete before they are
    // read.
    kPrefix.Wait();
    return code;
}

// Reads a log the setup wrote at the root of drive C.
QString logOf(const QString& name) {
    return QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\" + name)));
}

} // namespace

class TestComPlusInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program; // the test's program folder, with vexor-build
    // Setup built once in initTestCase and installed by the tests.
    QString m_setup;

    // A fresh catalog (holding `state`) and no installation.
    void freshCatalog(const QByteArray& state = {}) {
        // The call log is removed along with the state so each test reads only its own calls.
        QFile::remove(kPrefix.DriveC(kCalls));
        QFile::remove(kPrefix.DriveC(kState));
        if (!state.isEmpty()) {
            QFile f(kPrefix.DriveC(kState));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(state);
        }
        // Each test that installs removes the install folder when it ends, so this check catches
        // anything an earlier test left.
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
    }

    int install(const QString& log, const QString& fail = {}) {
        // /S installs silently, /LOG names the log on drive C and /D makes kFolder the target.
        return runFailing({m_setup, "/S", "/LOG=C:\\" + log, "/D=" + kFolder}, fail);
    }

private slots:
    // Skipped when wine is missing; otherwise prepares the prefix and builds the setup that every
    // test installs.
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        kPrefix.Reset();
        m_program = m_dir.filePath("program");
        const QString failed = copyProgramFolder(m_program);
        // copyProgramFolder returns an empty string on success and otherwise the path that failed.
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The building machine's registrations: the two servers the components name.
        for (const QString& dll :
             {QStringLiteral("vexorcom.dll"), QStringLiteral("vexorinvoice.dll")}) {
            const QString path = "C:\\VexorCom\\" + dll;
            QVERIFY(copyTree(kHelpers + "/" + dll, kPrefix.DriveC(path)));
            QCOMPARE(kPrefix.Run({"regsvr32", "/s", path}), 0);
        }
        // The fake catalog is registered under COMAdmin.COMAdminCatalog, so the installed setup
        // reaches it where Windows would reach the real one.
        QVERIFY(copyTree(kHelpers + "/fakecomadmin.dll", kPrefix.DriveC(kCatalog)));
        QCOMPARE(kPrefix.Run({"regsvr32", "/s", kCatalog}), 0);
        kPrefix.Wait();

        TdmMain dm;
        TSetupData& data = dm.SetupData();
        // Authentication 6, ShutdownAfter 7, RunForever and SecurityEnabled "Y" and Activation
        // "Local" show up later in the catalog as i:6, i:7, b:1 and i:1.
        newDefaultProject(data, QStringLiteral("Shop"));
        set(*data.MTSApplications(), {{TableField::PackageId, 1},
                                      {TableField::Name, "Shop"},
                                      {TableField::Description, "Shop objects"},
                                      {TableField::Authentication, 6},
                                      {TableField::ShutdownAfter, 7},
                                      {TableField::RunForever, "Y"},
                                      {TableField::SecurityEnabled, "Y"},
                                      {TableField::Activation, "Local"},
                                      {TableField::InstallFolder, "<INSTALL>"}});
        // The id of the application just posted, so both components point to it.
        const int app = data.MTSApplications()->asInteger(TableField::Id);
        set(*data.MTSComponents(), {{TableField::ApplicationId, app},
                                    {TableField::ProgId, "Vexor.TestOrder"},
                                    {TableField::Transaction, "Required"},
                                    {TableField::Description, "Orders"},
                                    {TableField::SecurityEnabled, "Y"}});
        set(*data.MTSComponents(), {{TableField::ApplicationId, app},
                                    {TableField::ProgId, "Vexor.TestInvoice"},
                                    {TableField::Transaction, "Requires New"},
                                    {TableField::Description, "Invoices"},
                                    {TableField::SecurityEnabled, "N"}});
        // The project is saved to a file because the build runs as a separate program on that
        // file.
        const QString project = m_dir.filePath("shop.vpr");
        data.SaveToFile(project);
        m_setup = m_dir.filePath("Shop.exe");
        // WINEPREFIX makes the build see the servers registered above.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix.Path());
        const QString error = buildSetupWith(m_program, env, project, m_setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The application is created with the dialogs' values as the catalog's, each component is
    // installed from the DLL as installed (written and registered there first: the catalog finds
    // the classes through that path) and given its properties; the install log names the
    // application, and the uninstall removes it before the DLLs go.
    void installsAndUninstallsTheApplication() {
        freshCatalog();
        QCOMPARE(install("install.log"), 0);
        const QString log = logOf("install.log");
        const QList<TSaved> apps = saved("Applications");
        QCOMPARE(apps.size(), 1);
        TSaved shop = apps.first();
        // The ID is stored as "s:{...}"; mid(2) drops the type prefix, leaving the braced key that
        // the components name as their parent.
        const QString key = shop.take("ID").mid(2);
        QVERIFY2(key.startsWith('{'), qPrintable(key));
        QCOMPARE(shop, (TSaved{{"collection", "Applications"},
                               {"parent", ""},
                               {"Name", "s:Shop"},
                               {"Description", "s:Shop objects"},
                               {"Authentication", "i:6"},
                               {"ShutdownAfter", "i:7"},
                               {"RunForever", "b:1"},
                               {"ApplicationAccessChecksEnabled", "b:1"},
                               {"Activation", "i:1"}}));
        QMap<QString, TSaved> components;
        // Each component must name the application's key as its parent; ID and collection are
        // dropped and the rest is keyed by its Name value.
        for (TSaved c : saved("Components")) {
            QCOMPARE(c.take("parent"), key);
            c.remove("ID");
            c.remove("collection");
            components[c.take("Name")] = c;
        }
        // QMap sorts its keys, so the invoice component comes first whatever order they were saved
        // in.
        QCOMPARE(components.keys(), (QStringList{"s:Vexor.TestInvoice", "s:Vexor.TestOrder"}));
        // Transaction "Required" is stored as i:3 and "Requires New" as i:4; SecurityEnabled "N"
        // gives b:0.
        QCOMPARE(components["s:Vexor.TestOrder"],
                 (TSaved{{"DLL", "s:" + kFolder + "\\vexorcom.dll"},
                         {"Transaction", "i:3"},
                         {"Description", "s:Orders"},
                         {"ComponentAccessChecksEnabled", "b:1"}}));
        QCOMPARE(components["s:Vexor.TestInvoice"],
                 (TSaved{{"DLL", "s:" + kFolder + "\\vexorinvoice.dll"},
                         {"Transaction", "i:4"},
                         {"Description", "s:Invoices"},
                         {"ComponentAccessChecksEnabled", "b:0"}}));
        const QString made = calls();
        // Each InstallComponent call names the application and the installed DLL path, then two
        // empty fields.
        for (const char* dll : {"vexorcom.dll", "vexorinvoice.dll"})
            QVERIFY2(made.contains("InstallComponent\tShop\t" + kFolder + "\\" + dll + "\t\t\r\n"),
                     qPrintable(made));
        QVERIFY2(log.contains("COM+ application created: Shop " + key), qPrintable(log));
        QVERIFY2(log.contains("COM+ component installed: Vexor.TestInvoice from " + kFolder +
                              "\\vexorinvoice.dll"),
                 qPrintable(log));
        const QString installLog =
            QString::fromUtf8(contentOf(kPrefix.DriveC(kFolder + "\\Install.log")));
        // Install.log records the application's key and name on a COMPLUSAPP line.
        QVERIFY2(installLog.contains("\r\nCOMPLUSAPP\t" + key + "\tShop\r\n"),
                 qPrintable(installLog));
        // The installed DLLs must match the helpers the build carried byte for byte.
        for (const char* dll : {"vexorcom.dll", "vexorinvoice.dll"})
            QCOMPARE(contentOf(kPrefix.DriveC(kFolder + "\\" + dll)),
                     contentOf(kHelpers + "/" + dll));

        // Clearing the call log leaves calls() below with only the uninstall's calls.
        QFile::remove(kPrefix.DriveC(kCalls));
        QCOMPARE(runFailing({kFolder + "\\Uninstall.exe", "/S", "/LOG=C:\\uninstall.log"}, {}), 0);
        const QString removed = logOf("uninstall.log");
        QVERIFY2(removed.contains("COM+ application removed: Shop"), qPrintable(removed));
        // Before the DLLs are unregistered and deleted.
        QVERIFY2(removed.indexOf("COM+ application removed") < removed.indexOf("Unregistered: "),
                 qPrintable(removed));
        // The application at index 0 is removed and the change saved.
        QVERIFY2(calls().contains("Applications\tRemove\t0\r\nApplications\tSaveChanges"),
                 qPrintable(calls()));
        // With the application gone, the state holds no object at all, its components included.
        QCOMPARE(savedObjects(), QList<TSaved>());
        for (const char* name : {"vexorcom.dll", "vexorinvoice.dll", "Install.log"})
            QVERIFY2(!QFileInfo::exists(kPrefix.DriveC(kFolder + "\\" + name)), name);
        // A running uninstaller cannot delete its own file (it waits for a restart).
        QDir(kPrefix.DriveC(kFolder)).removeRecursively();
    }

    // An application of that name in the catalog (another product's) refuses the install
    // before anything is written, naming the record; the application is left as it was.
    void refusesAnApplicationThatExists() {
        // Another product's application named "SHOP": the name differs from "Shop" only in case
        // and still counts as the same, so the install is refused.
        const QByteArray other = "Applications\t\tID=s:{11111111-2222-3333-4444-555555555555}\t"
                                 "Name=s:SHOP\tDescription=s:Someone else's\r\n";
        freshCatalog(other);
        // Exit code 1 marks the refused install.
        QCOMPARE(install("exists.log"), 1);
        const QString log = logOf("exists.log");
        QVERIFY2(log.contains("nothing was changed: COM+ application \"Shop\" (MTS_APP, id ") &&
                     log.contains("): an application of this name is in the COM+ catalog "
                                  "already; this setup does not change an application it did "
                                  "not create"),
                 qPrintable(log));
        QVERIFY2(!log.contains("File installed") && !log.contains("created"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
        // The catalog file must be unchanged byte for byte, and the call log must show no Add or
        // SaveChanges.
        QCOMPARE(contentOf(kPrefix.DriveC(kState)), other);
        QVERIFY2(!calls().contains("Add") && !calls().contains("SaveChanges"), qPrintable(calls()));
    }

    // A catalog that fails after the application was created: the install fails with the
    // catalog's answer and is rolled back, the application removed and the files gone.
    void rollsBackWhenTheCatalogFails_data() {
        // Each row names the catalog call to fail and the error line the setup must then log.
        QTest::addColumn<QString>("fail");
        QTest::addColumn<QString>("message");
        QTest::newRow("component properties")
            << "Components.SaveChanges"
            << "cannot install the COM+ component \"Vexor.TestOrder\" of \"Shop\" from " + kFolder +
                   "\\vexorcom.dll (SaveChanges): 0x80110401";
        QTest::newRow("installing a component")
            << "InstallComponent"
            << "cannot install the COM+ component \"Vexor.TestOrder\" of \"Shop\" from " + kFolder +
                   "\\vexorcom.dll (InstallComponent): 0x80110401";
    }
    void rollsBackWhenTheCatalogFails() {
        QFETCH(QString, fail);
        QFETCH(QString, message);
        freshCatalog();
        // The failed call comes after the application was created, so the log shows both its
        // creation and its removal in the rollback.
        QCOMPARE(install("failed.log", fail), 1);
        const QString log = logOf("failed.log");
        QVERIFY2(log.contains("Error: " + message), qPrintable(log));
        QVERIFY2(log.contains("the fake COM+ catalog refuses " + fail), qPrintable(log));
        QVERIFY2(log.contains("COM+ application created: Shop") &&
                     log.contains("COM+ application removed: Shop") && log.contains("Rolled back."),
                 qPrintable(log));
        // After the rollback the catalog is empty and the install folder is gone.
        QCOMPARE(savedObjects(), QList<TSaved>());
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
    }

    // An application the uninstall cannot remove is logged, and the rest is removed.
    void uninstallGoesOnWhenTheCatalogRefuses() {
        // Installs normally first; only the uninstall's Remove call is made to fail.
        freshCatalog();
        QCOMPARE(install("again.log"), 0);
        // The uninstall still exits with 0 and removes the files, while the application stays as
        // the one saved object of its collection.
        QCOMPARE(runFailing({kFolder + "\\Uninstall.exe", "/S", "/LOG=C:\\kept.log"},
                            "Applications.Remove"),
                 0);
        const QString log = logOf("kept.log");
        QVERIFY2(log.contains("Cannot remove the COM+ application \"Shop\" (Remove): 0x80110401"),
                 qPrintable(log));
        QVERIFY2(log.contains("Uninstalled"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder + "\\vexorcom.dll")));
        QCOMPARE(saved("Applications").size(), 1);
        // Removes what the running uninstaller left, so the next freshCatalog check passes.
        QDir(kPrefix.DriveC(kFolder)).removeRecursively();
    }

    // Damaged COM+ records (a setup the test writes itself) are refused before anything is
    // written, each named with what is wrong, also where a catalog is there.
    void refusesDamagedRecordsBeforeChangingAnything() {
        using namespace ReaderTest;
        // freshCatalog leaves the fake catalog registered, so these records are refused for their
        // own faults, not for a missing catalog.
        freshCatalog();
        const QByteArray image = contentOf(kRuntime);
        // The runtime image must be a Windows executable, since the container is appended right
        // after it.
        QVERIFY(image.startsWith("MZ"));
        // Shop has authentication=9, outside 0 to 6, and its component is refused because its
        // application is; Other is valid but its component has an unknown transaction. The keys
        // are in lower case here and are still read, as the id 8 in the log shows.
        const QByteArray container =
            openingItems() +
            text("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=2\r\nFOLDER=<INSTALL>\\a\r\n"
                 "OPTION=0\r\nReadOnly=False\r\nHidden=False") +
            fileRecord(3, "<INSTALL>\\a\\x.txt", "abc") +
            text("OBJECT_TYPE=MTS_APP\r\npackage_id=1\r\nid=8\r\nname=Shop\r\n"
                 "authentication=9") +
            fileRecord(9, "<INSTALL>\\shop.dll", "MZ") +
            text("OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Order") +
            text("OBJECT_TYPE=MTS_APP\r\npackage_id=1\r\nid=10\r\nname=Other") +
            text("OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Other\r\nProgID=Other.One\r\n"
                 "transaction=Sometimes") +
            text("END");
        // The image size is given as the offset where the compressed container starts.
        const QString setup = writeVolumes(m_dir.filePath("damaged"),
                                           image + zlibCompress(container), quint32(image.size()));
        QVERIFY(!setup.isEmpty());
        QCOMPARE(runFailing({setup, "/S", "/LOG=C:\\damaged.log", "/D=" + kFolder}, {}), 1);
        const QString log = logOf("damaged.log");
        QVERIFY2(log.contains("nothing was changed: COM+ application \"Shop\" (MTS_APP, id 8): "
                              "authentication=9 is not a number from 0 to 6; COM+ component "
                              "\"Shop.Order\" of \"Shop\" (MTS_COMPONENT): its application cannot "
                              "be installed; COM+ component \"Other.One\" of \"Other\" "
                              "(MTS_COMPONENT): transaction=Sometimes is none of "),
                 qPrintable(log));
        // Other itself is valid, so only its component is named.
        QVERIFY2(!log.contains("COM+ application \"Other\""), qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
        // No Add call shows that the catalog was left unchanged.
        QVERIFY2(!calls().contains("Add"), qPrintable(calls()));
    }

    // Without a catalog (plain Wine) the install stops before changing anything, naming each
    // record and the reason.
    void refusesWithoutACatalog() {
        freshCatalog();
        // Unregistering the fake catalog leaves plain Wine, where creating
        // COMAdmin.COMAdminCatalog fails.
        QCOMPARE(kPrefix.Run({"regsvr32", "/s", "/u", kCatalog}), 0);
        kPrefix.Wait();
        QCOMPARE(install("nocatalog.log"), 1);
        const QString log = logOf("nocatalog.log");
        QVERIFY2(log.contains("nothing was changed: COM+ application \"Shop\" (MTS_APP, id ") &&
                     log.contains("COM+ component \"Vexor.TestInvoice\" of \"Shop\" "
                                  "(MTS_COMPONENT): this machine has no COM+ catalog "
                                  "(COMAdmin.COMAdminCatalog): 0x"),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kFolder)));
        // The fake catalog was never loaded, so no call log exists.
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(kCalls)));
    }

    void cleanupTestCase() {
        // Clears the failure list in case a test stopped between setting and clearing it, then
        // waits for the prefix to go idle.
        qunsetenv("VEXOR_COMPLUS_FAIL");
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

// Runs the tests with a QCoreApplication, since they only start processes and read files and use
// no widgets.
QTEST_GUILESS_MAIN(TestComPlusInstall)
#include "tst_complusinstall.moc"
