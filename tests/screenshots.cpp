// Renders the main window (with a sample project) and every dialog to PNG files, in Chinese and
// in English, on the offscreen platform:  vexor_screenshots OUTPUT_FOLDER

#include "project/tablefields.h"
#include "testpe.h"

#include "shell/fmcompileoption.h"
#include "shell/fmcompileprogress.h"
#include "shell/fmdownload.h"
#include "shell/fmmain.h"
#include "shell/fmoptions.h"
#include "shell/fmsetupicon.h"
#include "shell/fmsetupiconpicker.h"
#include "shell/fmwizard.h"
#include "shell/guimodule.h"
#include "shell/mainupdate.h"
#include "shell/messages.h"
#include "shell/updatestatuspanel.h"

#include "editors/bdealiaslist.h"
#include "editors/editors.h"
#include "editors/fmbdealias.h"
#include "editors/fmbdealiasimport.h"
#include "editors/fmbdeproperty.h"
#include "editors/fmmdacproperty.h"
#include "editors/fmmsdb.h"
#include "editors/fmmtsapp.h"
#include "editors/fmmtsappimport.h"
#include "editors/fmmtscomponent.h"
#include "editors/fmprogidselect.h"
#include "project/memtable.h"
#include "project/namedlists.h"
#include "project/newprojectanswers.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "tree/projecttree.h"
#include "tree/registrynodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

namespace {

// Folder that receives every PNG; set once in main from the first argument.
QString g_outputFolder;
// File name suffix of the current pass ("zh" or "en"); changed at the start of each pass of the
// language loop in main.
QString g_language;
// Counts images that could not be written and messages raised during the build; any count above
// zero makes main return 1.
int g_failures = 0;

// A fixed three rounds of event processing let a just-shown widget lay itself out and paint before
// it is grabbed; nothing is awaited beyond that.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The file is `<name>_<language>.png`, so "TfmOptions" in the English pass becomes
// TfmOptions_en.png. A failed save is reported on stderr and counted; a successful one prints its
// path on stdout.
void shoot(QWidget* widget, const QString& name) {
    widget->show();
    settle();
    const QString file =
        QDir(g_outputFolder)
            .filePath(name + QLatin1Char('_') + g_language + QStringLiteral(".png"));
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(file));
}

// The target is removed first because QFile::copy does not overwrite an existing file.
bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A program folder of our own, so that the user's Config.ini is never touched.
bool makeProgramFolder(const QString& folder) {
    // VEXOR_BIN_DIR is a compile-time string naming the built program's folder, the source of
    // Vexor.ini and the language files.
    const QDir bin(QStringLiteral(VEXOR_BIN_DIR));
    QDir(folder).mkpath(QStringLiteral("Languages"));
    bool ok = copyFile(bin.filePath(QStringLiteral("Vexor.ini")),
                       QDir(folder).filePath(QStringLiteral("Vexor.ini")));
    // Every .txt dictionary is copied; the copy comes before `&& ok`, so a failure does not stop
    // the remaining files from being copied, and the result stays false.
    for (const QString& name :
         QDir(bin.filePath(QStringLiteral("Languages"))).entryList({QStringLiteral("*.txt")}))
        ok = copyFile(bin.filePath(QStringLiteral("Languages/") + name),
                      QDir(folder).filePath(QStringLiteral("Languages/") + name)) &&
             ok;
    return ok;
}

// Creates missing parent folders; open and write failures are ignored.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

// Source files of the sample project.
QString makeSampleSource(const QString& folder) {
    // Five files in three folders, two of them in sub-folders, which the project answers below
    // pick up through includeSubFolders.
    writeFile(folder + QStringLiteral("/Demo.exe"), QByteArray(4096, 'x'));
    writeFile(folder + QStringLiteral("/readme.txt"), "Demo application\n");
    writeFile(folder + QStringLiteral("/license.txt"), "License\n");
    writeFile(folder + QStringLiteral("/data/sample.db"), QByteArray(2048, 'd'));
    writeFile(folder + QStringLiteral("/help/index.html"), "<html></html>\n");
    return folder;
}

