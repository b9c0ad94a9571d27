/*
 * Tests the build step that turns COM+ application and component rows into records of the setup. A
 * temporary prefix holds a machine hive of COM classes and two DLL files; ComClasses resolves a
 * ProgID to a class id and then to an InprocServer32 path inside that prefix. TMtsRecords writes
 * each application's record, followed for each of its components by a FILE record, the DLL's bytes
 * and the component record. The tests check the record texts, the registry lookups, the order of a
 * whole group, and the errors raised when a component's DLL can't be found.
 */
#include "base/errors.h"
#include "build/mtsrecords.h"
#include "platform/comclasses.h"
#include "project/dmmain.h"
#include "project/setupdata.h"
#include "recordsfixture.h"
#include "runtimefixture.h"

#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;
using namespace RuntimeFixture;

namespace {

// Class id of Shop.Order, put in place of %1 in the hive.
const QString kShopClass = QStringLiteral("{1B2C3D4E-0000-4ABC-8DEF-0123456789AB}");

// Classes of the prefix: Shop.Order and Shop.Cart served by one DLL, Shop.NoServer without an
// InprocServer32 key, Shop.Missing whose DLL is not on disk, Shop.Expanded with %SystemRoot%.
QString classesHive() {
    // Edge cases for the lookups: Shop.Missing's id is lower-case under its ProgID but upper-case
    // under CLSID; Order's and Cart's servers differ only in letter case; Cart's ProgID is padded
    // with spaces; one ProgID is blank; one key under CLSID is not a class id.
    return QStringLiteral(
               "[Software\\\\Classes\\\\Shop.Order\\\\CLSID] 1\n@=\"%1\"\n\n"
               "[Software\\\\Classes\\\\Shop.Cart\\\\CLSID] "
               "1\n@=\"{2B2C3D4E-0000-4ABC-8DEF-0123456789AB}\"\n\n"
               "[Software\\\\Classes\\\\Shop.NoServer\\\\CLSID] 1\n"
               "@=\"{3B2C3D4E-0000-4ABC-8DEF-0123456789AB}\"\n\n"
               "[Software\\\\Classes\\\\Shop.Missing\\\\CLSID] 1\n"
               "@=\"{4b2c3d4e-0000-4abc-8def-0123456789ab}\"\n\n"
               "[Software\\\\Classes\\\\Shop.Expanded\\\\CLSID] 1\n"
               "@=\"{5B2C3D4E-0000-4ABC-8DEF-0123456789AB}\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\%1\\\\InprocServer32] 1\n"
               "@=\"C:\\\\Shop\\\\ShopCom.dll\"\n\"ThreadingModel\"=\"Both\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\%1\\\\ProgID] 1\n@=\"Shop.Order\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{2B2C3D4E-0000-4ABC-8DEF-0123456789AB}"
               "\\\\InprocServer32] "
               "1\n@=\"C:\\\\shop\\\\shopcom.dll\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{2B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] "
               "1\n"
               "@=\" Shop.Cart \"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{3B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] "
               "1\n"
               "@=\"Shop.NoServer\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{4B2C3D4E-0000-4ABC-8DEF-0123456789AB}"
               "\\\\InprocServer32] "
               "1\n@=\"C:\\\\Shop\\\\gone.dll\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{5B2C3D4E-0000-4ABC-8DEF-0123456789AB}"
               "\\\\InprocServer32] "
               "1\n@=str(2):\"%SystemRoot%\\\\system32\\\\exp.dll\"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\{6B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] "
               "1\n"
               "@=\"   \"\n\n"
               "[Software\\\\Classes\\\\CLSID\\\\NotAClass\\\\ProgID] 1\n@=\"Not.Listed\"\n\n")
        .arg(kShopClass);
}

// Fills every field the MTS_APP record carries; only id, package, name and folder vary between
// calls.
void addApp(TdmMain& dm, int id, int package, const QString& name, const QString& folder) {
    set(dm.cdMTSApp, {{TableField::Id, id},
                      {TableField::PackageId, package},
                      {TableField::Name, name},
                      {TableField::Description, "Orders and carts"},
                      {TableField::Authentication, 6},
                      {TableField::ShutdownAfter, 3},
                      {TableField::RunForever, "N"},
                      {TableField::SecurityEnabled, "Y"},
                      {TableField::Activation, "Local"},
                      {TableField::InstallFolder, folder}});
}

// The description d<id> lets the expected record texts tell components apart.
void addComponent(TdmMain& dm, int id, int app, const QString& progId,
                  const QString& transaction = "Required") {
    set(dm.cdMTSComponent, {{TableField::Id, id},
                            {TableField::ApplicationId, app},
                            {TableField::ProgId, progId},
                            {TableField::Transaction, transaction},
                            {TableField::Description, "d" + QString::number(id)},
                            {TableField::SecurityEnabled, "N"}});
}

// Connects TMtsRecords to the Writer fixture's output, record list and report, with server paths
// resolved inside the given prefix.
struct MtsWriter : Writer {
    MtsWriter(TdmMain& dm, const QString& prefix)
        : Writer(dm), mts(dm.SetupData(), out, records, report, prefix) {}
    TMtsRecords mts;
};

// The items written, raw; a FILE record loses its FILE_AGE line.
QList<QByteArray> rawItems(Writer& w) {
    BuildTest::ItemReader r = w.items();
    QList<QByteArray> out;
    QByteArray item;
    // Reading stops at the end of the stream or at the first item that can't be read.
    while (!r.atEnd() && r.masked(item)) {
        if (item.startsWith("OBJECT_TYPE=FILE\r\n"))
            item = item.left(item.lastIndexOf("\r\nFILE_AGE="));
        out << item;
    }
    return out;
}

// Expected FILE record of a carried DLL without FILE_AGE, as rawItems leaves it, with the fixed
// flags every DLL in these tests carries.
QByteArray dllRecord(int package, int id, const QString& destination) {
    return QStringLiteral("OBJECT_TYPE=FILE\r\nPACKAGE_ID=%1\r\nID=%2\r\nDESTINATION=%3\r\n"
                          "VISIBLE=True\r\nREADONLY=True\r\nUNINSTALL=True\r\nREGISTER=True\r\n"
                          "REPLACE_OPTION=2")
        .arg(package)
        .arg(id)
        .arg(destination)
        .toLatin1();
}

} // namespace

