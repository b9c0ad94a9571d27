// End to end under wine, in a prefix of its own: a setup split into volumes (Disk folders, one
// folder, a missing volume), an update package refused without its product and installed over
// it, installing a product again (into its folder, and into another one), the replace options
// against older and newer files on disk, and a silent install cancelled with Ctrl+C.
#include "installfixture.h"
#include "platform/registry.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <utility>

namespace {

using namespace InstallTest;

// Every install and uninstall below runs in this prefix, and the prefix keeps its state from one
// slot to the next. Qt runs the slots in the order they are declared, so
// missingVolumeFailsNamingIt relies on the volume set that installsFromVolumes built. initTestCase
// resets the prefix, so nothing from an earlier run reaches the registry checks.
const TWinePrefix kPrefix(QStringLiteral("wineprefix-update"));
// This program must exist (initTestCase checks it). cancelsOnCtrlC runs it under wine with the log
// to watch, the text to wait for in that log, and then the whole command line of the setup.
const QString kPressCtrlC = QStringLiteral(VEXOR_PRESS_CTRL_C);

// Each slot has a product ID of its own, so one slot's Add/Remove entry never answers another
// slot's uninstallEntryExists. Setups that share an ID count as the same product: the product and
// its update both use kProductId, and both "again" setups use kAgainId.
const QString kVolumesId = QStringLiteral("{0B7E4D52-91C3-4E0A-8F16-2A9D5C3E7B41}");
const QString kProductId = QStringLiteral("{6F1C2A7E-3B44-4D9A-9E21-5C0B8D7A1F30}");
const QString kAgainId = QStringLiteral("{C3A95E10-7D28-4B6F-A1E4-90D2F8B6C573}");
const QString kReplaceId = QStringLiteral("{81D6F2B3-5A47-4C9E-B0D8-3E6A1C7F4925}");
const QString kCancelId = QStringLiteral("{E4B2076C-19AF-4D35-8C6E-B7F03A5D2E18}");

// Source times: MS-DOS times keep even seconds.
const QDateTime kOld(QDate(2020, 1, 1), QTime(12, 0, 0));
// kNew is later than kOld. Files a setup carries get kNew, and files already on disk that must
// count as older get kOld, so the runtime's time comparison has a clear answer.
const QDateTime kNew(QDate(2021, 1, 1), QTime(12, 0, 0));

// One file of a project, placed in <INSTALL> or in a folder one level below it.
struct TSourceFile {
    QString folder; // below <INSTALL>; empty: <INSTALL> itself
    QString path;   // the source file on the host
    // Stored as the file's ReplaceOption. The replace cases show what each value does: 0 replaces
    // an older file only, 1 never replaces, and 2 always replaces.
    int replace = 0;
};

// The parts of a project that this test varies. Version defaults to "1.0", and isPatch marks an
// update package, which the runtime refuses when its product is missing.
struct TProject {
    TProject(QString projectId, QString productName, QString productVersion = "1.0",
             bool isPatch = false)
        : id(std::move(projectId)), product(std::move(productName)),
          version(std::move(productVersion)), patch(isPatch) {}
    QString id;
    QString product;
    QString version;
    bool patch;
    QList<TSourceFile> files;
};

// Fails if the open or the write fails or is short. The folder is made first, and a failure to
// make it shows up as the open failing. The file is closed before its time is set, so the data
// flushed on close cannot move the modification time afterwards.
bool writeFile(const QString& path, const QByteArray& data, const QDateTime& time) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    f.close();
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

// The buffer is rounded up to a multiple of 4 so that fillRange fills whole quint32 words; it is
// then cut back to the size asked for. For example, size 5 gives 5+3-0=8 bytes (two words),
// truncated to 5; size 8 gives 11-3=8. A seeded generator gives the same bytes for the same seed.
QByteArray randomBytes(qint64 size, quint32 seed) {
    QByteArray data(size + 3 - (size + 3) % 4, '\0');
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    data.truncate(size);
    return data;
}

// A project saved to `file`: its files in <INSTALL> and folders below it.
void makeProject(const QString& file, const TProject& p) {
    // A fresh project is built from the answers, then given the test's ID, patch flag and setup
    // class before the folders and files are added.
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Test");
    answers.productName = p.product;
    answers.version = p.version;
    data.NewProject(answers, false);
    data.SetProjectId(p.id);
    data.SetIsPatch(p.patch);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));

    // The filter is switched off so locate can reach the <INSTALL> row of package 1 at the top
    // level (parent 0). Every file and every new folder hangs below that row.
    TMemTable& folders = *data.Folders();
    folders.setFiltered(false);
    QVERIFY(folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {1, 0, "<INSTALL>"}));
    const int install = folders.asInteger(TableField::Id);
    // Maps a folder name to its Id, with the empty name standing for <INSTALL>. Each folder is
    // then appended only once, however many files it holds. For example, the four big files of
    // cancelsOnCtrlC all share one "data" row.
    QMap<QString, int> folderIds{{QString(), install}};
    TMemTable& files = *data.Files();
    for (const TSourceFile& f : p.files) {
        if (!folderIds.contains(f.folder)) {
            // The new folder's parent is always <INSTALL>. UninstallOption is set to 0 on it.
            folders.append();
            folders.setValue(TableField::PackageId, 1);
            folders.setValue(TableField::ParentId, install);
            folders.setValue(TableField::Name, f.folder);
            folders.setValue(TableField::DisplayName, f.folder);
            folders.setValue(TableField::UninstallOption, 0);
            folders.post();
            // The Id is read back after post and reused for the later files of the same folder.
            folderIds[f.folder] = folders.asInteger(TableField::Id);
        }
        // FileName holds the host source path. The build reads the file from there, so it must
        // exist before the build runs.
        files.append();
        files.setValue(TableField::FolderId, folderIds[f.folder]);
        files.setValue(TableField::FileName, f.path);
        files.setValue(TableField::Visible, true);
        files.setValue(TableField::ReadOnly, false);
        files.setValue(TableField::Register, false);
        files.setValue(TableField::Uninstall, true);
        files.setValue(TableField::ReplaceOption, f.replace);
        files.post();
    }
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    data.SaveToFile(file);
}

