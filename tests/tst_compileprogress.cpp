// The build progress window: a real build of a small project through a stand-in setup component,
// its reports, Cancel during the build, a failed build, and when the output folder is opened.

#include "buildfixture.h"
#include "project/tablefields.h"
#include "shellfixture.h"

#include "shell/fmcompileprogress.h"
#include "shell/guimodule.h"
#include "shell/launcher.h"
#include "shell/messages.h"

#include "base/errors.h"
#include "build/setupcomponentlist.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestCompileProgress : public QObject {
    Q_OBJECT

private:
    // One progress report together with what the window showed at that moment, so the test can
    // check that the label and bar follow each report.
    struct Report {
        QString status;
        int position;
        QString label;
        int bar;
    };
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    QList<QMessageBox::Icon> m_boxIcons;
    QStringList m_boxTexts;
    // Folders the launcher was asked to open; nothing is really opened.
    QStringList m_opened;

    TSetupData& data() { return m_module->SetupData(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A stand-in component: writes a small block; the hook runs first.
    TBuildParams params(const QString& target, std::function<void()> hook = {}) {
        TBuildParams p;
        p.outputPath = target;
        // The component ignores its first and last arguments and writes "BLOCK" plus its settings
        // into the file it is given; the hook runs first, so a test can cancel or throw in the
        // middle of a build.
        p.compileComponent = [hook](const QString&, const QString& settings, QString& outputFile,
                                    int) {
            if (hook)
                hook();
            QVERIFY(BuildFixture::writeFile(outputFile, "BLOCK" + settings.toUtf8()));
        };
        return p;
    }
    // Presses Cancel in the progress window that is showing.
    static void pressCancel() {
        // RunBuildWithProgress creates its own window, so the visible one is found among the
        // top-level widgets and its Cancel button pressed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfmCompileProgress*>(w); window && window->isVisible())
                window->RzBitBtn1()->click();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg")).toUtf8());
        const QString program = path(QStringLiteral("program"));
        QVERIFY(ShellFixture::makeProgramFolder(program));
        // The component folder must exist before the module is made, so that ListSetupComponents
        // finds exactly this one.
        QVERIFY(!BuildFixture::addComponent(program, QStringLiteral("Test.Setup"),
                                            QStringLiteral("Test"))
                     .isEmpty());
        m_module = std::make_unique<TGuiModule>(program);
        m_module->LoadSettings();
        data().NewProject();
        QCOMPARE(ListSetupComponents(data(), program, 0).size(), 1);
        data().SetSetupClassName(QStringLiteral("Test.Setup"));
        data().SetOutPutFolder(path(QStringLiteral("out")));
        // Opening the output folder is on by default here; the data-driven test sets it for each
        // row.
        data().SetOpenOutPutFolder(true);

        // Five small files in the application folder.
        TMemTable* folders = data().Folders();
        // The files go into the folder named <INSTALL>, whose id the file rows need.
        QVERIFY(folders->locate(TableField::Name, QStringLiteral("<INSTALL>")));
        const int appFolder = folders->asInteger(TableField::Id);
        for (int i = 0; i < 5; ++i) {
            const QString source = path(QStringLiteral("file%1.txt").arg(i));
            // Each file holds 100 + i copies of one letter, so file0.txt is 100 'a' bytes and
            // file4.txt is 104 'e' bytes.
            QVERIFY(BuildFixture::writeFile(source, QByteArray(100 + i, char('a' + i))));
            TMemTable* files = data().Files();
            files->append();
            files->setValue(TableField::FolderId, appFolder);
            files->setValue(TableField::FileName, source);
            files->setValue(TableField::Visible, true);
            files->setValue(TableField::ReadOnly, false);
            files->setValue(TableField::Register, false);
            files->setValue(TableField::Uninstall, true);
            files->setValue(TableField::ReplaceOption, 0);
            files->post();
        }

        m_boxIcons.clear();
        m_boxTexts.clear();
        m_opened.clear();
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                m_boxIcons << icon;
                m_boxTexts << text;
                return QMessageBox::Ok;
            });
        // Only open-folder requests are recorded.
        Launcher::SetResponder([this](Launcher::Kind kind, const QString& p) {
            if (kind == Launcher::Kind::OpenFolder)
                m_opened << p;
        });
    }
    void cleanup() {
        Messages::SetResponder({});
        Launcher::SetResponder({});
        m_module.reset();
        m_dir.reset();
    }

    void windowReportsEveryObjectAndClosesWithOK() {
        TfmCompileProgress window(data(), params(path(QStringLiteral("one/Setup.exe"))));
        QCOMPARE(window.windowTitle(), QString::fromUtf8("生成进程"));
        // The window has no close button, and the status label wraps long text.
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(window.LabelStatus()->wordWrap());
        QCOMPARE(window.RzBitBtn1()->text(), QString::fromUtf8("取消"));
        // The bar's maximum is the build's total step count, so each reported position can be
        // shown directly as its value.
        QCOMPARE(window.RzProgressBar1()->maximum(), BuildStepTotal(data()));
        QList<Report> reports;
        bool visibleAfterEscape = false;
        // Runs on each report during the build: records the label and bar as shown, then calls
        // reject and close, after which the window must still be visible.
        window.OnProgress = [&](const QString& status, int position) {
            reports << Report{status, position, window.LabelStatus()->text(),
                              window.RzProgressBar1()->value()};
            // Neither Escape nor the title bar end a running build.
            window.reject();
            window.close();
            visibleAfterEscape = window.isVisible();
        };
        // A finished build ends exec with Accepted even though reject was called during it.
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        QVERIFY(visibleAfterEscape);
        QVERIFY(window.Result().success);
        QVERIFY(!window.Result().cancelled);
        QVERIFY(m_boxTexts.isEmpty());
        // The output holds the runtime image plus the packed project, so it must be larger than
        // the image alone.
        QVERIFY(QFileInfo(path(QStringLiteral("one/Setup.exe"))).size() >
                BuildFixture::runtimeImage().size());
        // At least the project information and the five files, in order, shown as they came.
        QVERIFY(reports.size() >= 6);
        // Each report was shown as it came: the label equals its status, the bar its position, and
        // positions never go back.
        for (int i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports[i].label, reports[i].status);
            QCOMPARE(reports[i].bar, reports[i].position);
            if (i > 0)
                QVERIFY(reports[i].position >= reports[i - 1].position);
        }
        // Exactly one report names each of the five .txt files.
        int fileReports = 0;
        for (const Report& r : reports)
            fileReports += r.status.contains(QStringLiteral(".txt")) ? 1 : 0;
        QCOMPARE(fileReports, 5);
    }

    void cancelDuringTheBuildEndsItWithOK() {
        TfmCompileProgress window(data(), params(path(QStringLiteral("cancelled/Setup.exe"))));
        int reportsAfterCancel = -1;
        // Cancel is pressed in the first report and later reports are counted; none arriving means
        // the build stopped there, and the window still ends with Accepted and a cancelled result.
        window.OnProgress = [&](const QString&, int) {
            if (reportsAfterCancel >= 0) {
                ++reportsAfterCancel;
            } else {
                window.RzBitBtn1()->click();
                reportsAfterCancel = 0;
            }
        };
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        QVERIFY(window.CancelRequested());
        QVERIFY(window.Result().cancelled);
        QCOMPARE(reportsAfterCancel, 0);
        QVERIFY(m_boxTexts.isEmpty());
    }

    void failedBuildShowsItsMessageAndClosesWithCancel() {
        // The hook throws before the component writes anything, so the build fails at the
        // component step.
        TfmCompileProgress window(data(), params(path(QStringLiteral("failed/Setup.exe")), [] {
                                      throw EVexorError(QStringLiteral("component broke"));
                                  }));
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        QVERIFY(!window.Result().success);
        QCOMPARE(m_boxIcons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        // The error shows in one critical box: a fixed prefix, CRLF, then the thrown message.
        QCOMPARE(m_boxTexts,
                 QStringList{QString::fromUtf8("打包失败，错误信息如下：\r\ncomponent broke")});
    }

    void outputFolderIsOpenedOnlyAfterAFinishedFolderBuild_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("openSetting");
        QTest::addColumn<int>("ending"); // 0 normal, 1 cancelled, 2 failed
        QTest::addColumn<bool>("opened");
        // A target not ending in .exe is a folder build; the folder opened is the project's output
        // folder, not the target, and only after a normal ending with the setting on.
        QTest::newRow("folder") << QStringLiteral("vol") << true << 0 << true;
        QTest::newRow("setting off") << QStringLiteral("vol") << false << 0 << false;
        // A target ending in Setup.exe, in either case, is a single-file build and never opens the
        // folder.
        QTest::newRow("single file") << QStringLiteral("single/Setup.exe") << true << 0 << false;
        QTest::newRow("single file, upper case")
            << QStringLiteral("single/SETUP.EXE") << true << 0 << false;
        QTest::newRow("cancelled") << QStringLiteral("vol") << true << 1 << false;
        QTest::newRow("failed") << QStringLiteral("vol") << true << 2 << false;
    }
    void outputFolderIsOpenedOnlyAfterAFinishedFolderBuild() {
        QFETCH(QString, target);
        QFETCH(bool, openSetting);
        QFETCH(int, ending);
        QFETCH(bool, opened);
        data().SetOpenOutPutFolder(openSetting);
        std::function<void()> hook;
        // Cancel is pressed from inside the component step, while the window that
        // RunBuildWithProgress made is showing.
        if (ending == 1)
            hook = [] { pressCancel(); };
        else if (ending == 2)
            hook = [] { throw EVexorError(QStringLiteral("component broke")); };
        // nullptr is passed as the parent window.
        const TBuildResult result =
            RunBuildWithProgress(nullptr, data(), params(path(target), hook));
        QCOMPARE(result.success, ending != 2);
        QCOMPARE(result.cancelled, ending == 1);
        QCOMPARE(m_opened, opened ? QStringList{path(QStringLiteral("out"))} : QStringList());
        QCOMPARE(m_boxTexts.size(), ending == 2 ? 1 : 0);
        // A normal build reports as its setup file the same path the project computes with
        // BuildSetupFile.
        if (ending == 0)
            QCOMPARE(result.setupFile, data().BuildSetupFile());
    }
};

QTEST_MAIN(TestCompileProgress)
#include "tst_compileprogress.moc"