class TstMtsRecords : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so each test gets a fresh prefix; gone.dll is never added, so
    // Shop.Missing's DLL is absent.
    void init() {
        m_prefix = std::make_unique<Prefix>();
        QVERIFY(m_prefix->isValid());
        m_prefix->writeMachineHive(classesHive());
        m_prefix->addFile("C:\\Shop\\ShopCom.dll");
        m_prefix->addFile("C:\\windows\\system32\\exp.dll");
    }

    void recordTexts() {
        // Values are package id, application id, name, description, authentication, shutdown, run
        // forever, security and activation; the keys keep their mixed case.
        TMtsAppRecord a{3, 40, "Shop", "Orders", 6, 3, "N", "Y", "Local"};
        QCOMPARE(TMtsRecords::AppRecordText(a).toLatin1(),
                 QByteArray("OBJECT_TYPE=MTS_APP\r\npackage_id=3\r\nid=40\r\nname=Shop\r\n"
                            "description=Orders\r\nauthentication=6\r\nshutdownafter=3\r\n"
                            "runforever=N\r\nSecurityEnabled=Y\r\nActivation=Local\r\n"));
        TMtsComponentRecord c{"Shop", "Shop.Order", "Requires New", "", "Y"};
        QCOMPARE(TMtsRecords::ComponentRecordText(c).toLatin1(),
                 QByteArray("OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Order\r\n"
                            "transaction=Requires New\r\ndescription=\r\nsecurityenabled=Y\r\n"));
    }

    // ProgID -> class id -> InprocServer32, mapped into the prefix; the ProgIDs the chooser
    // offers are those of class keys with a ProgID, sorted and trimmed.
    void comClasses() {
        TRegistry registry(m_prefix->path());
        // ProgID lookup ignores case: shop.order finds Shop.Order.
        QCOMPARE(ComClasses::classIdOf(registry, "shop.order").value_or("-"), kShopClass);
        // The lower-case id stored under Shop.Missing comes back upper-case.
        QCOMPARE(ComClasses::classIdOf(registry, "Shop.Missing").value_or("-"),
                 QStringLiteral("{4B2C3D4E-0000-4ABC-8DEF-0123456789AB}"));
        QVERIFY(!ComClasses::classIdOf(registry, "No.Such"));
        QCOMPARE(ComClasses::inprocServer(registry, kShopClass).value_or("-"),
                 QStringLiteral("C:\\Shop\\ShopCom.dll"));
        // %SystemRoot% in the expandable value maps to C:\windows inside the prefix.
        QCOMPARE(ComClasses::inprocServer(registry, "{5B2C3D4E-0000-4ABC-8DEF-0123456789AB}")
                     .value_or("-"),
                 QStringLiteral("C:\\windows\\system32\\exp.dll"));
        // Shop.NoServer's class has no InprocServer32 key, so there is no server.
        QVERIFY(!ComClasses::inprocServer(registry, "{3B2C3D4E-0000-4ABC-8DEF-0123456789AB}"));
        // Only class keys with a non-blank ProgID subkey are offered, trimmed and sorted: the
        // padded Cart name appears; the blank one, Not.Listed, and the classes without a ProgID
        // subkey don't.
        QCOMPARE(ComClasses::progIds(registry),
                 (QStringList{"Shop.Cart", "Shop.NoServer", "Shop.Order"}));
        // A path with no hives gives an empty list.
        QVERIFY(ComClasses::progIds(*std::make_unique<TRegistry>(m_prefix->path() + "/none"))
                    .isEmpty());
    }

    // Per application its record, then per component (in table order, other applications'
    // components left out) the DLL and the component's record. Two components of one DLL
    // carry it twice; an empty install folder gives destinations beginning with "\"; an
    // application without components is one record.
    void group() {
        TdmMain dm;
        addApp(dm, 40, 2, "Shop", "<SYSTEM>");
        addApp(dm, 50, 1, "Empty", "<INSTALL>");
        addApp(dm, 60, 1, "Bare", "");
        addComponent(dm, 41, 40, "Shop.Order");
        // Placed between Shop's two components so the writer must still group by application; the
        // transaction value Ignored is copied unchanged.
        addComponent(dm, 61, 60, "Shop.Expanded", "Ignored");
        addComponent(dm, 42, 40, "Shop.Cart", "Supported");
        MtsWriter w(dm, m_prefix->path());
        w.mts.WriteApplications();
        const QList<QByteArray> items = rawItems(w);
        const QByteArray shopApp =
            "OBJECT_TYPE=MTS_APP\r\npackage_id=2\r\nid=40\r\nname=Shop\r\n"
            "description=Orders and carts\r\nauthentication=6\r\nshutdownafter=3\r\n"
            "runforever=N\r\nSecurityEnabled=Y\r\nActivation=Local\r\n";
        // FILE ids are the component ids and package ids come from the application; Cart's
        // lower-case server path still gives the file's own spelling ShopCom.dll; Bare's empty
        // folder yields \exp.dll; Empty is a single record.
        const QList<QByteArray> expected{
            shopApp,
            dllRecord(2, 41, "<SYSTEM>\\ShopCom.dll"),
            "bytes of C:\\Shop\\ShopCom.dll",
            "OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Order\r\n"
            "transaction=Required\r\ndescription=d41\r\nsecurityenabled=N\r\n",
            dllRecord(2, 42, "<SYSTEM>\\ShopCom.dll"),
            "bytes of C:\\Shop\\ShopCom.dll",
            "OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Cart\r\n"
            "transaction=Supported\r\ndescription=d42\r\nsecurityenabled=N\r\n",
            QByteArray(shopApp)
                .replace("id=40", "id=50")
                .replace("name=Shop", "name=Empty")
                .replace("package_id=2", "package_id=1"),
            QByteArray(shopApp)
                .replace("id=40", "id=60")
                .replace("name=Shop", "name=Bare")
                .replace("package_id=2", "package_id=1"),
            dllRecord(1, 61, "\\exp.dll"),
            "bytes of C:\\windows\\system32\\exp.dll",
            "OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Bare\r\nProgID=Shop.Expanded\r\n"
            "transaction=Ignored\r\ndescription=d61\r\nsecurityenabled=N\r\n"};
        QCOMPARE(items, expected);
        // One progress report per application in table order, the one without components included.
        QCOMPARE(w.reports, (QStringList{QString::fromUtf8("正在打包COM+应用程序 Shop|1"),
                                         QString::fromUtf8("正在打包COM+应用程序 Empty|1"),
                                         QString::fromUtf8("正在打包COM+应用程序 Bare|1")}));
    }

    void failures_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("message");
        QTest::newRow("not registered")
            << "No.Such" << QString::fromUtf8("无效的类字符串：ProgID“No.Such”没有注册");
        // Registered, but its class has no InprocServer32 key.
        QTest::newRow("no server key") << "Shop.NoServer" << QString::fromUtf8("无法找到Dll文件");
        // Registered with a server path, but that file is not in the prefix.
        QTest::newRow("DLL missing") << "Shop.Missing"
                                     << "dll not exist";
    }
    void failures() {
        QFETCH(QString, progId);
        QFETCH(QString, message);
        TdmMain dm;
        addApp(dm, 40, 1, "Shop", "<SYSTEM>");
        addComponent(dm, 41, 40, progId);
        MtsWriter w(dm, m_prefix->path());
        // WriteApplications throws EVexorError with the row's message; reaching QFAIL means
        // nothing was thrown.
        try {
            w.mts.WriteApplications();
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), message);
        }
        // The application's record went out before the component failed.
        QCOMPARE(rawItems(w).size(), 1);
    }

private:
    // Replaced by init before each test.
    std::unique_ptr<Prefix> m_prefix;
};

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstMtsRecords)
#include "tst_mtsrecords.moc"