// How wine names a host path.
QString windowsPath(const QString& hostPath) {
    // Wine's drive Z: shows the host's root, so /tmp/x/Setup.exe becomes Z:\tmp\x\Setup.exe. The
    // path is copied first because QString::replace changes its string in place.
    return "Z:" + QString(hostPath).replace('/', '\\');
}

// Reads a log that the setup wrote under a Windows path, by mapping that path into the prefix's
// drive_c on the host.
QString logText(const QString& windowsLog) {
    return QString::fromUtf8(contentOf(kPrefix.DriveC(windowsLog)));
}

// /S makes the install silent and /LOG names its log. /D= is added only for a non-empty folder;
// with none, the setup picks its folder itself, which installsAgainOverTheProduct relies on.
// Returns the exit code that kPrefix.Run reports.
int install(const QString& setup, const QString& folder, const QString& log) {
    QStringList arguments{setup, "/S", "/LOG=" + log};
    if (!folder.isEmpty())
        arguments << "/D=" + folder;
    return kPrefix.Run(arguments);
}

// Runs the Uninstall.exe that the install put in the folder, silently.
int uninstall(const QString& folder) {
    return kPrefix.Run({folder + "\\Uninstall.exe", "/S"});
}

// Files and folders below `root`, relative, sorted.
QStringList entriesBelow(const QString& root) {
    // Includes hidden entries and folders, so a leftover empty folder or log shows up, for example
    // "docs" beside "docs/extra.txt". The result is sorted, so it can be compared to a literal
    // list.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The lines of an install log.
QStringList installLogLines(const QString& path) {
    // Install logs use CRLF line ends. Empty parts are skipped, so the final CRLF adds no empty
    // line.
    return QString::fromUtf8(contentOf(path)).split("\r\n", Qt::SkipEmptyParts);
}

bool uninstallEntryExists(const QString& id) {
    // Reads the prefix's registry from the host. The cache is cleared first because each check
    // follows a wine run that may have changed the registry.
    TRegistry::clearCache();
    return TRegistry(kPrefix.Path()).KeyExists(TRegistryRoot::LocalMachine, kUninstallKey + id);
}

} // namespace

