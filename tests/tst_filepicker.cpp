// The target picker, the icon picker frame and the icon dialog on a small project.
#include "editorsfixture.h"
#include "testpe.h"

#include "editors/editors.h"
#include "editors/fmiconpicker.h"
#include "editors/frameiconpicker.h"
#include "editors/iconcombobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Captions of the combo entries in index order, so a whole list can be compared at once and an
// entry's index found with indexOf.
QStringList items(const QComboBox* combo) {
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// Position tree as indented captions, depth first.
QStringList positions(QTreeWidget* tree) {
    QStringList result;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Depth is the number of ancestors, two spaces per level. For example, lib sits below bin,
        // the application folder and the heading, so its depth is 3 and it gets six spaces.
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        result << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return result;
}

// Searches all levels for an exact caption. QList::value returns nullptr when nothing matches, so
// a missing caption reaches ChoosePosition as null.
QTreeWidgetItem* findPosition(TFrameFilePicker& picker, const QString& caption) {
    const auto found =
        picker.PositionTree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// An executable with `groups` icon groups (one 16-pixel image each).
QByteArray executableWithIcons(int groups) {
    // Icon and group ids both start at 1, and group i+1 points at icon i+1. Adding i to the pixel
    // value keeps the images distinct.
    TestPe::Builder b;
    for (int i = 0; i < groups; ++i) {
        b.icons.append({quint16(i + 1), TestPe::dib32(16, 0xFF00FF00u + quint32(i))});
        b.groups.append({QString(), quint16(i + 1), {{16, 16, 0, 32, quint16(i + 1)}}});
    }
    return b.build();
}

} // namespace

class TstFilePicker : public QObject {
    Q_OBJECT

private:
    // Shared configuration: setup data, package 1, whether the other-locations entry is shown,
    // whether folders may be chosen, and the extension filter. Every test calls it before
    // SetTarget.
    void setUp(TFrameFilePicker& picker, TEditorsFixture& f, bool showOther, bool allowFolders,
               const QString& extensions = {}) {
        picker.SetSetupData(&f.data);
        picker.SetPackageId(1);
        picker.SetShowOther(showOther);
        picker.SetAllowFolders(allowFolders);
        picker.SetExtensions(extensions);
    }

private slots:
    // With showOther true, the tree has the files heading with the package's folder tree below it
    // and the other entry last. Target -1 selects the heading.
    void positionsShowThePackagesFolderTree() {
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, true, false);
        picker.SetTarget(-1);
        QCOMPARE(
            positions(picker.PositionTree()),
            (QStringList{"文件", "  应用程序文件夹", "    bin", "      lib", "    empty", "其他"}));
        // The heading reports pkFiles and the other entry reports pkNone.
        QCOMPARE(TFrameFilePicker::kindOf(picker.PositionTree()->topLevelItem(0)),
                 TFrameFilePicker::pkFiles);
        QCOMPARE(TFrameFilePicker::kindOf(picker.PositionTree()->topLevelItem(1)),
                 TFrameFilePicker::pkNone);
        QCOMPARE(picker.ComboPosition()->currentText(), QString("文件"));
    }

    // Package 77 is not in the fixture, so the tree stays empty and even a valid file id reads
    // back as -1.
    void missingPackageGivesNoPositions() {
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, true, true);
        picker.SetPackageId(77);
        picker.SetTarget(f.appExe);
        QCOMPARE(picker.PositionTree()->topLevelItemCount(), 0);
        QCOMPARE(picker.GetTarget(), -1);
    }

    // Each row sets a target id, then checks the chosen position, the displayed target text, the
    // id read back, and whether the target combo accepts typed text. A target with no place in the
    // tree falls back to the files heading with id -1.
    void setTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("showOther");
        QTest::addColumn<bool>("allowFolders");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("targetText");
        QTest::addColumn<QString>("expected"); // "id of <name>", "-1" or "-2"
        QTest::addColumn<bool>("editable");

        QTest::newRow("none") << "-1" << true << true << "文件"
                              << ""
                              << "-1" << false;
        QTest::newRow("text target") << "-2" << true << false << "其他"
                                     << ""
                                     << "-2" << true;
        // Without the other entry, -2 has nowhere to go and becomes -1 on the heading.
        QTest::newRow("text target without other entry") << "-2" << false << false << "文件"
                                                         << ""
                                                         << "-1" << false;
        QTest::newRow("file") << "appExe" << true << false << "应用程序文件夹"
                              << "app.EXE"
                              << "appExe" << false;
        QTest::newRow("file in a subfolder") << "libDll" << false << false << "bin"
                                             << "lib.dll"
                                             << "libDll" << false;
        // A folder target shows in brackets, and only when folders are allowed. Without that, the
        // same folder id falls back to -1.
        QTest::newRow("subfolder with folders allowed") << "bin" << true << true << "应用程序文件夹"
                                                        << "[bin]"
                                                        << "bin" << false;
        QTest::newRow("subfolder without folders allowed")
            << "bin" << true << false << "应用程序文件夹"
            << ""
            << "-1" << false;
        // A top-level folder id finds no position and falls back exactly like an unknown id.
        QTest::newRow("top-level folder has no position") << "install" << true << true << "文件"
                                                          << ""
                                                          << "-1" << false;
        QTest::newRow("file of another package") << "otherExe" << true << true << "文件"
                                                 << ""
                                                 << "-1" << false;
        QTest::newRow("no such row") << "9999" << true << true << "文件"
                                     << ""
                                     << "-1" << false;
    }

    void setTarget() {
        QFETCH(QString, target);
        QFETCH(bool, showOther);
        QFETCH(bool, allowFolders);
        QFETCH(QString, position);
        QFETCH(QString, targetText);
        QFETCH(QString, expected);
        QFETCH(bool, editable);

        TEditorsFixture f;
        const QHash<QString, int> ids{{"appExe", f.appExe},
                                      {"libDll", f.libDll},
                                      {"bin", f.bin},
                                      {"install", f.install},
                                      {"otherExe", f.otherExe}};
        // Names map to fixture ids and any other string is parsed as a number, so "-1" gives -1
        // and "9999" gives 9999.
        const auto idOf = [&](const QString& s) { return ids.value(s, s.toInt()); };

        TFrameFilePicker picker;
        setUp(picker, f, showOther, allowFolders);
        // The spy starts before SetTarget, so any emission caused by it would be counted.
        QSignalSpy changed(&picker, &TFrameFilePicker::TargetChanged);
        picker.SetTarget(idOf(target));
        QCOMPARE(picker.ComboPosition()->currentText(), position);
        QCOMPARE(picker.CurrentPosition()->text(0), position);
        QCOMPARE(picker.TargetText(), targetText);
        QCOMPARE(picker.GetTarget(), idOf(expected));
        QCOMPARE(picker.ComboTarget()->isEditable(), editable);
        // Setting the target is not a change by the user.
        QCOMPARE(changed.count(), 0);
    }

    void otherLocationsList() {
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, true, false);
        picker.SetTarget(-2);
        const QStringList list = items(picker.ComboTarget());
        // The list has 21 fixed entries, from index 0 to index 20, with <CUSTOM> left out. None of
        // them is selected after SetTarget(-2).
        QCOMPARE(list.size(), 21);
        QCOMPARE(list.first(), QString("<UNINSTALL>"));
        QCOMPARE(list.at(1), QString("<INSTALL>"));
        QCOMPARE(list.at(19), QString("<TEMP>"));
        QCOMPARE(list.last(), QString("<SETUP_SOURCE>"));
        QVERIFY(!list.contains("<CUSTOM>"));
        QVERIFY(picker.ComboTarget()->currentText().isEmpty());

        // Typed text is the target text, and the id stays -2.
        picker.SetTargetText("<INSTALL>\\bin\\tool.exe");
        QCOMPARE(picker.TargetText(), QString("<INSTALL>\\bin\\tool.exe"));
        QCOMPARE(picker.GetTarget(), -2);
    }

    void targetsOfAFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("allowFolders");
        QTest::addColumn<QString>("extensions");
        QTest::addColumn<QStringList>("expected");
        // Files are listed in table order (by source path).
        QTest::newRow("all files")
            << "应用程序文件夹" << false << "" << QStringList{"app.EXE", "noext", "readme.txt"};
        QTest::newRow("subfolders first")
            << "应用程序文件夹" << true << ""
            << QStringList{"[bin]", "[empty]", "app.EXE", "noext", "readme.txt"};
        // Extension matching ignores letter case and filters only files, so folders stay listed.
        // noext has no extension and drops out.
        QTest::newRow("extensions in any letter case")
            << "应用程序文件夹" << true << ".exe;.dll;.ico"
            << QStringList{"[bin]", "[empty]", "app.EXE"};
        QTest::newRow("txt only") << "应用程序文件夹" << false << ".TXT"
                                  << QStringList{"readme.txt"};
        QTest::newRow("subfolder") << "bin" << true << ".dll" << QStringList{"[lib]", "lib.dll"};
        QTest::newRow("empty folder") << "empty" << true << "" << QStringList{};
        // Choosing the heading lists no targets.
        QTest::newRow("files heading") << "文件" << true << "" << QStringList{};
    }

    void targetsOfAFolder() {
        QFETCH(QString, folder);
        QFETCH(bool, allowFolders);
        QFETCH(QString, extensions);
        QFETCH(QStringList, expected);
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, true, allowFolders, extensions);
        // Starting on the other entry, where the combo is editable, shows that choosing a folder
        // position turns editing off again.
        picker.SetTarget(-2);
        // Choosing a position fills the target list but selects no entry, so the current index is
        // -1 and the id is -1.
        picker.ChoosePosition(findPosition(picker, folder));
        QCOMPARE(items(picker.ComboTarget()), expected);
        QVERIFY(!picker.ComboTarget()->isEditable());
        QCOMPARE(picker.ComboTarget()->currentIndex(), -1);
        QCOMPARE(picker.GetTarget(), -1);
        // The filters of the tables are off again.
        QVERIFY(!f.data.Files()->filtered());
        QVERIFY(!f.data.Folders()->filtered());
    }

    void userChangesTheTarget() {
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, true, true);
        picker.SetTarget(-1);
        QSignalSpy changed(&picker, &TFrameFilePicker::TargetChanged);

        // ChoosePosition alone emits nothing; each ChooseTarget emits once.
        picker.ChoosePosition(findPosition(picker, "bin"));
        QCOMPARE(changed.count(), 0);
        picker.ChooseTarget(items(picker.ComboTarget()).indexOf("lib.dll"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(picker.GetTarget(), f.libDll);
        picker.ChooseTarget(items(picker.ComboTarget()).indexOf("[lib]"));
        QCOMPARE(picker.GetTarget(), f.lib);

        // Moving to the other entry sets the id to -2 and makes the combo editable. An editable
        // QComboBox has a line edit that keyClicks can type into.
        picker.ChoosePosition(findPosition(picker, "其他"));
        QCOMPARE(picker.GetTarget(), -2);
        QTest::keyClicks(picker.ComboTarget()->lineEdit(), "http://x");
        QCOMPARE(changed.count(), 2 + 8); // one for each typed character
        QCOMPARE(picker.TargetText(), QString("http://x"));
    }

    // With showOther false and folders allowed, the folder lib selects its parent bin as position.
    void positionComboShowsNestedEntries() {
        TEditorsFixture f;
        TFrameFilePicker picker;
        setUp(picker, f, false, true);
        picker.SetTarget(f.lib);
        QCOMPARE(picker.ComboPosition()->currentText(), QString("bin"));
        QCOMPARE(picker.PositionTree()->currentItem()->text(0), QString("bin"));
        // The drop-down keeps the whole tree reachable.
        QCOMPARE(picker.ComboPosition()->rootModelIndex(), QModelIndex());
    }

    // The fixture's app file is pointed at a generated executable with three icon groups. The icon
    // list therefore holds entries 0 to 2, one image each, with index 0 picked.
    void iconListOfTheTarget() {
        TEditorsFixture f;
        QTemporaryDir dir;
        const QString exe = dir.filePath("tool.exe");
        QFile out(exe);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(executableWithIcons(3));
        out.close();
        f.setFileName(f.appExe, exe);

        TFrameIconPicker picker;
        setUp(picker, f, false, false, ".exe;.dll;.ico");
        picker.SetTarget(f.appExe);
        QCOMPARE(picker.GetTarget(), f.appExe);
        QCOMPARE(items(picker.ComboIcon()), (QStringList{"0", "1", "2"}));
        QCOMPARE(picker.ImageList().size(), 3);
        QVERIFY(!picker.ImageList().at(0).isNull());
        QCOMPARE(picker.GetIconIndex(), 0);
        picker.SetIconIndex(2);
        QCOMPARE(picker.GetIconIndex(), 2);
        // Index 7 is past the last of the three icons, so the index reads -1.
        picker.SetIconIndex(7);
        QCOMPARE(picker.GetIconIndex(), -1);

        // A negative target leaves the list as it was.
        picker.ChoosePosition(findPosition(picker, "bin"));
        QCOMPARE(picker.GetTarget(), -1);
        QCOMPARE(picker.ComboIcon()->count(), 3);

        // A file without icons (missing on disk) empties the list.
        picker.ChooseTarget(items(picker.ComboTarget()).indexOf("lib.dll"));
        QCOMPARE(picker.GetTarget(), f.libDll);
        QCOMPARE(picker.ComboIcon()->count(), 0);
        QVERIFY(picker.ImageList().isEmpty());
        QCOMPARE(picker.GetIconIndex(), -1);
    }

    // OK is refused only when the file has no icons and the default icon is not used. In that case
    // the error display receives one message and the dialog stays open.
    void iconDialogOkChecks_data() {
        QTest::addColumn<bool>("withIcons");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("icon chosen") << true << false << true;
        QTest::newRow("default icon") << true << true << true;
        QTest::newRow("file without icons") << false << false << false;
        QTest::newRow("file without icons, default icon") << false << true << true;
    }

    void iconDialogOkChecks() {
        QFETCH(bool, withIcons);
        QFETCH(bool, useDefault);
        QFETCH(bool, accepted);
        TEditorsFixture f;
        QTemporaryDir dir;
        if (withIcons) {
            QFile out(dir.filePath("tool.exe"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(executableWithIcons(1));
            out.close();
            f.setFileName(f.appExe, out.fileName());
        }
        QStringList shown;
        // The lambda captures shown by reference, so it is cleared at the end of the test before
        // shown goes out of scope.
        TfmBasicDialog::setErrorDisplay([&](QWidget*, const QString& m) { shown << m; });

        TfmIconPicker dialog(f.data);
        QVERIFY(!dialog.FrameIconPicker()->ShowOther());
        QCOMPARE(dialog.FrameIconPicker()->Extensions(), QString(".exe;.dll;.ico"));
        dialog.FrameIconPicker()->SetPackageId(1);
        dialog.FrameIconPicker()->SetTarget(f.appExe);
        // Using the default disables the icon combo.
        dialog.SetUseDefault(useDefault);
        QCOMPARE(dialog.FrameIconPicker()->ComboIcon()->isEnabled(), !useDefault);
        dialog.show();
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(shown, accepted ? QStringList{} : QStringList{"请选择图标"});
        TfmBasicDialog::setErrorDisplay({});
    }

    // The responder replaces running the dialog. It receives the dialog, may change it, and its
    // return value counts as accept or cancel.
    void pickIconThroughTheFacade() {
        TEditorsFixture f;
        QTemporaryDir dir;
        QFile out(dir.filePath("tool.exe"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(executableWithIcons(2));
        out.close();
        f.setFileName(f.appExe, out.fileName());

        bool defaultWasTicked = false;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& picker = dynamic_cast<TfmIconPicker&>(d);
            // PickIcon is called with index -1, and the dialog opens with the default ticked.
            defaultWasTicked = picker.UseDefault();
            picker.SetUseDefault(false);
            picker.FrameIconPicker()->SetIconIndex(1);
            return true;
        });
        int fileId = f.appExe;
        int index = -1;
        QVERIFY(Editors::PickIcon(nullptr, f.data, 1, fileId, index));
        QVERIFY(defaultWasTicked);
        QCOMPARE(fileId, f.appExe);
        QCOMPARE(index, 1);

        Editors::SetDialogResponder([&](QDialog& d) {
            auto& picker = dynamic_cast<TfmIconPicker&>(d);
            defaultWasTicked = picker.UseDefault();
            picker.SetUseDefault(true);
            return true;
        });
        // index is now 1 from the first call, so the default starts unticked. Choosing the default
        // writes back -1.
        QVERIFY(Editors::PickIcon(nullptr, f.data, 1, fileId, index));
        QVERIFY(!defaultWasTicked);
        QCOMPARE(index, -1);

        // Cancel leaves the values alone.
        Editors::SetDialogResponder([](QDialog&) { return false; });
        index = 1;
        // A cancelled pick returns false and leaves fileId and index unchanged.
        QVERIFY(!Editors::PickIcon(nullptr, f.data, 1, fileId, index));
        QCOMPARE(index, 1);
        // Clearing the responder keeps its reference captures from outliving this test.
        Editors::SetDialogResponder({});
    }
};

QTEST_MAIN(TstFilePicker)
#include "tst_filepicker.moc"
