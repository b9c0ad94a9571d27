// The main window: title, save action, save question on close, recent files, language switch,
// error boxes, opening projects.

#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/fmoptions.h"
#include "shell/guimodule.h"
#include "shell/messages.h"
#include "shell/recentfiles.h"

#include "editors/editors.h"
#include "gui/uimaster.h"
#include "project/inifile.h"
#include "project/namedlists.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/undostack.h"
#include "tree/projecttree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Drives a real TfmMain over a temporary program folder. Message boxes and file dialogs are
// answered by responders set in init, so most slots run without user input and record what they
// were asked.
class TestFmMain : public QObject {
    Q_OBJECT

private:
    // One message box as the responder saw it: its icon, its text and the buttons it offered.
    struct Question {
        QMessageBox::Icon icon;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    // Holds the program folder and the saved projects. It is made anew in init and removed in
    // cleanup after the module.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The module that owns the setup data and the UI master. Windows use both, so it must outlive
    // every window a slot creates.
    std::unique_ptr<TGuiModule> m_module;
    // Every box the message responder received, in the order received.
    QList<Question> m_boxes;
    // The button the message responder returns when a box offers it; any other box gets Ok.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // Paths handed out one per save dialog, front first. An empty list makes the dialog look
    // cancelled.
    QStringList m_saveAnswers;
    // Counts the save dialogs shown, so a test can prove that plain Save did not ask for a file.
    int m_saveDialogs = 0;

    QString programFolder() const { return m_dir->filePath(QStringLiteral("program")); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    TSetupData& data() { return m_module->SetupData(); }
    // The window is shown so that close() and isVisible() act on a visible window.
    std::unique_ptr<TfmMain> newWindow() {
        auto window = std::make_unique<TfmMain>(data(), &m_module->UIMaster());
        window->show();
        return window;
    }
    // Saves the open project under `name` through "save as".
    void saveAs(TfmMain& window, const QString& name) {
        // The single answer is queued before the trigger, because the save dialog's responder is
        // asked while the action runs.
        m_saveAnswers = {path(name)};
        window.actSaveAs()->trigger();
    }
    // Captions of the menu's actions in menu order, used to compare the recent-files menu.
    QStringList menuTexts(QMenu* menu) const {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        return texts;
    }

private slots:
    // Each slot starts from a fresh program folder with its settings loaded. The responder state
    // is reset so that answers from one slot do not reach the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(ShellFixture::makeProgramFolder(programFolder()));
        m_module = std::make_unique<TGuiModule>(programFolder());
        m_module->LoadSettings();
        m_boxes.clear();
        m_answer = QMessageBox::Ok;
        m_saveAnswers.clear();
        m_saveDialogs = 0;
        // Records every box. It returns m_answer only when that button is among those offered, so
        // a Critical box offering only Ok gets Ok even while m_answer is Yes.
        Messages::SetResponder([this](QMessageBox::Icon icon, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            m_boxes << Question{icon, text, buttons};
            return buttons.testFlag(m_answer) ? m_answer : QMessageBox::Ok;
        });
        // Open and any other dialog kind get an empty path, which reads as cancelled. Save dialogs
        // are counted and take the next queued path, or an empty one when none is left.
        FileDialogs::SetResponder([this](FileDialogs::Kind kind, const QString&) {
            if (kind != FileDialogs::Kind::Save)
                return QString();
            ++m_saveDialogs;
            return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
        });
    }
    // The responders are cleared first so no lambda outlives this object's state. The module goes
    // before the folder it was built over.
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        Editors::SetDialogResponder({});
        m_module.reset();
        m_dir.reset();
    }

    // A new window opens on the blank default project: no current file, Save disabled, the
    // recent-files menu disabled and no box shown. The first column is exactly 200 wide.
    void startsWithABlankProjectAndTheTitle() {
        auto window = newWindow();
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Vexor Installer  261216[我的应用软件]"));
        QCOMPARE(window->CurrentFile(), QString());
        QVERIFY(window->TreeView()->topLevelItemCount() > 0);
        QVERIFY(!window->actSave()->isEnabled());
        QCOMPARE(window->ListView()->headerItem()->text(0), QString::fromUtf8("名称"));
        QCOMPARE(window->ListView()->columnWidth(0), 200);
        // The type column is at least 100 wide; the data column takes the rest.
        QVERIFY(window->ListView()->columnWidth(1) >= 100);
        QVERIFY(window->ListView()->columnWidth(2) >= 213);
        QCOMPARE(window->ListView()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!window->miFileList()->menuAction()->isEnabled());
        QVERIFY(m_boxes.isEmpty());
    }

