// The BDE and MDAC dialogs through their real widgets: the BDE dialog's alias list with its
// import, add, edit and delete buttons over a prefix whose BDE configuration the test wrote,
// and the MDAC dialog's parameter text.
#include "base/errors.h"
#include "editors/basicdialog.h"
#include "editors/editors.h"
#include "editors/fmbdealias.h"
#include "editors/fmbdealiasimport.h"
#include "editors/fmbdeproperty.h"
#include "editors/fmmdacproperty.h"
#include "project/dmmain.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "runtimefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace RuntimeFixture;

namespace {

// Finds a control by its object name. qFatal stops the whole run if none is found, so a renamed
// control fails at once instead of the test using a null pointer.
template <class T> T* child(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Texts of all the list's items, in list order.
QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

// Texts of all the combo box's entries, in index order.
QStringList texts(const QComboBox* combo) {
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// Records refusals and answers the dialogs opened by the dialog under test.
struct Recorder {
    // Error messages that dialogs show through TfmBasicDialog's error display, in the order they
    // were shown.
    QStringList messages;
    QStringList opened; // class names of the dialogs answered
    // Errors are captured instead of shown. The destructor clears both hooks, so no later test
    // calls into a destroyed Recorder; a Recorder must therefore outlive every dialog call that
    // uses it.
    Recorder() {
        TfmBasicDialog::setErrorDisplay([this](QWidget*, const QString& m) { messages << m; });
    }
    ~Recorder() {
        TfmBasicDialog::setErrorDisplay({});
        Editors::SetDialogResponder({});
    }
    // The next dialogs are answered by `answer` (OK when it returns true).
    void answer(std::function<bool(QDialog&)> answer) {
        // Each call replaces the responder. The class name is recorded before the test's callback
        // runs, and the callback's return decides whether the dialog counts as accepted.
        Editors::SetDialogResponder([this, answer](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return answer(d);
        });
    }
};

// Names of the alias table: "Name|DriveName|Params|Uninstall".
QStringList rows(const TfmBDEProperty& dialog) {
    // CRLF in Params becomes ";" to keep each row on one line, so "P=1\r\nQ=2" reads "P=1;Q=2".
    QStringList result;
    for (const TBdeAlias& a : dialog.Aliases())
        result << QStringLiteral("%1|%2|%3|%4")
                      .arg(a.Name, a.DriveName, QString(a.Params).replace("\r\n", ";"),
                           a.Uninstall ? "true" : "false");
    return result;
}

// QVERIFY leaves only this helper on failure, but the comparisons that follow in the test then
// fail too.
void select(TfmBDEProperty& dialog, const QString& name) {
    auto* list = child<QListWidget>(dialog, "ListBoxAlias");
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    list->setCurrentItem(found.first());
}

} // namespace

class TstRuntimeDialogs : public QObject {
    Q_OBJECT

private slots:
    // A new BDE runtime opens with the compact install and no aliases; OK without change gives
    // "TYPE=Small" and an empty table's text.
    void bdeDefaults() {
        TdmMain dm;
        Recorder rec;
        bool shown = false;
        // The dialog's state is checked while it is open: entry 0 of comboType, an empty alias
        // list and the title.
        rec.answer([&](QDialog& d) {
            shown = child<QComboBox>(d, "comboType")->currentIndex() == 0 &&
                    child<QListWidget>(d, "ListBoxAlias")->count() == 0 &&
                    d.windowTitle() == QString::fromUtf8("BDE属性");
            return true;
        });
        // The BDE defaults select the compact entry, so OK without a change writes "TYPE=Small".
        QString params = RuntimeParams::defaults(RuntimeKind::BDE);
        QString subParams;
        QVERIFY(TfmBDEProperty::EditRuntime(nullptr, dm.SetupData(), params, subParams));
        QVERIFY(shown);
        QCOMPARE(params, QStringLiteral("TYPE=Small"));
        // An alias table with no rows is written as "[]".
        QCOMPARE(subParams, QStringLiteral("[]"));
    }

    void bdeType_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("entry");
        // Only the exact text "TYPE=Small" selects entry 0. Any other value, or none at all,
        // selects entry 1, which is written back as "TYPE=Full".
        QTest::newRow("small") << "TYPE=Small" << 0;
        QTest::newRow("full") << "TYPE=Full" << 1;
        QTest::newRow("other value") << "TYPE=small" << 1;
        QTest::newRow("missing") << "" << 1;
    }
    void bdeType() {
        QFETCH(QString, params);
        QFETCH(int, entry);
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData());
        dialog.SetParamsText(params);
        QCOMPARE(child<QComboBox>(dialog, "comboType")->currentIndex(), entry);
        QCOMPARE(dialog.ParamsText(),
                 entry ? QStringLiteral("TYPE=Full") : QStringLiteral("TYPE=Small"));
    }

