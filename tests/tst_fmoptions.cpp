// The options dialog: language list, the four settings, OK and Cancel, folder choosers.

#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmoptions.h"
#include "shell/guimodule.h"
#include "shell/messages.h"
#include "shell/sqlserveroptions.h"

#include "editors/dialogrunner.h"
#include "editors/editors.h"
#include "gui/uiclient.h"
#include "project/setupdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestFmOptions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    // Collects the text of every message box raised through Messages. The responder set in init
    // answers each box with OK at once, so no test blocks on a modal box and a test can count and
    // read the errors afterwards.
    QStringList m_errors;

    QString programFolder() const { return m_dir->filePath(QStringLiteral("program")); }
    // Builds the full path of a file in the program folder's Languages subfolder, the same form
    // that LanguageFiles() returns, so the two can be compared directly.
    QString languageFile(const QString& name) const {
        return programFolder() + QStringLiteral("/Languages/") + name;
    }
    TSetupData& data() { return m_module->SetupData(); }

private slots:
    // A new temporary folder, program folder and module are built for each test, so settings
    // changed by one test do not reach the next. The later checks show that after LoadSettings the
    // loaded dictionary is Chinese(simplified).txt.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(ShellFixture::makeProgramFolder(programFolder()));
        m_module = std::make_unique<TGuiModule>(programFolder());
        m_module->LoadSettings();
        m_errors.clear();
        Messages::SetResponder([this](QMessageBox::Icon, const QString& text, auto) {
            m_errors << text;
            return QMessageBox::Ok;
        });
    }
    // The responders are cleared before the module and the folder are released. This keeps a
    // closure set by one test from answering boxes or file dialogs in the next test.
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        m_module.reset();
        m_dir.reset();
    }

    // The two language files that the fixture writes are listed in file-name order. The combo
    // shows each file's display name, and index 0 is selected because that file's dictionary is
    // the one loaded.
    void listsLanguagesAndShowsTheSettings() {
        data().SetProjectRootFolder(QStringLiteral("/home/u/projects"));
        data().SetOutputRootFolder(QStringLiteral("/home/u/out"));
        data().SetOpenOutPutFolder(true);
        data().SetBuildToOutputFolder(false);
        TfmOptions dialog(data());
        // The braced list is put in parentheses because its comma would otherwise split the
        // macro's arguments.
        QCOMPARE(dialog.LanguageFiles(), (QStringList{languageFile("Chinese(simplified).txt"),
                                                      languageFile("English.txt")}));
        QCOMPARE(dialog.ComboLanguage()->count(), 2);
        QCOMPARE(dialog.ComboLanguage()->itemText(0), QString::fromUtf8("简体中文"));
        QCOMPARE(dialog.ComboLanguage()->currentIndex(), 0);
        QCOMPARE(dialog.edProjectRootFolder()->text(), QStringLiteral("/home/u/projects"));
        QCOMPARE(dialog.edOutputRootFolder()->text(), QStringLiteral("/home/u/out"));
        QVERIFY(dialog.cbOpenOutPutFolder()->isChecked());
        QVERIFY(!dialog.cbBuildToOutputFolder()->isChecked());
    }

    void selectsTheLoadedFileIgnoringCase() {
        // Loaded under a differently cased name: the entry is still selected.
        const QString upper = programFolder() + QStringLiteral("/Languages/ENGLISH.TXT");
        // The upper-case copy exists only while LoadDictionary reads it. Once it is removed, the
        // list again holds only the two fixture files, and English.txt at index 1 is matched to
        // the loaded path without regard to letter case.
        QVERIFY(QFile::copy(languageFile("English.txt"), upper));
        data().LoadDictionary(upper);
        QFile::remove(upper);
        TfmOptions dialog(data());
        QCOMPARE(dialog.ComboLanguage()->currentIndex(), 1);
    }

    // A dictionary loaded from outside Languages matches no entry, so the combo starts with no
    // selection at all (index -1).
    void noEntrySelectedForAFileOutsideTheList() {
        const QString other = ShellFixture::writeLanguage(
            m_dir->filePath(QStringLiteral("elsewhere.txt")), QStringLiteral("Elsewhere"), {});
        data().LoadDictionary(other);
        TfmOptions dialog(data());
        QCOMPARE(dialog.ComboLanguage()->currentIndex(), -1);
        // OK without a choice keeps the language.
        dialog.accept();
        // Accepting with no entry selected leaves DictionaryFile set to the outside file.
        QCOMPARE(data().DictionaryFile(), other);
    }

    // Calling loaded() on the dialog's UI client applies the current dictionary, which gives the
    // Chinese title. After OK with the English entry chosen, the open dialog's own texts change to
    // English.
    void okAppliesAndTranslatesTheDialog() {
        TfmOptions dialog(data());
        TUIClient::clientOf(&dialog)->loaded();
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("设置"));
        dialog.ComboLanguage()->setCurrentIndex(1);
        // The leading and trailing blanks are trimmed first, then one trailing separator is
        // dropped. Either kind works: the backslash gives "C:\Projects" and the slash gives
        // "/srv/out".
        dialog.edProjectRootFolder()->setText(QStringLiteral("  C:\\Projects\\  "));
        dialog.edOutputRootFolder()->setText(QStringLiteral(" /srv/out/ "));
        dialog.cbOpenOutPutFolder()->setChecked(true);
        dialog.cbBuildToOutputFolder()->setChecked(false);
        // The test clicks the button instead of calling accept(), so the button's connection to
        // accepting the dialog is covered as well.
        dialog.btnOK()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(data().DictionaryFile(), languageFile("English.txt"));
        // Trimmed, one trailing separator dropped.
        QCOMPARE(data().ProjectRootFolder(), QStringLiteral("C:\\Projects"));
        QCOMPARE(data().OutputRootFolder(), QStringLiteral("/srv/out"));
        QVERIFY(data().OpenOutPutFolder());
        QVERIFY(!data().BuildToOutputFolder());
        // The open dialog itself changed language.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog.cbOpenOutPutFolder()->text(),
                 QStringLiteral("Open the output folder after building"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbLanguage"))->text(),
                 QStringLiteral("Language:"));
        // The login kinds too, with the one chosen kept.
        auto* login = dialog.findChild<QComboBox*>(QStringLiteral("ComboSqlLogin"));
        QCOMPARE(login->count(), 2);
        QCOMPARE(login->itemText(0), QStringLiteral("SQL Server login"));
        QCOMPARE(login->itemText(1), QStringLiteral("System login (Kerberos)"));
        // The login combo is filled again with the English texts, and the index chosen before, 0,
        // is kept.
        QCOMPARE(login->currentIndex(), 0);
        // Nothing is written before SaveSettings.
        QVERIFY(!QFile::exists(data().Settings().configFileName()));
    }

    // The SQL Server connection: written to Config.ini with the other settings (no password),
    // shown again by the next dialog; a connection test against a port where nothing listens
    // reports the driver's message.
    void sqlServerSettings() {
        TfmOptions dialog(data());
        // The dialog must hold a SQL Server options part, since later steps call it and look up
        // its edits by name.
        QVERIFY(dialog.SqlServerOptions());
        dialog.findChild<QLineEdit*>(QStringLiteral("edSqlServer"))->setText(" 127.0.0.1 ");
        // Port 1 is used because nothing listens there, so the connection test has to fail and
        // report the driver's message.
        dialog.findChild<QSpinBox*>(QStringLiteral("edSqlPort"))->setValue(1);
        dialog.findChild<QLineEdit*>(QStringLiteral("edSqlUser"))->setText("builder");
        dialog.findChild<QLineEdit*>(QStringLiteral("edSqlServerBackupFolder"))
            ->setText("D:\\backup");
        // The responder puts the password into the QInputDialog prompt and accepts it. Every other
        // dialog is accepted as it stands.
        Editors::SetDialogResponder([](QDialog& d) {
            if (auto* ask = qobject_cast<QInputDialog*>(&d))
                ask->setTextValue("secret");
            return true;
        });
        const QString answer = dialog.SqlServerOptions()->TestConnection();
        // The responder is cleared at once, so that no later dialog in this test gets the
        // password.
        Editors::SetDialogResponder({});
        QVERIFY2(answer.contains("[FreeTDS]"), qPrintable(answer));
        // The same text that TestConnection returned must also be shown once in a message box.
        QCOMPARE(m_errors, QStringList{answer}); // shown in a box
        dialog.btnOK()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(data().Settings().configFileName()));
        // The file is written only here, and it holds the server trimmed of its blanks, as the
        // checked lines show.
        data().SaveSettings();
        QFile file(data().Settings().configFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const char* line : {"[SQLServer]", "Server=127.0.0.1", "Port=1", "User=builder",
                                 "ServerBackupFolder=D:\\backup", "Login=0"})
            QVERIFY2(text.contains(line), line);
        QVERIFY(!text.contains("secret"));
        // A new dialog reads the saved value back into its server edit.
        TfmOptions again(data());
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("edSqlServer"))->text(),
                 QStringLiteral("127.0.0.1"));
    }

    // The language, the output folder and the checkbox are all changed in the widgets, then Cancel
    // is pressed. The checks show that none of these changes reach the setup data, and that
    // OpenOutPutFolder stays false.
    void cancelChangesNothing() {
        const QString outputRoot = data().OutputRootFolder();
        TfmOptions dialog(data());
        dialog.ComboLanguage()->setCurrentIndex(1);
        dialog.edOutputRootFolder()->setText(QStringLiteral("/x"));
        dialog.cbOpenOutPutFolder()->setChecked(true);
        dialog.btnCancel()->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(data().DictionaryFile(), languageFile("Chinese(simplified).txt"));
        QCOMPARE(data().OutputRootFolder(), outputRoot);
        QVERIFY(!data().OpenOutPutFolder());
    }

    // The two extra files share the display name "Twin", which raises the count to 4 (the two
    // fixture files plus A.txt and B.txt). Because A and B come first by file name, they sit at
    // indexes 0 and 1.
    void sameDisplayNameTwiceLoadsEachOwnFile() {
        ShellFixture::writeLanguage(languageFile("A.txt"), QStringLiteral("Twin"),
                                    {QStringLiteral("Name=First twin")});
        ShellFixture::writeLanguage(languageFile("B.txt"), QStringLiteral("Twin"),
                                    {QStringLiteral("Name=Second twin")});
        TfmOptions dialog(data());
        QCOMPARE(dialog.ComboLanguage()->count(), 4);
        QCOMPARE(dialog.ComboLanguage()->itemText(0), QStringLiteral("Twin"));
        QCOMPARE(dialog.ComboLanguage()->itemText(1), QStringLiteral("Twin"));
        // Choosing index 1 loads B.txt, which shows that the entry maps to its own file and not to
        // its display name.
        dialog.ComboLanguage()->setCurrentIndex(1);
        dialog.accept();
        QCOMPARE(data().GetText(QStringLiteral("Name"), {}), QStringLiteral("Second twin"));
        TfmOptions again(data());
        // The next dialog selects index 1 again, which shows that the selection is matched by file
        // path, since both entries have the same name.
        QCOMPARE(again.ComboLanguage()->currentIndex(), 1);
        again.ComboLanguage()->setCurrentIndex(0);
        again.accept();
        QCOMPARE(data().GetText(QStringLiteral("Name"), {}), QStringLiteral("First twin"));
    }

    void brokenLanguageFileKeepsTheDialogOpen() {
        const QString outputRoot = data().OutputRootFolder();
        // The fourth argument makes this file fail to load, and the error text must contain "big".
        ShellFixture::writeLanguage(languageFile("Broken.txt"), QStringLiteral("Broken"), {},
                                    QStringLiteral("big"));
        TfmOptions dialog(data());
        const int index = dialog.LanguageFiles().indexOf(languageFile("Broken.txt"));
        QVERIFY(index >= 0);
        dialog.ComboLanguage()->setCurrentIndex(index);
        dialog.edOutputRootFolder()->setText(QStringLiteral("/changed"));
        // The dialog is shown first, so that isVisible() after accept() proves the dialog stayed
        // open and was not simply never shown.
        dialog.show();
        dialog.accept();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QStringLiteral("big")), qPrintable(m_errors.first()));
        // After the error the dialog is still open, and neither the language nor the output folder
        // typed in the same dialog has been applied.
        QVERIFY(dialog.isVisible());
        QCOMPARE(data().DictionaryFile(), languageFile("Chinese(simplified).txt"));
        QCOMPARE(data().OutputRootFolder(), outputRoot);
    }

    void folderButtonsChooseFolders() {
        TfmOptions dialog(data());
        dialog.edProjectRootFolder()->setText(QStringLiteral("/start"));
        QString askedStart;
        // The folder chooser is started at the edit's current text. Its answer is written back
        // into the edit only when it is not empty.
        FileDialogs::SetResponder([&](FileDialogs::Kind kind, const QString& start) {
            askedStart = start;
            return kind == FileDialogs::Kind::Folder ? QStringLiteral("/chosen") : QString();
        });
        dialog.btnProjectRootFolder()->click();
        QCOMPARE(askedStart, QStringLiteral("/start"));
        QCOMPARE(dialog.edProjectRootFolder()->text(), QStringLiteral("/chosen"));

        // Cancelled: the text stays.
        dialog.edOutputRootFolder()->setText(QStringLiteral("/kept"));
        // An empty answer is how a cancelled chooser is reported.
        FileDialogs::SetResponder([](FileDialogs::Kind, const QString&) { return QString(); });
        dialog.btnOutputRootFolder()->click();
        QCOMPARE(dialog.edOutputRootFolder()->text(), QStringLiteral("/kept"));
    }
};

QTEST_MAIN(TestFmOptions)
#include "tst_fmoptions.moc"