    // The title and the tree's root node both follow SetProductName with no window call in
    // between, so the window reacts to the data's change by itself.
    void titleFollowsTheProductName() {
        auto window = newWindow();
        data().SetProductName(QStringLiteral("Acme Tool"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Acme Tool]"));
        QCOMPARE(window->TreeView()->topLevelItem(0)->text(0), QStringLiteral("Acme Tool"));
    }

    // Save follows the modified flag. Save-as clears the flag, sets the current file and the
    // status pane, and writes a non-empty file.
    void saveIsEnabledOnlyWhileModified() {
        auto window = newWindow();
        QVERIFY(!window->actSave()->isEnabled());
        data().SetCompanyName(QStringLiteral("Acme"));
        QVERIFY(data().Modified());
        QVERIFY(window->actSave()->isEnabled());
        saveAs(*window, QStringLiteral("a.vpr"));
        QVERIFY(!window->actSave()->isEnabled());
        QCOMPARE(window->CurrentFile(), path(QStringLiteral("a.vpr")));
        QCOMPARE(window->StatusPaneFile()->text(), path(QStringLiteral("a.vpr")));
        QVERIFY(QFileInfo(path(QStringLiteral("a.vpr"))).size() > 0);

        // Save writes to the current file without asking.
        data().SetCompanyName(QStringLiteral("Acme 2"));
        // The dialog count stays at 1, the one from saveAs, which shows that Save wrote to the
        // current file without a dialog.
        window->actSave()->trigger();
        QCOMPARE(m_saveDialogs, 1);
        QVERIFY(!data().Modified());
        // Reopening after New shows that the second save reached the disk and did not only clear
        // the flag.
        window->actNew()->trigger();
        window->OpenProjectFile(path(QStringLiteral("a.vpr")));
        QCOMPARE(data().CompanyName(), QStringLiteral("Acme 2"));
    }

    // "noext" comes back as "noext.vpr": the default extension is added when the chosen name has
    // none, and the file is written under the extended name.
    void saveAsAddsTheDefaultExtension() {
        auto window = newWindow();
        saveAs(*window, QStringLiteral("noext"));
        QCOMPARE(window->CurrentFile(), path(QStringLiteral("noext.vpr")));
        QVERIFY(QFile::exists(path(QStringLiteral("noext.vpr"))));
    }

    // Columns: whether the project is modified, the button the question gets, the names queued for
    // the save dialog, and whether the window closed, the file was written and the question was
    // shown.
    void closeAsksToSave_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("saveAnswers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("asked");
        const QStringList none;
        const QStringList file{QStringLiteral("closing.vpr")};
        // An unmodified project closes with no question, even though m_answer is Cancel.
        QTest::newRow("unmodified")
            << false << int(QMessageBox::Cancel) << none << true << false << false;
        QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << file << false << false
                                << true;
        QTest::newRow("no") << true << int(QMessageBox::No) << file << true << false << true;
        QTest::newRow("yes") << true << int(QMessageBox::Yes) << file << true << true << true;
        // Nothing unsaved is dropped: the window stays open as it does for Cancel.
        QTest::newRow("yes, save dialog cancelled")
            << true << int(QMessageBox::Yes) << none << false << false << true;
    }
    // Closing asks only when the project is modified. Yes saves through the dialog and closes, No
    // closes without saving, and Cancel or a cancelled save dialog keeps the window open.
    void closeAsksToSave() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QStringList, saveAnswers);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        QFETCH(bool, asked);
        auto window = newWindow();
        // Sets the product name so that the question's text, which includes it, can be compared.
        data().SetProductName(QStringLiteral("Acme"));
        // SetModified overrides the flag that SetProductName has just raised, so the "unmodified"
        // row really starts unmodified.
        data().SetModified(modified);
        m_answer = QMessageBox::StandardButton(answer);
        for (const QString& name : saveAnswers)
            m_saveAnswers << path(name);