// Answers like those the wizard collects; Demo.exe is named as the main program, and the menu,
// desktop and uninstall shortcuts are requested.
void newSampleProject(TSetupData& data, const QString& source) {
    TNewProjectAnswers answers;
    answers.productName = QStringLiteral("Demo App");
    answers.companyName = QStringLiteral("Demo Software");
    answers.version = QStringLiteral("2.1");
    answers.sourceFolder = source;
    answers.includeSubFolders = true;
    answers.includeExtensions = false;
    answers.mainProgram = QStringLiteral("Demo.exe");
    answers.productMenu = true;
    answers.desktopShortcut = true;
    answers.uninstallShortcut = true;
    data.NewProject(answers, false);
}

// Selects the first tree node whose text is `text` (the application folder shows its files).
void selectNode(TfmMain& window, const QString& text) {
    // Only the first exact match anywhere in the tree is used; when there is none the selection
    // stays as it was.
    const QList<QTreeWidgetItem*> found =
        window.TreeView()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    // Every ancestor is expanded so the selected node is visible in the picture.
    for (QTreeWidgetItem* p = found.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    window.ProjectTree()->SelectNode(found.first());
}

// The BDE and MDAC dialogs, with a few aliases typed by hand (the machine's BDE configuration,
// if any, fills the driver and alias lists).
void shootRuntimeDialogs(TfmMain& window, TSetupData& data) {
    // Each dialog is shot and hidden before the next is built; the alias editor and the alias
    // import chooser below read the driver and alias lists from this dialog's BdeConfig().
    TfmBDEProperty bde(data, &window);
    bde.SetParamsText(QStringLiteral("TYPE=Small"));
    bde.SetAliasText(BdeAliases::toText(
        {{QStringLiteral("Sales"), QStringLiteral("PARADOX"), QStringLiteral("PATH=C:\\Sales"),
          true},
         {QStringLiteral("Ledger"), QStringLiteral("INTRBASE"), QString(), false}}));
    shoot(&bde, QStringLiteral("TfmBDEProperty"));
    bde.hide();
    TfmBDEAlias alias(data, bde.BdeConfig(), &window);
    alias.SetAliasName(QStringLiteral("Sales"));
    alias.SetParamsText(QStringLiteral("PATH=C:\\Sales\r\nLANGDRIVER=ascii"));
    alias.SetUninstall(true);
    shoot(&alias, QStringLiteral("TfmBDEAlias"));
    alias.hide();
    TfmBDEAliasImport chooser(data, bde.BdeConfig(), &window);
    shoot(&chooser, QStringLiteral("TfmBDEAliasImport"));
    chooser.hide();
    TfmMDACProperty mdac(data, &window);
    mdac.SetParamsText(RuntimeParams::defaults(RuntimeKind::MDAC));
    shoot(&mdac, QStringLiteral("TfmMDACProperty"));
    mdac.hide();
}

// A server in memory that lists three databases, for the database dialog.
struct SampleServer : TSqlServer {
    // Statements are accepted and ignored.
    void execute(const QString&) override {}
    // Whatever the SQL, the answer is one "name" column with the rows master, Orders and Sales.
    TSqlRows query(const QString&) override {
        TSqlRows rows;
        rows.columns = {QStringLiteral("name")};
        for (const char* name : {"master", "Orders", "Sales"})
            rows.rows << QStringList{QString::fromLatin1(name)};
        return rows;
    }
};

// The database and COM+ dialogs with sample values; the ProgID chooser lists the classes of
// the sample machine; the import chooser shows that this system has no COM+ catalog.
void shootDatabaseDialogs(TfmMain& window, TSetupData& data) {
    // The factory makes a new SampleServer each time the dialog asks for a connection.
    TfmMSDB db(
        data, [] { return std::unique_ptr<TSqlServer>(new SampleServer); }, &window);
    db.SetValues({QStringLiteral("Sales"), 3, QStringLiteral("Sales"),
                  QStringLiteral("CREATE TABLE Orders (Id int PRIMARY KEY, Total money)"), true,
                  QStringLiteral("Sales.mdf"), QStringLiteral("Saleslog.ldf")});
    shoot(&db, QStringLiteral("TfmMSDB"));
    db.hide();
    TfmMTSApp app(data, &window);
    TMtsAppValues appValues;
    appValues.name = QStringLiteral("Demo Orders");
    appValues.description = QStringLiteral("Order processing components");
    app.SetValues(appValues);
    shoot(&app, QStringLiteral("TfmMTSApp"));
    app.hide();
    TfmMTSComponent component(data, &window);
    component.SetValues({QStringLiteral("Demo.Order"), QStringLiteral("Required"),
                         QStringLiteral("Creates orders"), QStringLiteral("Y")});
    shoot(&component, QStringLiteral("TfmMTSComponent"));
    component.hide();
    TfmProgIDSelect chooser(data, TfmProgIDSelect::MachineProgIDs(data), &window);
    chooser.SetProgID(QStringLiteral("Demo.Order"));
    shoot(&chooser, QStringLiteral("TfmProgIDSelect"));
    chooser.hide();
    TfmMTSAppImport import(data, {}, &window);
    shoot(&import, QStringLiteral("TfmMTSAppImport"));
    import.hide();
}

void shootEditors(TfmMain& window, TSetupData& data) {
    // From here on, each dialog that an Editors function opens is handed to this responder, which
    // shoots it under its class name from the meta-object and hides it.
    Editors::SetDialogResponder([](QDialog& dialog) {
        shoot(&dialog, QString::fromLatin1(dialog.metaObject()->className()));
        dialog.hide();
        return false;
    });
    // Each editor runs with its table row in edit state and is followed by cancel, so the row is
    // left as it was.
    if (data.Packages()->locate(TableField::Id, 1)) {
        data.Packages()->edit();
        Editors::EditPackage(&window, data, {});
        data.Packages()->cancel();
    }
    if (data.Folders()->locate(TableField::Name, QStringLiteral("<INSTALL>"))) {
        data.Folders()->edit();
        Editors::EditFolder(&window, data, {}, true, true);
        data.Folders()->cancel();
    }
    // Stays -1 when the project has no files; the shortcut, command, icon, file type and verb
    // editors below are then given -1 as their file.
    int fileId = -1;
    data.Files()->first();
    if (!data.Files()->eof()) {
        fileId = data.Files()->asInteger(TableField::Id);
        data.Files()->edit();
        Editors::EditFile(&window, data, {});
        data.Files()->cancel();
    }
    Editors::TProjectProperties project;
    project.productName = data.ProductName();
    project.companyName = data.CompanyName();
    project.version = data.Version();
    project.installPath = data.InstallPath();
    Editors::EditProject(&window, data, {}, project);
    Editors::TShortcutProperties shortcut;
    shortcut.targetId = fileId;
    shortcut.name = data.ProductName();
    Editors::EditShortCut(&window, data, shortcut);
    Editors::TCommandProperties commandValues;
    commandValues.targetId = fileId;
    Editors::EditCommand(&window, data, commandValues);
    int iconFile = fileId;
    int iconIndex = -1;
    Editors::PickIcon(&window, data, 1, iconFile, iconIndex);
    Editors::TSmartImportOptions import;
    Editors::SmartImport(&window, data, import);

    TRegValue value{QStringLiteral("InstallDir"), 5, QStringLiteral("<INSTALL>\\data")};
    Editors::EditRegistryValue(&window, data, value);
    Editors::TFileTypeProperties type;
    type.fileExt = QStringLiteral(".demo");
    type.typeName = QStringLiteral("Demo.Document");
    type.iconFileId = fileId;
    type.iconIndex = 0;
    Editors::EditFileType(&window, data, type);
    Editors::TVerbProperties verb;
    verb.name = QStringLiteral("Open");
    verb.caption = data.GetText(QStringLiteral("Open"), QStringLiteral("打开"));
    verb.fileId = fileId;
    verb.isDefault = true;
    Editors::EditVerb(&window, data, verb);
    // The data source chooser over the sample machine's registry, and over none.
    TOdbcDataSource source;
    Editors::ChooseDataSource(&window, data, source);
    // The prefix is pointed at a folder this program never creates, so the second chooser finds no
    // data sources; its responder uses a name of its own so the picture does not overwrite the
    // first one.
    const QString prefix = data.Settings().winePrefix();
    data.Settings().setWinePrefix(prefix + QStringLiteral("-none"));
    Editors::SetDialogResponder([](QDialog& dialog) {
        shoot(&dialog, QStringLiteral("TfmImportDataSource_none"));
        dialog.hide();
        return false;
    });
    Editors::ChooseDataSource(&window, data, source);
    // The prefix and the responder are reset before the runtime and database dialogs, which are
    // shot directly rather than through the responder.
    data.Settings().setWinePrefix(prefix);
    Editors::SetDialogResponder({});
    shootRuntimeDialogs(window, data);
    shootDatabaseDialogs(window, data);
}

// A Wine prefix with data sources of the user and of the machine, for the chooser.
QString makeSampleMachine(const QString& folder) {
    // user.reg lists two user data sources; system.reg lists one machine data source and three
    // CLSID keys with a ProgID, which TfmProgIDSelect::MachineProgIDs offers in the ProgID
    // chooser.
    writeFile(folder + QStringLiteral("/user.reg"),
              "WINE REGISTRY Version 2\n\n"
              "[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n"
              "\"Demo Orders\"=\"Microsoft Access Driver (*.mdb)\"\n"
              "\"Demo Notes\"=\"Microsoft Text Driver (*.txt; *.csv)\"\n");
    writeFile(
        folder + QStringLiteral("/system.reg"),
        "WINE REGISTRY Version 2\n\n"
        "[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n"
        "\"Demo Stock\"=\"SQL Server\"\n\n"
        "[Software\\\\Classes\\\\CLSID\\\\{1B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] 1\n"
        "@=\"Demo.Order\"\n\n"
        "[Software\\\\Classes\\\\CLSID\\\\{2B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] 1\n"
        "@=\"Demo.Cart\"\n\n"
        "[Software\\\\Classes\\\\CLSID\\\\{3B2C3D4E-0000-4ABC-8DEF-0123456789AB}\\\\ProgID] 1\n"
        "@=\"Scripting.Dictionary\"\n");
    return folder;
}

// Keys and values of a .reg file in the sample project's registry.
void importSampleRegistry(TfmMain& window, const QString& scratch) {
    const QString file = scratch + QStringLiteral("/demo.reg");
    // One key with a default value, a string, a dword, binary data and a hex(2) value, and an
    // empty sub-key, so that the registry view shows several value types.
    writeFile(file,
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo Software\\Demo Settings]\r\n"
              "@=\"Demo\"\r\n\"InstallDir\"=\"C:\\\\Program Files\\\\Demo App\"\r\n"
              "\"Runs\"=dword:00000010\r\n\"Key\"=hex:0a,1b,2c,3d\r\n"
              "\"Path\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\r\n"
              "[HKEY_CURRENT_USER\\Software\\Demo Software\\Demo Settings\\Window]\r\n");
    TProjectTree* tree = window.ProjectTree();
    // Only the first tree item whose setup object is a TsoRegistrys receives the import; if there
    // is none, nothing is imported.
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it)
        if (auto* registry = dynamic_cast<TsoRegistrys*>(TSetupObject::objectOf(*it))) {
            registry->ImportRegFile(file);
            break;
        }
}

