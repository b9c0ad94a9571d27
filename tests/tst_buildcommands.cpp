// The main window's setup component and build commands: the component menu, the component's
// settings of a new project and its settings dialog, the icon settings, builds into the output
// folder or one file, and the test run.

#include "buildfixture.h"
#include "project/tablefields.h"
#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/fmsetupicon.h"
#include "shell/guimodule.h"
#include "shell/launcher.h"
#include "shell/messages.h"

#include "editors/dialogrunner.h"
#include "project/memtable.h"
#include "project/optionallist.h"
#include "project/setupdata.h"

#include <QAction>
#include <QActionGroup>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// Drives the main window against two fake setup components in a fresh temporary program folder.
// Message boxes, launches and file dialogs are answered by recording lambdas instead of opening
// anything.
class TestBuildCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    QStringList m_errors;
    // Each launch request is recorded as its kind and path, and nothing is started.
    QList<QPair<Launcher::Kind, QString>> m_launched;
    // The start path of each Save dialog is recorded. m_saveAnswer is the reply, and an empty
    // reply means the dialog was cancelled.
    QStringList m_saveStarts;
    QString m_saveAnswer;
    QString m_alpha, m_beta; // component folders

    TSetupData& data() { return m_module->SetupData(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString programFolder() const { return path(QStringLiteral("program")); }
    // Showing the window is what lists the components and picks one, which the hide-and-show steps
    // below rely on.
    std::unique_ptr<TfmMain> newWindow() {
        auto window = std::make_unique<TfmMain>(data(), &m_module->UIMaster());
        window->show();
        return window;
    }
    // Gives the object names of the non-separator entries, with a submenu named by its menu's
    // object name, so the checks do not depend on translated texts.
    static QStringList texts(const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* a : actions)
            if (!a->isSeparator())
                list << (a->menu() ? a->menu()->objectName() : a->objectName());
        return list;
    }
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        // A file that cannot be opened reads as empty, so the compare fails instead of the test
        // stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes a real source file below the test folder and adds it as a Files row in the <INSTALL>
    // folder, so that a build has something to pack.
    void addProjectFile(const QString& name) {
        const QString source = path(name);
        QVERIFY(BuildFixture::writeFile(source, "content of " + name.toUtf8()));
        TMemTable* folders = data().Folders();
        folders->setFiltered(false);
        // locate leaves the folder row current, so the asInteger call below reads the id of
        // <INSTALL>.
        QVERIFY(folders->locate(TableField::Name, QStringLiteral("<INSTALL>")));
        TMemTable* files = data().Files();
        files->append();
        files->setValue(TableField::FolderId, folders->asInteger(TableField::Id));
        files->setValue(TableField::FileName, source);
        files->setValue(TableField::Visible, true);
        files->setValue(TableField::ReadOnly, false);
        files->setValue(TableField::Register, false);
        files->setValue(TableField::Uninstall, true);
        files->setValue(TableField::ReplaceOption, 0);
        files->post();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Anything the program keeps under XDG_DATA_HOME goes into this test's own folder, so test
        // functions do not share that state.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg")).toUtf8());
        QVERIFY(ShellFixture::makeProgramFolder(programFolder()));
        // Listed by class name: B.Setup after A.Setup.
        m_beta = BuildFixture::addComponent(programFolder(), QStringLiteral("B.Setup"),
                                            QStringLiteral("Beta"));
        m_alpha = BuildFixture::addComponent(programFolder(), QStringLiteral("A.Setup"),
                                             QStringLiteral("Alpha"));
        QVERIFY(!m_alpha.isEmpty() && !m_beta.isEmpty());
        // Each test function gets a new module on its new program folder, so component lists and
        // settings never carry over from an earlier test.
        m_module = std::make_unique<TGuiModule>(programFolder());
        m_module->LoadSettings();
        data().SetOutputRootFolder(path(QStringLiteral("output")));
        m_errors.clear();
        m_launched.clear();
        m_saveStarts.clear();
        m_saveAnswer.clear();
        // Critical boxes are collected as errors, others are ignored, and every box returns OK.
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                if (icon == QMessageBox::Critical)
                    m_errors << text;
                return QMessageBox::Ok;
            });
        Launcher::SetResponder([this](Launcher::Kind kind, const QString& p) {
            m_launched.append({kind, p});
        });
        // Only Save dialogs are answered. Any other kind gets an empty path.
        FileDialogs::SetResponder([this](FileDialogs::Kind kind, const QString& start) {
            if (kind != FileDialogs::Kind::Save)
                return QString();
            m_saveStarts << start;
            return m_saveAnswer;
        });
    }
    void cleanup() {
        Messages::SetResponder({});
        Launcher::SetResponder({});
        FileDialogs::SetResponder({});
        Editors::SetDialogResponder({});
        // The responders are cleared first because they capture this object. The module is
        // released before the temporary folder that holds its program folder.
        m_module.reset();
        m_dir.reset();
    }

    void menusAndToolBarHoldTheCommands() {
        auto window = newWindow();
        QMenuBar* bar = window->menuBar();
        QCOMPARE(texts(bar->actions()),
                 (QStringList{"miFile", "miEdit", "miCompile", "miSetup", "miOptions", "miHelp"}));
        QMenu* compile = bar->findChild<QMenu*>(QStringLiteral("miCompile"));
        QCOMPARE(texts(compile->actions()),
                 (QStringList{"actCompileOption", "actMake", "actMakeSingle", "actTestRun"}));
        QMenu* setup = bar->findChild<QMenu*>(QStringLiteral("miSetup"));
        QCOMPARE(setup->title(), QString::fromUtf8("安装程序"));
        QCOMPARE(texts(setup->actions()),
                 (QStringList{"miSetupComponents", "actConfig", "actIconConfig"}));
        QCOMPARE(window->miSetupComponents()->title(), QString::fromUtf8("选择安装程序"));
        QCOMPARE(window->actMakeSingle()->text(), QString::fromUtf8("生成单一程序"));
        QToolBar* tools = window->findChild<QToolBar*>();
        QStringList buttons;
        for (QAction* a : tools->actions())
            if (QWidget* w = tools->widgetForAction(a); w && !a->isSeparator())
                buttons << w->objectName();
        QVERIFY(buttons.indexOf(QStringLiteral("BtnUtilities")) >= 0);
        // The tool button for actMake, BtnUtilities, must sit directly before RzToolButton1 on the
        // tool bar.
        QCOMPARE(buttons.indexOf(QStringLiteral("BtnUtilities")) + 1,
                 buttons.indexOf(QStringLiteral("RzToolButton1")));
        QCOMPARE(tools->widgetForAction(window->actMake())->objectName(),
                 QStringLiteral("BtnUtilities"));
    }

    void componentsAreListedAndTheFirstIsChosen() {
        auto window = newWindow();
        QVERIFY(m_errors.isEmpty());
        const QList<QAction*> items = window->miSetupComponents()->actions();
        // The two components appear in class-name order, A.Setup first, even though B.Setup was
        // added first. The first one is checked, in an exclusive group.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("Alpha 2052"));
        QCOMPARE(items[1]->text(), QStringLiteral("Beta 2052"));
        QVERIFY(items[0]->isCheckable() && items[0]->actionGroup()->isExclusive());
        QVERIFY(items[0]->isChecked());
        QCOMPARE(data().SetupClassName(), QStringLiteral("A.Setup"));
        TMemTable* setups = data().Setups();
        QCOMPARE(setups->rowCount(), 2);
        // The Setups table holds a row per component, and the row with id 1 is Beta, the second in
        // that order. The setup files are compared in canonical form, so links in the temporary
        // path do not matter.
        QVERIFY(setups->locate(TableField::Id, 1));
        QCOMPARE(setups->asString(TableField::Caption), QStringLiteral("Beta 2052"));
        QCOMPARE(setups->asString(TableField::ClassName), QStringLiteral("B.Setup"));
        QCOMPARE(QFileInfo(setups->asString(TableField::SetupFile)).canonicalFilePath(),
                 QFileInfo(m_beta + QStringLiteral("/Setup.exe")).canonicalFilePath());
        // The start-up's blank project is not modified by the choice.
        QVERIFY(!data().Modified());
    }

    void choosingAnItemSetsTheClassName() {
        auto window = newWindow();
        window->miSetupComponents()->actions()[1]->trigger();
        QCOMPARE(data().SetupClassName(), QStringLiteral("B.Setup"));
        QVERIFY(window->miSetupComponents()->actions()[1]->isChecked());
        QVERIFY(!window->miSetupComponents()->actions()[0]->isChecked());
        // GetSetupFile follows the Setups row that the choice left current, which here is Beta's.
        QCOMPARE(data().GetSetupFile(), data().Setups()->asString(TableField::SetupFile));

        // Showing the window again lists again and keeps the project's component.
        window->hide();
        window->show();
        QCOMPARE(window->miSetupComponents()->actions().size(), 2);
        QCOMPARE(data().SetupClassName(), QStringLiteral("B.Setup"));
        QVERIFY(window->miSetupComponents()->actions()[1]->isChecked());

        // A component that is no longer registered gives way to the first one.
        data().SetSetupClassName(QStringLiteral("Gone.Setup"));
        window->hide();
        window->show();
        // An unknown class name falls back to A.Setup, the first one listed, when the window is
        // shown again.
        QCOMPARE(data().SetupClassName(), QStringLiteral("A.Setup"));
        QVERIFY(window->miSetupComponents()->actions()[0]->isChecked());
    }

    void blankProjectGetsTheComponentsSettings() {
        auto window = newWindow();
        // A blank project takes its SetupParams from the chosen component, and this does not count
        // as a change.
        QCOMPARE(data().SetupParams(), QStringLiteral("Init=2052\r\n"));
        QVERIFY(!data().Modified());
        QCOMPARE(window->CurrentFile(), QString());

        // A failing component is reported; the blank project is there all the same.
        QVERIFY(BuildFixture::writeFile(m_alpha + QStringLiteral("/log/fail"), "x"));
        data().SetProductName(QStringLiteral("Old"));
        data().SetModified(false); // nothing to ask about
        window->actNew()->trigger();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(QStringLiteral("server says no")));
        // The old product name is replaced by the blank project's default all the same, and the
        // project stays unmodified.
        QCOMPARE(data().ProductName(), QString::fromUtf8("我的应用软件"));
        QVERIFY(!data().Modified());
    }

    void configHandsTheSettingsAndTheOptionalList() {
        auto window = newWindow();
        addProjectFile(QStringLiteral("app.txt"));
        TMemTable* files = data().Files();
        // last() makes the new file row current, so its id can be copied into the Optionals row.
        files->last();
        TMemTable* optionals = data().Optionals();
        optionals->append();
        optionals->setValue(TableField::Id, files->asInteger(TableField::Id));
        optionals->setValue(TableField::ObjectType, 11);
        optionals->post();
        data().SetModified(false);

        window->actConfig()->trigger();
        QVERIFY(m_errors.isEmpty());
        // The component writes the optional list it received and its settings into its log folder.
        // The list must equal GetOptionalList and must mention app.txt.
        QCOMPARE(QString::fromUtf8(readFile(m_alpha + QStringLiteral("/log/objects.txt"))),
                 GetOptionalList(data()));
        QVERIFY(readFile(m_alpha + QStringLiteral("/log/objects.txt")).contains("app.txt"));
        QCOMPARE(readFile(m_alpha + QStringLiteral("/log/settings.txt")),
                 QByteArray("Init=2052\r\n"));
        // The component's answer adds Changed=1 to the settings, which are stored and mark the
        // project as modified.
        QCOMPARE(data().SetupParams(), QStringLiteral("Changed=1\r\nInit=2052\r\n"));
        QVERIFY(data().Modified());

        // An error of the component leaves the settings as they were.
        QVERIFY(BuildFixture::writeFile(m_alpha + QStringLiteral("/log/fail"), "x"));
        window->actConfig()->trigger();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(QStringLiteral("server says no")));
        // The failed run left the stored settings untouched.
        QCOMPARE(data().SetupParams(), QStringLiteral("Changed=1\r\nInit=2052\r\n"));

        // Without a registered component there is nothing to configure.
        data().SetSetupClassName(QStringLiteral("Gone.Setup"));
        window->actConfig()->trigger();
        QCOMPARE(m_errors.size(), 2);
        // With no registered component, the action only reports an error box.
        QCOMPARE(m_errors.last(), QString::fromUtf8("安装文件错误"));
    }

    void iconConfigStoresOnOKOnly() {
        auto window = newWindow();
        const QByteArray icon = BuildFixture::iconFile({32}, 0xFF00FF00);
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = static_cast<TfmSetupIcon&>(d);
            dialog.SetIcon(dialog.SetupSection(), icon);
            // The responder sets an icon and then returns false for Cancel, so nothing may reach
            // the project.
            return false;
        });
        window->actIconConfig()->trigger();
        QVERIFY(data().SetupIcon().isEmpty());
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = static_cast<TfmSetupIcon&>(d);
            dialog.SetIcon(dialog.SetupSection(), icon);
            return true;
        });
        window->actIconConfig()->trigger();
        // With OK, only the icon set in the setup section is stored, and the uninstall icon stays
        // empty.
        QCOMPARE(data().SetupIcon(), icon);
        QVERIFY(data().UninstallIcon().isEmpty());
        QVERIFY(m_errors.isEmpty());
    }

    // The project's output folder is written the Windows way (the product name joins the root
    // folder with "\\"); the build, the folder opened and the test run all use one place.
    void buildIntoTheOutputFolder_data() {
        QTest::addColumn<QString>("outputFolder"); // <DIR>: the test folder
        QTest::addColumn<QString>("productName");  // set after the folder when not empty
        QTest::addColumn<QString>("expected");     // below the test folder
        QTest::newRow("native") << "<DIR>/folder build"
                                << ""
                                << "folder build";
        // With no output folder, the product name is joined to the output root, giving output/My
        // Product.
        QTest::newRow("product name") << ""
                                      << "My Product"
                                      << "output/My Product";
        QTest::newRow("backslashes") << "<DIR>\\Vexor Output\\Hello"
                                     << ""
                                     << "Vexor Output/Hello";
        QTest::newRow("dots, trailing backslash") << "<DIR>\\a\\.\\b\\..\\c\\"
                                                  << ""
                                                  << "a/c";
        // A relative folder is resolved against the current directory, which the test sets to its
        // temporary folder.
        QTest::newRow("relative: the current directory") << "rel\\out"
                                                         << ""
                                                         << "rel/out";
    }
    void buildIntoTheOutputFolder() {
        QFETCH(QString, outputFolder);
        QFETCH(QString, productName);
        QFETCH(QString, expected);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The guard puts the current directory back even when a check returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
        const QString dir = QDir::currentPath();
        auto window = newWindow();
        addProjectFile(QStringLiteral("a.txt"));
        data().SetBuildToOutputFolder(true);
        data().SetOpenOutPutFolder(true);
        data().SetOutputRootFolder(dir + QStringLiteral("/output"));
        // <DIR> is replaced by the current directory before the folder is set. The product name,
        // when given, is set afterwards.
        data().SetOutPutFolder(QString(outputFolder).replace(QStringLiteral("<DIR>"), dir));
        if (!productName.isEmpty())
            data().SetProductName(productName);
        const QString out = dir + QLatin1Char('/') + expected;
        window->actMake()->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
        // A build into the output folder asks no Save dialog.
        QVERIFY(m_saveStarts.isEmpty());
        QVERIFY(QFileInfo(data().BuildSetupFile()).isFile());
        // The setup program is written as Disk1/Setup.exe below the resolved folder.
        QCOMPARE(data().BuildSetupFile(), out + QStringLiteral("/Disk1/Setup.exe"));
        // No folder of the test folder has a "\\" in its name.
        QDirIterator folders(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // Every backslash must have become a folder separator and never part of a folder name.
        while (folders.hasNext())
            QVERIFY2(!folders.next().contains(QLatin1Char('\\')), qPrintable(folders.filePath()));
        // With SetOpenOutPutFolder on, exactly one launch opens that same folder.
        QCOMPARE(m_launched.size(), 1);
        QCOMPARE(m_launched.first().first, Launcher::Kind::OpenFolder);
        QCOMPARE(m_launched.first().second, out);

        // The test run starts the built program.
        window->actTestRun()->trigger();
        QCOMPARE(m_launched.size(), 2);
        QCOMPARE(m_launched.last().first, Launcher::Kind::RunProgram);
        QCOMPARE(m_launched.last().second, data().BuildSetupFile());
    }

    void buildOneSetupProgram() {
        auto window = newWindow();
        addProjectFile(QStringLiteral("b.txt"));
        data().SetBuildToOutputFolder(false);
        data().SetOpenOutPutFolder(true);
        // Test run before any build.
        window->actTestRun()->trigger();
        // Before any build, the test run only shows an error and starts nothing.
        QCOMPARE(m_errors, QStringList{QString::fromUtf8("请先生成安装程序")});
        m_errors.clear();

        // Cancelled file dialog: nothing is built.
        window->actMake()->trigger();
        // With BuildToOutputFolder off, actMake asks for a file, starting at Setup.exe in the
        // output root. The empty answer cancels, so no setup file is recorded.
        QCOMPARE(m_saveStarts, QStringList{path(QStringLiteral("output/Setup.exe"))});
        QVERIFY(data().BuildSetupFile().isEmpty());

        m_saveAnswer = path(QStringLiteral("single/MySetup.exe"));
        window->actMakeSingle()->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
        QCOMPARE(data().BuildSetupFile(), m_saveAnswer);
        // The single program must be larger than the runtime image alone, so more than the runtime
        // was written.
        QVERIFY(QFileInfo(m_saveAnswer).size() > BuildFixture::runtimeImage().size());
        // A single file opens no folder.
        QVERIFY(m_launched.isEmpty());

        // The next build starts from the last setup file.
        m_saveAnswer.clear();
        window->actMakeSingle()->trigger();
        // This dialog is cancelled too, but it was started at the last built file.
        QCOMPARE(m_saveStarts.last(), path(QStringLiteral("single/MySetup.exe")));
    }
};

// QTEST_MAIN sets up a widget application, which the main window needs.
QTEST_MAIN(TestBuildCommands)
#include "tst_buildcommands.moc"