// The slots share m_dir and the prefix. The volume set's fields are filled by installsFromVolumes,
// and the replace fields by the first row of replacesByOption.
class TestSetupUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Empty until installsFromVolumes has built the set; missingVolumeFailsNamingIt skips while it
    // is empty.
    QString m_volumes;                      // Disk1/Setup.exe of the volume set
    // The installed name is relative to the install folder, e.g. "data/part2.bin".
    QList<QPair<QString, QString>> m_files; // the volume set's files: installed name, source
    // Empty before the first row of replacesByOption. It is set to -1 before the build, so a row
    // that fails part way leaves -1, and the later rows fail on it instead of building again.
    std::optional<int> m_replaceExit;       // the one install of the replace cases
    // The log of that single install, which every row searches.
    QString m_replaceLog;

    // Every file of the volume set's project is in `root`, byte for byte.
    void checkVolumeFiles(const QString& root) {
        // Compares each file by its installed name against its source. A missing file reads as
        // empty and so fails unless the source is empty too.
        for (const auto& [name, source] : m_files)
            QVERIFY2(contentOf(root + "/" + name) == contentOf(source), qPrintable(name));
    }

    // Saves the project as m_dir/<name>/<name>.vpr. With "--volume-size" among the extras the
    // output is a folder (<name>/out) holding the Disk folders; otherwise it is <name>.exe. On a
    // build error it warns and returns an empty string, which every caller checks.
    QString build(const TProject& project, const QString& name, const QStringList& extra = {}) {
        const QString file = m_dir.filePath(name + "/" + name + ".vpr");
        makeProject(file, project);
        const QString setup =
            m_dir.filePath(extra.contains("--volume-size") ? name + "/out" : name + ".exe");
        const QString error = buildSetup(file, setup, extra);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty() ? setup : QString();
    }

