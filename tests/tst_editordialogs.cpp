// The property dialogs on a small project: controls read from and written to the row, the OK
// checks and their messages, and the values the facade hands back to the tree nodes.
#include "dialogchecks.h"
#include "editorsfixture.h"
#include "project/tablefields.h"
#include "testpe.h"

#include "editors/editors.h"
#include "editors/fmcommand.h"
#include "editors/fmfolder.h"
#include "editors/fmiconpicker.h"
#include "editors/fmproject.h"
#include "editors/fmshortcut.h"
#include "editors/frameiconpicker.h"
#include "gui/bytelimitvalidator.h"
#include "gui/uimaster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Clears any filter so every row can be found, moves to the row with this id and puts it in edit
// mode. The dialogs read and write that row's edit buffer, and each test posts or cancels it.
void locateForEdit(TMemTable* t, int id) {
    t->setFiltered(false);
    QVERIFY(t->locate(TableField::Id, id));
    t->edit();
}

// Group i+1 holds one 32x32 image built from 0xFF2040C0 + i, so each group differs by one value.
// With two groups, icon index 1 is built from 0xFF2040C1.
QByteArray executableWithIcons(int groups) {
    TestPe::Builder b;
    for (int i = 0; i < groups; ++i) {
        b.icons.append({quint16(i + 1), TestPe::dib32(32, 0xFF2040C0u + quint32(i))});
        b.groups.append({QString(), quint16(i + 1), {{32, 32, 0, 32, quint16(i + 1)}}});
    }
    return b.build();
}

} // namespace

