/*
 * Tests TBuildJob end to end: each slot fills a TdmMain project through the fixture helpers,
 * builds into the temporary directory with a fake compile component, then reads the result back
 * from disk. readOutput takes the two 32-bit words at the end of the first volume as data start
 * and total, joins any later volumes, and inflates the zlib stream from the data start; ItemReader
 * then walks that container item by item in a fixed order. initTestCase must run first, because it
 * writes the synthetic runtime image and records the layout that later slots compare against.
 * Failure cases check the message, that the recorded build setup file keeps its earlier value, and
 * what the build still left on disk.
 */
#include "base/errors.h"
#include "build/buildjob.h"
#include "buildprojectfixture.h"
#include "buildtestutil.h"
#include "project/dmmain.h"
#include "project/settings.h"
#include "project/setupdata.h"
#include "project/sqlserversettings.h"
#include "project/tablefields.h"
#include "testpe.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace BuildFixture;
using namespace BuildTest;

namespace {

// Expected start of every failure message the job returns; the specific reason follows the CRLF,
// so tests compare kFailed plus that reason.
const QString kFailed = QString::fromUtf8("打包失败，错误信息如下：\r\n");

// A loopback port where nothing listens: one the system handed out and that was closed again.
int closedPort() {
    // The port in a stays zero from the value initialisation, so bind lets the system pick a free
    // loopback port, and getsockname reads back which one. If socket, bind or getsockname fails
    // the result is 0, which the caller rejects with QVERIFY.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    int port = 0;
    // The calls short-circuit, so bind is never reached with an invalid descriptor, and
    // getsockname only runs after a successful bind.
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    // Closing releases the port, so a connect to it right afterwards finds no listener.
    if (s >= 0)
        ::close(s);
    return port;
}

// What a build left on disk, read back from the format description.
struct Output {
    // Raw bytes of the first volume, trailer included; tests use its size to check the patched
    // data entry.
    QByteArray volume0;
    // First trailer word: the offset in the logical stream where the compressed data begins, right
    // after the runtime image.
    quint32 dataStart = 0;
    // Second trailer word; successful and failed builds alike are expected to store the logical
    // size here.
    quint32 total = 0;
    // The first volume without its trailer, followed by every later volume in order, so offsets
    // count from the start of the image.
    QByteArray logical;
    bool complete = false; // the zlib stream is closed
    QByteArray container;  // inflated
};

// later must list Disk2, Disk3 and so on in order, because the volumes are joined by plain
// concatenation.
Output readOutput(const QString& volume0, const QStringList& later = {}) {
    Output o;
    o.volume0 = readFile(volume0);
    // A file shorter than the trailer gives an Output with zero words, empty container and
    // complete false.
    if (o.volume0.size() < 8)
        return o;
    o.dataStart = getU32(o.volume0, o.volume0.size() - 8);
    o.total = getU32(o.volume0, o.volume0.size() - 4);
    // The trailer is cut off before joining, so the bytes of Disk2 follow the data of Disk1
    // directly. Example: a single volume of runtime R, data D and the 8 trailer bytes gives
    // dataStart R, a logical size of R + D, and the inflate runs on the last D bytes.
    o.logical = o.volume0.left(o.volume0.size() - 8);
    for (const QString& v : later)
        o.logical += readFile(v);
    // complete reports whether the zlib stream was closed; truncated or cancelled builds are still
    // expected to close it.
    o.container = inflateAll(o.logical.mid(o.dataStart), &o.complete);
    return o;
}

// 32-bit icon images of one colour: the data size depends on the size only.
QByteArray image(int size, quint32 argb) {
    // Because a one-colour 32-bit image's length depends on its size alone, the group directories
    // in initTestCase can compute byte sizes from colour 0 images.
    return TestPe::dib32(size, argb);
}

} // namespace

// Shared state for every slot: m_dir holds all inputs and outputs, and the runtime image with its
// layout is built once and then only read.
class TstBuildJob : public QObject {
    Q_OBJECT

private:
    // One directory for the whole run; slots use distinct subfolders, except where a test
    // deliberately rebuilds into the same path.
    QTemporaryDir m_dir;
    QString m_runtimePath;
    // The unmodified runtime image; tests compare output bytes against it to prove which parts a
    // build changed.
    QByteArray m_runtime;
    // Offsets filled by runtimeImage; tests index data and dataEntries in the order of the list in
    // initTestCase, so 5 is the SETUPDATA entry, 6 the first icon group and 0 and 2 the 48 and 16
    // pixel images of that group.
    RuntimeLayout m_layout;

