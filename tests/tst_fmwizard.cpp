// The project wizard through its real widgets: the first page's defaults, the installation
// folder that follows the company and product names, Next only with a product name, the page
// captions and the Finish caption in both languages, the extension list, the main program list
// read from the import folder, the data sources and BDE aliases of a Wine prefix written here,
// the file choosers and the answers handed to the new project.
#include "dialogchecks.h"
#include "registrytestutil.h"
#include "runtimefixture.h"
#include "shellfixture.h"

#include "editors/bdealiaslist.h"
#include "editors/editors.h"
#include "editors/fmbdealias.h"
#include "project/bdealiases.h"
#include "project/setupdata.h"
#include "shell/filedialogs.h"
#include "shell/fmwizard.h"
#include "shell/guimodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns the item texts in row order.
QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// Returns column 0 of each top-level item, in order.
QStringList texts(const QTreeWidget* list) {
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result << list->topLevelItem(i)->text(0);
    return result;
}

// Creates the parent folders first. The result is true only when the file opens and every byte is
// written. The default content is one byte, because the tests that use this helper only need the
// file to exist.
bool writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Text for the user hive in registry-export form. The raw string keeps the doubled backslashes
// exactly as they appear in a .reg file.
const QByteArray kUserSources = R"hive([Software\\ODBC\\ODBC.INI\\ODBC Data Sources] 1
"Personal"="Microsoft Access Driver (*.mdb)"
"Shared"="SQL Server"
)hive";

// Text for the machine hive, appended to the BDE hive in init. "Shared" is also in the user hive,
// so the data source list shows it twice.
const QString kMachineSources =
    QStringLiteral("[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n"
                   "\"Stock\"=\"SQL Server\"\n"
                   "\"Shared\"=\"SQL Server\"\n\n");

} // namespace

class TstFmWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    // The Wine prefix whose machine and user hives the BDE aliases and ODBC data sources are read
    // from.
    std::unique_ptr<RuntimeFixture::Prefix> m_prefix;

    TSetupData& data() { return m_module->SetupData(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Types the product name and moves on to `page`.
    static void goTo(TfmWizard& w, int page) {
        if (w.edProduct()->text().isEmpty())
            w.edProduct()->setText(QStringLiteral("Tool"));
        while (w.PageIndex() < page)
            w.btnNext()->click();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(ShellFixture::makeProgramFolder(path(QStringLiteral("program"))));
        m_module = std::make_unique<TGuiModule>(path(QStringLiteral("program")));
        m_module->LoadSettings();
        // A machine with a BDE and data sources of the user and of the machine.
        m_prefix = std::make_unique<RuntimeFixture::Prefix>();
        m_prefix->writeMachineHive(RuntimeFixture::bdeHive() + kMachineSources);
        QVERIFY(
            RegistryTest::writeHive(m_prefix->path(), QStringLiteral("user.reg"), kUserSources));
        // The registry cache is cleared so that reads see this test's hives and not the ones
        // cached by an earlier test.
        TRegistry::clearCache();
        data().Settings().setWinePrefix(m_prefix->path());
        // Failures recorded into g_failures during a test are checked in cleanup, which fails the
        // test if any were recorded.
        g_failures.clear();
    }
    void cleanup() {
        Editors::SetDialogResponder({});
        FileDialogs::SetResponder({});
        TfmBasicDialog::setErrorDisplay({});
        // The module is released before the prefix and the temporary folder it reads from.
        m_module.reset();
        m_prefix.reset();
        m_dir.reset();
        QVERIFY2(g_failures.isEmpty(), qPrintable(g_failures.join('\n')));
    }

    void opensOnTheFirstPageWithTheDefaults() {
        TfmWizard w(data());
        QCOMPARE(w.PageIndex(), int(TfmWizard::General));
        // There are six pages, and the tab bar is hidden, so pages change only through Back, Next
        // and Cancel.
        QCOMPARE(w.PageControl1()->count(), 6);
        QVERIFY(w.PageControl1()->tabBar()->isHidden());
        QCOMPARE(w.windowTitle(), QString::fromUtf8("基本信息"));
        QVERIFY(!w.btnBack()->isEnabled());
        QVERIFY(!w.btnNext()->isEnabled());
        QVERIFY(w.btnCancel()->isEnabled());
        QCOMPARE(w.btnNext()->text(), QString::fromUtf8("下一步"));

        QVERIFY(w.CheckBoxUninstall()->isChecked());
        // The default-path combo offers 19 placeholder folders. It is editable, so any other
        // folder can be typed in.
        QCOMPARE(w.ComboDefaultPath()->count(), 19);
        QCOMPARE(w.ComboDefaultPath()->itemText(0), QStringLiteral("<DESKTOP>"));
        QCOMPARE(w.ComboDefaultPath()->itemText(18), QStringLiteral("<TEMP>"));
        QVERIFY(w.ComboDefaultPath()->isEditable());
        QVERIFY(w.CheckBoxIncludeSubFolder()->isChecked());
        QVERIFY(w.RadioBtnExcludeFile1()->isChecked());
        QVERIFY(!w.RadioBtnIncludeFile()->isChecked());
        QCOMPARE(w.ListBoxExts()->count(), 0);
        QVERIFY(!w.CheckBoxBDE()->isChecked());
        QCOMPARE(w.ComboBoxBDEType()->currentText(), QString::fromUtf8("精简安装"));
        QCOMPARE(w.AliasList()->ListBox()->count(), 0);
        QVERIFY(w.CheckBoxCreatePrograms()->isChecked());
        QVERIFY(w.CheckBoxCreateDesktopShortcut()->isChecked());
        QVERIFY(w.CheckBoxUninstallShortcut()->isChecked());
        QCOMPARE(w.editRegFile()->text(), QString());
        // The alias page has the BDE dialog's four buttons.
        for (const char* name : {"btnImport", "btnAdd", "btnEdit", "btnDelete"})
            QVERIFY(child<QPushButton>(w, name)->isEnabled());
        // No data source is ticked.
        QCOMPARE(w.DataSourceText(), QString());

        const TNewProjectAnswers a = w.Answers();
        QCOMPARE(a.version, QString());
        QVERIFY(a.uninstall && a.includeSubFolders && !a.includeExtensions);
        QVERIFY(a.productMenu && a.desktopShortcut && a.uninstallShortcut);
        QVERIFY(!a.installBde && !a.bdeFull);
        // An empty alias table is passed on as a single entry holding its text, "[]", and not as
        // an empty list.
        QCOMPARE(a.bdeAliases, QStringList{QStringLiteral("[]")});
        QVERIFY(a.odbcSources.isEmpty());
    }

    // Each row types into the two name fields (in order; null leaves a field as it is) and
    // then checks the proposed folder and the Next button.
    void installFolderFollowsTheNames_data() {
        QTest::addColumn<QStringList>("steps"); // "company:text" / "product:text" / "path:text"
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("next");
        QTest::newRow("company and product")
            << QStringList{"company:ACME", "product:Tool"} << "<PROGRAM_FILES>\\ACME\\Tool" << true;
        QTest::newRow("company cleared") << QStringList{"company:ACME", "product:Tool", "company:"}
                                         << "<PROGRAM_FILES>\\Tool" << true;
        QTest::newRow("blank company counts as none")
            << QStringList{"product:Tool", "company:   "} << "<PROGRAM_FILES>\\Tool" << true;
        QTest::newRow("names are trimmed") << QStringList{"company: ACME ", "product: Tool "}
                                           << "<PROGRAM_FILES>\\ACME\\Tool" << true;
        QTest::newRow("product cleared") << QStringList{"company:ACME", "product:Tool", "product:"}
                                         << "<PROGRAM_FILES>\\ACME\\" << false;
        QTest::newRow("blank product") << QStringList{"product:  "} << "<PROGRAM_FILES>\\" << false;
        QTest::newRow("typed folder is kept until a name changes")
            << QStringList{"product:Tool", "path:<WINDOWS>\\Mine"} << "<WINDOWS>\\Mine" << true;
        QTest::newRow("a later company edit overwrites a typed folder")
            << QStringList{"product:Tool", "path:<WINDOWS>\\Mine", "company:B"}
            << "<PROGRAM_FILES>\\B\\Tool" << true;
        QTest::newRow("a later product edit overwrites a typed folder")
            << QStringList{"product:Tool", "path:<TEMP>", "product:Tool2"}
            << "<PROGRAM_FILES>\\Tool2" << true;
    }
    void installFolderFollowsTheNames() {
        QFETCH(QStringList, steps);
        QFETCH(QString, folder);
        QFETCH(bool, next);
        TfmWizard w(data());
        for (const QString& step : steps) {
            // Each step is split at its first colon. The text after it may be empty, which clears
            // the field. Any field name other than company or product sets the folder combo's
            // text.
            const qsizetype colon = step.indexOf(':');
            const QString field = step.left(colon);
            const QString text = step.mid(colon + 1);
            if (field == "company")
                w.edCompany()->setText(text);
            else if (field == "product")
                w.edProduct()->setText(text);
            else
                w.ComboDefaultPath()->setCurrentText(text);
        }
        QCOMPARE(w.ComboDefaultPath()->currentText(), folder);
        QCOMPARE(w.btnNext()->isEnabled(), next);
        // Without a product name page 0 cannot be left.
        w.btnNext()->click();
        QCOMPARE(w.PageIndex(), next ? 1 : 0);
        // installPath is exactly the combo's current text.
        QCOMPARE(w.Answers().installPath, folder);
    }

    void navigation_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("finish");
        QTest::newRow("Chinese") << QString() << QStringList{"基本信息", "附加信息", "指定文件位置",
                                                             "BDE设置",  "ODBC",     "其他选项"}
                                 << "下一步"
                                 << "完成";
        QTest::newRow("English") << "English.txt"
                                 << QStringList{"General",      "Details", "Files to import",
                                                "BDE settings", "ODBC",    "Other options"}
                                 << "Next"
                                 << "Finish";
    }
    void navigation() {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, next);
        QFETCH(QString, finish);
        // The Chinese row leaves the dictionary that was loaded at start-up.
        if (!language.isEmpty())
            data().LoadDictionary(path("program/Languages/") + language);
        TfmWizard w(data());
        w.edProduct()->setText(QStringLiteral("Tool"));
        QCOMPARE(w.windowTitle(), captions.at(0));
        for (int page = 1; page < 6; ++page) {
            // Before the last page, tryAccept() refuses, so the wizard cannot finish early.
            QVERIFY(!w.tryAccept());
            w.btnNext()->click();
            QCOMPARE(w.PageIndex(), page);
            QCOMPARE(w.windowTitle(), captions.at(page));
            QVERIFY(w.btnBack()->isEnabled());
            QVERIFY(w.btnNext()->isEnabled());
            // Only the last page, 5, labels Next with the finish text.
            QCOMPARE(w.btnNext()->text(), page == 5 ? finish : next);
        }
        // Back and forth on the last pages.
        w.btnBack()->click();
        QCOMPARE(w.PageIndex(), 4);
        QCOMPARE(w.btnNext()->text(), next);
        QCOMPARE(w.windowTitle(), captions.at(4));
        while (w.PageIndex() > 1)
            w.btnBack()->click();
        QVERIFY(w.btnBack()->isEnabled());
        w.btnBack()->click();
        QCOMPARE(w.PageIndex(), 0);
        QVERIFY(!w.btnBack()->isEnabled());
        QVERIFY(w.btnNext()->isEnabled());
        QCOMPARE(w.windowTitle(), captions.at(0));
        w.btnBack()->click(); // disabled: nothing happens
        QCOMPARE(w.PageIndex(), 0);

        // Next on the last page is Finish.
        goTo(w, 5);
        // Until Finish is pressed the result is still Rejected.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        w.btnNext()->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void cancelEndsOnEveryPage() {
        for (int page = 0; page < 6; ++page) {
            TfmWizard w(data());
            goTo(w, page);
            // The result is set to Accepted first, so that the Rejected check proves it was Cancel
            // that set it.
            w.setResult(QDialog::Accepted);
            w.btnCancel()->click();
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
    }

    void extensions_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("listed");
        // Each entry is stored in upper case with a leading dot. Blank entries are ignored,
        // repeats are kept, and inner dots stay in place.
        QTest::newRow("without a dot") << QStringList{"exe"} << QStringList{".EXE"};
        QTest::newRow("with a dot") << QStringList{".txt"} << QStringList{".TXT"};
        QTest::newRow("blanks") << QStringList{"   ", ""} << QStringList{};
        QTest::newRow("trimmed") << QStringList{"  dll "} << QStringList{".DLL"};
        QTest::newRow("repeated") << QStringList{"exe", ".EXE", "Exe"}
                                  << QStringList{".EXE", ".EXE", ".EXE"};
        QTest::newRow("several dots kept") << QStringList{"tar.gz"} << QStringList{".TAR.GZ"};
    }
    void extensions() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, listed);
        TfmWizard w(data());
        for (const QString& t : typed) {
            w.EditFileExt()->setText(t);
            w.btnAddExt()->click();
            // The entry is cleared after it is added, but a blank entry is left as it was typed.
            QCOMPARE(w.EditFileExt()->text(), t.trimmed().isEmpty() ? t : QString());
        }
        QCOMPARE(texts(w.ListBoxExts()), listed);
        // The entries are joined with CRLF, with no separator after the last one.
        QCOMPARE(w.ExtensionText(), listed.join("\r\n"));
        QCOMPARE(w.Answers().extensions, listed);
    }

    // Enter in the entry presses "加入"; Delete in the list removes every selected entry.
    void extensionKeys() {
        TfmWizard w(data());
        goTo(w, TfmWizard::Folder);
        // The window must be shown and exposed before key events reach the focused edit and the
        // default button.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // On this page the Add button is the default, so Return adds the entry and does not press
        // Next. The page check below confirms this.
        QVERIFY(w.btnAddExt()->isDefault());
        for (const char* ext : {"exe", "dll", "txt", "log"}) {
            w.EditFileExt()->setFocus();
            QTest::keyClicks(w.EditFileExt(), QString::fromLatin1(ext));
            QTest::keyClick(w.EditFileExt(), Qt::Key_Return);
        }
        QCOMPARE(texts(w.ListBoxExts()), (QStringList{".EXE", ".DLL", ".TXT", ".LOG"}));
        QCOMPARE(w.PageIndex(), int(TfmWizard::Folder));
        // Two rows that are not next to each other are selected, and one Delete removes both.
        w.ListBoxExts()->item(0)->setSelected(true);
        w.ListBoxExts()->item(2)->setSelected(true);
        QTest::keyClick(w.ListBoxExts(), Qt::Key_Delete);
        QCOMPARE(texts(w.ListBoxExts()), (QStringList{".DLL", ".LOG"}));
        w.hide();
    }

    // The main program list on reaching the last page: the .exe files directly in the import
    // folder (any letter case, hidden ones too, no folders, nothing of subfolders), when the
    // folder import takes .EXE files.
    void mainProgramList_data() {
        QTest::addColumn<bool>("include");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("listed");
        // The files are listed in name order, which puts the hidden file first.
        const QStringList all{".hidden.exe", "App.exe", "tool.EXE"};
        // In exclude mode .exe files are listed unless .EXE itself is excluded. In include mode
        // they are listed only if .EXE is in the list, so an empty include list gives nothing.
        QTest::newRow("exclude, empty list") << false << QStringList{} << all;
        QTest::newRow("exclude, other types") << false << QStringList{"txt", "dll"} << all;
        QTest::newRow("exclude .EXE") << false << QStringList{"txt", "exe"} << QStringList{};
        QTest::newRow("include .EXE") << true << QStringList{"dll", "exe"} << all;
        QTest::newRow("include, list without .EXE") << true << QStringList{"dll"} << QStringList{};
        QTest::newRow("include, empty list") << true << QStringList{} << QStringList{};
    }
    void mainProgramList() {
        QFETCH(bool, include);
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, listed);
        const QString source = path("source");
        // Besides the matching files, the folder gets names that must not be listed: a different
        // extension, an extra suffix and a file in a subfolder. Below, a folder named like an .exe
        // is added as well.
        for (const char* name :
             {"App.exe", "tool.EXE", ".hidden.exe", "readme.txt", "app.exe.bak", "sub/inner.exe"})
            QVERIFY(writeFile(source + '/' + QLatin1String(name)));
        QVERIFY(QDir().mkpath(source + "/folder.exe"));
        TfmWizard w(data());
        goTo(w, TfmWizard::Folder);
        w.BtnEditFolder()->setText(source);
        (include ? w.RadioBtnIncludeFile() : w.RadioBtnExcludeFile1())->setChecked(true);
        for (const QString& e : extensions) {
            w.EditFileExt()->setText(e);
            // AddExtension is called directly, which takes the same path as pressing the Add
            // button.
            w.AddExtension();
        }
        goTo(w, TfmWizard::ShortCut);
        // The list is built on reaching the last page, and nothing in it is preselected.
        QCOMPARE(items(w.ComboMainFile()), listed);
        QCOMPARE(w.ComboMainFile()->currentIndex(), -1);
        QCOMPARE(w.Answers().mainProgram, QString());
    }

    // The choice survives going back and forth while it is listed, and is dropped when the
    // folder no longer holds it.
    void mainProgramChoiceIsKept() {
        const QString first = path("first");
        const QString second = path("second");
        QVERIFY(writeFile(first + "/App.exe") && writeFile(first + "/Other.exe"));
        QVERIFY(writeFile(second + "/Other.exe"));
        TfmWizard w(data());
        goTo(w, TfmWizard::Folder);
        w.BtnEditFolder()->setText(first);
        goTo(w, TfmWizard::ShortCut);
        w.ComboMainFile()->setCurrentIndex(w.ComboMainFile()->findText("App.exe"));
        // Going back one page and forward again builds the list anew. App.exe is still listed, so
        // it stays chosen.
        w.btnBack()->click();
        w.btnNext()->click();
        QCOMPARE(w.ComboMainFile()->currentText(), QStringLiteral("App.exe"));
        QCOMPARE(w.Answers().mainProgram, QStringLiteral("App.exe"));
        // Another folder without it.
        while (w.PageIndex() > TfmWizard::Folder)
            w.btnBack()->click();
        w.BtnEditFolder()->setText(second);
        goTo(w, TfmWizard::ShortCut);
        QCOMPARE(items(w.ComboMainFile()), QStringList{"Other.exe"});
        QCOMPARE(w.ComboMainFile()->currentIndex(), -1);
        // A folder that does not exist lists nothing.
        w.btnBack()->click();
        w.btnBack()->click();
        w.btnBack()->click();
        w.BtnEditFolder()->setText(path("missing"));
        goTo(w, TfmWizard::ShortCut);
        QCOMPARE(w.ComboMainFile()->count(), 0);
    }

    // The data sources of the prefix: the user's first, then the machine's, in hive order; the
    // ticked ones as name=origin lines.
    void dataSources() {
        TfmWizard w(data());
        QTreeWidget* list = w.CheckListODBC();
        // The user's sources come first and the machine's after them, each in hive order. That is
        // why "Shared" appears at rows 1 and 3.
        QCOMPARE(texts(list), (QStringList{"Personal", "Shared", "Stock", "Shared"}));
        // Column 1 holds the driver name given in the hive.
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("SQL Server"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
        list->topLevelItem(3)->setCheckState(0, Qt::Checked);
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        // The lines follow list order, not the order the boxes were ticked. Rows 3, 1 and 2 were
        // ticked, which gives rows 1 (user, 1), 2 (machine, 2) and 3 (machine, 2). Each line ends
        // in CRLF.
        QCOMPARE(w.DataSourceText(), QStringLiteral("Shared=1\r\nStock=2\r\nShared=2\r\n"));
        QCOMPARE(w.Answers().odbcSources, (QStringList{"Shared=1", "Stock=2", "Shared=2"}));
        // The label names the prefix that the sources were read from.
        QVERIFY(child<QLabel>(w, "LabelSource")->text().contains(m_prefix->path()));
    }

    void noDataSourcesWithoutARegistry() {
        // A prefix folder that does not exist yields an empty data source list, but the label
        // still names it.
        data().Settings().setWinePrefix(path("no-prefix"));
        TfmWizard w(data());
        QCOMPARE(w.CheckListODBC()->topLevelItemCount(), 0);
        QCOMPARE(w.DataSourceText(), QString());
        QVERIFY(child<QLabel>(w, "LabelSource")->text().contains(path("no-prefix")));
        // The BDE buttons still work by hand.
        Editors::SetDialogResponder([](QDialog& d) {
            RCOMPARE(QString(d.metaObject()->className()), QStringLiteral("TfmBDEAlias"));
            return true;
        });
        child<QPushButton>(w, "btnAdd")->click();
        QCOMPARE(texts(w.AliasList()->ListBox()), QStringList{"New Alias"});
    }

    // The alias page behaves as the BDE dialog's list: import from the machine, add, the
    // duplicate-name refusal, edit and delete; the table's text is the runtime's SubParams.
    void aliases() {
        TfmWizard w(data());
        goTo(w, TfmWizard::BDE);
        TRecorder rec;
        QStringList opened;
        // The import responder ticks every row of the import dialog's list, so all the machine's
        // aliases are brought in.
        Editors::SetDialogResponder([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            if (auto* list = d.findChild<QListWidget*>("ListBoxAlias"))
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setCheckState(Qt::Checked);
            return true;
        });
        child<QPushButton>(w, "btnImport")->click();
        QCOMPARE(texts(w.AliasList()->ListBox()), (QStringList{"DBDEMOS", "IBLocal"}));
        child<QPushButton>(w, "btnAdd")->click();
        // The same name again (any letter case) is refused.
        Editors::SetDialogResponder([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            child<QLineEdit>(d, "edName")->setText("dbdemos");
            return true;
        });
        // The second add types "dbdemos". It clashes with DBDEMOS regardless of letter case, so it
        // is refused with a message and no alias is added.
        child<QPushButton>(w, "btnAdd")->click();
        QCOMPARE(rec.messages, QStringList{QString::fromUtf8("重复的别名")});
        // Three dialogs were opened: one import dialog and two alias dialogs, the refused one
        // included.
        QCOMPARE(opened, (QStringList{"TfmBDEAliasImport", "TfmBDEAlias", "TfmBDEAlias"}));
        QListWidget* list = w.AliasList()->ListBox();
        // Row 1 holds IBLocal, so deleting it leaves DBDEMOS and New Alias.
        list->setCurrentRow(1);
        child<QPushButton>(w, "btnDelete")->click();
        QCOMPARE(texts(list), (QStringList{"DBDEMOS", "New Alias"}));
        const QList<TBdeAlias>& table = w.AliasList()->Aliases();
        QCOMPARE(table.size(), 2);
        QVERIFY(table.at(0) == (TBdeAlias{"DBDEMOS", "STANDARD",
                                          "PATH=C:\\Data\r\nDEFAULT DRIVER=PARADOX", true}));
        QCOMPARE(table.at(1).Name, QStringLiteral("New Alias"));
        QCOMPARE(w.AliasText(), BdeAliases::toText(table));
        w.CheckBoxBDE()->setChecked(true);
        // Index 1 of the BDE type combo is what sets bdeFull.
        w.ComboBoxBDEType()->setCurrentIndex(1);
        const TNewProjectAnswers a = w.Answers();
        QVERIFY(a.installBde);
        QVERIFY(a.bdeFull);
        // The alias answer is a one-element list holding the table's text.
        QCOMPARE(a.bdeAliases, QStringList{w.AliasText()});
    }

    // The folder chooser (title SelectFolder) and the .reg file chooser fill their edits;
    // a cancelled chooser leaves them.
    void choosers() {
        QList<FileDialogs::Kind> kinds;
        // The answers are used in order. An empty answer stands for a cancelled chooser and must
        // leave the edit as it was.
        QStringList answers{path("chosen"), QString(), path("x.reg"), QString()};
        FileDialogs::SetResponder([&](FileDialogs::Kind kind, const QString&) {
            kinds << kind;
            return answers.takeFirst();
        });
        TfmWizard w(data());
        w.btnChooseFolder()->click();
        QCOMPARE(w.BtnEditFolder()->text(), path("chosen"));
        w.btnChooseFolder()->click();
        QCOMPARE(w.BtnEditFolder()->text(), path("chosen"));
        w.btnChooseRegFile()->click();
        QCOMPARE(w.editRegFile()->text(), path("x.reg"));
        w.btnChooseRegFile()->click();
        QCOMPARE(w.editRegFile()->text(), path("x.reg"));
        // Folder choosers ask for Kind::Folder and the .reg chooser asks for Kind::Open, once for
        // each click.
        QCOMPARE(kinds,
                 (QList<FileDialogs::Kind>{FileDialogs::Kind::Folder, FileDialogs::Kind::Folder,
                                           FileDialogs::Kind::Open, FileDialogs::Kind::Open}));
    }

    // What the wizard hands over: texts trimmed, except the version and the folder, which are
    // taken as typed.
    void answers() {
        TfmWizard w(data());
        w.edCompany()->setText(" ACME ");
        w.edProduct()->setText(" Tool ");
        w.edVersion()->setText(" 2.0 beta ");
        w.ComboDefaultPath()->setCurrentText(" <WINDOWS>\\Tool ");
        w.CheckBoxUninstall()->setChecked(false);
        const struct {
            const char* name;
            const char* text;
        } details[] = {{"EditPublisher", " ACME Ltd "}, {"EditHelpLink", " https://acme.test "},
                       {"EditContact", " Jo "},         {"EditSupport", " 555 "},
                       {"EditReadme", " Read me "},     {"EditUpdate", " Weekly "},
                       {"EditComments", " None "}};
        for (const auto& d : details)
            child<QLineEdit>(w, d.name)->setText(QString::fromLatin1(d.text));
        // The blanks after the source folder and before the .reg path are trimmed in the answers.
        w.BtnEditFolder()->setText(path("src") + "  ");
        w.CheckBoxIncludeSubFolder()->setChecked(false);
        w.RadioBtnIncludeFile()->setChecked(true);
        w.CheckBoxCreatePrograms()->setChecked(false);
        w.CheckBoxCreateDesktopShortcut()->setChecked(false);
        w.editRegFile()->setText(" " + path("a.reg"));

        const TNewProjectAnswers a = w.Answers();
        QCOMPARE(a.companyName, QStringLiteral("ACME"));
        QCOMPARE(a.productName, QStringLiteral("Tool"));
        // The version and the install path keep their blanks, unlike every other text.
        QCOMPARE(a.version, QStringLiteral(" 2.0 beta "));
        QCOMPARE(a.installPath, QStringLiteral(" <WINDOWS>\\Tool "));
        QVERIFY(!a.uninstall);
        QCOMPARE(QStringList({a.publisher, a.helpLink, a.contact, a.support, a.readme, a.update,
                              a.comments}),
                 (QStringList{"ACME Ltd", "https://acme.test", "Jo", "555", "Read me", "Weekly",
                              "None"}));
        QCOMPARE(a.sourceFolder, path("src"));
        QVERIFY(!a.includeSubFolders);
        QVERIFY(a.includeExtensions);
        QVERIFY(!a.productMenu);
        QVERIFY(!a.desktopShortcut);
        // The uninstall shortcut was not touched, so it keeps its default, which is ticked.
        QVERIFY(a.uninstallShortcut);
        QCOMPARE(a.regFile, path("a.reg"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, calling init
// before it and cleanup after it.
QTEST_MAIN(TstFmWizard)
#include "tst_fmwizard.moc"
