// The smart import dialog: the extension list, the OK check and the options it yields.
#include "project/dmmain.h"
#include "project/setupdata.h"

#include "editors/basicdialog.h"
#include "editors/editors.h"
#include "editors/fmsmartimport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// A missing control stops the whole run with its name, instead of a later null pointer access.
template <class T> T* child(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace

class TstSmartImport : public QObject {
    Q_OBJECT

private slots:
    void initialState() {
        TdmMain dm;
        // Each test builds its own TdmMain, so no setup data is shared between tests.
        TfmSmartImport dialog(dm.SetupData());
        QCOMPARE(dialog.windowTitle(), QString("智能导入"));
        QCOMPARE(child<QGroupBox>(dialog, "GroupBox1")->title(), QString("检索条件"));
        QVERIFY(dialog.IncludeSubFolders());
        QVERIFY(!dialog.IncludeList());
        QVERIFY(child<QRadioButton>(dialog, "RadioBtnExcludeFile")->isChecked());
        QVERIFY(!dialog.IntoNewFolder());
        QVERIFY(child<QRadioButton>(dialog, "rbtnIntoCurrentFolder")->isChecked());
        QVERIFY(child<QPushButton>(dialog, "BtnAdd")->isDefault());
        QVERIFY(dialog.Extensions().isEmpty());
    }

    void addExtension_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("list");
        // A typed extension is trimmed, given a leading dot and upper-cased; an empty or blank
        // entry adds nothing, and duplicates are kept.
        QTest::newRow("dot added, upper case") << QStringList{"txt"} << QStringList{".TXT"};
        QTest::newRow("blanks trimmed") << QStringList{"  .log "} << QStringList{".LOG"};
        QTest::newRow("empty adds nothing") << QStringList{""} << QStringList{};
        QTest::newRow("blanks add nothing") << QStringList{"   "} << QStringList{};
        QTest::newRow("same twice") << QStringList{"dll", ".DLL"} << QStringList{".DLL", ".DLL"};
        QTest::newRow("in order") << QStringList{"b", "a"} << QStringList{".B", ".A"};
    }

    void addExtension() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, list);
        TdmMain dm;
        TfmSmartImport dialog(dm.SetupData());
        // The dialog is shown so that Return can reach the default button.
        dialog.show();
        auto* edit = child<QLineEdit>(dialog, "EditFileExt");
        for (const QString& t : typed) {
            edit->setText(t);
            // Enter presses the default button "加入".
            QTest::keyClick(edit, Qt::Key_Return);
            // The edit field must be cleared only after something was added; blank input is not
            // checked here.
            if (!t.trimmed().isEmpty())
                QVERIFY(edit->text().isEmpty());
        }
        QCOMPARE(dialog.Extensions(), list);
        // Return adds the extension but must not close the dialog.
        QVERIFY(dialog.isVisible());
    }

    void deleteKeyRemovesTheSelectedEntries() {
        TdmMain dm;
        TfmSmartImport dialog(dm.SetupData());
        auto* edit = child<QLineEdit>(dialog, "EditFileExt");
        for (const char* e : {"a", "b", "c", "d"}) {
            edit->setText(e);
            // AddExtension reads the edit field just as the button does, giving .A, .B, .C and .D.
            dialog.AddExtension();
        }
        auto* list = child<QListWidget>(dialog, "ListBoxExts");
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        // Delete removes every selected entry at once; with rows 0 and 2 selected from .A to .D,
        // only .B and .D remain.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(dialog.Extensions(), (QStringList{".B", ".D"}));
    }

    void okNeedsADirectory() {
        TdmMain dm;
        QStringList shown;
        // Error messages are collected in shown instead of appearing in a message box.
        TfmBasicDialog::setErrorDisplay([&](QWidget*, const QString& m) { shown << m; });
        TfmSmartImport dialog(dm.SetupData());
        dialog.show();
        // A folder of blanks only counts as no folder, so OK keeps the dialog open and records the
        // error.
        child<QLineEdit>(dialog, "BtnEditFolder")->setText("   ");
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(shown, QStringList{"请先选择目录"});
        QCOMPARE(dialog.lastError(), QString("请先选择目录"));

        // Surrounding blanks are accepted; the dialog closes as accepted and no second error is
        // shown.
        child<QLineEdit>(dialog, "BtnEditFolder")->setText(" /data/src ");
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shown.size(), 1);
        TfmBasicDialog::setErrorDisplay({});
    }

    void optionsThroughTheFacade() {
        TdmMain dm;
        // The responder sets the controls on the dialog and returns true, which must yield the
        // options checked below.
        Editors::SetDialogResponder([](QDialog& d) {
            auto& dialog = dynamic_cast<TfmSmartImport&>(d);
            child<QLineEdit>(d, "BtnEditFolder")->setText(" /data/src/ ");
            child<QCheckBox>(d, "CheckBoxIncludeSubFolder")->setChecked(false);
            child<QRadioButton>(d, "RadioBtnIncludeFile")->setChecked(true);
            child<QRadioButton>(d, "rbtnIntoNewFolder")->setChecked(true);
            child<QLineEdit>(d, "EditFileExt")->setText("exe");
            dialog.AddExtension();
            child<QLineEdit>(d, "EditFileExt")->setText(".Dll");
            dialog.AddExtension();
            return true;
        });
        Editors::TSmartImportOptions options;
        QVERIFY(Editors::SmartImport(nullptr, dm.SetupData(), options));
        // The blanks around the folder are trimmed but its trailing slash is kept.
        QCOMPARE(options.directory, QString("/data/src/"));
        QCOMPARE(options.includeSubFolders, false);
        QCOMPARE(options.includeList, true);
        QCOMPARE(options.intoNewFolder, true);
        // "exe" and ".Dll" both come out with a dot and in upper case, in the order they were
        // added.
        QCOMPARE(options.extensions, (QStringList{".EXE", ".DLL"}));

        // Refused (no directory) or cancelled: nothing is returned.
        TfmBasicDialog::setErrorDisplay([](QWidget*, const QString&) {});
        // With true, OK is refused since no folder was set; with false the dialog is cancelled;
        // both make SmartImport return false and leave the options untouched.
        for (const bool pressOk : {true, false}) {
            Editors::SetDialogResponder([pressOk](QDialog&) { return pressOk; });
            Editors::TSmartImportOptions untouched;
            untouched.directory = "keep";
            QVERIFY(!Editors::SmartImport(nullptr, dm.SetupData(), untouched));
            QCOMPARE(untouched.directory, QString("keep"));
        }
        TfmBasicDialog::setErrorDisplay({});
        // The responder and the error display are reset so later tests see the default behaviour.
        Editors::SetDialogResponder({});
    }
};

QTEST_MAIN(TstSmartImport)
#include "tst_smartimport.moc"
