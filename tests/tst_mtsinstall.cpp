// COM+ applications and SQL Server databases end to end under Wine. A COM in-process server of
// the tests (winhelpers/comserver.cpp, cross-built) is registered with Wine's regsvr32 in a
// prefix that stands for the building machine; vexor-build finds the DLL through the ProgID and
// carries it with the MTS_APP and MTS_COMPONENT records. Installing that setup into the same
// prefix (which, like Wine, has neither an ODBC driver for SQL Server nor a COM+ catalog) stops
// before anything is changed, naming each record and the reason.
#include "containerreader.h"
#include "defaultproject.h"
#include "installfixture.h"
#include "platform/comclasses.h"
#include "platform/registry.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "volumereader.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace InstallTest;

const TWinePrefix kPrefix(QStringLiteral("wineprefix-mts"));
const QString kClass = QStringLiteral("{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}");
const QString kDll = QStringLiteral("C:\\VexorCom\\vexorcom.dll");

void set(TMemTable& t, const QList<QPair<QString, QVariant>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.setValue(field, value);
    t.post();
}

} // namespace

class TestMtsInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program; // the test's program folder, with vexor-build
    QString m_setup;

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        kPrefix.Reset();
        m_program = m_dir.filePath("program");
        const QString failed = copyProgramFolder(m_program);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(copyTree(QStringLiteral(VEXOR_COMSERVER), kPrefix.DriveC(kDll)));
        QCOMPARE(kPrefix.Run({"regsvr32", "/s", kDll}), 0);
        kPrefix.Wait();
    }

    // The registration regsvr32 made, read from the prefix's hives.
    void serverFoundThroughItsProgId() {
        TRegistry::clearCache();
        TRegistry registry(kPrefix.Path());
        QCOMPARE(ComClasses::classIdOf(registry, "Vexor.TestOrder").value_or("-"), kClass);
        const QString server = ComClasses::inprocServer(registry, kClass).value_or("-");
        QVERIFY2(server.compare(kDll, Qt::CaseInsensitive) == 0, qPrintable(server));
        QVERIFY(ComClasses::progIds(registry).contains("Vexor.TestOrder"));
    }

    // vexor-build on that machine carries the DLL (byte for byte, registered and removed on
    // uninstall) between the application's and the component's records.
    void buildCarriesTheDll() {
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        newDefaultProject(data, QStringLiteral("Shop"));
        set(*data.SQLDBs(), {{TableField::PackageId, 1},
                             {TableField::Name, "Sales"},
                             {TableField::Type, 1},
                             {TableField::Script, "CREATE TABLE t (a int)"}});
        set(*data.MTSApplications(), {{TableField::PackageId, 1},
                                      {TableField::Name, "Shop"},
                                      {TableField::Authentication, 4},
                                      {TableField::ShutdownAfter, 3},
                                      {TableField::RunForever, "N"},
                                      {TableField::SecurityEnabled, "N"},
                                      {TableField::Activation, "Local"},
                                      {TableField::InstallFolder, "<SYSTEM>"}});
        const int app = data.MTSApplications()->asInteger(TableField::Id);
        set(*data.MTSComponents(), {{TableField::ApplicationId, app},
                                    {TableField::ProgId, "Vexor.TestOrder"},
                                    {TableField::Transaction, "Required"},
                                    {TableField::SecurityEnabled, "N"}});
        const QString project = m_dir.filePath("shop.vpr");
        data.SaveToFile(project);
        m_setup = m_dir.filePath("Shop.exe");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix.Path());
        const QString error = buildSetupWith(m_program, env, project, m_setup);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        TVolumeReader volumes(m_setup.toStdString());
        TContainerReader reader(volumes);
        QStringList seen;
        QByteArray carried;
        TContainerRecord record;
        while (reader.Next(record)) {
            if (record.kind == TRecordKind::File) {
                seen << QString::fromStdString("FILE " + record.Value("DESTINATION") + " " +
                                               record.Value("REGISTER") + " " +
                                               record.Value("UNINSTALL"));
                carried.resize(qsizetype(record.contentSize));
                QCOMPARE(reader.ReadContent(carried.data(), record.contentSize),
                         std::size_t(record.contentSize));
            } else if (record.kind == TRecordKind::MtsApp ||
                       record.kind == TRecordKind::MtsComponent ||
                       record.kind == TRecordKind::Database) {
                seen << QString::fromLatin1(RecordKindName(record.kind));
            }
        }
        QCOMPARE(seen, (QStringList{"MSDB", "MTS_APP", "FILE <SYSTEM>\\vexorcom.dll True True",
                                    "MTS_COMPONENT"}));
        QCOMPARE(carried, contentOf(QStringLiteral(VEXOR_COMSERVER)));
    }

    // Wine has no ODBC driver for SQL Server and no COM+ catalog: the silent install fails
    // before it changes anything, naming each record.
    void installStopsBeforeChangingAnything() {
        if (m_setup.isEmpty() || !QFileInfo(m_setup).isFile())
            QSKIP("no setup was built");
        const QString folder = "C:\\Vexor Test\\Shop";
        QCOMPARE(kPrefix.Run({m_setup, "/S", "/LOG=C:\\shop.log", "/D=" + folder}), 1);
        kPrefix.Wait();
        const QString log = QString::fromUtf8(contentOf(kPrefix.DriveC("C:\\shop.log")));
        QVERIFY2(log.contains("nothing was changed: SQL Server database \"Sales\" (MSDB, id "),
                 qPrintable(log));
        QVERIFY2(log.contains("): this machine has no ODBC driver for SQL Server; COM+ "
                              "application \"Shop\" (MTS_APP, id "),
                 qPrintable(log));
        QVERIFY2(log.contains("COM+ component \"Vexor.TestOrder\" of \"Shop\" (MTS_COMPONENT): "
                              "this machine has no COM+ catalog (COMAdmin.COMAdminCatalog)"),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(folder)));
    }

    void cleanupTestCase() {
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

QTEST_GUILESS_MAIN(TestMtsInstall)
#include "tst_mtsinstall.moc"
