// The main window's "通过向导创建" and "本项目升级包": the commands on the menu and tool bar, the
// save question first, Cancel on every page of the wizard leaving the open project exactly as
// it was, the project the wizard builds (parameters, imported files, shortcuts, BDE runtime,
// data sources, .reg import with the entries left out shown), and the update package with its
// two refusals.
#include "dialogchecks.h"
#include "registrytestutil.h"
#include "runtimefixture.h"
#include "shellfixture.h"

#include "editors/bdealiaslist.h"
#include "editors/editors.h"
#include "project/bdealiases.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/undostack.h"
#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/fmwizard.h"
#include "shell/guimodule.h"
#include "shell/messages.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

using namespace TableField;

// Creates the parent folders first, so nested names such as data/base.db work. Returns true only
// when the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The user hive for the test prefix, in Wine's registry file text, with an ODBC data source named
// Personal and its DBQ value. init writes it as user.reg.
const QByteArray kUserSources = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Personal"="Microsoft Access Driver (*.mdb)"

[Software\\ODBC\\ODBC.INI\\Personal] 1
"DBQ"="C:\\Data\\personal.mdb"
)hive";

// The same kind of text for the machine hive, appended to the BDE hive in init. Each backslash is
// doubled again because this is not a raw literal, which gives the same key spelling as above. It
// supplies the data source Stock.
const QString kMachineSources =
    QStringLiteral("[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n"
                   "\"Stock\"=\"SQL Server\"\n\n"
                   "[Software\\\\ODBC\\\\ODBC.INI\\\\Stock] 1\n"
                   "\"Server\"=\"db1\"\n\n");

// The folder rows as "display name" paths below their top folder, in table order.
QStringList folders(TSetupData& d) {
    // For each row, the parent chain is followed until ParentId is 0, prefixing each parent's
    // display name. A folder Tool under a top folder named A gives A/Tool.
    QStringList out;
    for (const TRowRef& row : d.Folders()->rows()) {
        QString name = row.asString(DisplayName);
        for (int parent = row.asInteger(ParentId); parent;) {
            const TRowRef p = d.Folders()->rowById(parent);
            name = p.asString(DisplayName) + '/' + name;
            parent = p.asInteger(ParentId);
        }
        out << name;
    }
    return out;
}

// Files as "folder display name/file name", sorted.
QStringList files(TSetupData& d) {
    // Only the last part of FileName is kept, after the display name of the row's folder, so the
    // imported data/base.db appears under the folder named data.
    QStringList out;
    for (const TRowRef& row : d.Files()->rows())
        out << d.Folders()->rowById(row.asInteger(FolderId)).asString(DisplayName) + '/' +
                   QFileInfo(row.asString(FileName)).fileName();
    out.sort();
    return out;
}

// Shortcuts as "folder|name|target file name or URL".
QStringList shortcuts(TSetupData& d) {
    // A positive TargetId is a file row id; otherwise the Url column is shown, as with
    // <UNINSTALL>.
    QStringList out;
    for (const TRowRef& row : d.ShortCuts()->rows()) {
        const int target = row.asInteger(TargetId);
        const QString to = target > 0
                               ? QFileInfo(d.Files()->rowById(target).asString(FileName)).fileName()
                               : row.asString(Url);
        out << QStringLiteral("%1|%2|%3")
                   .arg(d.Folders()->rowById(row.asInteger(FolderId)).asString(DisplayName),
                        row.asString(DisplayName), to);
    }
    return out;
}

// The whole project is saved into memory, so two snapshots compare it byte for byte.
QByteArray snapshot(TSetupData& d) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    d.SaveCopyToStream(buffer);
    return buffer.data();
}

} // namespace

// In init, each test gets a fresh temporary folder, program folder, module and Wine prefix. Its
// message boxes, file dialogs and dialogs are answered by responders that record what was shown.
class TstWizardProject : public QObject {
    Q_OBJECT

    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    std::unique_ptr<RuntimeFixture::Prefix> m_prefix;
    // Every message box shown, in order.
    QList<Box> m_boxes;
    // This button is returned by a message box that offers it; a box without it gets Ok.
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    // Paths handed to Save dialogs one at a time, front first. When the list is empty, the dialog
    // gets an empty string.
    QStringList m_saveAnswers;
    QStringList m_opened; // class names of the dialogs answered