class TstEditorDialogs : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. It empties g_failures and fails the current test if anything
    // was recorded there, so entries never carry over to the next test.
    void cleanup() {
        const QStringList failures = std::exchange(g_failures, {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // --- Package ------------------------------------------------------------------------
    void packageDialog_data() {
        // A name with a trailing blank is accepted and stored as typed. Blanks only and empty are
        // refused with the empty-name message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("name") << "Tools " << true;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("empty") << "" << false;
    }

    void packageDialog() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TEditorsFixture f;
        TRecorder rec;
        TMemTable* packages = f.data.Packages();
        // Package 2 of the fixture, which the responder expects to load as "Extra" with boxes 1
        // and 2 ticked and box 3 not.
        locateForEdit(packages, 2);
        bool loaded = false;
        // The responder stands in for the user. It records whether the dialog loaded the row,
        // types the row's name, unticks box 1, ticks box 3 and returns true as if OK were pressed.
        Editors::SetDialogResponder([&](QDialog& d) {
            loaded = child<QLineEdit>(d, "RzDBEdit1")->text() == "Extra" &&
                     child<QCheckBox>(d, "RzDBCheckBox1")->isChecked() &&
                     child<QCheckBox>(d, "RzDBCheckBox2")->isChecked() &&
                     !child<QCheckBox>(d, "RzDBCheckBox3")->isChecked();
            // 30 bytes of the ANSI code page, not 30 characters.
            RCOMPARE(TByteLimitValidator::limitOf(child<QLineEdit>(d, "RzDBEdit1")), 30);
            child<QLineEdit>(d, "RzDBEdit1")->setText(typed);
            child<QCheckBox>(d, "RzDBCheckBox1")->setChecked(false);
            child<QCheckBox>(d, "RzDBCheckBox3")->setChecked(true);
            return true;
        });
        QCOMPARE(Editors::EditPackage(nullptr, f.data, "Extra 属性"), accepted);
        QVERIFY(loaded);
        QCOMPARE(rec.messages, accepted ? QStringList{} : QStringList{"名称不能为空"});
        // The values are in the row's edit buffer; posting is the caller's business.
        QCOMPARE(packages->state(), TMemTable::State::Edit);
        // Even when the name is refused, the typed text and box changes stay in the edit buffer.
        // cancel then restores the stored name "Extra".
        QCOMPARE(packages->asString(TableField::Name), typed);
        QCOMPARE(packages->asBoolean(TableField::Visible), false);
        QCOMPARE(packages->asBoolean(TableField::Customizable), true);
        packages->cancel();
        QCOMPARE(packages->asString(TableField::Name), QString("Extra"));
    }

    // --- Folder -------------------------------------------------------------------------
    void folderDialogName_data() {
        // Columns: the fixture folder, the text typed, what the row holds afterwards, and the
        // expected message (empty when OK closes the dialog). A refused name still reaches the
        // buffer. The text is trimmed, so " a " is stored as "a" and blanks become "".
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        const QString wrongChar = "文件夹名称不能包括以下字符:/\\:*?\"|<>";
        QTest::newRow("trimmed") << "bin"
                                 << " a "
                                 << "a"
                                 << "";
        QTest::newRow("empty") << "bin"
                               << "  "
                               << ""
                               << "文件夹名称不能为空";
        // One row for each forbidden character in an ordinary subfolder's name.
        for (const QString c : {"/", "\\", ":", "*", "?", "\"", "<", ">", "|"})
            QTest::addRow("subfolder with %s", qPrintable(c)) << "bin"
                                                              << "a" + c + "b"
                                                              << "a" + c + "b" << wrongChar;
        QTest::newRow("special folder with colon") << "install"
                                                   << "x:y"
                                                   << "x:y" << wrongChar;
        // The package 2 folder accepts a drive path with colon and backslash, so the character
        // check does not apply to it. The empty check still does.
        QTest::newRow("custom folder path") << "custom"
                                            << "C:\\Program"
                                            << "C:\\Program"
                                            << "";
        QTest::newRow("custom folder empty") << "custom"
                                             << ""
                                             << ""
                                             << "文件夹名称不能为空";
    }

    void folderDialogName() {
        QFETCH(QString, folder);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        TEditorsFixture f;
        TRecorder rec;
        const int id = folder == "bin" ? f.bin : folder == "install" ? f.install : f.pkg2Folder;
        locateForEdit(f.data.Folders(), id);

        // Driven directly rather than through the facade: load from the located row, show, type,
        // then click OK so the dialog's own check runs.
        TfmFolder dialog(f.data);
        dialog.loadFromDataSource();
        dialog.show();
        child<QLineEdit>(dialog, "dbedName")->setText(typed);
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
        // On refusal the dialog stays open and is not accepted; on success it is accepted and
        // hidden.
        QCOMPARE(dialog.isVisible(), !message.isEmpty());
        QCOMPARE(rec.messages, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(f.data.Folders()->asString(TableField::DisplayName), stored);
    }

    void folderDialogOptionsAndFlags() {
        TEditorsFixture f;
        TRecorder rec;
        TMemTable* folders = f.data.Folders();
        locateForEdit(folders, f.install);
        // Set in the buffer before opening, to check that box 2 loads it.
        folders->setValue(TableField::Hidden, true);
        Editors::SetDialogResponder([&](QDialog& d) {
            auto* option = child<QComboBox>(d, "ComboOption");
            // The uninstall choices in index order; the application folder loads with index 1
            // selected.
            RCOMPARE(items(option), (QStringList{"只删除空文件夹", "不删除", "强制删除"}));
            RCOMPARE(option->currentIndex(), 1);
            RCHECK(child<QLineEdit>(d, "dbedName")->isReadOnly());
            RCHECK(option->isEnabled());
            RCHECK(child<QCheckBox>(d, "RzDBCheckBox2")->isChecked());
            // Index 2 is stored as UninstallOption 2 and its text as the lookup value.
            option->setCurrentIndex(2);
            child<QCheckBox>(d, "RzDBCheckBox1")->setChecked(true);
            return true;
        });
        // With these flags the name box is read-only but the option combo stays enabled.
        QVERIFY(Editors::EditFolder(nullptr, f.data, "应用程序文件夹 属性", true, false));
        QCOMPARE(folders->asInteger(TableField::UninstallOption), 2);
        // Booleans read back as strings give "True".
        QCOMPARE(folders->asString(TableField::ReadOnly), QString("True"));
        QCOMPARE(folders->asString(TableField::Hidden), QString("True"));
        QCOMPARE(folders->asString(TableField::LookupOption), QString("强制删除"));
        // Posted so the second round starts from the stored values.
        folders->post();

        // Both boxes read-only: a special folder other than the application folder.
        locateForEdit(folders, f.install);
        Editors::SetDialogResponder([&](QDialog& d) {
            RCHECK(child<QLineEdit>(d, "dbedName")->isReadOnly());
            RCHECK(!child<QComboBox>(d, "ComboOption")->isEnabled());
            return false;
        });
        // The responder returns false, as if cancelled, so the facade returns false and nothing is
        // checked against the row.
        QVERIFY(!Editors::EditFolder(nullptr, f.data, "x", true, true));
        folders->cancel();
    }

    // --- File ---------------------------------------------------------------------------
    void fileDialog() {
        TEditorsFixture f;
        TRecorder rec;
        TMemTable* files = f.data.Files();
        locateForEdit(files, f.appExe);
        // Replace option 2 is set before opening, so the combo must load at index 2.
        files->setValue(TableField::ReplaceOption, 2);
        QString shownName;
        Editors::SetDialogResponder([&](QDialog& d) {
            shownName = child<QLineEdit>(d, "RzDBButtonEdit1")->text();
            auto* replace = child<QComboBox>(d, "RzDBLookupComboBox1");
            RCOMPARE(items(replace),
                     (QStringList{"遇到新文件时提示是否覆盖", "全部不覆盖", "全部覆盖"}));
            RCOMPARE(replace->currentIndex(), 2);
            RCHECK(child<QCheckBox>(d, "RzDBCheckBox1")->isChecked());
            RCHECK(!child<QCheckBox>(d, "RzDBCheckBox2")->isChecked());
            RCHECK(!child<QCheckBox>(d, "RzDBCheckBox3")->isChecked());
            RCHECK(child<QCheckBox>(d, "RzDBCheckBox4")->isChecked());
            child<QLineEdit>(d, "RzDBButtonEdit1")->setText("C:\\src\\app2.exe");
            child<QCheckBox>(d, "RzDBCheckBox2")->setChecked(true);
            child<QCheckBox>(d, "RzDBCheckBox3")->setChecked(true);
            child<QCheckBox>(d, "RzDBCheckBox4")->setChecked(false);
            replace->setCurrentIndex(1);
            return true;
        });
        // Every change lands in the buffer and the row stays in edit mode. Index 1 of the replace
        // combo is stored as 1.
        QVERIFY(Editors::EditFile(nullptr, f.data, "app.EXE 属性"));
        // The file name box shows the stored full path, not only the file name used in the
        // caption.
        QCOMPARE(shownName, QString("C:\\src\\app.EXE"));
        QCOMPARE(files->asString(TableField::FileName), QString("C:\\src\\app2.exe"));
        QCOMPARE(files->asBoolean(TableField::ReadOnly), true);
        QCOMPARE(files->asBoolean(TableField::Register), true);
        QCOMPARE(files->asBoolean(TableField::Uninstall), false);
        QCOMPARE(files->asInteger(TableField::ReplaceOption), 1);
        QCOMPARE(files->state(), TMemTable::State::Edit);
        QVERIFY(rec.messages.isEmpty());
        files->cancel();
    }

    void fileDialogRefusesAnEmptyName() {
        TEditorsFixture f;
        TRecorder rec;
        // A fresh row appended by the caller.
        TMemTable* files = f.data.Files();
        files->append();
        files->setValue(TableField::FolderId, f.bin);
        Editors::SetDialogResponder([](QDialog&) { return true; });
        // The appended row has no file name, so OK is refused with the empty-name message and the
        // row stays in insert state for the caller to cancel.
        QVERIFY(!Editors::EditFile(nullptr, f.data, "x"));
        QCOMPARE(rec.messages, QStringList{"文件名不能为空"});
        QCOMPARE(files->state(), TMemTable::State::Insert);
        files->cancel();
    }

    // The file dialog refuses the path of another file of the same folder (the unique index of
    // the Files table would refuse the row) and names it; the row stays in edit mode.
    void fileDialogRefusesThePathOfAnotherFileOfTheFolder_data() {
        // Only an exact path already held by another file of the same folder is refused. The
        // file's own path, a path used in another folder, a path differing in letter case and a
        // new path all pass.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("path of another file of the folder") << "C:\\src\\readme.txt" << true;
        QTest::newRow("its own path") << "C:\\src\\app.EXE" << false;
        QTest::newRow("path of a file in another folder") << "C:\\src\\lib.dll" << false;
        QTest::newRow("other letter case") << "C:\\src\\README.txt" << false;
        QTest::newRow("new path") << "C:\\src\\new.dll" << false;
    }
    void fileDialogRefusesThePathOfAnotherFileOfTheFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        TEditorsFixture f;
        TRecorder rec;
        TMemTable* files = f.data.Files();
        locateForEdit(files, f.appExe);
        Editors::SetDialogResponder([&](QDialog& d) {
            child<QLineEdit>(d, "RzDBButtonEdit1")->setText(typed);
            return true;
        });
        QCOMPARE(Editors::EditFile(nullptr, f.data, "app.EXE 属性"), !refused);
        // The message names the typed path after a fixed prefix.
        QCOMPARE(rec.messages,
                 refused ? QStringList{"此文件夹中已有文件 " + typed} : QStringList{});
        QCOMPARE(files->state(), TMemTable::State::Edit);
        files->cancel();
    }

    // --- Project ------------------------------------------------------------------------
    void projectDefaultPath_data() {
        // The default path is "<PROGRAM_FILES>\\" + company + "\\" + product. The company part is
        // left out when it is empty or blank, so "  " with "Rocket" gives
        // "<PROGRAM_FILES>\\Rocket".
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("path");
        QTest::newRow("company and product") << "Acme"
                                             << "Rocket"
                                             << "<PROGRAM_FILES>\\Acme\\Rocket";
        QTest::newRow("no company") << ""
                                    << "Rocket"
                                    << "<PROGRAM_FILES>\\Rocket";
        QTest::newRow("blank company") << "  "
                                       << "Rocket"
                                       << "<PROGRAM_FILES>\\Rocket";
    }

    void projectDefaultPath() {
        QFETCH(QString, company);
        QFETCH(QString, product);
        QFETCH(QString, path);
        TEditorsFixture f;
        TfmProject dialog(f.data);
        // Typed key by key, as a user would, so the combo is recomputed from the edits.
        QTest::keyClicks(child<QLineEdit>(dialog, "EditProductName"), product);
        QTest::keyClicks(child<QLineEdit>(dialog, "EditCompany"), company);
        QCOMPARE(child<QComboBox>(dialog, "ComboDefaultPath")->currentText(), path);
        // Clearing the company drops it from the path.
        child<QLineEdit>(dialog, "EditCompany")->clear();
        QCOMPARE(child<QComboBox>(dialog, "ComboDefaultPath")->currentText(),
                 "<PROGRAM_FILES>\\" + product);
    }

    void projectDialogShowsAndReturnsTheValues() {
        TEditorsFixture f;
        TRecorder rec;
        Editors::TProjectProperties in;
        in.companyName = "Acme";
        in.productName = "Rocket";
        in.version = "1.0";
        in.installPath = "<INSTALL>\\Stored";
        in.uninstall = false;
        in.isPatch = true;
        in.projectId = "{00000000-0000-0000-0000-000000000001}";
        QString shownPath, caption;
        QStringList choices;
        bool patchEnabled = true;
        // Records what the dialog shows, then changes version, readme and the uninstall box before
        // accepting.
        Editors::SetDialogResponder([&](QDialog& d) {
            caption = d.windowTitle();
            auto* combo = child<QComboBox>(d, "ComboDefaultPath");
            shownPath = combo->currentText();
            choices = items(combo);
            patchEnabled = child<QCheckBox>(d, "CheckBoxPatch")->isEnabled();
            RCHECK(child<QCheckBox>(d, "CheckBoxPatch")->isChecked());
            RCHECK(!child<QCheckBox>(d, "CheckBoxUninstall")->isChecked());
            RCHECK(child<QLineEdit>(d, "edProjectID")->isReadOnly());
            // The blanks around version and readme are trimmed in the returned values: "2.0" and
            // "readme.txt".
            child<QLineEdit>(d, "EditVersion")->setText("  2.0 ");
            child<QLineEdit>(d, "EditReadme")->setText(" readme.txt");
            child<QCheckBox>(d, "CheckBoxUninstall")->setChecked(true);
            return true;
        });
        // out starts as a copy of in, so fields the dialog shows but does not change must come
        // back equal.
        Editors::TProjectProperties out = in;
        QVERIFY(Editors::EditProject(nullptr, f.data, "Rocket 属性", out));
        QCOMPARE(caption, QString("Rocket 属性"));
        // The stored path, not the one computed from company and product.
        QCOMPARE(shownPath, QString("<INSTALL>\\Stored"));
        // The combo offers a fixed list of 19 path macros.
        QCOMPARE(choices.size(), 19);
        QCOMPARE(choices.first(), QString("<DESKTOP>"));
        QCOMPARE(choices.at(13), QString("<SENT_TO>"));
        QCOMPARE(choices.last(), QString("<TEMP>"));
        // The patch box shows the input's ticked state but is disabled, so isPatch comes back
        // unchanged.
        QVERIFY(!patchEnabled);
        QCOMPARE(out.version, QString("2.0"));
        QCOMPARE(out.readme, QString("readme.txt"));
        QCOMPARE(out.uninstall, true);
        QCOMPARE(out.isPatch, true);
        QCOMPARE(out.installPath, in.installPath);
        QCOMPARE(out.projectId, in.projectId);
        QCOMPARE(out.companyName, in.companyName);
        QVERIFY(rec.messages.isEmpty());
    }

    void projectDialogRefusesABlankProductName() {
        TEditorsFixture f;
        TRecorder rec;
        Editors::SetDialogResponder([](QDialog& d) {
            child<QLineEdit>(d, "EditProductName")->setText("   ");
            return true;
        });
        Editors::TProjectProperties values;
        values.productName = "Rocket";
        // A refused dialog leaves the caller's values untouched; productName is still "Rocket"
        // rather than the blanks typed.
        QVERIFY(!Editors::EditProject(nullptr, f.data, {}, values));
        QCOMPARE(rec.messages, QStringList{"产品名称不能为空"});
        QCOMPARE(values.productName, QString("Rocket"));
    }

    void projectNumberMenu() {
        TEditorsFixture f;
        TfmProject dialog(f.data);
        dialog.show();
        // The dialog must be exposed so the focus change in the last check takes effect.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = child<QLineEdit>(dialog, "edProjectID");
        auto* menu = child<QMenu>(dialog, "PopupMenu1");
        QCOMPARE(menu->actions().at(0)->objectName(), QString("miNew"));
        QCOMPARE(menu->actions().at(0)->text(), QString("新建"));
        QCOMPARE(menu->actions().at(1)->text(), QString("修改"));

        // New fills the ID box with an upper-case braced GUID, and a second New gives a different
        // one.
        menu->actions().at(0)->trigger();
        static const QRegularExpression guid(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        QVERIFY2(guid.match(edit->text()).hasMatch(), qPrintable(edit->text()));
        const QString first = edit->text();
        menu->actions().at(0)->trigger();
        QVERIFY(edit->text() != first);

        QVERIFY(edit->isReadOnly());
        // Modify makes the box writable until Return is pressed or focus leaves it.
        menu->actions().at(1)->trigger();
        QVERIFY(!edit->isReadOnly());
        QTest::keyClicks(edit, "X");
        QVERIFY(edit->text().endsWith('X'));
        // Enter ends the edit without closing the dialog.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(edit->isReadOnly());
        QVERIFY(dialog.isVisible());
        // Leaving the field also ends it.
        menu->actions().at(1)->trigger();
        QVERIFY(!edit->isReadOnly());
        child<QLineEdit>(dialog, "EditCompany")->setFocus();
        // The focus change is handled through the event loop, so the check waits with QTRY_VERIFY.
        QTRY_VERIFY(edit->isReadOnly());
    }

    void projectIcon() {
        TEditorsFixture f;
        TRecorder rec;
        QTemporaryDir dir;
        QFile out(dir.filePath("rocket.exe"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(executableWithIcons(2));
        out.close();
        // Points the fixture's app file row at the built executable so the picker can read its two
        // icon groups.
        f.setFileName(f.appExe, out.fileName());

        TfmProject dialog(f.data);
        Editors::TProjectProperties v;
        v.productName = "Rocket";
        dialog.SetProperties(v);
        auto* img = child<QLabel>(dialog, "ImgIcon");
        const QImage before = img->pixmap().toImage();

        // Choosing icon 1 of the program.
        bool defaultTicked = false;
        // First opening: the picker starts with the default icon ticked, in package 1. The
        // responder chooses icon 1 of the app file and unticks the default.
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& picker = dynamic_cast<TfmIconPicker&>(d);
            defaultTicked = picker.UseDefault();
            RCOMPARE(picker.FrameIconPicker()->PackageId(), 1);
            picker.FrameIconPicker()->SetTarget(f.appExe);
            picker.SetUseDefault(false);
            picker.FrameIconPicker()->SetIconIndex(1);
            return true;
        });
        child<QPushButton>(dialog, "RzBitBtn3")->click();
        QVERIFY(defaultTicked);
        QCOMPARE(dialog.IconTarget(), f.appExe);
        QCOMPARE(dialog.IconIndex(), 1);
        const QImage chosen = img->pixmap().toImage();
        QVERIFY(chosen != before);
        // Icon 1 was built from 0xFF2040C1, so the preview's middle pixel is expected to have red
        // 0x20, green 0x40 and blue 0xC1.
        QCOMPARE(chosen.pixelColor(16, 16).rgb(), QColor(0x20, 0x40, 0xC1).rgb());

        // Ticking the default icon stores index -1; the next opening shows the box ticked.
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& picker = dynamic_cast<TfmIconPicker&>(d);
            defaultTicked = picker.UseDefault();
            // The picker reopens on the stored target and index.
            RCOMPARE(picker.FrameIconPicker()->GetTarget(), f.appExe);
            RCOMPARE(picker.FrameIconPicker()->GetIconIndex(), 1);
            picker.SetUseDefault(true);
            return true;
        });
        child<QPushButton>(dialog, "RzBitBtn3")->click();
        // defaultTicked holds the box's state on opening, which was still unticked because index 1
        // had been chosen.
        QVERIFY(!defaultTicked);
        QCOMPARE(dialog.IconIndex(), -1);
        // The third opening only reads the box and cancels. The dialog keeps index -1 and the app
        // file as icon target in Properties().
        Editors::SetDialogResponder([&](QDialog& d) {
            defaultTicked = dynamic_cast<TfmIconPicker&>(d).UseDefault();
            return false;
        });
        child<QPushButton>(dialog, "RzBitBtn3")->click();
        QVERIFY(defaultTicked);
        QCOMPARE(dialog.IconIndex(), -1);
        QCOMPARE(dialog.Properties().iconIndex, -1);
        QCOMPARE(dialog.Properties().iconTarget, f.appExe);
    }

    // --- Shortcut -----------------------------------------------------------------------
    void shortcutNameFollowsTheTarget_data() {
        // Choosing a target renames the shortcut. The uninstall macro gives its own text followed
        // by "Demo". Any other target gives the same prefix followed by the target text, and a
        // folder is shown in brackets.
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::newRow("uninstaller") << "其他"
                                     << "<UNINSTALL>"
                                     << "卸载 Demo";
        QTest::newRow("macro") << "其他"
                               << "<SETUP_SOURCE>"
                               << "快捷方式 <SETUP_SOURCE>";
        QTest::newRow("file") << "应用程序文件夹"
                              << "app.EXE"
                              << "快捷方式 app.EXE";
        QTest::newRow("folder") << "应用程序文件夹"
                                << "[bin]"
                                << "快捷方式 [bin]";
    }

    void shortcutNameFollowsTheTarget() {
        QFETCH(QString, position);
        QFETCH(QString, target);
        QFETCH(QString, name);
        TEditorsFixture f;
        TfmShortCut dialog(f.data);
        dialog.SetPackageId(1);
        dialog.FrameFilePicker()->SetAllowFolders(true);
        // The name stays "old" after the position is chosen; only choosing a target renames it.
        dialog.FrameFilePicker()->SetTarget(-1);
        dialog.SetIconFileId(f.appExe);
        dialog.SetIconIndex(0);
        dialog.SetShortcutName("old");
        TFrameFilePicker* picker = dialog.FrameFilePicker();
        // findItems returns an empty list when the text is not in the tree, and value(0) then
        // yields nullptr rather than reading past the end.
        picker->ChoosePosition(picker->PositionTree()
                                   ->findItems(position, Qt::MatchExactly | Qt::MatchRecursive)
                                   .value(0));
        QCOMPARE(dialog.ShortcutName(), QString("old"));
        picker->ChooseTarget(items(picker->ComboTarget()).indexOf(target));
        QCOMPARE(dialog.ShortcutName(), name);
        // A new target resets the icon to the default one.
        QCOMPARE(dialog.IconIndex(), -1);
    }

    // Target -2 makes the target box free text, and the name follows what is typed.
    void shortcutTypedTarget() {
        TEditorsFixture f;
        TfmShortCut dialog(f.data);
        dialog.SetPackageId(1);
        dialog.FrameFilePicker()->SetTarget(-2);
        QTest::keyClicks(dialog.FrameFilePicker()->ComboTarget()->lineEdit(), "http://a.b");
        QCOMPARE(dialog.ShortcutName(), QString("快捷方式 http://a.b"));
    }

    void shortcutPreview() {
        TEditorsFixture f;
        TfmShortCut dialog(f.data);
        dialog.SetPackageId(1);
        dialog.FrameFilePicker()->SetAllowFolders(true);
        // A folder target with the default icon shows image 0 of the dialog's list.
        dialog.FrameFilePicker()->SetTarget(f.bin);
        dialog.SetIconIndex(-1);
        QVERIFY(!dialog.Preview().isNull());
        QCOMPARE(dialog.Preview().toImage(), dialog.ImageList().at(0).pixmap(32, 32).toImage());
        // A text target shows nothing.
        dialog.FrameFilePicker()->SetTarget(-2);
        dialog.SetIconIndex(-1);
        QVERIFY(dialog.Preview().isNull());
        // A file target shows its type's icon.
        dialog.FrameFilePicker()->SetTarget(f.readme);
        dialog.SetIconIndex(-1);
        QVERIFY(!dialog.Preview().isNull());
    }

    void shortcutThroughTheFacade() {
        TEditorsFixture f;
        TRecorder rec;
        Editors::TShortcutProperties v;
        v.packageId = 1;
        // With targetId -2, url is the typed target text shown in the target box.
        v.targetId = -2;
        v.url = "<INSTALL>\\help.chm";
        v.name = "Help";
        v.params = "/x";
        QString shownTarget, shownName, shownParams;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmShortCut&>(d);
            shownTarget = dialog.FrameFilePicker()->TargetText();
            shownName = child<QLineEdit>(d, "edName")->text();
            shownParams = child<QLineEdit>(d, "edParams")->text();
            RCOMPARE(d.windowTitle(), QString("快捷方式"));
            // Blanks are trimmed from the name and parameters that come back: "Help 2" and "/y".
            child<QLineEdit>(d, "edParams")->setText(" /y ");
            child<QLineEdit>(d, "edName")->setText(" Help 2 ");
            return true;
        });
        QVERIFY(Editors::EditShortCut(nullptr, f.data, v));
        QCOMPARE(shownTarget, QString("<INSTALL>\\help.chm"));
        QCOMPARE(shownName, QString("Help"));
        QCOMPARE(shownParams, QString("/x"));
        QCOMPARE(v.targetId, -2);
        QCOMPARE(v.url, QString("<INSTALL>\\help.chm"));
        QCOMPARE(v.name, QString("Help 2"));
        QCOMPARE(v.params, QString("/y"));

        // A file target: the url is the target box text.
        v.targetId = f.appExe;
        // On OK, url is replaced by the target box text, so this value does not reach the result.
        v.url = "ignored";
        Editors::SetDialogResponder([&](QDialog& d) {
            shownTarget = dynamic_cast<TfmShortCut&>(d).FrameFilePicker()->TargetText();
            return true;
        });
        QVERIFY(Editors::EditShortCut(nullptr, f.data, v));
        QCOMPARE(shownTarget, QString("app.EXE"));
        QCOMPARE(v.targetId, f.appExe);
        QCOMPARE(v.url, QString("app.EXE"));
        QVERIFY(rec.messages.isEmpty());
    }

    void shortcutRefusesABlankName() {
        TEditorsFixture f;
        TRecorder rec;
        Editors::TShortcutProperties v;
        Editors::SetDialogResponder([](QDialog& d) {
            child<QLineEdit>(d, "edName")->setText("  ");
            return true;
        });
        // A default TShortcutProperties with a blank typed name is refused with the empty-name
        // message.
        QVERIFY(!Editors::EditShortCut(nullptr, f.data, v));
        QCOMPARE(rec.messages, QStringList{"名称不能为空"});
    }

    // --- Command ------------------------------------------------------------------------
    void commandDialog() {
        TEditorsFixture f;
        TRecorder rec;
        Editors::TCommandProperties v;
        v.packageId = 1;
        v.targetId = f.appExe;
        v.action = 3;
        v.params = "/s";
        v.hidden = true;
        QStringList actions;
        QString title;
        bool foldersOffered = true;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmCommand&>(d);
            title = d.windowTitle();
            actions = items(child<QComboBox>(d, "ComboType"));
            RCOMPARE(dialog.Action(), 3);
            RCOMPARE(dialog.Params(), QString("/s"));
            RCHECK(dialog.Hidden());
            RCHECK(dialog.FrameFilePicker()->ShowOther());
            // Folders are not offered as command targets, though the fixture has the [bin] folder.
            foldersOffered = items(dialog.FrameFilePicker()->ComboTarget()).contains("[bin]");
            // The action combo is not editable and lists exactly the data's file action types,
            // five of them.
            RCHECK(!child<QComboBox>(d, "ComboType")->isEditable());
            child<QComboBox>(d, "ComboType")->setCurrentIndex(1);
            child<QLineEdit>(d, "edParams")->clear();
            child<QCheckBox>(d, "CheckBoxHidden")->setChecked(false);
            return true;
        });
        QVERIFY(Editors::EditCommand(nullptr, f.data, v));
        QCOMPARE(title, QString("操作"));
        QCOMPARE(actions, f.data.NamedLists().fileActionTypes());
        QCOMPARE(actions.size(), 5);
        QVERIFY(!foldersOffered);
        // No parameters and no check needed.
        QVERIFY(rec.messages.isEmpty());
        QCOMPARE(v.action, 1);
        QCOMPARE(v.params, QString());
        QCOMPARE(v.hidden, false);
        QCOMPARE(v.targetId, f.appExe);
        // url is filled from the target's text in the target box, "app.EXE".
        QCOMPARE(v.url, QString("app.EXE"));
    }

    // --- Look ---------------------------------------------------------------------------
    void translatedDialogKeepsTheCallersCaption() {
        // Loads a dictionary of [Key]=value header lines and Class.Control=text lines that
        // translates TfmFolder's caption, its label and its OK button. With a default UI master
        // set, the label and button come out translated, but the caption passed by the caller is
        // kept.
        TEditorsFixture f;
        TRecorder rec;
        QTemporaryDir dir;
        QFile lang(dir.filePath("Test.txt"));
        QVERIFY(lang.open(QIODevice::WriteOnly));
        lang.write("\xEF\xBB\xBF[DisplayName]=Test\r\n[FontName]=Sans\r\n[FontCharset]=0\r\n"
                   "[FontSize]=9\r\n[LanguageID]=1033\r\nTfmFolder=Folder properties\r\n"
                   "TfmFolder.LabelName=Name\r\nTfmFolder.btnOk=OK\r\n");
        lang.close();
        f.data.LoadDictionary(lang.fileName());
        TUIMaster master;
        master.setSetupData(&f.data);
        TUIMaster::setDefaultMaster(&master);

        locateForEdit(f.data.Folders(), f.bin);
        QString title, label, ok;
        Editors::SetDialogResponder([&](QDialog& d) {
            title = d.windowTitle();
            label = child<QLabel>(d, "LabelName")->text();
            ok = child<QPushButton>(d, "btnOk")->text();
            return false;
        });
        QVERIFY(!Editors::EditFolder(nullptr, f.data, "bin 属性"));
        // Reset before master leaves scope and before the checks, so a failing QCOMPARE cannot
        // return with the default master still pointing at the stack object.
        TUIMaster::setDefaultMaster(nullptr);
        f.data.Folders()->cancel();
        QCOMPARE(title, QString("bin 属性"));
        QCOMPARE(label, QString("Name"));
        QCOMPARE(ok, QString("OK"));
    }
};

QTEST_MAIN(TstEditorDialogs)
#include "tst_editordialogs.moc"
