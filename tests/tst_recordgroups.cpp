// Commands, registry keys and file types in a whole build, read back by the setup runtime's
// container reader.
#include "build/buildjob.h"
#include "containerreader.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "recordsfixture.h"
#include "testpe.h"
#include "volumereader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;

// Builds whole projects with several record groups. It checks the order in which the records come
// back and the progress statuses the build reports.
class TstRecordGroups : public QObject {
    Q_OBJECT

private:
    // Shared by every test; files written by earlier tests stay for the rest of the run.
    QTemporaryDir m_dir;

    // Creates any missing parent folders before writing, so names like src/app.exe work. Returns
    // the full path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(p).path());
        BuildTest::writeFile(p, bytes);
        return p;
    }

    // Sets up the same one-icon runtime image as the reader round trip, and puts the same class
    // name in the setups row and in the setup data.
    void prepare(TdmMain& dm) {
        TestPe::Builder pe;
        pe.icons = {{1, TestPe::dib32(16, 0xFF2060A0)}};
        TestPe::Group group;
        group.id = 1;
        group.entries = {{16, 16, 0, 32, 1}};
        pe.groups = {group};
        set(dm.cdSetups, {{TableField::Id, 0},
                          {TableField::Caption, "Test"},
                          {TableField::SetupFile, file("runtime.exe", pe.build())},
                          {TableField::ClassName, "Test.Setup"}});
        dm.SetupData().SetSetupClassName("Test.Setup");
    }

    // statuses may be null. The progress handler then ignores each status; otherwise it collects
    // the statuses in emission order.
    static TBuildResult build(TdmMain& dm, const QString& output, QStringList* statuses = nullptr) {
        TBuildParams params;
        params.outputPath = output;
        params.compileComponent = [](const QString&, const QString&, QString& out, int) {
            BuildTest::writeFile(out, "block");
        };
        TBuildJob job(dm.SetupData(), params);
        QObject::connect(&job, &TBuildJob::progress, [statuses](const QString& status, int) {
            if (statuses)
                *statuses << status;
        });
        return job.run();
    }

private slots:
    void groupsInContainerOrder() {
        TdmMain dm;
        prepare(dm);
        addPackage(dm, 1, 0, "Main");
        addFolder(dm, 2, 1, 0, "<INSTALL>", "App");
        const QString app = file("src/app.exe", "app");
        addFile(dm, 3, 2, app);
        addShortcut(dm, 4, 2, 3, "App");
        addKey(dm, 5, 1, 0, "HKEY_CURRENT_USER", true);
        addKey(dm, 6, 1, 5, "Software");
        addValue(dm, 7, 6, 5, "(Default)", "x");
        addFileType(dm, 8, 1, ".app", "AppFile", 3, 0);
        addCommand(dm, 9, 1, 1, 3, 1, 2);           // after installation
        addCommand(dm, 10, 1, 1, 3, 1, 1, "/prep"); // before installation
        addCommand(dm, 11, 1, 1, -2, 0, 0, "", false, "http://example.org");
        QStringList statuses;
        const QString out = m_dir.filePath("order/Setup.exe");
        const TBuildResult r = build(dm, out, &statuses);
        QVERIFY2(r.success, qPrintable(r.errorMessage));

        TVolumeReader volumes(out.toStdString());
        TContainerReader reader(volumes);
        // Command 10 runs before installation, so the summary records RunBeforeInstall=1.
        QVERIFY(reader.Header().summary.find("RunBeforeInstall=1\r\n") != std::string::npos);
        QStringList seen;
        TContainerRecord record;
        while (reader.Next(record)) {
            QString line = QString::fromLatin1(RecordKindName(record.kind)) + ":" +
                           QString::fromStdString(record.Value("ID"));
            if (record.kind == TRecordKind::Registry)
                line += ":" + QString::fromStdString(record.Value("KEY"));
            if (record.kind == TRecordKind::Command || record.kind == TRecordKind::File) {
                const std::string where = record.kind == TRecordKind::File
                                              ? record.Value("DESTINATION")
                                              : record.Value("TARGET");
                line += ":" + QString::fromStdString(where);
            }
            seen << line;
        }
        // The before-installation command and the copy of its file to <TEMP> come first. Folders,
        // files, shortcuts, registry and file types follow, then the remaining commands. File type
        // 8 yields two registry records, and the root key 5 yields none.
        QCOMPARE(seen,
                 QStringList({"COMMAND:10:<TEMP>\\app.exe", "FILE:10:<TEMP>\\app.exe", "FOLDER:2",
                              "FILE:3:<INSTALL>\\app.exe", "SHORTCUT:4", "REGISTRY:6:Software",
                              "REGISTRY:8:.app", "REGISTRY:8:AppFile\\DefaultIcon",
                              "COMMAND:11:http://example.org", "COMMAND:9:<INSTALL>\\app.exe"}));
        // One status per packed item, in the same group order. The <TEMP> copy and the registry
        // value report no status of their own.
        QCOMPARE(statuses,
                 QStringList({QString::fromUtf8("正在打包项目信息..."),
                              QString::fromUtf8("正在打包文件夹 App"),
                              QString::fromUtf8("正在打包文件 ") + app,
                              QString::fromUtf8("正在打包快捷方式 App"),
                              QString::fromUtf8("正在打包注册表 HKEY_CURRENT_USER\\Software"),
                              QString::fromUtf8("正在打包文件类型 AppFile"),
                              QString::fromUtf8("正在打包对 http://example.org 的操作"),
                              QString::fromUtf8("正在打包对 app.exe 的操作")}));
    }

    void brokenRegistryKeyFailsTheBuild() {
        TdmMain dm;
        prepare(dm);
        addPackage(dm, 1, 0, "Main");
        // The key's parent id 4 matches no row, so the build must fail.
        addKey(dm, 5, 1, 4, "Orphan");
        const QString out = m_dir.filePath("broken/Setup.exe");
        // Read before the build, to show that a failed build leaves BuildSetupFile unchanged.
        const QString before = dm.SetupData().BuildSetupFile();
        const TBuildResult r = build(dm, out);
        QVERIFY(!r.success);
        QCOMPARE(r.errorMessage,
                 QString::fromUtf8("打包失败，错误信息如下：\r\nFolder id not found"));
        QCOMPARE(dm.SetupData().BuildSetupFile(), before);
    }
};

QTEST_GUILESS_MAIN(TstRecordGroups)
#include "tst_recordgroups.moc"