private slots:
    // Without wine, every slot is skipped rather than failed.
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        QVERIFY(QFileInfo(kPressCtrlC).isFile());
        QVERIFY(m_dir.isValid());
        kPrefix.Reset();
    }

    // Volumes of a little more than the runtime each, read from their Disk folders and, copied
    // into one folder, from beside the first one.
    void installsFromVolumes() {
        const qint64 runtime = QFileInfo(kRuntime).size();
        TProject p{kVolumesId, "Vexor Volumes"};
        for (int i = 0; i < 3; ++i) {
            const QString source = m_dir.filePath(QString("volumes/files/part%1.bin").arg(i));
            QVERIFY(writeFile(source, randomBytes(runtime * 4 / 5 + 50000 + i, 17 + i), kOld));
            p.files.append({i == 2 ? "data" : "", source});
            m_files.append({(i == 2 ? "data/" : "") + QFileInfo(source).fileName(), source});
        }
        const qint64 volumeSize = runtime + 8 + 200000;
        const QString out = build(
            p, "volumes", {"--volume-size", QString::number(volumeSize), "--compression", "0"});
        QVERIFY(!out.isEmpty());
        m_volumes = out + "/Disk1/Setup.exe";
        QStringList volumes{m_volumes};
        // Volume i+1 is Disk<i+2>/Setup.T<i as two digits>. For example, i=1 gives Disk2/Setup.T01
        // and i=2 gives Disk3/Setup.T02. The loop stops at the first missing Disk folder.
        for (int i = 1; QFileInfo::exists(out + QString("/Disk%1").arg(i + 1)); ++i)
            volumes << out + QString("/Disk%1/Setup.T%2").arg(i + 1).arg(i, 2, 10, QChar('0'));
        QVERIFY2(volumes.size() >= 4, qPrintable(volumes.join(", ")));
        for (const QString& v : volumes)
            QVERIFY2(QFileInfo(v).isFile(), qPrintable(v));

        const QString folder = "C:\\Vexor Update\\Volumes";
        const QString root = kPrefix.DriveC(folder);
        // The setup is started by its Windows path, so it looks for the later volumes starting
        // from the Disk1 folder.
        QCOMPARE(install(windowsPath(m_volumes), folder, "C:\\disks.log"), 0);
        kPrefix.Wait();
        QVERIFY2(logText("C:\\disks.log").endsWith("Installed.\r\n"),
                 qPrintable(logText("C:\\disks.log")));
        checkVolumeFiles(root);
        QCOMPARE(uninstall(folder), 0);
        kPrefix.Wait();
        // The first part being gone shows that the uninstall removed the volume set's files.
        QVERIFY(!QFileInfo::exists(root + "/" + m_files[0].first));

        // All volumes are copied beside one Setup.exe, so the runtime must also find Setup.T01 and
        // the others in its own folder.
        const QString flat = m_dir.filePath("volumes/flat");
        QVERIFY(QDir().mkpath(flat));
        for (const QString& v : volumes)
            QVERIFY(QFile::copy(v, flat + "/" + QFileInfo(v).fileName()));
        QCOMPARE(install(windowsPath(flat + "/Setup.exe"), folder, "C:\\flat.log"), 0);
        kPrefix.Wait();
        QVERIFY2(logText("C:\\flat.log").endsWith("Installed.\r\n"),
                 qPrintable(logText("C:\\flat.log")));
        checkVolumeFiles(root);
        QCOMPARE(uninstall(folder), 0);
        kPrefix.Wait();
        QVERIFY(!QFileInfo::exists(root + "/" + m_files[0].first));
        QVERIFY(!uninstallEntryExists(kVolumesId));
    }

    // A volume taken away: the silent install fails naming it, before it changes anything.
    void missingVolumeFailsNamingIt() {
        if (m_volumes.isEmpty())
            QSKIP("no volume set");
        // Third volume of the set: Disk3/Setup.T02.
        const QString third = QFileInfo(m_volumes).dir().filePath("../Disk3/Setup.T02");
        const QString aside = m_dir.filePath("volumes/Setup.T02.aside");
        QVERIFY(QFile::rename(third, aside));
        const QString folder = "C:\\Vexor Update\\Missing";
        const int code = install(windowsPath(m_volumes), folder, "C:\\missing.log");
        kPrefix.Wait();
        // The volume is put back before the checks, because a failing QCOMPARE returns at once and
        // would leave the set broken for later runs.
        QVERIFY(QFile::rename(aside, third));
        QCOMPARE(code, 1);
        const QString log = logText("C:\\missing.log");
        // The expected name is the Disk1 folder as wine shows it, with \Disk1 turned into \Disk3,
        // followed by \Setup.T02.
        const QString expected =
            windowsPath(QFileInfo(m_volumes).dir().absolutePath()).replace("\\Disk1", "\\Disk3") +
            "\\Setup.T02";
        QVERIFY2(log.contains("Error: cannot find the setup volume " + expected + "\r\n"),
                 qPrintable(log));
        // No "created" or "installed" in the log means the failure came before anything was
        // written.
        QVERIFY2(!log.contains("created") && !log.contains("installed"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(folder)));
        QVERIFY(!uninstallEntryExists(kVolumesId));
    }

    // An update package refuses to install without its product, then goes into the product's
    // folder whatever /D= says; its log extends the product's, and one uninstall removes both.
    void updatesTheInstalledProduct() {
        // The product carries app.txt and keep.txt. The update (version 1.1, a patch with the same
        // ID) carries a newer app.txt, a new file, and a file in a new "docs" folder; keep.txt is
        // left out so that it must survive.
        const QString files = m_dir.filePath("update-files");
        TProject product{kProductId, "Vexor Product"};
        QVERIFY(writeFile(files + "/1/app.txt", "app 1", kOld));
        QVERIFY(writeFile(files + "/1/keep.txt", QByteArray(5000, 'k'), kOld));
        product.files = {{"", files + "/1/app.txt"}, {"", files + "/1/keep.txt"}};
        TProject update{kProductId, "Vexor Product", "1.1", true};
        QVERIFY(writeFile(files + "/2/app.txt", "app 2", kNew));
        QVERIFY(writeFile(files + "/2/new.txt", "new", kNew));
        QVERIFY(writeFile(files + "/2/extra.txt", "extra", kNew));
        update.files = {{"", files + "/2/app.txt"},
                        {"", files + "/2/new.txt"},
                        {"docs", files + "/2/extra.txt"}};
        const QString productSetup = build(product, "product");
        const QString updateSetup = build(update, "update");
        QVERIFY(!productSetup.isEmpty() && !updateSetup.isEmpty());

        const QString folder = "C:\\Vexor Update\\Product";
        const QString elsewhere = "C:\\Vexor Update\\Elsewhere";
        const QString root = kPrefix.DriveC(folder);

        // The update comes first, with the product missing: exit 1. None of the folders it could
        // have used exist afterwards, neither /D=, the default Program Files folder nor the Start
        // menu folder, and there is no Add/Remove entry.
        QCOMPARE(install(updateSetup, elsewhere, "C:\\refused.log"), 1);
        kPrefix.Wait();
        QString log = logText("C:\\refused.log");
        QVERIFY2(log.contains("Error: this is an update of Vexor Product, which is not installed"),
                 qPrintable(log));
        QVERIFY2(log.contains("nothing was changed"), qPrintable(log));
        QVERIFY2(!log.contains("created") && !log.contains("installed:"), qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(elsewhere)));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC("C:\\Program Files\\Vexor Product")));
        QVERIFY(!QFileInfo::exists(kPrefix.ProgramsFolder() + "/Vexor Product"));
        QVERIFY(!uninstallEntryExists(kProductId));

        QCOMPARE(install(productSetup, folder, "C:\\product.log"), 0);
        // /D=elsewhere is given but must be ignored in favour of the product's folder.
        QCOMPARE(install(updateSetup, elsewhere, "C:\\update.log"), 0);
        kPrefix.Wait();
        log = logText("C:\\update.log");
        QVERIFY2(log.contains("/D= is ignored") &&
                     log.contains("Updating the installation in " + folder + "\r\n") &&
                     log.endsWith("Installed.\r\n"),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(elsewhere)));
        QCOMPARE(contentOf(root + "/app.txt"), QByteArray("app 2"));
        // keep.txt keeps the product's content because the update does not carry it.
        QCOMPARE(contentOf(root + "/keep.txt"), QByteArray(5000, 'k'));
        QCOMPARE(contentOf(root + "/new.txt"), QByteArray("new"));
        QCOMPARE(contentOf(root + "/docs/extra.txt"), QByteArray("extra"));

        // One log: the product's lines, then the update's new ones, none twice.
        const QStringList lines = installLogLines(root + "/Install.log");
        // A set as large as the list means no line appears twice, even though both setups wrote
        // the same FILE and VALUE lines.
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
        for (const char* name : {"app.txt", "keep.txt", "new.txt", "docs\\extra.txt"})
            QVERIFY2(lines.contains("FILE\t" + folder + "\\" + name), name);
        // The product's lines come before the update's new ones.
        QVERIFY(lines.indexOf("FILE\t" + folder + "\\keep.txt") <
                lines.indexOf("FILE\t" + folder + "\\new.txt"));
        QVERIFY(lines.contains("FOLDER\t0\t" + folder + "\\docs"));
        const QString entry = "VALUE\tHKEY_LOCAL_MACHINE\t" + kUninstallKey + kProductId + "\t";
        QCOMPARE(lines.filter(entry + "DisplayName").size(), 1);
        QCOMPARE(lines.filter(entry + "DisplayVersion").size(), 1);

        // The Add/Remove entry: the update's version; the size of everything installed.
        {
            TRegistry::clearCache();
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine, kUninstallKey + kProductId));
            QCOMPARE(registry.ReadString("DisplayVersion"), QString("1.1"));
            QCOMPARE(registry.ReadString("InstallLocation"), folder);
            // EstimatedSize is in KiB, rounded up over the files and Uninstall.exe (Install.log is
            // not counted). For example, 10000 bytes gives (10000+1023)/1024 = 10.
            qint64 bytes = QFileInfo(root + "/Uninstall.exe").size();
            for (const char* name : {"app.txt", "keep.txt", "new.txt", "docs/extra.txt"})
                bytes += QFileInfo(root + "/" + name).size();
            const auto size = registry.ReadValue("EstimatedSize");
            QVERIFY(size && size->dword());
            QCOMPARE(qint64(*size->dword()), (bytes + 1023) / 1024);
        }

        QCOMPARE(uninstall(folder), 0);
        kPrefix.Wait();
        QStringList left = entriesBelow(root);
        // Uninstall.exe is still running during the uninstall, so it may stay behind; every other
        // entry, including docs, must be gone.
        left.removeAll("Uninstall.exe"); // a running program's file goes at the next restart
        QCOMPARE(left, QStringList());
        QVERIFY(!QFileInfo::exists(kPrefix.ProgramsFolder() + "/Vexor Product"));
        QVERIFY(!uninstallEntryExists(kProductId));
    }

    // Installing a product again goes into its folder when no folder is given; with another
    // folder, that folder's log takes over the first one's, so one uninstall removes both.
    void installsAgainOverTheProduct() {
        const QString files = m_dir.filePath("again-files");
        QVERIFY(writeFile(files + "/1/one.txt", "one 1", kOld));
        QVERIFY(writeFile(files + "/2/one.txt", "one 2", kNew));
        QVERIFY(writeFile(files + "/2/two.txt", "two", kNew));
        TProject first{kAgainId, "Vexor Again"};
        first.files = {{"", files + "/1/one.txt"}};
        TProject second{kAgainId, "Vexor Again", "2.0"};
        second.files = {{"", files + "/2/one.txt"}, {"", files + "/2/two.txt"}};
        const QString firstSetup = build(first, "again1");
        const QString secondSetup = build(second, "again2");
        QVERIFY(!firstSetup.isEmpty() && !secondSetup.isEmpty());

        const QString a = "C:\\Vexor Update\\Again A";
        const QString b = "C:\\Vexor Update\\Again B";
        QCOMPARE(install(firstSetup, a, "C:\\again1.log"), 0);
        // No folder is given, so the second setup must find the first install in a and update it
        // there rather than take the default folder.
        QCOMPARE(install(secondSetup, QString(), "C:\\again2.log"), 0);
        kPrefix.Wait();
        QString log = logText("C:\\again2.log");
        QVERIFY2(log.contains("Installed before in " + a + ": updating it\r\n"), qPrintable(log));
        QCOMPARE(contentOf(kPrefix.DriveC(a + "\\one.txt")), QByteArray("one 2"));
        QCOMPARE(contentOf(kPrefix.DriveC(a + "\\two.txt")), QByteArray("two"));
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC("C:\\Program Files\\Vexor Again")));
        QStringList lines = installLogLines(kPrefix.DriveC(a + "\\Install.log"));
        // Updating again must not duplicate log lines.
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());

        // With folder b, the new files go to b, while a keeps its files and loses its log and
        // uninstaller, as the two listings below show.
        QCOMPARE(install(secondSetup, b, "C:\\again3.log"), 0);
        kPrefix.Wait();
        log = logText("C:\\again3.log");
        QVERIFY2(log.contains("Installed before in " + a + ": its install log moves to " + b),
                 qPrintable(log));
        QCOMPARE(entriesBelow(kPrefix.DriveC(a)), QStringList({"one.txt", "two.txt"}));
        QCOMPARE(entriesBelow(kPrefix.DriveC(b)),
                 QStringList({"Install.log", "Uninstall.exe", "one.txt", "two.txt"}));
        lines = installLogLines(kPrefix.DriveC(b + "\\Install.log"));
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
        QVERIFY(lines.contains("FILE\t" + a + "\\one.txt"));
        QVERIFY(lines.contains("FILE\t" + b + "\\two.txt"));
        {
            TRegistry::clearCache();
            TRegistry registry(kPrefix.Path());
            QVERIFY(registry.OpenKey(TRegistryRoot::LocalMachine, kUninstallKey + kAgainId));
            QCOMPARE(registry.ReadString("InstallLocation"), b);
        }

        QCOMPARE(uninstall(b), 0);
        kPrefix.Wait();
        QVERIFY(!QFileInfo::exists(kPrefix.DriveC(a)));
        QStringList left = entriesBelow(kPrefix.DriveC(b));
        left.removeAll("Uninstall.exe");
        QCOMPARE(left, QStringList());
        QVERIFY(!uninstallEntryExists(kAgainId));
    }

    // REPLACE_OPTION against files on disk older and newer than the setup's (one install of one
    // setup for all rows): 0 replaces an older file only, 1 never replaces, 2 always does.
    void replacesByOption_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replaced");
        // The kept reason is the log's text before the path; it is empty for rows whose file is
        // replaced.
        QTest::addColumn<QString>("kept"); // the log's reason when kept
        const QString newer = "File kept (the one on disk is newer): ";
        const QString never = "File kept (never replaced): ";
        QTest::newRow("0, older on disk") << "r0-older.txt" << true << QString();
        QTest::newRow("0, newer on disk") << "r0-newer.txt" << false << newer;
        QTest::newRow("1, older on disk") << "r1-older.txt" << false << never;
        QTest::newRow("1, newer on disk") << "r1-newer.txt" << false << never;
        QTest::newRow("2, older on disk") << "r2-older.txt" << true << QString();
        QTest::newRow("2, newer on disk") << "r2-newer.txt" << true << QString();
    }

    void replacesByOption() {
        QFETCH(QString, name);
        QFETCH(bool, replaced);
        QFETCH(QString, kept);
        const QString folder = "C:\\Vexor Update\\Replace";
        const QString root = kPrefix.DriveC(folder);
        const QString sources = m_dir.filePath("replace-files");
        // Only the first row builds and installs. All six files, the setup's copies (kNew) and the
        // ones already on disk, are written first, and the later rows only read the result.
        if (!m_replaceExit) {
            m_replaceExit = -1;
            TProject p{kReplaceId, "Vexor Replace"};
            // "Newer on disk" means later than now, so later than kNew and the install time.
            const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
            for (int option = 0; option < 3; ++option) {
                for (const char* age : {"older", "newer"}) {
                    const QString file = QString("r%1-%2.txt").arg(option).arg(age);
                    // The setup's copy holds "setup <name>" and the copy on disk holds "mine", so
                    // the content shows which one won.
                    QVERIFY(writeFile(sources + "/" + file, "setup " + file.toUtf8(), kNew));
                    QVERIFY(writeFile(root + "/" + file, "mine",
                                      QByteArray(age) == "older" ? kOld : tomorrow));
                    p.files.append({"", sources + "/" + file, option});
                }
            }
            const QString setup = build(p, "replace");
            QVERIFY(!setup.isEmpty());
            m_replaceExit = install(setup, folder, "C:\\replace.log");
            kPrefix.Wait();
            m_replaceLog = logText("C:\\replace.log");
        }
        QCOMPARE(*m_replaceExit, 0);
        const QByteArray setupContent = "setup " + name.toUtf8();
        QCOMPARE(contentOf(root + "/" + name), replaced ? setupContent : QByteArray("mine"));
        const QString path = folder + "\\" + name;
        const QString line = (replaced ? QString("File installed: ") : kept) + path + "\r\n";
        QVERIFY2(m_replaceLog.contains(line), qPrintable(m_replaceLog));
        // Only what the install wrote is the uninstall's.
        const QStringList lines = installLogLines(root + "/Install.log");
        // A kept file gets no FILE line, so the uninstall does not delete a file that the install
        // did not write.
        QCOMPARE(lines.contains("FILE\t" + path), replaced);
    }

    // Ctrl+C in the console of a silent install (pressed once its log shows the first file
    // installed, while the large files after it are written): exit code 2, and everything is
    // as before: the file it replaced is back, the folders it made are gone.
    void cancelsOnCtrlC() {
        // a.txt comes first; after it come four uncompressed files of 16 MiB each (16<<20 =
        // 16777216 bytes) in "data". The install is therefore still writing when the log shows
        // a.txt installed and Ctrl+C is pressed.
        const QString files = m_dir.filePath("cancel-files");
        TProject p{kCancelId, "Vexor Cancel"};
        QVERIFY(writeFile(files + "/a.txt", "setup a", kNew));
        p.files.append({"", files + "/a.txt"});
        for (int i = 0; i < 4; ++i) {
            const QString big = files + QString("/big%1.bin").arg(i);
            QVERIFY(writeFile(big, randomBytes(16 << 20, 100 + i), kNew));
            p.files.append({"data", big});
        }
        const QString setup = build(p, "cancel", {"--compression", "0"});
        QVERIFY(!setup.isEmpty());
        const QString folder = "C:\\Vexor Update\\Cancel";
        const QString root = kPrefix.DriveC(folder);
        // An older a.txt already on disk. Option 0 replaces it, so the rollback has to put back
        // both its content and its time.
        QVERIFY(writeFile(root + "/a.txt", "mine", kOld));

        // The watcher waits until C:\cancel.log shows "File installed: ", presses Ctrl+C, and
        // returns the setup's exit code.
        const int code =
            kPrefix.Run({kPressCtrlC, "C:\\cancel.log", "File installed: ", windowsPath(setup),
                         "/S", "/LOG=C:\\cancel.log", "/D=" + folder});
        kPrefix.Wait();
        const QString log = logText("C:\\cancel.log");
        QCOMPARE(code, 2);
        QVERIFY2(log.contains("File installed: " + folder + "\\a.txt\r\n"), qPrintable(log));
        QVERIFY2(log.endsWith("Error: cancelled by the user\r\nRolled back.\r\n"), qPrintable(log));
        // Only a.txt is left: the data folder, Install.log and Uninstall.exe are all gone.
        QCOMPARE(entriesBelow(root), QStringList({"a.txt"}));
        QCOMPARE(contentOf(root + "/a.txt"), QByteArray("mine"));
        QCOMPARE(QFileInfo(root + "/a.txt").lastModified(), kOld);
        QVERIFY(!QFileInfo::exists(kPrefix.ProgramsFolder() + "/Vexor Cancel"));
        QVERIFY(!uninstallEntryExists(kCancelId));
    }

    // Waits for the prefix only when wine exists, since initTestCase skipped everything otherwise.
    void cleanupTestCase() {
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

QTEST_GUILESS_MAIN(TestSetupUpdate)
#include "tst_setupupdate.moc"