// A sample icon file and a runtime image with two icon groups for the setup icon dialogs.
QByteArray sampleIcon(quint32 argb) {
    // A 32 px and a 16 px image, both filled with the one colour.
    return TestPe::icoFile(
        {{32, 32, 0, 32, TestPe::dib32(32, argb)}, {16, 16, 0, 32, TestPe::dib32(16, argb)}});
}

QString makeSampleRuntime(const QString& folder) {
    TestPe::Builder b;
    // Icon images 1 and 2 (blue) form group 1 and images 3 and 4 (red) group 2, so the picker
    // shows two groups told apart by colour.
    b.icons = {{1, TestPe::dib32(32, 0xFF2060A0)},
               {2, TestPe::dib32(16, 0xFF2060A0)},
               {3, TestPe::dib32(32, 0xFFA02020)},
               {4, TestPe::dib32(16, 0xFFA02020)}};
    TestPe::Group setup;
    setup.id = 1;
    setup.entries = {{32, 32, 0, 32, 1}, {16, 16, 0, 32, 2}};
    TestPe::Group uninstall;
    uninstall.id = 2;
    uninstall.entries = {{32, 32, 0, 32, 3}, {16, 16, 0, 32, 4}};
    b.groups = {setup, uninstall};
    const QString file = folder + QStringLiteral("/Setup.exe");
    writeFile(file, b.build());
    return file;
}