        // close() returns false when the window refused its close event; the visibility check
        // confirms the same outcome.
        QCOMPARE(window->close(), closed);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(QFile::exists(path(QStringLiteral("closing.vpr"))), saved);
        QCOMPARE(m_boxes.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_boxes.first().icon, QMessageBox::Question);
            QCOMPARE(m_boxes.first().text, QString::fromUtf8("Acme 的修改还没有保存，是否保存？"));
            QCOMPARE(m_boxes.first().buttons,
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        }
    }

    // New, Open and a recent file replace a modified project only after the save question of
    // closing: Yes saves first, No discards, Cancel keeps everything; a save that fails or
    // whose file dialog is cancelled keeps everything too. The boxes are real modal message
    // boxes, answered from their own event loop.
    void replacingAModifiedProjectAsksToSave_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveFile");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        const QString file = QStringLiteral("saved.vpr");
        const QString badFile = QStringLiteral("missing-folder/saved.vpr");
        // Each command gets the same five rows, named by addRow as "command, answer".
        for (const char* command : {"new", "open", "recent"}) {
            // row() starts a row with its name and its command column, so each call below only
            // appends the answer, the save path and the expected outcomes.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", command, name) << QString::fromLatin1(command);
            };
            row("yes") << int(QMessageBox::Yes) << file << true << true;
            row("no") << int(QMessageBox::No) << file << true << false;
            row("cancel") << int(QMessageBox::Cancel) << file << false << false;
            row("yes, save dialog cancelled")
                << int(QMessageBox::Yes) << QString() << false << false;
            // badFile lies in a folder that is never created in the temporary directory, so
            // writing to it fails.
            row("yes, save fails") << int(QMessageBox::Yes) << badFile << false << false;
        }
    }
    // Setup: other.vpr is saved and a blank project is started, then the product is renamed so the
    // project is modified and has no current file.
    void replacingAModifiedProjectAsksToSave() {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveFile);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        auto window = newWindow();
        data().SetProductName(QStringLiteral("Other"));
        saveAs(*window, QStringLiteral("other.vpr"));
        window->actNew()->trigger();
        QVERIFY(m_boxes.isEmpty());
        data().SetProductName(QStringLiteral("Unsaved"));
        QVERIFY(data().Modified());
        const QString otherFile = path(QStringLiteral("other.vpr"));
        // Replaces init's responder. Open dialogs always return other.vpr, and save dialogs return
        // saveFile inside the temporary folder, or an empty path to act as a cancelled dialog.
        // saveFile is captured by reference and lives until the slot ends.
        FileDialogs::SetResponder([&](FileDialogs::Kind kind, const QString&) {
            if (kind == FileDialogs::Kind::Open)
                return otherFile;
            return saveFile.isEmpty() ? QString() : path(saveFile);
        });

        // Real message boxes from here on.
        Messages::SetResponder({});
        struct Box {
            QMessageBox::Icon icon;
            QString text;
        };
        QList<Box> boxes;
        // The timer fires every 10 ms, and its ticks are handled inside the modal box's event loop
        // while trigger() is still running.
        QTimer answerer;
        answerer.setInterval(10);
        connect(&answerer, &QTimer::timeout, this, [&] {
            // Only a visible modal QMessageBox is handled, so a tick that lands before a box
            // appears, or between two boxes, does nothing.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes << Box{box->icon(), box->text()};
            // The question gets the row's answer and any other box, such as the save error, gets
            // Ok. A box without that button is rejected instead.
            const auto button = box->icon() == QMessageBox::Question
                                    ? QMessageBox::StandardButton(answer)
                                    : QMessageBox::Ok;
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        });
        answerer.start();
        // The "recent" command triggers the first recent-files entry, which is other.vpr from the
        // saveAs above.
        if (command == "new")
            window->actNew()->trigger();
        else if (command == "open")
            window->actOpen()->trigger();
        else
            window->miFileList()->actions().first()->trigger();
        // trigger() has returned by now, so every box it raised has been answered and closed.
        answerer.stop();

        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.first().icon, QMessageBox::Question);
        QCOMPARE(boxes.first().text, QString::fromUtf8("Unsaved 的修改还没有保存，是否保存？"));
        // A failed save shows its error; nothing else is shown.
        QCOMPARE(boxes.size(), saveFile.contains('/') ? 2 : 1);
        if (boxes.size() == 2)
            QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QCOMPARE(QFile::exists(path(QStringLiteral("saved.vpr"))), saved);
        if (replaced) {
            // New resets the product to the default name, while Open and the recent entry load
            // other.vpr, whose product is "Other".
            const QString product =
                command == "new" ? QString::fromUtf8("我的应用软件") : QStringLiteral("Other");
            QCOMPARE(data().ProductName(), product);
            QCOMPARE(window->CurrentFile(), command == "new" ? QString() : otherFile);
            QVERIFY(!data().Modified());
        } else {
            QCOMPARE(data().ProductName(), QStringLiteral("Unsaved"));
            QVERIFY(data().Modified());
            QCOMPARE(window->CurrentFile(), QString());
            QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Unsaved]"));
        }
        if (saved) {
            // The saved file holds the unsaved project.
            window->OpenProjectFile(path(QStringLiteral("saved.vpr")));
            QCOMPARE(data().ProductName(), QStringLiteral("Unsaved"));
        }
        // Clears the flag that the non-replacing rows leave set, so the slot ends with an
        // unmodified project.
        data().SetModified(false);
    }

    // Answering Yes with a save path whose folder does not exist shows the question and then a
    // Critical error. close() is refused, the window stays visible and the project stays modified.
    void failedSaveOnCloseKeepsTheWindowOpen() {
        auto window = newWindow();
        data().SetModified(true);
        m_answer = QMessageBox::Yes;
        m_saveAnswers = {path(QStringLiteral("missing-folder/x.vpr"))};
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.last().icon, QMessageBox::Critical);
        QVERIFY(data().Modified());
    }

    // Each save-as adds its file to the recent list in save order, and Add ignores a path that
    // differs only in letter case. Closing the window writes the list to the FILE_LIST section as
    // F0, F1. A listed file missing at the next start is dropped.
    void recentFilesAreKeptAndCleaned() {
        {
            auto window = newWindow();
            saveAs(*window, QStringLiteral("first.vpr"));
            saveAs(*window, QStringLiteral("second-with-a-long-name.vpr"));
            // Already listed (case ignored): not added again.
            window->RecentFiles()->Add(path(QStringLiteral("FIRST.vpr")));
            QCOMPARE(window->RecentFiles()->files(),
                     (QStringList{path(QStringLiteral("first.vpr")),
                                  path(QStringLiteral("second-with-a-long-name.vpr"))}));
            QVERIFY(window->miFileList()->menuAction()->isEnabled());
            QCOMPARE(menuTexts(window->miFileList()),
                     (QStringList{TRecentFiles::Caption(path(QStringLiteral("first.vpr"))),
                                  TRecentFiles::Caption(
                                      path(QStringLiteral("second-with-a-long-name.vpr")))}));
            // Closing writes the recent list to the configuration file that is read below.
            QVERIFY(window->close());
        }
        // Read from the settings' own file name, so the test reads the same file the window wrote.
        const TIniFile config(data().Settings().configFileName());
        QCOMPARE(config.sectionKeys(QStringLiteral("FILE_LIST")),
                 (QStringList{QStringLiteral("F0"), QStringLiteral("F1")}));
        QCOMPARE(config.readString(QStringLiteral("FILE_LIST"), QStringLiteral("F1"), {}),
                 path(QStringLiteral("second-with-a-long-name.vpr")));

        // A file deleted meanwhile is gone from the menu at the next start.
        QVERIFY(QFile::remove(path(QStringLiteral("first.vpr"))));
        auto window = newWindow();
        QCOMPARE(window->RecentFiles()->files(),
                 QStringList{path(QStringLiteral("second-with-a-long-name.vpr"))});
        // Only the surviving file has a menu entry.
        QCOMPARE(window->miFileList()->actions().size(), 1);

        // Clicking it opens it.
        window->miFileList()->actions().first()->trigger();
        QCOMPARE(window->CurrentFile(), path(QStringLiteral("second-with-a-long-name.vpr")));
        QVERIFY(m_boxes.isEmpty());
    }

    // Triggering an entry whose file was removed shows a Critical box naming the path. It then
    // drops the entry, disables the now empty menu, leaves no current file and empties the
    // FILE_LIST section without waiting for the window to close.
    void recentFileThatVanishedIsRemovedWithAMessage() {
        auto window = newWindow();
        saveAs(*window, QStringLiteral("gone.vpr"));
        window->actNew()->trigger();
        QVERIFY(QFile::remove(path(QStringLiteral("gone.vpr"))));
        window->miFileList()->actions().first()->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().text,
                 path(QStringLiteral("gone.vpr")) + QString::fromUtf8(" 已经不存在!"));
        QVERIFY(window->RecentFiles()->files().isEmpty());
        QVERIFY(!window->miFileList()->menuAction()->isEnabled());
        QCOMPARE(window->CurrentFile(), QString());
        const TIniFile config(data().Settings().configFileName());
        QVERIFY(config.sectionKeys(QStringLiteral("FILE_LIST")).isEmpty());
    }

    // A caption of up to 24 characters is kept whole. A longer path keeps its first 10 characters,
    // then "...", then its last 14. The 30-character row gives "/home/user" + "..." +
    // "cts/setup1.vpr".
    void recentFileCaptions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("24 characters") << QStringLiteral("/home/user/abcdefghi.vpr")
                                       << QStringLiteral("/home/user/abcdefghi.vpr");
        QTest::newRow("25 characters") << QStringLiteral("/home/user/abcdefghij.vpr")
                                       << QStringLiteral("/home/user...abcdefghij.vpr");
        QTest::newRow("30 characters") << QStringLiteral("/home/user/projects/setup1.vpr")
                                       << QStringLiteral("/home/user...cts/setup1.vpr");
    }
    void recentFileCaptions() {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(TRecentFiles::Caption(path), caption);
    }

    // A project saved by one window is opened in a later window, which starts on the default
    // product. Opening sets the data, the title, the status pane and the recent list, and leaves
    // Save disabled.
    void openingAProjectShowsItEverywhere() {
        {
            auto window = newWindow();
            data().SetProductName(QStringLiteral("Opened"));
            saveAs(*window, QStringLiteral("open me.vpr"));
        }
        auto window = newWindow();
        QCOMPARE(data().ProductName(), QString::fromUtf8("我的应用软件"));
        window->OpenProjectFile(path(QStringLiteral("open me.vpr")));
        QCOMPARE(data().ProductName(), QStringLiteral("Opened"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexor Installer  261216[Opened]"));
        QCOMPARE(window->StatusPaneFile()->text(), path(QStringLiteral("open me.vpr")));
        QCOMPARE(window->RecentFiles()->files(), QStringList{path(QStringLiteral("open me.vpr"))});
        QVERIFY(!window->actSave()->isEnabled());
    }

    // A test run with nothing built and a project file that fails to load both report errors. The
    // current file, the project and the recent list stay as they were.
    void errorsAreShownAndTheWindowStaysUsable() {
        auto window = newWindow();
        saveAs(*window, QStringLiteral("kept.vpr"));
        // Test run before any build.
        window->actTestRun()->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().text, QString::fromUtf8("请先生成安装程序"));

        // A corrupt project file: error, current file and project unchanged.
        QFile corrupt(path(QStringLiteral("corrupt.vpr")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("not a project");
        corrupt.close();
        data().SetProductName(QStringLiteral("Still here"));
        // The load error reaches the caller as an exception; the checks after it show that nothing
        // was replaced.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 window->OpenProjectFile(path(QStringLiteral("corrupt.vpr"))));
        QCOMPARE(window->CurrentFile(), path(QStringLiteral("kept.vpr")));
        QCOMPARE(data().ProductName(), QStringLiteral("Still here"));
        QCOMPARE(window->RecentFiles()->files(), QStringList{path(QStringLiteral("kept.vpr"))});

        // The window still works (the unsaved change is discarded when asked).
        m_answer = QMessageBox::No;
        window->actNew()->trigger();
        QCOMPARE(data().ProductName(), QString::fromUtf8("我的应用软件"));
        QCOMPARE(window->CurrentFile(), QString());
        QVERIFY(window->isVisible());
    }

    // With no address set, each help item shows a Critical box. The home page and user guide items
    // share one message, while contact has its own.
    void helpWithoutMakerAddressesSaysSo_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("home page")
            << QStringLiteral("miHomePage") << QString::fromUtf8("没有设置主页地址");
        QTest::newRow("user guide")
            << QStringLiteral("miUserGuide") << QString::fromUtf8("没有设置主页地址");
        QTest::newRow("contact") << QStringLiteral("miContact")
                                 << QString::fromUtf8("没有设置联系地址");
    }
    void helpWithoutMakerAddressesSaysSo() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        auto window = newWindow();
        QAction* action = window->findChild<QAction*>(item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().text, message);
    }

    // Switching language through the options dialog retranslates the main window, its tool button,
    // menu, list header, tree and font size, as well as another dialog that is open. Switching
    // back restores each of them, and the unsaved project survives the switch.
    void languageSwitchRetranslatesOpenWindowsAndTheTree() {
        // The last argument is the font size that goes with this dictionary, checked below as a
        // point size of 14.
        const QString testLanguage = ShellFixture::writeLanguage(
            programFolder() + QStringLiteral("/Languages/Test.txt"), QStringLiteral("Test"),
            {QStringLiteral("TfmMain.actNew=Blank TEST"),
             QStringLiteral("TfmMain.miFile=File TEST"), QStringLiteral("Name=Name TEST"),
             QStringLiteral("Optional=Optional TEST"), QStringLiteral("TfmOptions=Settings TEST")},
            QStringLiteral("14"));
        auto window = newWindow();
        QToolButton* newButton = window->findChild<QToolButton*>(QStringLiteral("BtnNew"));
        QVERIFY(newButton);
        QMenu* fileMenu = window->menuBar()->findChild<QMenu*>(QStringLiteral("miFile"));
        QVERIFY(fileMenu);
        const auto treeTexts = [&] {
            QStringList texts;
            for (int i = 0; i < window->TreeView()->topLevelItemCount(); ++i)
                texts << window->TreeView()->topLevelItem(i)->text(0);
            return texts;
        };
        const QStringList chineseTree = treeTexts();
        QVERIFY(!chineseTree.contains(QStringLiteral("Optional TEST")));
        // Makes the project modified so the test can show that the switch keeps unsaved edits.
        data().SetCompanyName(QStringLiteral("unsaved change"));

        // A second window open at the same time changes too.
        TfmOptions openDialog(data(), window.get());
        openDialog.show();
        QCOMPARE(openDialog.windowTitle(), QString::fromUtf8("设置"));

        // Switch through the options dialog, as the user does.
        Editors::SetDialogResponder([&](QDialog& dialog) {
            auto& options = static_cast<TfmOptions&>(dialog);
            options.ComboLanguage()->setCurrentIndex(options.LanguageFiles().indexOf(testLanguage));
            return true;
        });
        window->actOptions()->trigger();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(data().DictionaryFile(), testLanguage);
        QCOMPARE(window->actNew()->text(), QStringLiteral("Blank TEST"));
        QCOMPARE(newButton->text(), QStringLiteral("Blank TEST"));
        QCOMPARE(fileMenu->title(), QStringLiteral("File TEST"));
        QCOMPARE(window->ListView()->headerItem()->text(0), QStringLiteral("Name TEST"));
        QCOMPARE(window->font().pointSize(), 14);
        QCOMPARE(openDialog.windowTitle(), QStringLiteral("Settings TEST"));
        QVERIFY(treeTexts().contains(QStringLiteral("Optional TEST")));
        // The project was rebuilt, not lost.
        QCOMPARE(data().CompanyName(), QStringLiteral("unsaved change"));
        QVERIFY(data().Modified());

        // And back to Chinese.
        Editors::SetDialogResponder([&](QDialog& dialog) {
            auto& options = static_cast<TfmOptions&>(dialog);
            // Index 0 brings back the default dictionary whose captions are checked below.
            options.ComboLanguage()->setCurrentIndex(0);
            return true;
        });
        window->actOptions()->trigger();
        QCOMPARE(window->actNew()->text(), QString::fromUtf8("空白方案"));
        QCOMPARE(fileMenu->title(), QString::fromUtf8("文件(&F)"));
        QCOMPARE(window->ListView()->headerItem()->text(0), QString::fromUtf8("名称"));
        QCOMPARE(openDialog.windowTitle(), QString::fromUtf8("设置"));
        QCOMPARE(treeTexts(), chineseTree);
        QCOMPARE(window->font().pointSize(), 9);
    }

    // LoadDictionary alone retranslates the window's captions, while recent-file entries stay as
    // their path captions in any language.
    void englishFileTranslatesTheWindow() {
        auto window = newWindow();
        data().LoadDictionary(programFolder() + QStringLiteral("/Languages/English.txt"));
        QCOMPARE(window->actNew()->text(), QStringLiteral("Blank project"));
        QCOMPARE(window->actSave()->text(), QStringLiteral("Save"));
        QCOMPARE(window->ListView()->headerItem()->text(2), QStringLiteral("Data"));
        // Recent file entries are paths and stay as they are.
        saveAs(*window, QStringLiteral("en.vpr"));
        data().LoadDictionary(programFolder() +
                              QStringLiteral("/Languages/Chinese(simplified).txt"));
        QCOMPARE(window->miFileList()->actions().first()->text(),
                 TRecentFiles::Caption(path(QStringLiteral("en.vpr"))));
    }

    // Edit > Undo / Redo: the keys, captions naming the step in the window's language, the
    // modified flag following the saved state.
    void undoAndRedoNameTheStep_data() {
        // Columns: the dictionary file, the Undo and Redo captions that name the step, and the
        // Undo caption with nothing to undo. The step name is kept as given in both languages.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        QTest::addColumn<QString>("plainUndo");
        QTest::newRow("Chinese") << "Chinese(simplified).txt" << QString::fromUtf8("撤销 改名")
                                 << QString::fromUtf8("重做 改名") << QString::fromUtf8("撤销");
        QTest::newRow("English") << "English.txt"
                                 << "Undo 改名"
                                 << "Redo 改名"
                                 << "Undo";
    }

    // TUndoScope records one named step while it exists. Undoing back to the state marked as saved
    // clears the modified flag and disables Save, and Redo sets the flag again.
    void undoAndRedoNameTheStep() {
        QFETCH(QString, language);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        QFETCH(QString, plainUndo);
        auto window = newWindow();
        data().LoadDictionary(programFolder() + "/Languages/" + language);
        QVERIFY(window->actUndo()->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
        QVERIFY(window->actRedo()->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
        QVERIFY(window->actRedo()->shortcuts().contains(QKeySequence("Ctrl+Y")));
        QVERIFY(!window->actUndo()->isEnabled());
        QCOMPARE(window->actUndo()->text(), plainUndo);
        const QString product = data().ProductName();
        // Marks the current state as saved, so that undoing back to it clears the modified flag.
        data().SetModified(false);
        {
            // The step ends at the closing brace. Undo is checked only after that, when the step
            // is complete.
            TUndoScope step(&data().UndoStack(), QString::fromUtf8("改名"));
            data().SetProductName("Renamed");
        }
        QVERIFY(window->actUndo()->isEnabled());
        QCOMPARE(window->actUndo()->text(), undo);
        QVERIFY(!window->actRedo()->isEnabled());
        window->actUndo()->trigger();
        QCOMPARE(data().ProductName(), product);
        QVERIFY(!data().Modified());
        QVERIFY(!window->actSave()->isEnabled());
        QCOMPARE(window->actRedo()->text(), redo);
        QCOMPARE(window->actUndo()->text(), plainUndo);
        window->actRedo()->trigger();
        QCOMPARE(data().ProductName(), QString("Renamed"));
        QVERIFY(data().Modified());
        QCOMPARE(window->windowTitle().contains("Renamed"), true);
        QVERIFY(
            window->menuBar()->findChild<QMenu*>("miEdit")->actions().contains(window->actUndo()));
    }

    // The title strip shows the selected node's caption: the project node's follows the
    // product name the project dialog changes.
    void titleStripFollowsTheProjectDialog() {
        auto window = newWindow();
        QTreeWidgetItem* projectNode = window->TreeView()->topLevelItem(0);
        QVERIFY(projectNode);
        window->ProjectTree()->SelectNode(projectNode);
        QCOMPARE(window->LabelTitle()->text(), QString::fromUtf8("我的应用软件"));
        // Fills the product field of whichever dialog the double-click opens. A dialog without
        // that field is declined by returning false.
        Editors::SetDialogResponder([](QDialog& dialog) {
            auto* product = dialog.findChild<QLineEdit*>(QStringLiteral("EditProductName"));
            if (!product)
                return false;
            product->setText(QStringLiteral("Renamed Tool"));
            return true;
        });
        // Double-clicking with the project node selected opens the project dialog.
        window->ProjectTree()->TreeDoubleClicked();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(data().ProductName(), QStringLiteral("Renamed Tool"));
        QCOMPARE(projectNode->text(0), QStringLiteral("Renamed Tool"));
        QCOMPARE(window->LabelTitle()->text(), QStringLiteral("Renamed Tool"));

        // With another node selected the strip keeps that node's caption.
        QTreeWidgetItem* package = projectNode->child(0);
        QVERIFY(package);
        window->ProjectTree()->SelectNode(package);
        // Renaming the product while a package is selected must not overwrite the strip.
        data().SetProductName(QStringLiteral("Again"));
        QCOMPARE(window->LabelTitle()->text(), package->text(0));
    }

    // The splitter between tree and list can be dragged; the tree's width is kept in
    // Config.ini and comes back at the next start.
    void treePaneWidthIsKept() {
        int dragged = 0;
        {
            auto window = newWindow();
            // Splitter sizes are only meaningful once the window has been exposed.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QSplitter* splitter = window->Splitter();
            const int before = splitter->sizes().value(0);
            QVERIFY(before >= 230);
            QSplitterHandle* handle = splitter->handle(1);
            QVERIFY(handle);
            // Drags from the centre of the handle 90 pixels to the right, so the tree pane should
            // grow by exactly 90.
            const QPoint start(handle->width() / 2, handle->height() / 2);
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            QTest::mouseMove(handle, start + QPoint(90, 0));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(90, 0));
            dragged = splitter->sizes().value(0);
            QCOMPARE(dragged, before + 90);
        }
        // The window above was destroyed at the brace, which is when TreeWidth is written to the
        // MainWindow section.
        const TIniFile config(data().Settings().configFileName());
        QCOMPARE(config.readInteger(QStringLiteral("MainWindow"), QStringLiteral("TreeWidth"), 0),
                 dragged);
        auto window = newWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A new window restores the stored width.
        QCOMPARE(window->Splitter()->sizes().value(0), dragged);
    }

    // In English the tree's captions are longer: the pane widens to show them whole.
    void treePaneFitsTheCaptionsOfTheLanguage() {
        auto window = newWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        data().LoadDictionary(programFolder() + QStringLiteral("/Languages/English.txt"));
        auto* tree = static_cast<QAbstractItemView*>(window->TreeView());
        // Retries until the pane has widened to fit the longest caption, or until the timeout
        // passes.
        QTRY_VERIFY2(tree->sizeHintForColumn(0) <= window->TreeView()->viewport()->width(),
                     qPrintable(QStringLiteral("captions need %1, the pane shows %2")
                                    .arg(tree->sizeHintForColumn(0))
                                    .arg(window->TreeView()->viewport()->width())));
    }

    // The type column is as wide as its longest type name; the data column takes the rest of
    // the list.
    void listColumnsFitTheList() {
        // Four files are made in a source folder, and a new project is built over them. Their node
        // is found by specialFolderName(1).
        const QString source = path(QStringLiteral("source"));
        for (const char* name : {"Tool.exe", "readme.txt", "index.html", "notes.md"}) {
            QDir().mkpath(source);
            QFile f(source + QLatin1Char('/') + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        auto window = newWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TNewProjectAnswers answers;
        answers.sourceFolder = source;
        answers.includeExtensions = false;
        data().NewProject(answers, false);
        const auto found = window->TreeView()->findItems(data().NamedLists().specialFolderName(1),
                                                         Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        window->ProjectTree()->SelectNode(found.first());
        QTreeWidget* list = window->ListView();
        QCOMPARE(list->topLevelItemCount(), 5); // up one level and the four files
        // Lets pending layout work run before the column widths are read.
        QCoreApplication::processEvents();

        const QFontMetrics metrics(list->font());
        // Each cell needs the focus-frame margin plus one pixel on both sides, which is 2 ×
        // (margin + 1).
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        int widest = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString type = list->topLevelItem(i)->text(1);
            widest = std::max(widest, metrics.horizontalAdvance(type));
            QVERIFY2(metrics.horizontalAdvance(type) + margins <= list->columnWidth(1),
                     qPrintable(type));
        }
        // If every type name fits in 100 pixels, the column never had to widen, so the fitting
        // rule cannot be checked here.
        if (widest + margins <= 100)
            QSKIP("this machine names no file type longer than the default column");
        // Given room, the data column takes all of it.
        window->resize(1200, 600);
        // After the resize, the three columns together fill the viewport exactly.
        QTRY_COMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2),
                     list->viewport()->width());
        QVERIFY(list->columnWidth(2) > 213);
    }

    // The tool bar's images are all the same size, so their labels line up.
    void toolButtonsLineUp() {
        // Each named tool button's image renders at 24×24, and every button's height hint equals
        // the first one's.
        auto window = newWindow();
        QList<QToolButton*> buttons;
        for (const char* name :
             {"BtnNew", "BtnOpen", "BtnSave", "BtnUtilities", "RzToolButton1", "BtnExit"}) {
            auto* button = window->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            QCOMPARE(button->icon().actualSize(QSize(24, 24)), QSize(24, 24));
            buttons << button;
        }
        for (QToolButton* button : buttons)
            QCOMPARE(button->sizeHint().height(), buttons.first()->sizeHint().height());
    }

    // Settings are written when the window is destroyed. The output root folder "/srv/out\\" is
    // stored without its trailing backslash, and the dictionary path is stored in full.
    void settingsAreWrittenWhenTheWindowGoes() {
        {
            auto window = newWindow();
            data().SetOutputRootFolder(QStringLiteral("/srv/out\\"));
            data().LoadDictionary(programFolder() + QStringLiteral("/Languages/English.txt"));
        }
        const TIniFile config(data().Settings().configFileName());
        QCOMPARE(
            config.readString(QStringLiteral("Options"), QStringLiteral("OutputRootFolder"), {}),
            QStringLiteral("/srv/out"));
        QCOMPARE(config.readString(QStringLiteral("Options"), QStringLiteral("DictionaryFile"), {}),
                 programFolder() + QStringLiteral("/Languages/English.txt"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets in this test need.
QTEST_MAIN(TestFmMain)
#include "tst_fmmain.moc"