    // Creates any missing parent folders before writing and returns the full path, so callers can
    // pass it straight to addFile or prepare.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(p).path());
        writeFile(p, bytes);
        return p;
    }

    // The runtime component row and parameters every build needs.
    void prepare(TdmMain& dm, const QString& runtime = {}) {
        set(dm.cdSetups, {{TableField::Id, 0},
                          {TableField::Caption, "Test"},
                          {TableField::SetupFile, runtime.isEmpty() ? m_runtimePath : runtime},
                          {TableField::ClassName, "Test.Setup"}});
        // Must match the ClassName of the runtime row; missingRuntimeRow sets a class with no row
        // and the build fails.
        dm.SetupData().SetSetupClassName("Test.Setup");
        // CRLF-separated parameters; singleFileBuild expects the component to receive exactly this
        // string as its settings.
        dm.SetupData().SetSetupParams("a=1\r\nb=2");
    }

    // A component that writes "[<class>|<language>]" and the settings.
    static TCompileComponent fakeComponent(QStringList* calls = nullptr) {
        // Records class name, settings and language as three strings per call and writes
        // "[class|language]settings" to the path it is given, e.g. "[Test.Setup|0]a=1\r\nb=2".
        return [calls](const QString& className, const QString& settings, QString& output,
                       int languageId) {
            if (calls)
                *calls << className << settings << QString::number(languageId);
            writeFile(
                output,
                QStringLiteral("[%1|%2]%3").arg(className).arg(languageId).arg(settings).toUtf8());
        };
    }

    // Runs one build with default parameters; the result is taken from run() after the job is
    // destroyed only on return.
    static TBuildResult build(TdmMain& dm, const QString& output, const QString& projectFolder = {},
                              TCompileComponent component = fakeComponent()) {
        // The braced parameters are output path, compile component and project folder; other slots
        // pass a fourth value, the thread count.
        TBuildJob job(dm.SetupData(), {output, std::move(component), projectFolder});
        return job.run();
    }

    // A small project: two packages, folders, two files, a shortcut.
    void sampleProject(TdmMain& dm) {
        prepare(dm);
        addPackage(dm, 1, 0, "Main");
        addPackage(dm, 2, 1, "Docs");
        addFolder(dm, 10, 1, 0, "<INSTALL>", "App");
        addFolder(dm, 11, 2, 10, "", "doc");
        // 3000 bytes here plus the 7 of readme.txt give the 3007 that singleFileBuild expects for
        // the <INSTALL> root.
        addFile(dm, 20, 10, file("src/app.exe", QByteArray(3000, 'A')));
        addFile(dm, 21, 11, file("src/readme.txt", "read me"));
        addShortcut(dm, 30, 10, 20, "App");
        // With this command the parameters end in RunBeforeInstall=1; emptyProject, which has
        // none, gets 0.
        addCommand(dm, 40, 1);
        dm.SetupData().SetAuxText("aux");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Resource types 3, 10 and 14 are the PE icon, raw data and icon group types. Images 1 to
        // 3 (48, 32, 16) form group 1 and images 4 and 5 (32, 16) form group 2; each directory row
        // gives width, height, colours, bit depth, byte size and image id. The 4-byte SETUPDATA
        // entry is what the build repoints at its data.
        m_runtime =
            runtimeImage({{3, {}, 1, image(48, 0xFF0000FF)},
                          {3, {}, 2, image(32, 0xFF0000FF)},
                          {3, {}, 3, image(16, 0xFF0000FF)},
                          {3, {}, 4, image(32, 0xFF00FF00)},
                          {3, {}, 5, image(16, 0xFF00FF00)},
                          {10, QStringLiteral("SETUPDATA"), 0, QByteArray(4, '\0')},
                          {14,
                           {},
                           1,
                           groupDirectory({{48, 48, 0, 32, quint32(image(48, 0).size()), 1},
                                           {32, 32, 0, 32, quint32(image(32, 0).size()), 2},
                                           {16, 16, 0, 32, quint32(image(16, 0).size()), 3}})},
                          {14,
                           {},
                           2,
                           groupDirectory({{32, 32, 0, 32, quint32(image(32, 0).size()), 4},
                                           {16, 16, 0, 32, quint32(image(16, 0).size()), 5}})}},
                         &m_layout);
        // Every prepare call without its own runtime points the project at this file.
        m_runtimePath = file("runtime/Setup.bin", m_runtime);
    }

    void singleFileBuild() {
        TdmMain dm;
        sampleProject(dm);
        // Set beforehand so the comparison below proves a successful build replaces it.
        dm.SetupData().SetBuildSetupFile("old");
        // An output path naming a file gives one volume at exactly that path, not a Disk1 folder.
        const QString out = m_dir.filePath("single/Out/My.EXE");
        const QString params = dm.SetupData().Params().text();
        QStringList calls;
        TBuildJob job(dm.SetupData(), {out, fakeComponent(&calls), {}});
        QSignalSpy progress(&job, &TBuildJob::progress);
        const TBuildResult r = job.run();
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        QVERIFY(!r.cancelled);
        QCOMPARE(r.setupFile, out);
        QCOMPARE(dm.SetupData().BuildSetupFile(), out);
        // The component runs once, for the project's class, with its parameters and language 0.
        QCOMPARE(calls, QStringList({"Test.Setup", "a=1\r\nb=2", "0"}));

        const Output o = readOutput(out);
        QVERIFY(o.complete);
        // The data starts right after the whole runtime image; nothing is inserted between them.
        QCOMPARE(o.dataStart, quint32(m_runtime.size()));
        QCOMPARE(o.total, quint32(o.logical.size()));
        // The runtime image, with its data entry pointing at the data.
        QByteArray runtime = m_runtime;
        // The only runtime bytes the build changes are this data entry: its address becomes the
        // data start mapped from file offset to the resource section's virtual address, and its
        // size runs from the data start to the end of the volume, trailer included. Example:
        // rsrcRaw 0x400, rsrcVirtual 0x1000 and dataStart 0x2000 give 0x2C00.
        const quint32 entry = m_layout.dataEntries[5];
        putU32(runtime, entry, o.dataStart - m_layout.rsrcRaw + m_layout.rsrcVirtual);
        putU32(runtime, entry + 4, quint32(o.volume0.size()) - o.dataStart);
        QCOMPARE(o.logical.left(o.dataStart), runtime);

        // Read order: packages, root sizes, the component's block, parameters, aux text, then each
        // folder, file and shortcut record (files followed by their masked contents), and END.
        ItemReader items(o.container);
        QCOMPARE(items.text(), QStringLiteral("ID=1\tPARENT_ID=0\tNAME=Main\tLANGUAGE=\tVISIBLE="
                                              "True\tDEFAULT=True\tCUSTOMIZABLE=False\r\n"
                                              "ID=2\tPARENT_ID=1\tNAME=Docs\tLANGUAGE=\tVISIBLE="
                                              "True\tDEFAULT=True\tCUSTOMIZABLE=False\r\n"));
        QCOMPARE(items.text(), QStringLiteral("1\t<INSTALL>\t3007\r\n"));
        QByteArray block;
        QVERIFY(items.plain(block));
        QCOMPARE(block, QByteArray("[Test.Setup|0]a=1\r\nb=2"));
        // The build prefixes the project's parameter text with the code page line and appends
        // RunBeforeInstall.
        QCOMPARE(items.text(), "AnsiCodePage=936\r\n" + params + "RunBeforeInstall=1\r\n");
        QCOMPARE(items.text(), QStringLiteral("aux"));
        QVERIFY(items.text().startsWith("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=10\r\n"));
        QVERIFY(items.text().startsWith("OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=2\r\nID=11\r\n"));
        QVERIFY(items.text().contains("DESTINATION=<INSTALL>\\app.exe\r\n"));
        QByteArray content;
        // File contents are stored masked; ItemReader undoes the masking, so the original bytes
        // compare equal.
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray(3000, 'A'));
        QVERIFY(items.text().contains("DESTINATION=<INSTALL>\\doc\\readme.txt\r\n"));
        QVERIFY(items.masked(content));
        QCOMPARE(content, QByteArray("read me"));
        QVERIFY(items.text().startsWith("OBJECT_TYPE=SHORTCUT\r\nID=30\r\n"));
        QCOMPARE(items.text(), QStringLiteral("END"));
        QVERIFY(items.atEnd());

        // Project information with step 0, then one step per object.
        QCOMPARE(progress.size(), 6);
        // The first report is the project information; the loop expects step 0 for it and 0 to 4
        // for the five objects.
        QCOMPARE(progress.at(0).at(0).toString(), QString::fromUtf8("正在打包项目信息..."));
        for (int i = 0; i < progress.size(); ++i)
            QCOMPARE(progress.at(i).at(1).toInt(), i == 0 ? 0 : i - 1);
        // The total counts more steps than are reported here; the test only pins its value for
        // this project.
        QCOMPARE(BuildStepTotal(dm.SetupData()), 8);
    }

    void volumeBuild() {
        TdmMain dm;
        sampleProject(dm);
        // Bytes from a fixed linear congruential sequence: the same on every run and hard to
        // compress, so with CompressionLevel 0 the data outgrows one volume.
        QByteArray noise(60000, '\0');
        quint32 x = 12345;
        for (char& c : noise)
            c = char((x = x * 1103515245u + 12345u) >> 24);
        addFile(dm, 22, 10, file("src/noise.bin", noise));
        dm.SetupData().SetParam("CompressionLevel", "0");
        // Each volume holds 2000 bytes beyond the runtime image, so 60000 bytes of noise need
        // several volumes.
        dm.SetupData().SetParam("VOLUME_SIZE", QString::number(m_runtime.size() + 2000));
        // A trailing slash makes the output a folder: Disk1/Setup.exe, then Disk2/Setup.T01,
        // Disk3/Setup.T02 and so on.
        const QString out = m_dir.filePath("volumes/out/");
        const TBuildResult r = build(dm, out);
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        const QString base = m_dir.filePath("volumes/out");
        QCOMPARE(r.setupFile, base + "/Disk1/Setup.exe");
        QStringList later;
        // i = 1 looks for Disk2/Setup.T01; the loop stops at the first missing volume.
        for (int i = 1; QFileInfo::exists(QStringLiteral("%1/Disk%2/Setup.T%3")
                                              .arg(base)
                                              .arg(i + 1)
                                              .arg(i, 2, 10, QChar('0')));
             ++i)
            later << QStringLiteral("%1/Disk%2/Setup.T%3")
                         .arg(base)
                         .arg(i + 1)
                         .arg(i, 2, 10, QChar('0'));
        QVERIFY2(later.size() >= 2, qPrintable(QString::number(QFileInfo(r.setupFile).size())));
        // Every volume except the last is filled to exactly the volume size, the first one
        // counting its trailer.
        QCOMPARE(QFileInfo(r.setupFile).size(), m_runtime.size() + 2000);
        for (qsizetype i = 0; i + 1 < later.size(); ++i)
            QCOMPARE(QFileInfo(later[i]).size(), m_runtime.size() + 2000);
        const Output o = readOutput(r.setupFile, later);
        QVERIFY(o.complete);
        QVERIFY(o.container.endsWith(QByteArray::fromHex("e2963c5a") + "END"));
        // The noise reads back whole, proving the stream continues unbroken across volume
        // boundaries.
        QVERIFY(o.container.contains(noise));
    }

    // The first volume holds the whole runtime image and the trailer, or the build fails
    // before a byte of the image is written: the image never runs on into Disk2.
    void firstVolumeHoldsTheRuntimeAndTheTrailer_data() {
        // Extras 0 to 7 leave no room for the 8-byte trailer after the image, so all of them must
        // fail.
        QTest::addColumn<int>("extra");
        for (int extra = 0; extra < 8; ++extra)
            QTest::addRow("runtime + %d", extra) << extra;
        // Exactly image plus trailer: the smallest first volume that succeeds.
        QTest::newRow("runtime + trailer") << 8;
    }
    void firstVolumeHoldsTheRuntimeAndTheTrailer() {
        QFETCH(int, extra);
        TdmMain dm;
        sampleProject(dm);
        // As a project file may carry it, past the check of the options dialog.
        dm.SetupData().SetParam("VOLUME_SIZE", QString::number(m_runtime.size() + extra));
        dm.SetupData().SetBuildSetupFile("old");
        const QString base = m_dir.filePath(QStringLiteral("boundary%1").arg(extra));
        const TBuildResult r = build(dm, base);
        const QString disk1 = base + "/Disk1/Setup.exe";
        if (extra < 8) {
            QVERIFY(!r.success);
            QCOMPARE(r.errorMessage, kFailed + QString::fromUtf8("分卷 Disk1容量不足"));
            QCOMPARE(r.setupFile, QStringLiteral("old"));
            // Nothing of the image was written; the volume holds only its trailer.
            QCOMPARE(readFile(disk1).size(), 8);
            QVERIFY(!QFileInfo::exists(base + "/Disk2"));
            return;
        }
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        QCOMPARE(r.setupFile, disk1);
        // Disk1: the image and the trailer, exactly the volume size; the data follows in Disk2.
        QCOMPARE(QFileInfo(disk1).size(), m_runtime.size() + 8);
        QStringList later;
        // Same naming as in volumeBuild, collected until the first missing volume.
        for (int i = 1;; ++i) {
            const QString v = QStringLiteral("%1/Disk%2/Setup.T%3")
                                  .arg(base)
                                  .arg(i + 1)
                                  .arg(i, 2, 10, QChar('0'));
            if (!QFileInfo::exists(v))
                break;
            later << v;
        }
        QVERIFY(!later.isEmpty());
        const Output o = readOutput(disk1, later);
        // Even with the data entirely in later volumes, the data start is the end of the image.
        QCOMPARE(o.dataStart, quint32(m_runtime.size()));
        QCOMPARE(o.total, quint32(o.logical.size()));
        QVERIFY(o.complete);
        QVERIFY(o.container.endsWith("END"));
    }

    // Databases and COM+ applications are built now. A database created on the target needs
    // no server; an exported one fails with the server's message inside the build-failed
    // message; a component whose ProgID the building machine does not know fails naming it.
    // Nothing but the failure message changes: the last built setup stays the one recorded.
    void databasesAndComPlus_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("error");
        QTest::newRow("new database") << "db1"
                                      << "";
        QTest::newRow("exported database, server down")
            << "db3" << kFailed + QStringLiteral("[08001] server refused");
        QTest::newRow("COM+ application without components") << "app"
                                                             << "";
        QTest::newRow("component with an unregistered ProgID")
            << "component"
            << kFailed + QString::fromUtf8("无效的类字符串：ProgID“No.Such”没有注册");
    }
    void databasesAndComPlus() {
        QFETCH(QString, rows);
        QFETCH(QString, error);
        TdmMain dm;
        sampleProject(dm);
        if (rows.startsWith("db"))
            set(dm.cdSQLDB, {{TableField::Id, 90},
                             {TableField::PackageId, 1},
                             {TableField::Name, "Sales"},
                             {TableField::Type, rows == "db3" ? 3 : 1},
                             {TableField::SourceDb, "Sales"}});
        else
            set(dm.cdMTSApp, {{TableField::Id, 91},
                              {TableField::PackageId, 1},
                              {TableField::Name, "Shop"},
                              {TableField::Authentication, 4}});
        if (rows == "component")
            set(dm.cdMTSComponent, {{TableField::Id, 92},
                                    {TableField::ApplicationId, 91},
                                    {TableField::ProgId, "No.Such"}});
        dm.SetupData().SetBuildSetupFile("old");
        TBuildParams params;
        params.outputPath = m_dir.filePath(QStringLiteral("groups/%1/Setup.exe").arg(rows));
        params.compileComponent = fakeComponent();
        int opened = 0;
        // Counts every attempt to open a server and always throws, so a build that needs the
        // server fails with this text after kFailed.
        params.openSqlServer = [&opened]() -> std::unique_ptr<TSqlServer> {
            ++opened;
            throw EVexorError(QStringLiteral("[08001] server refused"));
        };
        TBuildJob job(dm.SetupData(), params);
        // An empty prefix, so the build machine offers nothing registered and the ProgID lookup
        // fails.
        job.setWinePrefix(m_dir.filePath("empty-prefix"));
        const TBuildResult r = job.run();
        QCOMPARE(r.errorMessage, error);
        QCOMPARE(r.success, error.isEmpty());
        // Only the exported database (type 3) opens a server; the new one (type 1) and the COM+
        // rows never do.
        QCOMPARE(opened, rows == "db3" ? 1 : 0);
        // On failure the recorded setup file keeps its earlier value.
        QCOMPARE(r.setupFile, r.success ? params.outputPath : QStringLiteral("old"));
        if (r.success)
            QVERIFY(readOutput(params.outputPath)
                        .container.contains(rows == "db1" ? "OBJECT_TYPE=MSDB\r\n"
                                                          : "OBJECT_TYPE=MTS_APP\r\n"));
    }

    // The real client side: the settings' connection through unixODBC and FreeTDS to a port
    // where nothing listens. The driver's message stands inside the build-failed message, and
    // the password given for the session appears nowhere.
    void exportedDatabaseThroughOdbcOnAClosedPort() {
        TdmMain dm;
        sampleProject(dm);
        set(dm.cdSQLDB, {{TableField::Id, 90},
                         {TableField::PackageId, 1},
                         {TableField::Name, "Sales"},
                         {TableField::Type, 3},
                         {TableField::SourceDb, "Sales"}});
        TSqlServerSettings sql;
        sql.connection.server = "127.0.0.1";
        // A port that was free a moment ago, so the driver's connect attempt is refused instead of
        // reaching a server.
        sql.connection.port = closedPort();
        // closedPort returns 0 when it could not get a port; the test stops here rather than
        // connect to port 0.
        QVERIFY(sql.connection.port > 0);
        sql.connection.user = "builder";
        // Keeps the ODBC configuration the build writes inside the temporary directory.
        dm.SetupData().Settings().setConfigFolder(m_dir.filePath("odbc-config"));
        TSqlServerSettings::setCurrent(dm.SetupData().Settings(), sql);
        // The semicolon and quote would need quoting inside an ODBC connection string, so a leak
        // would show up as "pa;ss".
        SqlSessionPassword::set(sql.connection, "pa;ss'word");
        const TBuildResult r =
            build(dm, m_dir.filePath(QStringLiteral("odbc/Setup.exe")), {}, fakeComponent());
        // Cleared right after the build so the session password cannot reach later slots.
        SqlSessionPassword::clear();
        QVERIFY(!r.success);
        QVERIFY2(r.errorMessage.startsWith(kFailed + "["), qPrintable(r.errorMessage));
        QVERIFY2(r.errorMessage.contains("[FreeTDS]"), qPrintable(r.errorMessage));
        QVERIFY(!r.errorMessage.contains("pa;ss"));
        // The settings' connection string without the session part carries no PWD key at all.
        QVERIFY(!sql.connection.connectionString(false).contains("PWD"));
    }

    // Runtimes are built now: MDAC with its defaults needs nothing of the machine; a BDE
    // runtime on a machine without the BDE fails with BDENotFound inside the build-failed
    // message.
    void runtimes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("MDAC") << 2 << "";
        QTest::newRow("BDE without a BDE")
            << 1 << kFailed + QString::fromUtf8("在此机器上找不到BDE，无法打包BDE");
    }
    void runtimes() {
        QFETCH(int, kind);
        QFETCH(QString, error);
        TdmMain dm;
        sampleProject(dm);
        set(dm.cdRunTimes, {{TableField::Id, 95},
                            {TableField::PackageId, 1},
                            {TableField::Type, kind},
                            {TableField::Params, kind == 2 ? "AlwaysInstall=N\r\nMinVersion=2.6"
                                                             "\r\nTYPE=Download"
                                                           : "TYPE=Small"}});
        TBuildParams params;
        params.outputPath = m_dir.filePath(QStringLiteral("runtimes/%1/Setup.exe").arg(kind));
        params.compileComponent = fakeComponent();
        TBuildJob job(dm.SetupData(), params);
        job.setWinePrefix(m_dir.filePath("empty-prefix")); // no hives: no BDE
        const TBuildResult r = job.run();
        QCOMPARE(r.errorMessage, error);
        QCOMPARE(r.success, error.isEmpty());
        // The MDAC record shows MinVersion 2.6 from the row's parameters as VERSION=2.6.
        if (r.success)
            QVERIFY(readOutput(params.outputPath)
                        .container.contains("OBJECT_TYPE=MDAC\r\nPACKAGE_ID=1\r\nID="
                                            "95\r\nAUTODETECT=True\r\nVERSION=2.6\r\n"
                                            "INCLUDEFILE=False\r\n"));
    }

    // Text that the ANSI code page (936 here) cannot hold would reach the setup as "?": the
    // build fails naming the object and the line of its record instead.
    void textOutsideTheCodePageFailsTheBuild_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
        QTest::newRow("file name") << "file"
                                   << "文件 " + m_dir.filePath("src/emoji" + smile + ".txt")
                                   << "DESTINATION=<INSTALL>\\emoji" + smile + ".txt";
        QTest::newRow("folder") << "folder"
                                << "文件夹 doc" + smile << "FOLDER=<INSTALL>\\doc" + smile;
        QTest::newRow("shortcut") << "shortcut"
                                  << "快捷方式 App" + smile
                                  << "FILE_NAME=<INSTALL>\\App" + smile + ".lnk";
        QTest::newRow("package")
            << "package"
            << "可选包"
            << "ID=2\tPARENT_ID=1\tNAME=Docs" + smile +
                   "\tLANGUAGE=\tVISIBLE=True\tDEFAULT=True\tCUSTOMIZABLE=False";
        QTest::newRow("parameter") << "parameter"
                                   << "安装项目"
                                   << "ProductName=Hello " + smile;
        // Empty item and text mark the case that must succeed: Chinese text fits code page 936.
        QTest::newRow("Chinese is held") << "chinese"
                                         << ""
                                         << "";
    }
    void textOutsideTheCodePageFailsTheBuild() {
        QFETCH(QString, change);
        QFETCH(QString, item);
        QFETCH(QString, text);
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        TdmMain dm;
        sampleProject(dm);
        // QVERIFY inside the lambda returns only from the lambda on failure; the failure is still
        // recorded for the slot.
        auto rename = [](TMemTable& t, int id, const QString& field, const QString& value) {
            QVERIFY(t.locate(TableField::Id, id));
            t.edit();
            t.setValue(field, value);
            t.post();
        };
        // Only one object changes per row; the file case adds a new file with the character in its
        // source name.
        if (change == "file")
            addFile(dm, 22, 10, file("src/emoji" + smile + ".txt", "x"));
        else if (change == "folder")
            for (const QString& field : {TableField::Name, TableField::DisplayName})
                rename(dm.cdFolder, 11, field, "doc" + smile);
        else if (change == "shortcut")
            rename(dm.cdShortCut, 30, TableField::DisplayName, "App" + smile);
        else if (change == "package")
            rename(dm.cdPackage, 2, TableField::Name, "Docs" + smile);
        else if (change == "parameter")
            dm.SetupData().SetParam("ProductName", "Hello " + smile);
        else
            addFile(dm, 22, 10, file(QString::fromUtf8("src/说明.txt"), "x"));
        dm.SetupData().SetBuildSetupFile("old");
        const QString out = m_dir.filePath(QStringLiteral("lossy/%1.exe").arg(change));
        const TBuildResult r = build(dm, out);
        if (item.isEmpty()) {
            QVERIFY2(r.success, qPrintable(r.errorMessage));
            QVERIFY(readOutput(out).container.contains(QByteArray("DESTINATION=<INSTALL>\\") +
                                                       QByteArray("\xCB\xB5\xC3\xF7.txt")));
            return;
        }
        QVERIFY(!r.success);
        // The message names the object, quotes the line of its record that holds the character,
        // and names code page 936.
        QCOMPARE(r.errorMessage, kFailed + item + QString::fromUtf8("：文字“") + text +
                                     QString::fromUtf8("”含有 ANSI 代码页 936 无法表示的字符"));
        QCOMPARE(r.setupFile, QStringLiteral("old"));
        // Nothing with a "?" in its place was written.
        QVERIFY(!readOutput(out).container.contains("?"));
    }

    void emptyProject() {
        TdmMain dm;
        prepare(dm);
        const QString out = m_dir.filePath("empty/Setup.exe");
        const QString params = dm.SetupData().Params().text();
        const TBuildResult r = build(dm, out);
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        const Output o = readOutput(out);
        QVERIFY(o.complete);
        ItemReader items(o.container);
        // An empty project writes empty package and root items but still writes the component's
        // block.
        QCOMPARE(items.text(), QString());
        QCOMPARE(items.text(), QString());
        QByteArray block;
        QVERIFY(items.plain(block));
        // RunBeforeInstall is 0 because emptyProject adds no command.
        QCOMPARE(items.text(), "AnsiCodePage=936\r\n" + params + "RunBeforeInstall=0\r\n");
        QCOMPARE(items.text(), QString());
        QCOMPARE(items.text(), QStringLiteral("END"));
        QVERIFY(items.atEnd());
    }

    void missingRuntimeRow() {
        TdmMain dm;
        dm.SetupData().SetSetupClassName("Nobody.Setup");
        dm.SetupData().SetBuildSetupFile("old");
        const QString out = m_dir.filePath("noruntime/Setup.exe");
        const TBuildResult r = build(dm, out);
        QVERIFY(!r.success);
        QCOMPARE(r.errorMessage, kFailed + QString::fromUtf8("安装文件错误"));
        QCOMPARE(r.setupFile, QStringLiteral("old"));
        // Trailer words are both zero: no image and no data were written.
        QCOMPARE(readFile(out), QByteArray(8, '\0')); // only the trailer
    }

    void missingSourceFile() {
        TdmMain dm;
        sampleProject(dm);
        // An icon is set so the check below shows the build failed before its icon step.
        dm.SetupData().SetSetupIcon(icoFile({{16, 16, 0, 32, image(16, 0xFFFFFFFF)}}));
        const QString missing = m_dir.filePath("src/missing.dll");
        // Id 19 belongs to a file that does not exist; the failure names its full path.
        addFile(dm, 19, 10, missing);
        dm.SetupData().SetBuildSetupFile("old");
        const QString out = m_dir.filePath("missing/Setup.exe");
        const TBuildResult r = build(dm, out);
        QVERIFY(!r.success);
        QVERIFY(r.errorMessage.startsWith(kFailed));
        QVERIFY2(r.errorMessage.contains(missing), qPrintable(r.errorMessage));
        QCOMPARE(r.setupFile, QStringLiteral("old"));
        const Output o = readOutput(out);
        QVERIFY(o.complete); // closed, with its trailer
        QCOMPARE(o.total, quint32(o.logical.size()));
        // The missing file's record is the last thing written; no contents follow it, and the
        // stream is still closed.
        QVERIFY(o.container.endsWith(
            "DESTINATION=<INSTALL>\\missing.dll\r\nVISIBLE=True\r\nREADONLY=False\r\n"
            "UNINSTALL=True\r\nREGISTER=False\r\nREPLACE_OPTION=0\r\nFILE_AGE=-1"));
        // No icon step: the runtime's icons are untouched.
        QCOMPARE(o.logical.mid(m_layout.data[2], 200), m_runtime.mid(m_layout.data[2], 200));
    }

    void cancelDuringTheFiles() {
        TdmMain dm;
        sampleProject(dm);
        dm.SetupData().SetSetupIcon(icoFile({{16, 16, 0, 32, image(16, 0xFFFFFFFF)}}));
        dm.SetupData().SetBuildSetupFile("old");
        const QString out = m_dir.filePath("cancel/out");
        TBuildJob job(dm.SetupData(), {out, fakeComponent(), {}});
        QStringList seen;
        // Cancelling from inside the progress slot, while readme.txt is reported.
        connect(&job, &TBuildJob::progress, this, [&](const QString& status, int) {
            seen << status;
            if (status.contains("readme.txt"))
                job.cancel();
        });
        const TBuildResult r = job.run();
        // A cancelled build counts as a success with cancelled set, no message, and the output
        // recorded as the build setup file.
        QVERIFY(r.success);
        QVERIFY(r.cancelled);
        QVERIFY(r.errorMessage.isEmpty());
        QVERIFY(job.cancelRequested());
        QCOMPARE(r.setupFile, out + "/Disk1/Setup.exe");
        QCOMPARE(dm.SetupData().BuildSetupFile(), r.setupFile);
        QVERIFY(seen.last().contains("readme.txt")); // nothing reported after the cancel
        const Output o = readOutput(r.setupFile);
        QVERIFY(o.complete);
        QCOMPARE(o.total, quint32(o.logical.size()));
        // The object reported when the cancel came is still written; the next report stops.
        QVERIFY(o.container.endsWith(QByteArray::fromHex("e6963c5a") + "read me"));
        // Patched, but no icon step.
        QCOMPARE(getU32(o.volume0, m_layout.dataEntries[5] + 4),
                 quint32(o.volume0.size()) - o.dataStart);
        QCOMPARE(o.logical.mid(m_layout.data[2], 200), m_runtime.mid(m_layout.data[2], 200));
        // The next run starts without the cancel.
        disconnect(&job, &TBuildJob::progress, this, nullptr);
        // The same job runs again after the slot is disconnected; the earlier cancel does not
        // carry over.
        const TBuildResult again = job.run();
        QVERIFY(again.success);
        QVERIFY(!again.cancelled);
    }

    void cancelInsideALargeFile() {
        // A large file reports its share after every megabyte, and a cancel stops it there
        // rather than at its end.
        TdmMain dm;
        sampleProject(dm);
        const qint64 size = 5 * 1024 * 1024 + 17;
        addFile(dm, 23, 10, file("large/big.bin", QByteArray(size, 'b')));
        const QString out = m_dir.filePath("cancel-large/Setup.exe");
        // The fourth value runs the build with two threads.
        TBuildJob job(dm.SetupData(), {out, fakeComponent(), {}, 2});
        QList<qint64> done;
        // Only reports with total equal to the big file's size are counted; the cancel comes after
        // the second one, at 2 MiB.
        connect(&job, &TBuildJob::contentProgress, this, [&](qint64 d, qint64 total) {
            if (total == size) {
                done << d;
                if (done.size() == 2)
                    job.cancel();
            }
        });
        const TBuildResult r = job.run();
        QVERIFY(r.success);
        QVERIFY(r.cancelled);
        // With 5 MiB plus 17 bytes a full read would report six times; only the first two arrive.
        QCOMPARE(done, QList<qint64>({1024 * 1024, 2 * 1024 * 1024}));
        const Output o = readOutput(out);
        QVERIFY(o.complete);
        // The cancel stopped the build inside the file, so END was never written.
        QVERIFY(!o.container.endsWith("END"));
        // The megabyte written when the cancel is seen is the last of the file.
        QVERIFY(o.container.size() < 4 * 1024 * 1024);
    }

    void compressionLevels_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QByteArray>("zlibHeader");
        // Levels 0 and 1 share a header because both carry the lowest zlib level flag; level 3
        // gives the header of best compression.
        QTest::newRow("none") << "0" << QByteArray::fromHex("7801");
        QTest::newRow("fastest") << "1" << QByteArray::fromHex("7801");
        QTest::newRow("default") << "2" << QByteArray::fromHex("789c");
        QTest::newRow("max") << "3" << QByteArray::fromHex("78da");
        // A value that is not a number falls back to the header of default compression.
        QTest::newRow("not a number") << "abc" << QByteArray::fromHex("789c");
    }
    void compressionLevels() {
        QFETCH(QString, level);
        QFETCH(QByteArray, zlibHeader);
        TdmMain dm;
        sampleProject(dm);
        dm.SetupData().SetParam("CompressionLevel", level);
        const QString out = m_dir.filePath(QStringLiteral("level%1/Setup.exe").arg(level));
        const TBuildResult r = build(dm, out);
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        const Output o = readOutput(out);
        QVERIFY(o.complete);
        QCOMPARE(o.logical.mid(o.dataStart, 2), zlibHeader);
        // The build reads the level but leaves the stored parameter as it was, even "abc".
        QCOMPARE(dm.SetupData().Param("CompressionLevel"), level);
    }

    void sameProjectSameSetup() {
        // No clock time and no thread timing reaches the setup: the same project built twice
        // into the same place, on one thread and on three, gives the same bytes, and a file of
        // several compression blocks reads back whole.
        QByteArray large;
        quint32 x = 7;
        // More than 3 MiB of repeatable text, spanning several compression blocks.
        while (large.size() < 3 * 1024 * 1024 + 5000) {
            x = x * 1103515245u + 12345u;
            large += QByteArray::number(x >> 20) + (x % 5 ? " " : "\r\n");
        }
        TdmMain dm;
        sampleProject(dm);
        addFile(dm, 22, 10, file("repro/large.txt", large));
        const QString out = m_dir.filePath(QStringLiteral("repro/Setup.exe"));
        // The project records where it was built last; here it is the same place both times.
        dm.SetupData().SetBuildSetupFile(out);
        QByteArray first;
        // One thread first, then three; the first output's bytes become the reference for the
        // second.
        for (int threads : {1, 3}) {
            TBuildJob job(dm.SetupData(), {out, fakeComponent(), {}, threads});
            const TBuildResult r = job.run();
            QVERIFY2(r.success, qPrintable(r.errorMessage));
            const QByteArray bytes = readFile(out);
            if (first.isEmpty()) {
                first = bytes;
                const Output o = readOutput(out);
                QVERIFY(o.complete);
                QVERIFY(o.container.contains(large));
            } else {
                QCOMPARE(bytes, first);
            }
        }
    }

    void relativeSourcesComeFromTheProjectFolder() {
        TdmMain dm;
        prepare(dm);
        addFolder(dm, 10, 1, 0, "<INSTALL>", "App");
        file("project/data/rel.txt", "relative");
        // A relative source path; it resolves against the project folder passed to build.
        addFile(dm, 20, 10, "data/rel.txt");
        const QString out = m_dir.filePath("relative/Setup.exe");
        const TBuildResult r = build(dm, out, m_dir.filePath("project"));
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        const Output o = readOutput(out);
        QVERIFY(o.container.contains("DESTINATION=<INSTALL>\\rel.txt\r\n"));
        QVERIFY(o.container.contains("relative"));
        // The <INSTALL> root size is 8, the length of "relative".
        QVERIFY(o.container.contains("1\t<INSTALL>\t8\r\n"));
    }

    void buildSetupFileMarksModifiedOnlyOnChange() {
        TdmMain dm;
        sampleProject(dm);
        const QString out = m_dir.filePath("modified/Setup.exe");
        dm.SetupData().SetModified(false);
        // The recorded build setup file changes from empty to out, so the project becomes
        // modified.
        QVERIFY(build(dm, out).success);
        QVERIFY(dm.SetupData().Modified());
        dm.SetupData().SetModified(false);
        // A second build into the same place sets the same value and leaves the project
        // unmodified.
        QVERIFY(build(dm, out).success);
        QVERIFY(!dm.SetupData().Modified());
    }

    void componentOutput() {
        TdmMain dm;
        sampleProject(dm);
        const QString out = m_dir.filePath("component/Setup.exe");
        // A component that writes elsewhere and says so.
        const QString elsewhere = m_dir.filePath("component/settings.dat");
        TBuildResult r =
            build(dm, out, {}, [&](const QString&, const QString&, QString& output, int) {
                writeFile(elsewhere, "moved");
                // The component replaces the suggested path; the build then reads its block from
                // the new one.
                output = elsewhere;
            });
        QVERIFY2(r.success, qPrintable(r.errorMessage));
        ItemReader items(readOutput(out).container);
        // Skip the package and root items to reach the component's block.
        items.text();
        items.text();
        QByteArray block;
        QVERIFY(items.plain(block));
        QCOMPARE(block, QByteArray("moved"));
        // A component that writes nothing.
        QString expected;
        // The component keeps the suggested path without writing a file; the failure quotes that
        // path.
        r = build(dm, out, {},
                  [&](const QString&, const QString&, QString& output, int) { expected = output; });
        QVERIFY(!r.success);
        QCOMPARE(r.errorMessage,
                 kFailed + QString::fromUtf8("安装组件没有生成文件“%1”").arg(expected));
        // A component that fails.
        r = build(dm, out, {}, [](const QString&, const QString&, QString&, int) {
            // An exception from the component becomes the reason after kFailed.
            throw EVexorError("server crashed");
        });
        QCOMPARE(r.errorMessage, kFailed + "server crashed");
    }

    void customIconsReplaceMatchingImages() {
        const QString wrestool = QStandardPaths::findExecutable("wrestool");
        const QString icotool = QStandardPaths::findExecutable("icotool");
        // The test needs both tools to extract and list the icon groups from the built executable.
        if (wrestool.isEmpty() || icotool.isEmpty())
            QSKIP("icoutils (wrestool, icotool) are not installed");
        TdmMain dm;
        sampleProject(dm);
        const QByteArray setup32 = image(32, 0xFF123456), setup16 = image(16, 0xFF654321);
        const QByteArray uninstall16 = image(16, 0xFFABCDEF);
        // Setup icon with 32 and 16 pixel images: group 1 holds 48, 32 and 16, so only the 48 has
        // no match.
        dm.SetupData().SetSetupIcon(icoFile({{32, 32, 0, 32, setup32}, {16, 16, 0, 32, setup16}}));
        // Uninstall icon with 16 and 24 pixel images: group 2 holds 32 and 16, so only the 16
        // stays, and the 24 is never used.
        dm.SetupData().SetUninstallIcon(
            icoFile({{16, 16, 0, 32, uninstall16}, {24, 24, 0, 32, image(24, 0)}}));
        const QString out = m_dir.filePath("icons/Setup.exe");
        const TBuildResult r = build(dm, out);
        QVERIFY2(r.success, qPrintable(r.errorMessage));

        auto group = [&](int id) {
            QProcess p;
            // Extracts icon group id from the built setup as an ICO file on standard output.
            p.start(wrestool, {"-x", "-t", "14", "-n", QString::number(id), out});
            p.waitForFinished();
            return p.readAllStandardOutput();
        };
        auto listing = [&](const QByteArray& ico) {
            const QString path = m_dir.filePath("icons/group.ico");
            writeFile(path, ico);
            QProcess p;
            p.start(icotool, {"-l", path});
            p.waitForFinished();
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
        };
        auto images = [](const QByteArray& ico) {
            QList<QByteArray> out;
            // Walks the ICO directory: image count at offset 4, 16-byte entries from offset 6,
            // each with the byte size at +8 and the offset at +12.
            for (int i = 0; i < getU16(ico, 4); ++i)
                out << ico.mid(getU32(ico, 6 + 16 * i + 12), getU32(ico, 6 + 16 * i + 8));
            return out;
        };
        const QByteArray setup = group(1);
        QCOMPARE(listing(setup),
                 QStringList(
                     {"--icon --index=1 --width=32 --height=32 --bit-depth=32 --palette-size=0",
                      "--icon --index=2 --width=16 --height=16 --bit-depth=32 --palette-size=0"}));
        QCOMPARE(images(setup), QList<QByteArray>({setup32, setup16}));
        const QByteArray uninstall = group(2);
        QCOMPARE(listing(uninstall),
                 QStringList(
                     {"--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0"}));
        QCOMPARE(images(uninstall), QList<QByteArray>({uninstall16}));
        // The 48 x 48 image of the setup group left the group but its bytes stay in place, and
        // so do the bytes after the shortened directory (the resource keeps its size).
        const Output o = readOutput(out);
        // The bytes of the 48 pixel image, dropped from the group, are unchanged in place.
        QCOMPARE(o.logical.mid(m_layout.data[0], 200), m_runtime.mid(m_layout.data[0], 200));
        const quint32 directory = m_layout.data[6];
        // The first group's directory now counts two images.
        QCOMPARE(getU16(o.logical, directory + 4), quint16(2));
        // Group directory rows are 14 bytes; the third row's old bytes remain after the shortened
        // list.
        QCOMPARE(o.logical.mid(directory + 6 + 2 * 14, 14),
                 m_runtime.mid(directory + 6 + 2 * 14, 14));
        // The resource keeps its old size: 6 header bytes plus 3 rows of 14, that is 48.
        QCOMPARE(getU32(o.logical, m_layout.dataEntries[6] + 4), quint32(6 + 3 * 14));
    }

    void runtimeThatIsNotAnExecutableFailsTheIconStep() {
        TdmMain dm;
        // 4000 bytes that are not a PE image; packing works, and only the icon step rejects it.
        const QString runtime = file("notpe/Setup.bin", QByteArray(4000, 'x'));
        prepare(dm, runtime);
        const QString out = m_dir.filePath("notpe/Setup.exe");
        const TBuildResult r = build(dm, out);
        QVERIFY(!r.success);
        QCOMPARE(r.errorMessage, kFailed + "This is not a valid PE format File");
        const Output o = readOutput(out);
        QVERIFY(o.complete); // still closed with its trailer
        // The data still follows the whole 4000-byte runtime.
        QCOMPARE(o.dataStart, 4000u);
    }
};

// Runs the tests with a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_GUILESS_MAIN(TstBuildJob)
#include "tst_buildjob.moc"