// The build options, the setup icon dialogs and the build progress (caught while it runs).
void shootBuildDialogs(TfmMain& window, TSetupData& data, const QString& runtime,
                       const QString& scratch) {
    TfmCompileOption options(data, &window);
    shoot(&options, QStringLiteral("TfmCompileOption"));
    options.hide();

    // The project's icon is kept and put back after the dialog, so this replacement does not carry
    // over into later pictures or the next language pass.
    const QByteArray setupIcon = data.SetupIcon();
    data.SetSetupIcon(sampleIcon(0xFF3070D0));
    TfmSetupIcon icons(data, &window);
    shoot(&icons, QStringLiteral("TfmSetupIcon"));
    icons.hide();
    data.SetSetupIcon(setupIcon);

    TfmSetupIconPicker picker(data, &window);
    // The first icon group of the sample runtime is selected, so the picture shows a chosen item.
    picker.LoadFile(runtime);
    picker.lvIcons()->setCurrentRow(0);
    shoot(&picker, QStringLiteral("TfmSetupIconPicker"));
    picker.hide();

    // The progress window during a build of the sample project: its stand-in component takes
    // the picture and cancels the build.
    TMemTable* setups = data.Setups();
    // The setups table is replaced by a single row, id 0, that pairs the sample runtime with the
    // class name "Screenshot.Setup"; the project's own class name is switched to match and
    // restored after the build.
    setups->emptyTable();
    setups->append();
    setups->setValue(TableField::Id, 0);
    setups->setValue(TableField::SetupFile, runtime);
    setups->setValue(TableField::ClassName, QStringLiteral("Screenshot.Setup"));
    setups->post();
    const QString className = data.SetupClassName();
    data.SetSetupClassName(QStringLiteral("Screenshot.Setup"));
    TBuildParams params;
    params.outputPath = scratch + QStringLiteral("/build-") + g_language;
    // While the build runs, the visible progress window is found among the top-level widgets,
    // shot, and its RzBitBtn1 clicked; the output file is still written so the step leaves a file
    // behind.
    params.compileComponent = [](const QString&, const QString&, QString& outputFile, int) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TfmCompileProgress*>(w);
                progress && progress->isVisible()) {
                shoot(progress, QStringLiteral("TfmCompileProgress"));
                progress->RzBitBtn1()->click();
            }
        writeFile(outputFile, "screenshot");
    };
    // Any message box raised during the build is printed, counted as a failure and answered with
    // Ok.
    Messages::SetResponder(
        [](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            std::fprintf(stderr, "build: %s\n", qPrintable(text));
            ++g_failures;
            return QMessageBox::Ok;
        });
    // exec runs the build in a modal loop and returns when it ends.
    TfmCompileProgress progress(data, params, &window);
    progress.exec();
    Messages::SetResponder({});
    data.SetSetupClassName(className);
}