    // The module's one project, shared by every window that newWindow makes.
    TSetupData& data() { return m_module->SetupData(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<TfmMain> newWindow() {
        auto window = std::make_unique<TfmMain>(data(), &m_module->UIMaster());
        window->show();
        return window;
    }
    // The wizard is answered by `fill`, which gets it on its first page; true presses Finish
    // (after walking to the last page). Other dialogs are answered OK.
    void answerWizard(std::function<bool(TfmWizard&)> fill) {
        Editors::SetDialogResponder([this, fill](QDialog& d) {
            // Every dialog's class name is recorded first, so tests can check which dialog opened.
            m_opened << QString::fromLatin1(d.metaObject()->className());
            auto* wizard = qobject_cast<TfmWizard*>(&d);
            if (!wizard)
                return true;
            RCOMPARE(wizard->PageIndex(), 0);
            // A false return from fill rejects the wizard, which is how the tests cancel it.
            if (!fill(*wizard))
                return false;
            // Finish is reached with a product name even when fill leaves it blank.
            if (wizard->edProduct()->text().trimmed().isEmpty())
                wizard->edProduct()->setText(QStringLiteral("Wizard Product"));
            // Next is clicked up to the ShortCut page before true accepts the wizard.
            while (wizard->PageIndex() < TfmWizard::ShortCut)
                wizard->btnNext()->click();
            return true;
        });
    }
    // A saved project with content, then modified and with icons and auxiliary text.
    void openProject(TfmMain& window) {
        // The project is saved as before.vpr with Save As, reopened, then changed so it is
        // modified. The file keeps the version it had before 9.9 was set.
        data().SetProductName(QStringLiteral("Before"));
        data().SetCompanyName(QStringLiteral("Old Co"));
        m_saveAnswers = {path("before.vpr")};
        // Save As takes before.vpr from m_saveAnswers.
        window.actSaveAs()->trigger();
        window.OpenProjectFile(path("before.vpr"));
        data().SetVersion(QStringLiteral("9.9"));
        data().SetAuxText(QStringLiteral("aux"));
        QVERIFY(data().Modified());
    }

    // A source folder with a main program, a subfolder and a file the import leaves out.
    QString makeSource() {
        // skip.log is the file that the tests drop with a log filter, and data/base.db gives the
        // import a subfolder.
        const QString source = path("source");
        for (const char* name : {"Main.exe", "helper.dll", "skip.log", "data/base.db"})
            writeFile(source + '/' + QLatin1String(name));
        return source;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(ShellFixture::makeProgramFolder(path("program")));
        m_module = std::make_unique<TGuiModule>(path("program"));
        m_module->LoadSettings();
        m_prefix = std::make_unique<RuntimeFixture::Prefix>();
        // The machine hive holds the BDE hive text followed by the two ODBC sources.
        m_prefix->writeMachineHive(RuntimeFixture::bdeHive() + kMachineSources);
        QVERIFY(RegistryTest::writeHive(m_prefix->path(), "user.reg", kUserSources));
        // Each test writes a new prefix, so registry data cached by an earlier test is dropped.
        TRegistry::clearCache();
        data().Settings().setWinePrefix(m_prefix->path());
        m_boxes.clear();
        m_answer = QMessageBox::No;
        m_saveAnswers.clear();
        m_opened.clear();
        g_failures.clear();
        Messages::SetResponder([this](QMessageBox::Icon icon, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            m_boxes << Box{icon, text};
            return buttons.testFlag(m_answer) ? m_answer : QMessageBox::Ok;
        });
        // Only Save dialogs get a path from the queue; any other file dialog gets an empty string.
        FileDialogs::SetResponder([this](FileDialogs::Kind kind, const QString&) {
            if (kind != FileDialogs::Kind::Save)
                return QString();
            return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
        });
    }
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        Editors::SetDialogResponder({});
        TfmBasicDialog::setErrorDisplay({});
        data().SetModified(false);
        m_module.reset();
        m_prefix.reset();
        m_dir.reset();
        // Anything left in g_failures during the test fails it here.
        QVERIFY2(g_failures.isEmpty(), qPrintable(g_failures.join('\n')));
    }

    void commandsAreOnTheMenuAndTheToolBar() {
        auto window = newWindow();
        auto* miNew = window->menuBar()->findChild<QMenu*>("miNew");
        QVERIFY(miNew);
        // The New menu holds exactly these three actions, in this order.
        QCOMPARE(miNew->actions(), (QList<QAction*>{window->actNew(), window->actWizard(),
                                                    window->actCreateUpdate()}));
        QCOMPARE(window->actWizard()->text(), QString::fromUtf8("通过向导创建"));
        QCOMPARE(window->actCreateUpdate()->text(), QString::fromUtf8("本项目升级包"));
        auto* toolBar = window->findChild<QToolBar*>("ToolBar1");
        QCOMPARE(toolBar->actions().mid(0, 3),
                 (QList<QAction*>{window->actNew(), window->actWizard(), window->actOpen()}));
        auto* button = window->findChild<QToolButton*>("btnWizard");
        QVERIFY(button);
        QCOMPARE(button->text(), QString::fromUtf8("向导"));

        // Loading the English dictionary relabels the button and the actions that are already
        // shown.
        data().LoadDictionary(path("program/Languages/English.txt"));
        QCOMPARE(button->text(), QStringLiteral("Wizard"));
        QCOMPARE(window->actWizard()->text(), QStringLiteral("Create with the wizard"));
        QCOMPARE(window->actCreateUpdate()->text(),
                 QStringLiteral("Update package of this project"));
    }

    // Cancel on any page (after changing fields on the way) leaves the project, its icons,
    // auxiliary text, modified flag, current file and history as they were.
    void cancelOnAnyPageLeavesTheProject_data() {
        QTest::addColumn<int>("page");
        // One row per page from 0 to 5; page 0 cancels on the first page.
        for (int page = 0; page < 6; ++page)
            QTest::addRow("page %d", page) << page;
    }
    void cancelOnAnyPageLeavesTheProject() {
        QFETCH(int, page);
        auto window = newWindow();
        openProject(*window);
        // An icon is set so that the check below shows Cancel leaves it alone.
        data().SetSetupIcon(QByteArray("icon bytes"));
        // The save question is answered No, so nothing is saved before the wizard.
        m_answer = QMessageBox::No;
        const QByteArray before = snapshot(data());
        const bool couldUndo = data().UndoStack().canUndo();
        answerWizard([&](TfmWizard& w) {
            w.edCompany()->setText("Other");
            w.edProduct()->setText("Other");
            while (w.PageIndex() < page) {
                w.btnNext()->click();
                // On the BDE page the runtime is switched on and an alias is added, so Cancel must
                // also drop those changes.
                if (w.PageIndex() == TfmWizard::BDE) {
                    w.CheckBoxBDE()->setChecked(true);
                    w.AliasList()->Add();
                }
            }
            return false;
        });
        window->actWizard()->trigger();
        QCOMPARE(m_opened.first(), QStringLiteral("TfmWizard"));
        QCOMPARE(snapshot(data()), before);
        QCOMPARE(data().SetupIcon(), QByteArray("icon bytes"));
        QCOMPARE(data().AuxText(), QStringLiteral("aux"));
        QVERIFY(data().Modified());
        QCOMPARE(data().UndoStack().canUndo(), couldUndo);
        QCOMPARE(window->CurrentFile(), path("before.vpr"));
        // The title still shows the product name Before.
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Before]"));
        // Only the save question was asked.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Question);
    }