    // The alias text goes into the list and back; a damaged text empties the list and fails.
    void aliasText() {
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData());
        // The fields are Name, DriveName, Params and Uninstall. The list keeps their given order,
        // "B" before "a", without sorting.
        const QList<TBdeAlias> aliases{{"B", "PARADOX", "PATH=x", true}, {"a", "", "", false}};
        dialog.SetAliasText(BdeAliases::toText(aliases));
        QCOMPARE(texts(child<QListWidget>(dialog, "ListBoxAlias")), (QStringList{"B", "a"}));
        QCOMPARE(dialog.AliasText(), BdeAliases::toText(aliases));
        // Text that cannot be read throws EConvertError, and the list is left empty.
        QVERIFY_THROWS_EXCEPTION(EConvertError, dialog.SetAliasText("{oops"));
        QCOMPARE(child<QListWidget>(dialog, "ListBoxAlias")->count(), 0);
        // Blank text gives an empty table, written back as "[]".
        dialog.SetAliasText("  ");
        QCOMPARE(dialog.AliasText(), QStringLiteral("[]"));
    }

    // Import lists the prefix's aliases; chosen ones not yet listed (in any letter case) are
    // added with their driver and parameters, to be removed on uninstall.
    void import() {
        Prefix p;
        // The prefix now holds a BDE configuration, which the dialog reads from p.path() for its
        // aliases and drivers.
        p.writeMachineHive(bdeHive());
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData(), nullptr, p.path());
        dialog.SetAliasText(BdeAliases::toText({{"dbdemos", "X", "", false}}));
        Recorder rec;
        QStringList offered;
        rec.answer([&](QDialog& d) {
            auto* list = child<QListWidget>(d, "ListBoxAlias");
            offered = texts(list);
            // Every offered alias is ticked.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Checked);
            return true;
        });
        child<QPushButton>(dialog, "btnImport")->click();
        QCOMPARE(rec.opened, QStringList{"TfmBDEAliasImport"});
        // DBDEMOS is offered even though "dbdemos" is listed. It matches without regard to case,
        // so it is not added, and the listed row keeps its own driver X.
        QCOMPARE(offered, (QStringList{"DBDEMOS", "IBLocal"}));
        QCOMPARE(rows(dialog), (QStringList{"dbdemos|X||false", "IBLocal|INTRBASE||true"}));
        QCOMPARE(texts(child<QListWidget>(dialog, "ListBoxAlias")),
                 (QStringList{"dbdemos", "IBLocal"}));

        // Cancel adds nothing.
        dialog.SetAliasText("");
        // When the import dialog is cancelled, nothing is added even though an entry was ticked.
        rec.answer([](QDialog& d) {
            child<QListWidget>(d, "ListBoxAlias")->item(0)->setCheckState(Qt::Checked);
            return false;
        });
        dialog.Import();
        QCOMPARE(rows(dialog), QStringList{});
        rec.answer([](QDialog& d) {
            child<QListWidget>(d, "ListBoxAlias")->item(0)->setCheckState(Qt::Checked);
            return true;
        });
        dialog.Import();
        // An imported alias takes its driver and parameters from the configuration and is marked
        // for removal on uninstall.
        QCOMPARE(rows(dialog),
                 QStringList{"DBDEMOS|STANDARD|PATH=C:\\Data;DEFAULT DRIVER=PARADOX|true"});
    }

    // Add: the alias dialog starts as "New Alias" with the uninstall box ticked and the drivers
    // of the prefix; "默认" fills the driver's defaults; a name already listed (any case) is
    // refused after the dialog closed.
    void add() {
        Prefix p;
        p.writeMachineHive(bdeHive());
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData(), nullptr, p.path());
        Recorder rec;
        QStringList drivers;
        QString startName;
        bool ticked = false;
        rec.answer([&](QDialog& d) {
            startName = child<QLineEdit>(d, "edName")->text();
            ticked = child<QCheckBox>(d, "CheckBoxUninstall")->isChecked();
            auto* combo = child<QComboBox>(d, "ComboBoxDrives");
            drivers = texts(combo);
            // Choosing PARADOX and pressing the default button replaces the typed parameters with
            // that driver's defaults.
            combo->setCurrentIndex(combo->findText("PARADOX"));
            child<QPlainTextEdit>(d, "MemoParams")->setPlainText("replaced");
            child<QPushButton>(d, "btnDefault")->click();
            return true;
        });
        child<QPushButton>(dialog, "btnAdd")->click();
        QCOMPARE(startName, QStringLiteral("New Alias"));
        QVERIFY(ticked);
        QCOMPARE(drivers, (QStringList{"DBASE", "INTRBASE", "PARADOX"}));
        // PARADOX's defaults "PATH=" and "LEVEL=7" are stored as two CRLF lines.
        QCOMPARE(rows(dialog), QStringList{"New Alias|PARADOX|PATH=;LEVEL=7|true"});
        QVERIFY(rec.messages.isEmpty());

        rec.answer([](QDialog& d) {
            // The name is trimmed and compared without regard to case, so "  new alias " clashes
            // with "New Alias". The refusal comes after the dialog closes, and the table stays as
            // it was.
            child<QLineEdit>(d, "edName")->setText("  new alias ");
            return true;
        });
        dialog.Add();
        QCOMPARE(rec.messages, QStringList{QString::fromUtf8("重复的别名")});
        QCOMPARE(rows(dialog), QStringList{"New Alias|PARADOX|PATH=;LEVEL=7|true"});

        rec.answer([](QDialog& d) {
            // " Second " is stored trimmed. With no driver chosen, DriveName stays empty.
            child<QLineEdit>(d, "edName")->setText(" Second ");
            child<QCheckBox>(d, "CheckBoxUninstall")->setChecked(false);
            child<QPlainTextEdit>(d, "MemoParams")->setPlainText("A=1\nB=2");
            return true;
        });
        dialog.Add();
        QCOMPARE(rows(dialog),
                 (QStringList{"New Alias|PARADOX|PATH=;LEVEL=7|true", "Second||A=1;B=2|false"}));
        // Lines typed with "\n" in the memo are stored with CRLF.
        QCOMPARE(dialog.Aliases().at(1).Params, QStringLiteral("A=1\r\nB=2"));
    }

    // Edit: preset with the row (the driver entry selected when installed); a change of letter
    // case only is accepted and shown; another row's name is refused.
    void edit() {
        Prefix p;
        p.writeMachineHive(bdeHive());
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData(), nullptr, p.path());
        dialog.SetAliasText(BdeAliases::toText(
            {{"abc", "paradox", "P=1\r\nQ=2", false}, {"Other", "GONE", "", true}}));
        Recorder rec;
        rec.answer([](QDialog&) { return true; });
        // With no alias selected, Edit opens no dialog.
        dialog.Edit(); // nothing selected: no dialog
        QVERIFY(rec.opened.isEmpty());

        select(dialog, "abc");
        QString shown;
        rec.answer([&](QDialog& d) {
            // The responder receives the alias dialog itself, so its accessors can be read here.
            auto& a = static_cast<TfmBDEAlias&>(d);
            shown = QStringLiteral("%1|%2|%3|%4")
                        .arg(a.AliasName(), a.Driver(),
                             child<QPlainTextEdit>(d, "MemoParams")->toPlainText(),
                             a.Uninstall() ? "true" : "false");
            child<QLineEdit>(d, "edName")->setText("ABC");
            return true;
        });
        child<QPushButton>(dialog, "btnEdit")->click();
        // The stored driver "paradox" selects the installed entry "PARADOX", and the parameters
        // are shown with "\n" line ends.
        QCOMPARE(shown, QStringLiteral("abc|PARADOX|P=1\nQ=2|false"));
        // A rename that changes letter case only is accepted and shows in the list.
        QCOMPARE(texts(child<QListWidget>(dialog, "ListBoxAlias")), (QStringList{"ABC", "Other"}));
        QCOMPARE(rows(dialog).first(), QStringLiteral("ABC|PARADOX|P=1;Q=2|false"));

        // A driver that is not installed selects no entry.
        select(dialog, "Other");
        rec.answer([&](QDialog& d) {
            // "GONE" is not an installed driver, so no combo entry is current and the text is
            // empty.
            shown = child<QComboBox>(d, "ComboBoxDrives")->currentText();
            child<QLineEdit>(d, "edName")->setText("abc");
            return true;
        });
        dialog.Edit();
        QCOMPARE(shown, QString());
        // "abc" clashes with "ABC" without regard to case, so the edit is refused and the row
        // keeps its old values.
        QCOMPARE(rec.messages, QStringList{QString::fromUtf8("重复的别名")});
        QCOMPARE(rows(dialog).last(), QStringLiteral("Other|GONE||true"));
    }

    void deleteAlias() {
        TdmMain dm;
        TfmBDEProperty dialog(dm.SetupData());
        dialog.SetAliasText(BdeAliases::toText({{"a", "", "", true}, {"b", "", "", true}}));
        // With nothing selected, the delete button removes nothing.
        child<QPushButton>(dialog, "btnDelete")->click(); // nothing selected
        QCOMPARE(dialog.Aliases().size(), 2);
        select(dialog, "a");
        child<QPushButton>(dialog, "btnDelete")->click();
        QCOMPARE(rows(dialog), QStringList{"b|||true"});
        QCOMPARE(texts(child<QListWidget>(dialog, "ListBoxAlias")), QStringList{"b"});
    }

    // Without a BDE the lists are empty and the dialogs stay usable by hand.
    void withoutBde() {
        // A fresh prefix with no BDE configuration written.
        Prefix p;
        TdmMain dm;
        const TBdeConfig bde(p.path());
        TfmBDEAlias alias(dm.SetupData(), bde);
        QCOMPARE(child<QComboBox>(alias, "ComboBoxDrives")->count(), 0);
        alias.SetParamsText("kept");
        // With no driver available, filling the defaults clears the parameter text.
        alias.FillDefaults();
        QCOMPARE(alias.ParamsText(), QString());
        TfmBDEAliasImport import(dm.SetupData(), bde);
        QCOMPARE(child<QListWidget>(import, "ListBoxAlias")->count(), 0);
        QVERIFY(import.findChild<QWidget*>("LabelNoAliases"));
        QCOMPARE(import.Chosen(), QStringList{});
    }

    // MDAC: the defaults, and what each control writes.
    void mdac_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("source");
        QTest::newRow("defaults") << RuntimeParams::defaults(RuntimeKind::MDAC) << false << "2.6"
                                  << 0;
        // The longer number 2.8125 is shown as "2.81", "Y" ticks always-install, and "Local"
        // selects entry 1.
        QTest::newRow("always, local, long number")
            << "AlwaysInstall=Y\r\nMinVersion=2.8125\r\nTYPE=Local\r\n"
            << true << "2.81" << 1;
        // A lowercase "y" does not count as always-install. "download" is not matched either, so
        // entry 1 is selected and written back as "Local".
        QTest::newRow("other values")
            << "AlwaysInstall=y\r\nMinVersion=10\r\nTYPE=download" << false << "10" << 1;
    }
    void mdac() {
        QFETCH(QString, params);
        QFETCH(bool, always);
        QFETCH(QString, version);
        QFETCH(int, source);
        TdmMain dm;
        Recorder rec;
        QString shown;
        rec.answer([&](QDialog& d) {
            shown = QStringLiteral("%1|%2|%3|%4")
                        .arg(child<QRadioButton>(d, "rbtnAlwaysInstall")->isChecked())
                        .arg(child<QRadioButton>(d, "rbtnCheckVersion")->isChecked())
                        .arg(child<QLineEdit>(d, "edVersion")->text())
                        .arg(child<QComboBox>(d, "ComboSource")->currentIndex());
            return true;
        });
        QString text = params;
        QVERIFY(TfmMDACProperty::EditRuntime(nullptr, dm.SetupData(), text));
        QCOMPARE(shown,
                 QStringLiteral("%1|%2|%3|%4").arg(always).arg(!always).arg(version).arg(source));
        // The written text always has all three keys in this order, each line ending in CRLF, the
        // last one included.
        QCOMPARE(text, QStringLiteral("AlwaysInstall=%1\r\nMinVersion=%2\r\nTYPE=%3\r\n")
                           .arg(always ? "Y" : "N", version, source ? "Local" : "Download"));
    }

    void mdacChanged() {
        TdmMain dm;
        Recorder rec;
        rec.answer([](QDialog& d) {
            child<QRadioButton>(d, "rbtnAlwaysInstall")->setChecked(true);
            child<QLineEdit>(d, "edVersion")->setText("2.8");
            child<QComboBox>(d, "ComboSource")->setCurrentIndex(1);
            return true;
        });
        QString text = RuntimeParams::defaults(RuntimeKind::MDAC);
        QVERIFY(TfmMDACProperty::EditRuntime(nullptr, dm.SetupData(), text));
        // Each changed control shows up in the text: always-install as "Y", version "2.8", source
        // entry 1 as "Local".
        QCOMPARE(text, QStringLiteral("AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n"));
        rec.answer([](QDialog& d) {
            child<QLineEdit>(d, "edVersion")->setText("9");
            return false;
        });
        // Cancel returns false and leaves the text as it was.
        QVERIFY(!TfmMDACProperty::EditRuntime(nullptr, dm.SetupData(), text));
        QCOMPARE(text, QStringLiteral("AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n"));
    }

    void mdacVersionNotANumber() {
        TdmMain dm;
        Recorder rec;
        rec.answer([](QDialog&) { return true; });
        QString text = "AlwaysInstall=N\r\nMinVersion=two\r\nTYPE=Download";
        try {
            // The version is read before any dialog opens, so the conversion error is thrown with
            // no dialog answered.
            TfmMDACProperty::EditRuntime(nullptr, dm.SetupData(), text);
            QFAIL("no error");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("'two' is not a valid floating point value"));
        }
        QVERIFY(rec.opened.isEmpty());
    }
};

// The dialogs need a widget application, so the GUI test main is used.
QTEST_MAIN(TstRuntimeDialogs)
#include "tst_runtimedialogs.moc"
