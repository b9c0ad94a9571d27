// The setup icon settings and their icon picker: the default/custom choice per section, what OK
// stores, the picker's list and its refusals.

#include "buildfixture.h"
#include "project/tablefields.h"
#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmsetupicon.h"
#include "shell/fmsetupiconpicker.h"
#include "shell/guimodule.h"
#include "shell/messages.h"

#include "editors/dialogrunner.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Qt Test suite for the setup icon dialog (TfmSetupIcon) and its picker (TfmSetupIconPicker).
// init() gives each test function a fresh temporary folder, program folder and module, and
// cleanup() undoes them in reverse order.
class TestSetupIcon : public QObject {
    Q_OBJECT

private:
    // Per-test temporary folder holding the program folder, the runtime image and the icon files.
    // It is reset last in cleanup(), after the module whose program folder lies inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    // Texts of every Critical message box raised during the current test, gathered by the
    // responder installed in init(). Tests compare it to a one-item list to expect exactly one
    // error, or check that it is empty.
    QStringList m_errors;

    TSetupData& data() { return m_module->SetupData(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Returns the written path, or an empty string when the write fails, so callers can QVERIFY on
    // emptiness.
    QString writeIcon(const QString& name, const QByteArray& bytes) {
        const QString file = path(name);
        return BuildFixture::writeFile(file, bytes) ? file : QString();
    }
    // The first icon holds two images, 32 and 16 pixels, and the second holds one 32-pixel image.
    // Both return the same bytes on every call, so QCOMPARE against a fresh call checks byte
    // equality.
    static QByteArray blueIcon() { return BuildFixture::iconFile({32, 16}, 0xFF0000FF); }
    static QByteArray greenIcon() { return BuildFixture::iconFile({32}, 0xFF00FF00); }

private slots:
    // The order matters: the folder exists before the module is built on it, and settings are
    // loaded before NewProject resets the setup data that the rows below fill.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString program = path(QStringLiteral("program"));
        QVERIFY(ShellFixture::makeProgramFolder(program));
        m_module = std::make_unique<TGuiModule>(program);
        m_module->LoadSettings();
        data().NewProject();
        // The project's setup runtime.
        const QString runtime =
            writeIcon(QStringLiteral("Setup.exe"), BuildFixture::runtimeImage());
        QVERIFY(!runtime.isEmpty());
        // Adds one setup row with Id 0, whose SetupFile is the runtime image written above. Its
        // class name matches the one passed to SetSetupClassName.
        TMemTable* setups = data().Setups();
        setups->append();
        setups->setValue(TableField::Id, 0);
        setups->setValue(TableField::SetupFile, runtime);
        setups->setValue(TableField::ClassName, QStringLiteral("Test.Setup"));
        setups->post();
        data().SetSetupClassName(QStringLiteral("Test.Setup"));
        // Clears the flag so that tests reading Modified() see only what the dialog itself
        // changed.
        data().SetModified(false);
        m_errors.clear();
        // Answers every message box with Ok so no modal box blocks the run, and records only the
        // Critical ones.
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                if (icon == QMessageBox::Critical)
                    m_errors << text;
                return QMessageBox::Ok;
            });
    }
    // The responders are cleared before the module is destroyed, so no lambda capturing this
    // test's members or locals outlives them.
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        Editors::SetDialogResponder({});
        m_module.reset();
        m_dir.reset();
    }

    // The four rows cover every combination of an empty or a set setup icon and uninstall icon.
    void defaultIsCheckedExactlyWhenTheIconIsEmpty_data() {
        QTest::addColumn<bool>("setupSet");
        QTest::addColumn<bool>("uninstallSet");
        QTest::newRow("none") << false << false;
        QTest::newRow("setup icon") << true << false;
        QTest::newRow("uninstall icon") << false << true;
        QTest::newRow("both") << true << true;
    }
    // The default radio must be checked exactly when the stored icon is empty, and the preview
    // must be null then. When an icon is set, the preview is 32x32 even though the first icon also
    // holds a 16-pixel image.
    void defaultIsCheckedExactlyWhenTheIconIsEmpty() {
        QFETCH(bool, setupSet);
        QFETCH(bool, uninstallSet);
        data().SetSetupIcon(setupSet ? blueIcon() : QByteArray());
        data().SetUninstallIcon(uninstallSet ? greenIcon() : QByteArray());
        TfmSetupIcon dialog(data());
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("安装程序图标设置"));
        const auto check = [](TfmSetupIcon::Section& s, bool set) {
            QCOMPARE(s.rbDefault->isChecked(), !set);
            QCOMPARE(s.rbCustom->isChecked(), set);
            const QPixmap preview = s.preview->pixmap();
            QCOMPARE(preview.isNull(), !set);
            if (set)
                QCOMPARE(preview.size(), QSize(32, 32));
        };
        check(dialog.SetupSection(), setupSet);
        check(dialog.UninstallSection(), uninstallSet);
    }

    void okStoresBothSections_data() {
        QTest::addColumn<bool>("setupDefault");
        QTest::addColumn<bool>("uninstallDefault");
        QTest::newRow("both default") << true << true;
        QTest::newRow("setup custom") << false << true;
        QTest::newRow("uninstall custom") << true << false;
        QTest::newRow("both custom") << false << false;
    }
    // The setup section starts from the stored icon, and the uninstall section gets its icon from
    // SetIcon. The radios are then set per row. ApplyValues must store an empty array for a
    // default section and that section's icon for a custom one. In the "both default" row the
    // setup icon goes from set to empty, so Modified() is true in every row.
    void okStoresBothSections() {
        QFETCH(bool, setupDefault);
        QFETCH(bool, uninstallDefault);
        data().SetSetupIcon(blueIcon());
        // Reset after storing the icon, so the final Modified() reflects ApplyValues alone.
        data().SetModified(false);
        TfmSetupIcon dialog(data());
        // SetIcon also switches the section to custom, which the next line checks.
        dialog.SetIcon(dialog.UninstallSection(), greenIcon());
        QVERIFY(dialog.UninstallSection().rbCustom->isChecked());
        (setupDefault ? dialog.SetupSection().rbDefault : dialog.SetupSection().rbCustom)
            ->setChecked(true);
        (uninstallDefault ? dialog.UninstallSection().rbDefault
                          : dialog.UninstallSection().rbCustom)
            ->setChecked(true);
        dialog.ApplyValues();
        QCOMPARE(data().SetupIcon(), setupDefault ? QByteArray() : blueIcon());
        QCOMPARE(data().UninstallIcon(), uninstallDefault ? QByteArray() : greenIcon());
        QVERIFY(data().Modified());
    }

    // The dialog is built while the setup icon is empty, and the stored icon is set afterwards.
    // Custom with an empty section icon then stores an empty array, which shows that ApplyValues
    // writes the section's own icon and not whatever data holds.
    void customWithoutAnIconClears() {
        TfmSetupIcon dialog(data());
        dialog.SetupSection().rbCustom->setChecked(true);
        data().SetSetupIcon(blueIcon());
        dialog.ApplyValues();
        QVERIFY(data().SetupIcon().isEmpty());
    }

    void browsePutsThePickedIconInItsSection() {
        const QString ico = writeIcon(QStringLiteral("blue.ico"), blueIcon());
        TfmSetupIcon dialog(data());
        // Stands in for running the picker modally: the responder loads the file, selects the
        // first row and returns true, which counts as accepted. The static_cast holds only if
        // Browse opens a TfmSetupIconPicker.
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& picker = static_cast<TfmSetupIconPicker&>(d);
            picker.LoadFile(ico);
            picker.lvIcons()->setCurrentRow(0);
            return true;
        });
        dialog.UninstallSection().btnBrowse->click();
        QVERIFY(m_errors.isEmpty());
        // A one-group icon file comes back as its own bytes, so the section icon equals the file
        // content exactly.
        QCOMPARE(dialog.UninstallSection().icon, blueIcon());
        QVERIFY(dialog.UninstallSection().rbCustom->isChecked());
        QVERIFY(!dialog.UninstallSection().preview->pixmap().isNull());
        // Browsing in one section leaves the other section's radio untouched.
        QVERIFY(dialog.SetupSection().rbDefault->isChecked());

        // A picker that is cancelled changes nothing.
        Editors::SetDialogResponder([](QDialog&) { return false; });
        dialog.SetupSection().btnBrowse->click();
        QVERIFY(dialog.SetupSection().rbDefault->isChecked());
        QVERIFY(dialog.SetupSection().icon.isEmpty());
    }

    // The expected list has one "Icon <n>" item per icon group: one for an icon file, two for the
    // runtime image and none for bytes that are not an icon.
    void pickerListsOneItemPerIcon_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("icon file")
            << QStringLiteral("a.ico") << blueIcon() << QStringList{QStringLiteral("Icon 0")};
        QTest::newRow("executable")
            << QStringLiteral("b.exe") << BuildFixture::runtimeImage()
            << QStringList{QStringLiteral("Icon 0"), QStringLiteral("Icon 1")};
        QTest::newRow("unreadable")
            << QStringLiteral("c.ico") << QByteArray("not an icon") << QStringList();
    }
    void pickerListsOneItemPerIcon() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, items);
        const QString file = writeIcon(name, bytes);
        // The file dialog responder answers only Open requests with the prepared file; any other
        // kind gets an empty string.
        FileDialogs::SetResponder([&](FileDialogs::Kind kind, const QString&) {
            return kind == FileDialogs::Kind::Open ? file : QString();
        });
        TfmSetupIconPicker picker(data());
        QCOMPARE(picker.windowTitle(), QString::fromUtf8("选择图标"));
        // The file name can only come from Browse, because the edit is read-only.
        QVERIFY(picker.edFileName()->isReadOnly());
        picker.btnBrowse()->click();
        QCOMPARE(picker.edFileName()->text(), file);
        QStringList texts;
        // Collects every item's text and requires each item to carry a non-null icon, not just a
        // label.
        for (int i = 0; i < picker.lvIcons()->count(); ++i) {
            texts << picker.lvIcons()->item(i)->text();
            QVERIFY(!picker.lvIcons()->item(i)->icon().isNull());
        }
        QCOMPARE(texts, items);
    }

    // Each row gives a file, the row to select (-1 for none), optional bytes that overwrite the
    // file after it is listed, and the single expected error text. An empty error means OK must
    // accept.
    void pickerChecksTheChoice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("replacement"); // written over the file before OK
        QTest::addColumn<QString>("error");
        const QByteArray none;
        QTest::newRow("nothing selected") << QStringLiteral("a.ico") << blueIcon() << -1 << none
                                          << QString::fromUtf8("请先选择一个图标");
        // A file whose only image is 24 pixels is listed, but OK refuses it with the format
        // message.
        QTest::newRow("no image fits the runtime")
            << QStringLiteral("b.ico") << BuildFixture::iconFile({24}, 0xFF00FF00) << 0 << none
            << QString::fromUtf8("选择的图标内没有合适的格式\r\n图标必须包含48X40,32X32,24X24,"
                                 "16X16,256色的图像");
        // The file is overwritten after the list was loaded, so OK must read the file again rather
        // than reuse what it listed.
        QTest::newRow("file unreadable at OK")
            << QStringLiteral("c.ico") << blueIcon() << 0 << QByteArray("garbage")
            << QString::fromUtf8("图标文件可能被压缩，读取失败");
        QTest::newRow("fits") << QStringLiteral("d.ico") << blueIcon() << 0 << none << QString();
        QTest::newRow("second group of an executable")
            << QStringLiteral("e.exe") << BuildFixture::runtimeImage() << 1 << none << QString();
    }
    void pickerChecksTheChoice() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, row);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, error);
        const QString file = writeIcon(name, bytes);
        TfmSetupIconPicker picker(data());
        // The picker is shown so that isVisible() afterwards tells whether OK closed it.
        picker.show();
        picker.LoadFile(file);
        if (row >= 0)
            picker.lvIcons()->setCurrentRow(row);
        if (!replacement.isEmpty())
            QVERIFY(BuildFixture::writeFile(file, replacement));
        picker.btnOK()->click();
        // On refusal, exactly one critical message appears, the picker stays open and Icon() stays
        // empty.
        if (!error.isEmpty()) {
            QCOMPARE(m_errors, QStringList{error});
            QVERIFY(picker.isVisible());
            QVERIFY(picker.Icon().isEmpty());
            return;
        }
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // The chosen group as an icon file: for an icon file its own bytes; for the
        // executable's second group its two images.
        if (name.endsWith(QStringLiteral(".ico"))) {
            QCOMPARE(picker.Icon(), bytes);
        } else {
            // Uses the standard icon file layout: a 6-byte header, one 16-byte directory entry per
            // image, then the images. With two images that is 6 + 32 bytes plus the 32- and
            // 16-pixel DIBs. The header's little-endian image count at offset 4 must be 2.
            QCOMPARE(picker.Icon().size(),
                     6 + 2 * 16 + TestPe::dib32(32, 0).size() + TestPe::dib32(16, 0).size());
            QCOMPARE(picker.Icon().mid(4, 2), QByteArray("\x02\x00", 2));
        }
    }
};

// QTEST_MAIN creates a full application object, which the widgets under test need.
QTEST_MAIN(TestSetupIcon)
#include "tst_setupicon.moc"