// The update panel of the status bar in its three states, and the download window during a
// transfer.
void shootUpdate(TfmMain& window, TSetupData& data) {
    TMainUpdate* update = window.MainUpdate();
    const struct {
        int state;
        const char* name;
    } states[] = {{TUpdateStatusPanel::UpdateAvailable, "TfmMain_update_available"},
                  {TUpdateStatusPanel::Retrieving, "TfmMain_update_retrieving"},
                  {TUpdateStatusPanel::NoUpdate, "TfmMain_update_none"}};
    // For each of the three states only the status bar is shot; the whole window follows once with
    // the update-available state.
    for (const auto& s : states) {
        update->ShowState(s.state, QStringLiteral("261230"));
        shoot(window.statusBar(), QString::fromLatin1(s.name));
    }
    update->ShowState(TUpdateStatusPanel::UpdateAvailable, QStringLiteral("261230"));
    shoot(&window, QStringLiteral("TfmMain_update"));
    update->ShowState(TUpdateStatusPanel::NoUpdate);
    // Found by object name; when the menu does not exist the picture is skipped.
    if (QMenu* help = window.menuBar()->findChild<QMenu*>(QStringLiteral("miHelp"))) {
        help->popup(QPoint(0, 0));
        shoot(help, QStringLiteral("TfmMain_miHelp"));
        help->hide();
    }

    TfmDownload download(data, &window);
    // Shown (and translated) first, as while a download runs.
    download.show();
    settle();
    // 3 * 1048576 + 524288 is 3670016 bytes (3.5 MiB); 1363148 of them transferred is about 37
    // percent.
    download.ShowTransferStart(3 * 1048576 + 524288);
    download.ShowTransferProgress(1363148, 3 * 1048576 + 524288);
    shoot(&download, QStringLiteral("TfmDownload"));
    download.hide();
}