    // A modified project gets the save question before the wizard: Cancel shows no wizard,
    // Yes saves first, No goes on without saving. An unmodified project asks nothing.
    void saveQuestionComesFirst_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("wizardShown");
        QTest::addColumn<bool>("saved");
        // An unmodified project asks nothing, so the Cancel answer is never used and the wizard
        // opens.
        QTest::newRow("unmodified") << false << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("no") << true << int(QMessageBox::No) << true << false;
        QTest::newRow("yes") << true << int(QMessageBox::Yes) << true << true;
    }
    void saveQuestionComesFirst() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, wizardShown);
        QFETCH(bool, saved);
        auto window = newWindow();
        openProject(*window);
        data().SetModified(modified);
        // The answer was stored as an int in the data table and is turned back into a button here.
        m_answer = QMessageBox::StandardButton(answer);
        int boxesWhenShown = -1;
        // The number of boxes seen when the wizard opens shows whether the save question came
        // before it.
        answerWizard([&](TfmWizard&) {
            boxesWhenShown = int(m_boxes.size());
            return false;
        });
        window->actWizard()->trigger();
        QCOMPARE(m_opened.contains("TfmWizard"), wizardShown);
        QCOMPARE(m_boxes.size(), modified ? 1 : 0);
        if (wizardShown)
            QCOMPARE(boxesWhenShown, modified ? 1 : 0);
        // A separate TdmMain reads before.vpr from disk. A version of 9.9 there means Yes saved
        // it; 1.00 is what openProject saved before it set 9.9.
        TdmMain dm;
        dm.SetupData().LoadFromFile(path("before.vpr"));
        QCOMPARE(dm.SetupData().Version(), saved ? QStringLiteral("9.9") : QStringLiteral("1.00"));
        // Every row cancels the wizard, so the project in memory keeps 9.9.
        QCOMPARE(data().Version(), QStringLiteral("9.9"));
    }

    // Finish builds the project from the answers.
    void finishBuildsTheProject() {
        auto window = newWindow();
        openProject(*window);
        const QString source = makeSource();
        const QString regFile = path("settings.reg");
        // One string value the project can hold, and one hex(7) value it cannot, which is reported
        // after Finish.
        QVERIFY(writeFile(regFile, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ACME\\Tool]\r\n"
                                   "\"Path\"=\"C:\\\\Tool\"\r\n\"List\"=hex(7):41,00,00,00\r\n"));
        answerWizard([&](TfmWizard& w) {
            w.edCompany()->setText("ACME");
            w.edProduct()->setText("Tool");
            w.edVersion()->setText("2.5");
            child<QLineEdit>(w, "EditPublisher")->setText("ACME Ltd");
            child<QLineEdit>(w, "EditHelpLink")->setText("https://acme.test");
            // Two Next clicks lead to the page with the source folder.
            w.btnNext()->click();
            w.btnNext()->click();
            w.BtnEditFolder()->setText(source);
            // Adding the log extension leaves skip.log out of the import.
            w.EditFileExt()->setText("log");
            w.AddExtension();
            w.btnNext()->click();
            w.CheckBoxBDE()->setChecked(true);
            // BDE type index 1 is checked below as runtime type 1 with TYPE=Full.
            w.ComboBoxBDEType()->setCurrentIndex(1);
            w.AliasList()->SetAliases({{"Sales", "PARADOX", "PATH=C:\\Sales", true}});
            w.btnNext()->click();
            QTreeWidget* list = w.CheckListODBC();
            // Every ODBC source from both hives is ticked.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            w.btnNext()->click();
            // Main.exe is the only main program offered from the source folder.
            RCOMPARE(items(w.ComboMainFile()), QStringList{"Main.exe"});
            w.ComboMainFile()->setCurrentIndex(0);
            w.editRegFile()->setText(regFile);
            return true;
        });
        window->actWizard()->trigger();

        TSetupData& d = data();
        QCOMPARE(d.CompanyName(), QStringLiteral("ACME"));
        QCOMPARE(d.ProductName(), QStringLiteral("Tool"));
        QCOMPARE(d.Version(), QStringLiteral("2.5"));
        // The install path is built from the company and product names under <PROGRAM_FILES>.
        QCOMPARE(d.InstallPath(), QStringLiteral("<PROGRAM_FILES>\\ACME\\Tool"));
        QCOMPARE(d.Publisher(), QStringLiteral("ACME Ltd"));
        QCOMPARE(d.HelpLink(), QStringLiteral("https://acme.test"));
        QCOMPARE(d.Param("Uninstall"), QStringLiteral("True"));
        QCOMPARE(d.Param("IsPatch"), QStringLiteral("False"));
        // The auxiliary text of the old project is gone.
        QCOMPARE(d.AuxText(), QString());

        // Special folders 1 and 2 come first, then the product folder Tool below folder 2.
        QCOMPARE(
            folders(d).mid(0, 3),
            (QStringList{d.NamedLists().specialFolderName(1), d.NamedLists().specialFolderName(2),
                         d.NamedLists().specialFolderName(2) + "/Tool"}));
        const QString app = d.NamedLists().specialFolderName(1);
        // skip.log is absent, base.db sits in folder data, and Main.exe and helper.dll sit in
        // special folder 1.
        QCOMPARE(files(d), (QStringList{"data/base.db", app + "/Main.exe", app + "/helper.dll"}));
        const QString desktop = d.NamedLists().specialFolderName(3);
        // The product menu holds the program's shortcut and the uninstall shortcut, and the
        // desktop (special folder 3) holds the program's shortcut.
        QCOMPARE(shortcuts(d),
                 (QStringList{"Tool|Tool|Main.exe", QString::fromUtf8("Tool|卸载 Tool|<UNINSTALL>"),
                              desktop + "|Tool|Main.exe"}));

        QCOMPARE(d.RunTimes()->rows().size(), size_t(1));
        const TRowRef runtime = d.RunTimes()->rows().front();
        QCOMPARE(runtime.asInteger(Type), 1);
        QCOMPARE(runtime.asString(Params), QStringLiteral("TYPE=Full"));
        QCOMPARE(runtime.asString(SubParams),
                 BdeAliases::toText({{"Sales", "PARADOX", "PATH=C:\\Sales", true}}));

        // In these lines, a key is followed by its default value in angle brackets, or else by a
        // value name, a type number and data, separated by bars.
        const QStringList registry = RegistryTest::dump(d);
        for (const char* line :
             {"HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\Personal <Microsoft Access Driver "
              "(*.mdb)>",
              "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\Personal|DBQ|5|C:\\Data\\personal.mdb",
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Stock <SQL Server>",
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\Stock|Server|5|db1",
              "HKEY_CURRENT_USER\\Software\\ACME\\Tool|Path|5|C:\\Tool"})
            QVERIFY2(registry.contains(QString::fromLatin1(line)), qPrintable(registry.join('\n')));
        // The hex(7) value List was not imported.
        QVERIFY(!registry.join('\n').contains("List"));

        // The .reg entry the project cannot hold is shown.
        QCOMPARE(m_boxes.size(), 2); // the save question, then the entries left out
        QCOMPARE(m_boxes.last().icon, QMessageBox::Information);
        // The message lists each entry left out, with its key, value name and type.
        QCOMPARE(m_boxes.last().text,
                 QString::fromUtf8("以下内容无法保存在方案中，没有导入：\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\ACME\\Tool] \"List\" (hex(7))"));

        // A new, modified project without a file: saving asks for a name.
        QVERIFY(d.Modified());
        // Save is enabled, and with no current file it takes the name from m_saveAnswers.
        QVERIFY(window->actSave()->isEnabled());
        QCOMPARE(window->CurrentFile(), QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Tool]"));
        // The tree's first item shows the new product name.
        QCOMPARE(window->TreeView()->topLevelItem(0)->text(0), QStringLiteral("Tool"));
        m_saveAnswers = {path("tool.vpr")};
        window->actSave()->trigger();
        QCOMPARE(window->CurrentFile(), path("tool.vpr"));
    }

    // The shortcut answers: the product menu holds the program's shortcut and the uninstall
    // shortcut; neither the uninstall box alone nor the uninstall support makes one without
    // the menu; a main program left out by the filter gets no shortcut.
    void shortcutAnswers_data() {
        QTest::addColumn<bool>("programs");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("uninstallShortcut");
        QTest::addColumn<QString>("filter"); // an extension the import leaves out
        QTest::addColumn<QStringList>("expected");
        const QString menu = "Tool|Tool|Main.exe";
        const QString uninstall = QString::fromUtf8("Tool|卸载 Tool|<UNINSTALL>");
        const QString desk = "DESKTOP|Tool|Main.exe";
        QTest::newRow("all") << true << true << true << "" << QStringList{menu, uninstall, desk};
        QTest::newRow("no uninstall shortcut") << true << false << false << "" << QStringList{menu};
        // The uninstall shortcut lives in the product menu, so without the menu there is none.
        QTest::newRow("uninstall shortcut without the menu")
            << false << false << true << "" << QStringList{};
        QTest::newRow("desktop only") << false << true << false << "" << QStringList{desk};
        // Main.exe is chosen before the exe filter is added, and the filter then drops it, so only
        // the uninstall shortcut is left.
        QTest::newRow("main program filtered out")
            << true << true << true << "exe" << QStringList{uninstall};
    }
    void shortcutAnswers() {
        QFETCH(bool, programs);
        QFETCH(bool, desktop);
        QFETCH(bool, uninstallShortcut);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        auto window = newWindow();
        const QString source = makeSource();
        answerWizard([&](TfmWizard& w) {
            w.edProduct()->setText("Tool");
            // Uninstall support is on in every row, so only the shortcut boxes decide the result.
            w.CheckBoxUninstall()->setChecked(true);
            w.BtnEditFolder()->setText(source);
            // The main program is chosen while .EXE files are taken; the filter comes after.
            while (w.PageIndex() < TfmWizard::ShortCut)
                w.btnNext()->click();
            w.ComboMainFile()->setCurrentIndex(0);
            if (!filter.isEmpty()) {
                w.EditFileExt()->setText(filter);
                w.AddExtension();
            }
            w.CheckBoxCreatePrograms()->setChecked(programs);
            w.CheckBoxCreateDesktopShortcut()->setChecked(desktop);
            w.CheckBoxUninstallShortcut()->setChecked(uninstallShortcut);
            return true;
        });
        window->actWizard()->trigger();
        QCOMPARE(data().ProductName(), QStringLiteral("Tool"));
        QStringList got = shortcuts(data());
        // The desktop folder's name is replaced by DESKTOP so that the rows can be written without
        // knowing it.
        got.replaceInStrings(data().NamedLists().specialFolderName(3), "DESKTOP");
        QCOMPARE(got, expected);
        // A new window's project is unmodified, so not even the save question is asked.
        QVERIFY(m_boxes.isEmpty());
    }

    // A .reg file that breaks off: the error names the entries left out before it; the new
    // project stays (without a file name) with what was built.
    void regImportErrorShowsTheEntriesLeftOut() {
        auto window = newWindow();
        openProject(*window);
        const QString regFile = path("broken.reg");
        // One hex(7) value that is left out, then a line the import cannot read.
        QVERIFY(writeFile(regFile, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Kept]\r\n"
                                   "\"m\"=hex(7):00,00\r\n\"bad\"=bad\r\n"));
        answerWizard([&](TfmWizard& w) {
            w.edProduct()->setText("Broken");
            while (w.PageIndex() < TfmWizard::ShortCut)
                w.btnNext()->click();
            w.editRegFile()->setText(regFile);
            return true;
        });
        window->actWizard()->trigger();
        // The save question comes first, then a Critical box for the .reg error.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.last().icon, QMessageBox::Critical);
        // The text starts with the .reg path and ends with the entries left out before the broken
        // line.
        QVERIFY2(m_boxes.last().text.startsWith(regFile), qPrintable(m_boxes.last().text));
        QVERIFY2(m_boxes.last().text.endsWith(
                     QString::fromUtf8("以下内容无法保存在方案中，没有导入：\r\n[HKEY_CURRENT_"
                                       "USER\\Kept] \"m\" (hex(7))")),
                 qPrintable(m_boxes.last().text));
        QCOMPARE(data().ProductName(), QStringLiteral("Broken"));
        QCOMPARE(window->CurrentFile(), QString());
        QVERIFY(data().Modified());

        // The next wizard project without a .reg file tells nothing of the earlier one.
        m_boxes.clear();
        m_answer = QMessageBox::No;
        answerWizard([&](TfmWizard& w) {
            w.edProduct()->setText("Clean");
            return true;
        });
        // The Broken project is modified, so the save question is asked again.
        window->actWizard()->trigger();
        QCOMPARE(data().ProductName(), QStringLiteral("Clean"));
        QCOMPARE(m_boxes.size(), 1); // the save question only
    }

    void updatePackageRefusals_data() {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // A project already marked as a patch is refused.
        QTest::newRow("update of an update")
            << "IsPatch"
            << "True" << QString::fromUtf8("不能创建升级包的升级包");
        // A project with Uninstall set to False is refused.
        QTest::newRow("no uninstall")
            << "Uninstall"
            << "False" << QString::fromUtf8("不能反安装的项目，不能创建升级包");
    }
    void updatePackageRefusals() {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto window = newWindow();
        openProject(*window);
        // Set after openProject, so the project is still modified when it is refused.
        data().SetParam(param, value);
        const QByteArray before = snapshot(data());
        window->actCreateUpdate()->trigger();
        // Refused before the save question.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().text, message);
        // The refusal leaves the project, its current file and its modified flag untouched.
        QCOMPARE(snapshot(data()), before);
        QCOMPARE(window->CurrentFile(), path("before.vpr"));
        QVERIFY(data().Modified());
    }

    // The update package: the identity of the open project in a blank project marked as a
    // patch, unsaved and without a file.
    void updatePackage() {
        auto window = newWindow();
        TSetupData& d = data();
        // The source files are imported first, so the open project has files that the update
        // package must not carry.
        TNewProjectAnswers files;
        files.sourceFolder = makeSource();
        files.includeExtensions = false;
        d.NewProject(files, false);
        QVERIFY(!d.Files()->rows().empty());
        openProject(*window);
        d.SetPublisher("Pub");
        d.SetHelpLink("https://acme.test");
        d.SetContact("Jo");
        d.SetReadme("Read me");
        d.SetSupport("555");
        d.SetUpdate("Weekly");
        d.SetComments("Note");
        d.SetInstallPath("<PROGRAM_FILES>\\Old Co\\Before");
        d.SetUninstall(true);
        // The id must survive into the update package.
        const QString id = d.ProjectId();
        QVERIFY(!id.isEmpty());
        // No at the save question means the project is not saved first.
        m_answer = QMessageBox::No;
        window->actCreateUpdate()->trigger();
        QCOMPARE(m_boxes.size(), 1); // the save question
        QCOMPARE(m_boxes.first().icon, QMessageBox::Question);

        QCOMPARE(d.ProjectId(), id);
        QCOMPARE(d.CompanyName(), QStringLiteral("Old Co"));
        QCOMPARE(d.ProductName(), QStringLiteral("Before"));
        QCOMPARE(QStringList({d.Publisher(), d.HelpLink(), d.Contact(), d.Readme(), d.Support(),
                              d.Update(), d.Comments(), d.InstallPath()}),
                 (QStringList{"Pub", "https://acme.test", "Jo", "Read me", "555", "Weekly", "Note",
                              "<PROGRAM_FILES>\\Old Co\\Before"}));
        // The package is marked as a patch, with uninstall support kept on.
        QCOMPARE(d.Param("IsPatch"), QStringLiteral("True"));
        QCOMPARE(d.Param("Uninstall"), QStringLiteral("True"));
        // The version goes back to 1.00 and the auxiliary text is cleared.
        QCOMPARE(d.Version(), QStringLiteral("1.00"));
        QCOMPARE(d.AuxText(), QString());
        QVERIFY(d.Files()->rows().empty());
        // No files and only three folder rows remain.
        QCOMPARE(d.Folders()->rows().size(), size_t(3));
        QCOMPARE(window->CurrentFile(), QString());
        QVERIFY(d.Modified());
        QVERIFY(window->actSave()->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Before]"));

        // It asks to be saved on close.
        m_boxes.clear();
        m_answer = QMessageBox::Cancel;
        // Cancel at the save question stops the close.
        QVERIFY(!window->close());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Question);

        // An update package of it is refused.
        m_boxes.clear();
        // IsPatch is now True, so this meets the first refusal.
        window->actCreateUpdate()->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().text, QString::fromUtf8("不能创建升级包的升级包"));
    }

    // Cancelling the save question creates nothing.
    void updatePackageCancelledAtTheSaveQuestion() {
        auto window = newWindow();
        openProject(*window);
        const QByteArray before = snapshot(data());
        m_answer = QMessageBox::Cancel;
        window->actCreateUpdate()->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(snapshot(data()), before);
        QCOMPARE(window->CurrentFile(), path("before.vpr"));
    }
};

QTEST_MAIN(TstWizardProject)
#include "tst_wizardproject.moc"
