// The registry value dialog, the file type and verb dialogs and the data source chooser through
// their real widgets: the editors shown per value type, values read and written in the form of
// their type, the OK checks and their messages, and what the facade hands back to the nodes.
#include "dialogchecks.h"
#include "editorsfixture.h"
#include "registrytestutil.h"

#include "base/errors.h"
#include "editors/editors.h"
#include "editors/fmfiletype.h"
#include "editors/fmfiletypecommand.h"
#include "editors/fmimportdatasource.h"
#include "editors/fmregistryvalue.h"
#include "editors/frameiconpicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Drives the registry value, file type, verb and data source dialogs through their child widgets,
// found by object name. Some tests build a dialog directly and call its setters. Others go through
// the Editors facade with SetDialogResponder, whose callback edits the shown dialog and returns
// true to press OK. The facade's return value then tells whether the OK checks passed, and the
// edited struct shows what was handed back. Messages shown along the way gather in rec.messages,
// callbacks check with RCOMPARE and RCHECK, and cleanup fails the test for any entry left in
// g_failures.
class TstRegistryDialogs : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test. std::exchange takes and empties g_failures, so an entry fails the test
    // that produced it and never the next one.
    void cleanup() {
        const QStringList failures = std::exchange(g_failures, {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // --- Registry value -------------------------------------------------------------------
    // Each type shows one editor, preset from the stored text and read back in that form.
    void valueEditorsByType_data() {
        // type is the index in ComboValueType, 0 boolean through 7 expandable as the rows show;
        // stored goes in through SetValue, shown is what the editor displays and readBack is
        // Value(). Booleans are shown in upper case whatever their stored letters, and a text that
        // is neither value leaves the combo blank and reads back empty.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("boolean") << 0 << "FALSE"
                                 << "ComboBool"
                                 << "FALSE"
                                 << "FALSE";
        QTest::newRow("boolean in other letters") << 0 << "True"
                                                  << "ComboBool"
                                                  << "TRUE"
                                                  << "TRUE";
        QTest::newRow("boolean of another text") << 0 << "yes"
                                                 << "ComboBool"
                                                 << ""
                                                 << "";
        // The numeric editor shows at least two decimals, so 12.3 appears as 12.30, yet an
        // unedited value reads back as the stored text.
        QTest::newRow("currency") << 1 << "12.3456"
                                  << "edNumeric"
                                  << "12.3456"
                                  << "12.3456";
        QTest::newRow("currency, two decimals shown") << 1 << "12.3"
                                                      << "edNumeric"
                                                      << "12.30"
                                                      << "12.3";
        QTest::newRow("date") << 2 << "46372.75"
                              << "DateTimePicker"
                              << "2026-12-16"
                              << "46372.75";
        QTest::newRow("float") << 3 << "-2.5"
                               << "edNumeric"
                               << "-2.50"
                               << "-2.5";
        // Display rounds to four decimals, 0.123456789 to 0.1235, while Value() still returns
        // every stored digit.
        QTest::newRow("float, more decimals kept") << 3 << "0.123456789"
                                                   << "edNumeric"
                                                   << "0.1235"
                                                   << "0.123456789";
        QTest::newRow("integer") << 4 << "-7"
                                 << "edNumeric"
                                 << "-7"
                                 << "-7";
        QTest::newRow("string") << 5 << " text "
                                << "edValue"
                                << " text "
                                << " text ";
        QTest::newRow("binary") << 6 << "00FF"
                                << "edValue"
                                << "00FF"
                                << "00FF";
        QTest::newRow("expandable") << 7 << "%SystemRoot%\\x"
                                    << "edValue"
                                    << "%SystemRoot%\\x"
                                    << "%SystemRoot%\\x";
    }
    void valueEditorsByType() {
        QFETCH(int, type);
        QFETCH(QString, stored);
        QFETCH(QString, editor);
        QFETCH(QString, shown);
        QFETCH(QString, readBack);
        TEditorsFixture f;
        TfmRegistryValue dialog(f.data);
        // The types offered are exactly the fixture's regValueTypes list, in its order.
        QCOMPARE(items(child<QComboBox>(dialog, "ComboValueType")),
                 f.data.NamedLists().regValueTypes());
        // Type first, then value, so the editor checked next is the one for this type.
        dialog.SetValueType(type);
        dialog.SetValue(stored);
        QCOMPARE(dialog.ValueEditor()->objectName(), editor);
        // Exactly that editor is shown.
        for (const char* name : {"edValue", "edNumeric", "DateTimePicker", "ComboBool"})
            QCOMPARE(!child<QWidget>(dialog, name)->isHidden(), editor == QLatin1String(name));
        QString text;
        // Each editor is read in its own form: line edits by text, the boolean combo by its
        // current text, and the date picker as year-month-day.
        if (auto* line = qobject_cast<QLineEdit*>(dialog.ValueEditor()))
            text = line->text();
        else if (auto* combo = qobject_cast<QComboBox*>(dialog.ValueEditor()))
            text = combo->currentText();
        else
            text = qobject_cast<QDateEdit*>(dialog.ValueEditor())->date().toString("yyyy-MM-dd");
        QCOMPARE(text, shown);
        QCOMPARE(dialog.Value(), readBack);
    }

    void editedValuesAreReadInTheirTypesForm() {
        TEditorsFixture f;
        TfmRegistryValue dialog(f.data);
        // A new date keeps the time of day of the stored day number.
        dialog.SetValueType(2);
        dialog.SetValue("46372.75");
        child<QDateEdit>(dialog, "DateTimePicker")->setDate(QDate(2027, 1, 1));
        QCOMPARE(dialog.Value(), QString("46388.75"));
        // Typed numbers.
        dialog.TypeChosen(3);
        auto* numeric = child<QLineEdit>(dialog, "edNumeric");
        numeric->clear();
        QTest::keyClicks(numeric, "3.25x");
        QCOMPARE(numeric->text(), QString("3.25"));
        QCOMPARE(dialog.Value(), QString("3.25"));
        // Switching to integer cuts 3.25 to 3 in the same editor, and typing "-12.5" afterwards
        // loses the dot, giving -125.
        dialog.TypeChosen(4);
        QCOMPARE(numeric->text(), QString("3"));
        numeric->clear();
        QTest::keyClicks(numeric, "-12.5");
        QCOMPARE(numeric->text(), QString("-125"));
        QCOMPARE(dialog.Value(), QString("-125"));
        numeric->clear();
        // An empty numeric editor reads back as 0.
        QCOMPARE(dialog.Value(), QString("0"));
        // A boolean from the list.
        dialog.TypeChosen(0);
        // Index 0 of the boolean list is TRUE.
        child<QComboBox>(dialog, "ComboBool")->setCurrentIndex(0);
        QCOMPARE(dialog.Value(), QString("TRUE"));
    }

    // Types 5 string, 6 binary and 7 expandable share edValue, which is emptied on each switch.
    // Binary drops characters that are not hex digits, while a plain string keeps "0x1F" as typed.
    void switchingToATextTypeClearsTheText() {
        TEditorsFixture f;
        TfmRegistryValue dialog(f.data);
        auto* value = child<QLineEdit>(dialog, "edValue");
        dialog.SetValueType(5);
        dialog.SetValue("abc");
        dialog.TypeChosen(6);
        QCOMPARE(value->text(), QString());
        QTest::keyClicks(value, "0x1F"); // binary takes hex digits only
        QCOMPARE(value->text(), QString("01F"));
        dialog.TypeChosen(5);
        QCOMPARE(value->text(), QString());
        QTest::keyClicks(value, "0x1F");
        QCOMPARE(value->text(), QString("0x1F"));
        dialog.TypeChosen(7);
        QCOMPARE(value->text(), QString());
        QCOMPARE(dialog.ValueType(), 7);
    }

    void captionFollowsTheName() {
        TEditorsFixture f;
        TfmRegistryValue dialog(f.data);
        // The title is the trimmed name followed by a fixed suffix, and it follows later edits of
        // edName.
        dialog.SetValueName("  Count ");
        QCOMPARE(dialog.windowTitle(), QString("Count 属性"));
        child<QLineEdit>(dialog, "edName")->setText("Path");
        QCOMPARE(dialog.windowTitle(), QString("Path 属性"));
    }

    void valueThroughTheFacade() {
        TEditorsFixture f;
        TRecorder rec;
        TRegValue v{"Count", 4, "12"};
        QString shownName;
        // The callback sees the dialog preset from v: name Count, type index 4 and 12 in the
        // numeric editor. It then types a padded name and switches to a string value before
        // pressing OK.
        Editors::SetDialogResponder([&](QDialog& d) {
            shownName = child<QLineEdit>(d, "edName")->text();
            RCOMPARE(d.windowTitle(), QString("Count 属性"));
            RCOMPARE(child<QComboBox>(d, "ComboValueType")->currentIndex(), 4);
            RCOMPARE(child<QLineEdit>(d, "edNumeric")->text(), QString("12"));
            child<QLineEdit>(d, "edName")->setText(" Total ");
            auto& dialog = dynamic_cast<TfmRegistryValue&>(d);
            dialog.TypeChosen(5);
            child<QLineEdit>(d, "edValue")->setText("twelve");
            return true;
        });
        QVERIFY(Editors::EditRegistryValue(nullptr, f.data, v));
        QCOMPARE(shownName, QString("Count"));
        // The facade writes back the trimmed name, the new type and the string text.
        QCOMPARE(v.name, QString("Total"));
        QCOMPARE(v.type, 5);
        QCOMPARE(v.value, QString("twelve"));
        QVERIFY(rec.messages.isEmpty());

        // A blank name is refused; the values stay as they were.
        Editors::SetDialogResponder([](QDialog& d) {
            child<QLineEdit>(d, "edName")->setText("   ");
            return true;
        });
        // A blank name makes the facade return false after exactly one message, and v keeps its
        // earlier name.
        QVERIFY(!Editors::EditRegistryValue(nullptr, f.data, v));
        QCOMPARE(rec.messages, QStringList{"名称不能为空"});
        QCOMPARE(v.name, QString("Total"));

        // A stored number that does not parse stops the dialog before it shows.
        TRegValue bad{"N", 4, "twelve"};
        // Both an integer and a date type throw EConvertError for stored text that is not a
        // number.
        QVERIFY_THROWS_EXCEPTION(EConvertError, Editors::EditRegistryValue(nullptr, f.data, bad));
        bad = {"D", 2, "not a day"};
        QVERIFY_THROWS_EXCEPTION(EConvertError, Editors::EditRegistryValue(nullptr, f.data, bad));
    }

    // --- File type ------------------------------------------------------------------------
    void fileTypeDialog_data() {
        // Each row gives the extension typed, whether an icon file is picked, and the expected
        // refusal message, which is empty for an accepted dialog.
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("pickIcon");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("extension and icon") << " .doc " << true << "";
        QTest::newRow("no extension") << "  " << true << "请输入扩展名";
        QTest::newRow("no icon file") << ".doc" << false << "请选择图标";
    }
    void fileTypeDialog() {
        QFETCH(QString, ext);
        QFETCH(bool, pickIcon);
        QFETCH(QString, refusal);
        TEditorsFixture f;
        TRecorder rec;
        TFileTypeProperties v;
        v.packageId = 1;
        v.typeName = " Document ";
        QStringList offered;
        QString shownExt;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmFileType&>(d);
            RCOMPARE(d.windowTitle(), QString("文件类型"));
            shownExt = child<QLineEdit>(d, "edFileExt")->text();
            // The picker starts with no target (-1) and offers no option for other files.
            RCOMPARE(dialog.FrameIconPicker()->GetTarget(), -1);
            RCHECK(!dialog.FrameIconPicker()->ShowOther());
            // The application folder's executables, libraries and icon files.
            TFrameIconPicker* picker = dialog.FrameIconPicker();
            // Choosing the fixture's install position fills ComboTarget with the files there, and
            // only app.EXE is expected.
            for (QTreeWidgetItemIterator it(picker->PositionTree()); *it; ++it)
                if (TFrameFilePicker::idOf(*it) == f.install)
                    picker->ChoosePosition(*it);
            offered = items(picker->ComboTarget());
            if (pickIcon)
                picker->ChooseTarget(picker->ComboTarget()->findText("app.EXE"));
            child<QLineEdit>(d, "edFileExt")->setText(ext);
            return true;
        });
        // A refusal shows exactly its one message and makes EditFileType return false.
        QCOMPARE(Editors::EditFileType(nullptr, f.data, v), refusal.isEmpty());
        // An empty stored extension is shown as "." in edFileExt.
        QCOMPARE(shownExt, QString("."));
        QCOMPARE(offered, QStringList{"app.EXE"});
        QCOMPARE(rec.messages, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        if (refusal.isEmpty()) {
            // Extension and type name are written back trimmed, and the icon file is the chosen
            // app.EXE.
            QCOMPARE(v.fileExt, QString(".doc"));
            QCOMPARE(v.typeName, QString("Document"));
            QCOMPARE(v.iconFileId, f.appExe);
            QCOMPARE(v.iconIndex, -1); // the file holds no icons
        } else {
            QCOMPARE(v.fileExt, QString("."));
        }
    }

    // A stored icon file is preselected in the picker by name, and accepting without changes keeps
    // its id.
    void fileTypeDialogShowsTheStoredType() {
        TEditorsFixture f;
        TRecorder rec;
        TFileTypeProperties v;
        v.packageId = 1;
        v.fileExt = ".txt";
        v.typeName = "Text";
        v.iconFileId = f.libDll;
        v.iconIndex = 0;
        QString target, name;
        Editors::SetDialogResponder([&](QDialog& d) {
            target = dynamic_cast<TfmFileType&>(d).FrameIconPicker()->TargetText();
            name = child<QLineEdit>(d, "edTypeName")->text();
            return true;
        });
        QVERIFY(Editors::EditFileType(nullptr, f.data, v));
        QCOMPARE(target, QString("lib.dll"));
        QCOMPARE(name, QString("Text"));
        QCOMPARE(v.iconFileId, f.libDll);
    }

    // --- Verb -----------------------------------------------------------------------------
    void verbDialog_data() {
        // Verb and caption are both required. Each refusal row leaves one of them blank, the verb
        // as a single space, so input is trimmed before the check.
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("verb and text") << " Print "
                                       << " 打印 "
                                       << "";
        QTest::newRow("no verb") << " "
                                 << "打印"
                                 << "请输入操作";
        QTest::newRow("no text") << "Print"
                                 << ""
                                 << "请输入名称";
    }
    void verbDialog() {
        QFETCH(QString, verb);
        QFETCH(QString, caption);
        QFETCH(QString, refusal);
        TEditorsFixture f;
        TRecorder rec;
        TVerbProperties v;
        v.packageId = 1;
        v.name = "Open";
        v.caption = "打开";
        v.param = "%1";
        QStringList shown, offered;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfmFileTypeCommand&>(d);
            RCOMPARE(d.windowTitle(), QString("文件操作"));
            // Records the preset fields in order: verb, caption, parameters, and the default box
            // as "default" or "-".
            shown << child<QLineEdit>(d, "edName")->text()
                  << child<QLineEdit>(d, "edCaption")->text()
                  << child<QLineEdit>(d, "edParam")->text()
                  << (child<QCheckBox>(d, "CheckBoxDefault")->isChecked() ? "default" : "-");
            TFrameFilePicker* picker = dialog.FrameFilePicker();
            // The program picker starts with no target.
            RCOMPARE(picker->GetTarget(), -1);
            for (QTreeWidgetItemIterator it(picker->PositionTree()); *it; ++it)
                if (TFrameFilePicker::idOf(*it) == f.install)
                    picker->ChoosePosition(*it);
            offered = items(picker->ComboTarget());
            child<QLineEdit>(d, "edName")->setText(verb);
            child<QLineEdit>(d, "edCaption")->setText(caption);
            // The padded parameter text comes back trimmed, with its inner quotes kept.
            child<QLineEdit>(d, "edParam")->setText(" /p \"%1\" ");
            child<QCheckBox>(d, "CheckBoxDefault")->setChecked(true);
            return true;
        });
        QCOMPARE(Editors::EditVerb(nullptr, f.data, v), refusal.isEmpty());
        QCOMPARE(shown, (QStringList{"Open", "打开", "%1", "-"}));
        QCOMPARE(offered, QStringList{"app.EXE"}); // only programs
        QCOMPARE(rec.messages, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        if (refusal.isEmpty()) {
            QCOMPARE(v.name, QString("Print"));
            QCOMPARE(v.caption, QString("打印"));
            QCOMPARE(v.param, QString("/p \"%1\""));
            QVERIFY(v.isDefault);
            // No program was chosen, so fileId comes back -1 and the dialog still accepts.
            QCOMPARE(v.fileId, -1); // the program is optional
        }
    }

    void verbDialogKeepsItsProgram() {
        TEditorsFixture f;
        TRecorder rec;
        TVerbProperties v;
        v.packageId = 1;
        v.name = "Open";
        v.caption = "Open it";
        v.fileId = f.appExe;
        v.isDefault = true;
        // A callback that only presses OK keeps the stored program and the default flag.
        Editors::SetDialogResponder([](QDialog&) { return true; });
        QVERIFY(Editors::EditVerb(nullptr, f.data, v));
        QCOMPARE(v.fileId, f.appExe);
        QVERIFY(v.isDefault);
    }

    // --- Data source chooser --------------------------------------------------------------
    void dataSourceChooserListsTheUsersSourcesFirst() {
        TEditorsFixture f;
        TRecorder rec;
        QTemporaryDir dir;
        const QString prefix = dir.filePath("prefix");
        // writeHive lays out system.reg and user.reg under a temporary prefix, each holding the
        // ODBC data source list; setWinePrefix then points the chooser at that prefix.
        QVERIFY(RegistryTest::writeHive(
            prefix, "system.reg",
            "[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n\"Stock\"=\"SQL Server\"\n"));
        QVERIFY(RegistryTest::writeHive(
            prefix, "user.reg",
            "[Software\\\\ODBC\\\\ODBC.INI\\\\ODBC Data Sources] 1\n\"Mine\"=\"Access\"\n"
            "\"Notes\"=\"Text\"\n"));
        f.data.Settings().setWinePrefix(prefix);
        QStringList rows;
        QString where;
        bool okEnabled = true;
        Editors::SetDialogResponder([&](QDialog& d) {
            RCOMPARE(d.windowTitle(), QString("导入数据源"));
            auto* list = child<QTreeWidget>(d, "ListViewSources");
            RCOMPARE(list->headerItem()->text(0), QString("名称"));
            RCOMPARE(list->headerItem()->text(1), QString("驱动程序"));
            // Rows are taken in display order as "name|driver".
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
            where = child<QLabel>(d, "LabelSource")->text();
            okEnabled = child<QPushButton>(d, "btnOk")->isEnabled();
            return true; // OK with nothing chosen
        });
        TOdbcDataSource chosen;
        // With nothing chosen, OK stays disabled and ChooseDataSource returns false; chosen keeps
        // origin None.
        QVERIFY(!Editors::ChooseDataSource(nullptr, f.data, chosen));
        // The user's sources come first, Mine and Notes from user.reg, then Stock from system.reg.
        QCOMPARE(rows, (QStringList{"Mine|Access", "Notes|Text", "Stock|SQL Server"}));
        QCOMPARE(where, "数据源来自 " + QDir::toNativeSeparators(prefix) + " 的注册表。");
        QVERIFY(!okEnabled);
        QVERIFY(rec.messages.isEmpty()); // OK did nothing, without a message
        QCOMPARE(chosen.origin, int(TOdbcDataSource::None));

        Editors::SetDialogResponder([&](QDialog& d) {
            auto* list = child<QTreeWidget>(d, "ListViewSources");
            // Selecting the third row, Stock from system.reg, enables OK; the result carries its
            // name, its driver and the System origin.
            list->topLevelItem(2)->setSelected(true);
            okEnabled = child<QPushButton>(d, "btnOk")->isEnabled();
            return true;
        });
        QVERIFY(Editors::ChooseDataSource(nullptr, f.data, chosen));
        QVERIFY(okEnabled);
        QCOMPARE(chosen.name, QString("Stock"));
        QCOMPARE(chosen.driver, QString("SQL Server"));
        QCOMPARE(chosen.origin, int(TOdbcDataSource::System));
    }

    void dataSourceChooserWithoutRegistrySaysWhereItLooked() {
        TEditorsFixture f;
        TRecorder rec;
        QTemporaryDir dir;
        f.data.Settings().setWinePrefix(dir.path());
        // With no hive files in the prefix, the dialog opens with an empty list and names the
        // folder it searched. OK stays disabled and tryAccept refuses.
        TfmImportDataSource dialog(f.data);
        QCOMPARE(dialog.ListViewSources()->topLevelItemCount(), 0);
        QCOMPARE(dialog.SourceText(), "在 " + QDir::toNativeSeparators(dir.path()) +
                                          " 中没有找到 Wine 注册表，没有可导入的数据源。");
        QVERIFY(!dialog.btnOk()->isEnabled());
        QVERIFY(!dialog.tryAccept());
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(TstRegistryDialogs)
#include "tst_registrydialogs.moc"