// The six pages of the project wizard, filled in as a user would for the sample project.
void shootWizard(TfmMain& window, TSetupData& data, const QString& source) {
    TfmWizard wizard(data, &window);
    wizard.edCompany()->setText(QStringLiteral("Demo Software"));
    wizard.edProduct()->setText(QStringLiteral("Demo App"));
    wizard.edVersion()->setText(QStringLiteral("2.1"));
    wizard.BtnEditFolder()->setText(source);
    // Each extension is typed into the field and then added, giving a list of two.
    for (const char* ext : {"log", "bak"}) {
        wizard.EditFileExt()->setText(QString::fromLatin1(ext));
        wizard.AddExtension();
    }
    wizard.CheckBoxBDE()->setChecked(true);
    wizard.AliasList()->SetAliases(
        {{QStringLiteral("Sales"), QStringLiteral("PARADOX"), QStringLiteral("PATH=C:\\Sales"),
          true},
         {QStringLiteral("Ledger"), QStringLiteral("INTRBASE"), QString(), false}});
    // Checks the first ODBC entry when the list has any.
    if (QTreeWidgetItem* first = wizard.CheckListODBC()->topLevelItem(0))
        first->setCheckState(0, Qt::Checked);
    // Each page is shot and Next is clicked to reach the next one; on the shortcut page the first
    // main file is chosen before the picture is taken.
    for (int page = 0; page < TfmWizard::PageCount; ++page) {
        if (page == TfmWizard::ShortCut)
            wizard.ComboMainFile()->setCurrentIndex(0);
        shoot(&wizard, QStringLiteral("TfmWizard_%1").arg(page));
        wizard.btnNext()->click();
    }
    wizard.hide();
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication exists, since the platform plugin is chosen when the application is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(g_outputFolder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(g_outputFolder));
        return 1;
    }
    // Holds the program folder, the sample sources, the runtime, the Wine prefix and the build
    // output, and is deleted when main returns.
    QTemporaryDir temp;
    const QString programFolder = temp.filePath(QStringLiteral("program"));
    if (!makeProgramFolder(programFolder)) {
        std::fprintf(stderr, "cannot lay out a program folder from %s\n", VEXOR_BIN_DIR);
        return 1;
    }
    const QString source = makeSampleSource(temp.filePath(QStringLiteral("DemoSource")));
    const QString runtime = makeSampleRuntime(temp.path());
    const QString machine = makeSampleMachine(temp.filePath(QStringLiteral("machine")));

    TGuiModule module(programFolder);
    module.LoadSettings();
    TSetupData& data = module.SetupData();
    // The registry of the sample machine is used from here on, before the window and the dialogs
    // read it.
    data.Settings().setWinePrefix(machine);

    TfmMain window(data, &module.UIMaster());
    window.resize(900, 600);
    newSampleProject(data, source);
    importSampleRegistry(window, temp.path());

    const struct {
        const char* id;
        const char* file;
    } languages[] = {{"zh", "Chinese(simplified).txt"}, {"en", "English.txt"}};
    // Each pass loads one dictionary and then takes every picture again; project state carries
    // over between passes, which is why the deletion, the setup icon, the class name and the
    // prefix are each put back.
    for (const auto& language : languages) {
        g_language = QString::fromLatin1(language.id);
        data.LoadDictionary(programFolder + QStringLiteral("/Languages/") +
                            QString::fromLatin1(language.file));
        window.show();
        // Selects the node named by specialFolderName(1), so the list view next to the tree shows
        // that folder's files.
        selectNode(window, data.NamedLists().specialFolderName(1));
        shoot(&window, QStringLiteral("TfmMain"));

        if (QMenu* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("miFile"))) {
            file->popup(QPoint(0, 0));
            shoot(file, QStringLiteral("TfmMain_miFile"));
            file->hide();
        }
        if (QMenu* fileNew = window.menuBar()->findChild<QMenu*>(QStringLiteral("miNew"))) {
            fileNew->popup(QPoint(0, 0));
            shoot(fileNew, QStringLiteral("TfmMain_miNew"));
            fileNew->hide();
        }

        // The Edit menu after deleting the first file of the list (undone afterwards).
        QTreeWidget* list = window.ListView();
        // Selects the first row after row 0 whose second column has text; when no row qualifies
        // the selection is left as it is.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(1).isEmpty() || i == 0)
                continue;
            list->clearSelection();
            list->topLevelItem(i)->setSelected(true);
            break;
        }
        window.ProjectTree()->RunHandler(
            [&] { window.ProjectTree()->Delete(TProjectTree::Side::List); });
        if (QMenu* edit = window.menuBar()->findChild<QMenu*>(QStringLiteral("miEdit"))) {
            edit->popup(QPoint(0, 0));
            shoot(edit, QStringLiteral("TfmMain_miEdit"));
            edit->hide();
        }
        // The undo brings back the deleted file, so the next pass and the editors later in this
        // one see the full list again.
        window.actUndo()->trigger();

        TfmOptions options(data, &window);
        shoot(&options, QStringLiteral("TfmOptions"));
        options.hide();

        shootBuildDialogs(window, data, runtime, temp.path());
        shootUpdate(window, data);
        // The registry heading's key with its values.
        selectNode(window, QStringLiteral("Demo Settings"));
        shoot(&window, QStringLiteral("TfmMain_registry"));

        shootEditors(window, data);
        shootWizard(window, data, source);
    }
    data.SetModified(false);
    return g_failures == 0 ? 0 : 1;
}
