// The package rules on the project tables alone, without an application window: packages
// added, edited, renamed and moved, heading flags, and a package's rows deleted family by family
// while other packages keep theirs.
#include "base/errors.h"
#include "project/objecttypes.h"
#include "project/packagerules.h"
#include "project/tablefields.h"
#include "rulesfixture.h"

#include <QtTest>

using namespace RulesFixture;

// Each slot builds its own Project from RulesFixture and a TPackageRules over its tables (p.d), so
// no slot sees rows another slot added. The checks read the p.dm tables directly as well as asking
// the rules.
class TstPackageRules : public QObject {
    Q_OBJECT

private slots:
    // The edit callback has three forms: none at all, one that answers OK and one that answers
    // Cancel. Only Cancel must leave the table without a new row.
    void addPackage_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("added");
        QTest::newRow("no dialog") << "none" << true;
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
    }
    void addPackage() {
        QFETCH(QString, answer);
        QFETCH(bool, added);
        Project p;
        TPackageRules rules(p.d);
        // The count is taken before the call, so the check compares by difference and does not
        // depend on how many packages the blank project starts with.
        const int rows = p.dm.cdPackage.rowCount();
        QString seenName;
        std::function<bool()> edit;
        // For "none" the std::function stays empty, and the "no dialog" row expects addPackage to
        // keep the row as if the dialog had been accepted.
        if (answer != "none")
            edit = [&] {
                // The new row is current and in insert mode while the dialog runs.
                seenName = p.dm.cdPackage.asString(TableField::Name);
                // The callback changes the name before it answers, so the name read afterwards
                // shows whether the edit was posted (OK) or discarded (Cancel leaves no row at
                // all).
                p.dm.cdPackage.setValue(TableField::Name, "Renamed");
                return answer == "ok";
            };
        // Package 1 is a top-level package of the blank project with no sub-packages, so after an
        // accepted add its list holds exactly the new id.
        const int id = rules.addPackage(1, edit);
        // addPackage returns 0 when no row is kept and the new row's id otherwise, so a nonzero id
        // is how the caller tells that the package was added.
        QCOMPARE(id != 0, added);
        QCOMPARE(p.dm.cdPackage.rowCount(), rows + (added ? 1 : 0));
        // Whatever the answer, the table must end in Browse state, neither left inserting nor
        // editing.
        QCOMPARE(p.dm.cdPackage.state(), TMemTable::State::Browse);
        // While the dialog runs, the row already carries the default name for a new package,
        // before the callback has changed anything.
        if (answer != "none")
            QCOMPARE(seenName, QString("新可选包"));
        if (!added)
            return;
        QCOMPARE(rules.subPackages(1), QList<int>{id});
        QCOMPARE(rules.packageName(id), answer == "ok" ? QString("Renamed") : QString("新可选包"));
        const TRowRef row = p.dm.cdPackage.rowById(id);
        // A new package starts visible, default and customizable.
        QCOMPARE(row.asBoolean(TableField::Visible), true);
        QCOMPARE(row.asBoolean(TableField::Default), true);
        QCOMPARE(row.asBoolean(TableField::Customizable), true);
    }

    // An exception from the dialog must still reach the caller, yet the inserted row is cancelled
    // and the table goes back to Browse. The same holds when an existing row is being edited.
    void aThrowingDialogCancelsTheRow() {
        Project p;
        TPackageRules rules(p.d);
        const int rows = p.dm.cdPackage.rowCount();
        QVERIFY_THROWS_EXCEPTION(
            EVexorError, rules.addPackage(0, []() -> bool { throw EVexorError("broken"); }));
        QCOMPARE(p.dm.cdPackage.rowCount(), rows);
        QCOMPARE(p.dm.cdPackage.state(), TMemTable::State::Browse);
        QVERIFY_THROWS_EXCEPTION(
            EVexorError, rules.editPackage(1, []() -> bool { throw EVexorError("broken"); }));
        QCOMPARE(p.dm.cdPackage.state(), TMemTable::State::Browse);
    }

    // editPackage returns whether the change was posted. A false answer cancels and the old name
    // comes back, and an id with no row gives false even when the callback would accept.
    void editPackage() {
        Project p;
        TPackageRules rules(p.d);
        QVERIFY(!rules.editPackage(1, [&] {
            p.dm.cdPackage.setValue(TableField::Name, "Not kept");
            return false;
        }));
        QCOMPARE(rules.packageName(1), QString("默认包"));
        QVERIFY(rules.editPackage(1, [&] {
            p.dm.cdPackage.setValue(TableField::Name, "Kept");
            return true;
        }));
        QCOMPARE(rules.packageName(1), QString("Kept"));
        QVERIFY(!rules.editPackage(999999, [] { return true; }));
    }

    // Only captions that are blank or empty are refused, and a refusal is signalled by throwing,
    // not by returning false.
    void rename_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("refused");
        QTest::newRow("name") << "Tools" << false;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("empty") << "" << true;
    }
    void rename() {
        QFETCH(QString, caption);
        QFETCH(bool, refused);
        Project p;
        TPackageRules rules(p.d);
        if (refused) {
            // The refused caption throws EVexorError and leaves the stored name as it was.
            QVERIFY_THROWS_EXCEPTION(EVexorError, rules.renamePackage(1, caption));
            QCOMPARE(rules.packageName(1), QString("默认包"));
        } else {
            QVERIFY(rules.renamePackage(1, caption));
            QCOMPARE(rules.packageName(1), caption);
        }
        QVERIFY(!rules.renamePackage(999999, caption)); // a missing row is not refused
    }

    // subPackages(0) lists the top-level packages, here 1 and then the two new ones in the order
    // they were added.
    void moveAndSubPackages() {
        Project p;
        TPackageRules rules(p.d);
        const int a = rules.addPackage(0);
        const int b = rules.addPackage(0);
        QCOMPARE(rules.subPackages(0), (QList<int>{1, a, b}));
        // movePackage(b, a) re-parents b under a, so b drops out of the top-level list and becomes
        // a's only child.
        QVERIFY(rules.movePackage(b, a));
        QCOMPARE(rules.subPackages(0), (QList<int>{1, a}));
        QCOMPARE(rules.subPackages(a), QList<int>{b});
        QVERIFY(!rules.movePackage(999999, a));
        // A row that is its own parent is not its own sub-package.
        QVERIFY(rules.movePackage(b, b));
        QCOMPARE(rules.subPackages(b), QList<int>());
    }

    // headingFlag turns a tag into the name of a package field, and gives an empty string for a
    // tag it does not know (9). newKeys counts the registry rows the heading adds: only ODBC adds
    // any, two roots.
    void headings_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("newKeys");
        QTest::newRow("files") << 1 << "Files" << 0;
        QTest::newRow("commands") << 3 << "Commands" << 0;
        QTest::newRow("ODBC with its two roots") << 5 << "ODBC" << 2;
        QTest::newRow("COM+") << 8 << "MTS" << 0;
        QTest::newRow("unknown") << 9 << "" << 0;
    }
    void headings() {
        QFETCH(int, tag);
        QFETCH(QString, flag);
        QFETCH(int, newKeys);
        Project p;
        TPackageRules rules(p.d);
        QCOMPARE(TPackageRules::headingFlag(tag), flag);
        // All eight heading fields of the new package are set to false first, so a true from
        // hasHeadingFlag can only come from addHeading.
        const int a = rules.addPackage(0);
        p.dm.cdPackage.locate(TableField::Id, a);
        p.dm.cdPackage.edit();
        for (const QString& f :
             {TableField::Files, TableField::Registrys, TableField::Commands, TableField::FileTypes,
              TableField::Odbc, TableField::RunTimes, TableField::MSDatabases, TableField::Mts})
            p.dm.cdPackage.setValue(f, false);
        p.dm.cdPackage.post();
        const int keys = p.dm.cdRegistryKey.rowCount();
        // For the unknown tag addHeading returns false and sets nothing.
        QCOMPARE(rules.addHeading(a, tag), !flag.isEmpty());
        QCOMPARE(rules.hasHeadingFlag(a, tag), !flag.isEmpty());
        QCOMPARE(p.dm.cdRegistryKey.rowCount(), keys + newKeys);
        if (newKeys) {
            // The two rows are the ODBC roots. The first sits under parent 1 with the ODBC.INI key
            // path as its name; the second has Type 2 and IsRoot set.
            const auto roots = p.dm.cdRegistryKey.rowsWhere(TableField::PackageId, a);
            QCOMPARE(int(roots.size()), 2);
            QCOMPARE(roots[0].asInteger(TableField::ParentId), 1);
            QCOMPARE(roots[0].asString(TableField::Name),
                     QString("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI"));
            QCOMPARE(roots[1].asInteger(TableField::Type), 2);
            QCOMPARE(roots[1].asBoolean(TableField::IsRoot), true);
        }
        if (flag.isEmpty())
            return;
        // clearHeadingFlag takes the field name rather than the tag, so the string from
        // headingFlag is passed.
        rules.clearHeadingFlag(a, flag);
        QCOMPARE(rules.hasHeadingFlag(a, tag), false);
        // A package id with no row makes addHeading return false.
        QVERIFY(!rules.addHeading(999999, tag));
    }

    // deleteRegistryKeys(1, {1}) removes package 1's keys under root 1 with their subkeys, the
    // subkeys' values and the cdOptionals rows of those keys. A key of the same package under root
    // 2 stays.
    void registryKeysWithSubkeysAndValues() {
        Project p;
        TPackageRules rules(p.d);
        // A root key of package 1 below HKEY_CURRENT_USER (1), a subkey and a value each.
        const int root = Project::append(
            p.dm.cdRegistryKey,
            {{TableField::PackageId, 1}, {TableField::ParentId, 1}, {TableField::Name, "Soft"}});
        const int sub = Project::append(
            p.dm.cdRegistryKey,
            {{TableField::PackageId, 1}, {TableField::ParentId, root}, {TableField::Name, "Sub"}});
        const int value = Project::append(p.dm.cdRegistryValue,
                                          {{TableField::KeyId, sub}, {TableField::Name, "v"}});
        const int keep = Project::append(
            p.dm.cdRegistryKey,
            {{TableField::PackageId, 1}, {TableField::ParentId, 2}, {TableField::Name, "Lm"}});
        // Marking the subkey optional gives it a cdOptionals row, which must go together with the
        // key.
        p.addOptional(sub, SoType::RegistryKey);
        rules.deleteRegistryKeys(1, {1});
        QVERIFY(!Project::exists(p.dm.cdRegistryKey, root));
        QVERIFY(!Project::exists(p.dm.cdRegistryKey, sub));
        QVERIFY(!Project::exists(p.dm.cdRegistryValue, value));
        QVERIFY(!Project::exists(p.dm.cdOptionals, sub));
        QVERIFY(Project::exists(p.dm.cdRegistryKey, keep));
        // The blank project's roots (parent 0) are the package's registry roots.
        QCOMPARE(rules.registryRoots(1).size(), 2);
    }

    // a and b become each other's parent. deleteRegistryKey(a) must still return and remove both
    // rows.
    void aKeyCycleEnds() {
        Project p;
        TPackageRules rules(p.d);
        const int a = Project::append(p.dm.cdRegistryKey,
                                      {{TableField::PackageId, 1}, {TableField::ParentId, 1}});
        const int b = Project::append(p.dm.cdRegistryKey,
                                      {{TableField::PackageId, 1}, {TableField::ParentId, a}});
        p.dm.cdRegistryKey.locate(TableField::Id, a);
        p.dm.cdRegistryKey.edit();
        p.dm.cdRegistryKey.setValue(TableField::ParentId, b);
        p.dm.cdRegistryKey.post();
        rules.deleteRegistryKey(a);
        QVERIFY(!Project::exists(p.dm.cdRegistryKey, a));
        QVERIFY(!Project::exists(p.dm.cdRegistryKey, b));
    }

    // deleteRemainingRows(2) removes package 2's folder, the file in it, its command, its runtime
    // and their cdOptionals rows. Files and commands of other packages stay, as does the package
    // row itself.
    void remainingRowsOfOnePackage() {
        Project p;
        // The id returned here is looked up in cdFolder below, and the file put into it is
        // expected to go along with package 2.
        const int folder = p.addPackage(2);
        const int file = p.addFile(folder, "D:\\x.exe");
        // A file under kInstall must survive, together with its optional row.
        const int keepFile = p.addFile(kInstall, "C:\\y.exe");
        const int command = p.addCommand(2, 0, 1);
        const int keepCommand = p.addCommand(1, 0, 1);
        const int runtime =
            Project::append(p.dm.cdRunTimes, {{TableField::PackageId, 2}, {TableField::Type, 1}});
        p.addOptional(file, SoType::File);
        p.addOptional(command, SoType::Command);
        p.addOptional(keepFile, SoType::File);
        TPackageRules rules(p.d);
        rules.deleteRemainingRows(2);
        // Each pair names a table and an id that must be gone; the table's name labels any
        // failure.
        for (const auto& [table, id] : {std::pair{&p.dm.cdFolder, folder},
                                        {&p.dm.cdFile, file},
                                        {&p.dm.cdCommands, command},
                                        {&p.dm.cdRunTimes, runtime},
                                        {&p.dm.cdOptionals, file},
                                        {&p.dm.cdOptionals, command}})
            QVERIFY2(!Project::exists(*table, id), qPrintable(table->name()));
        QVERIFY(Project::exists(p.dm.cdFile, keepFile));
        QVERIFY(Project::exists(p.dm.cdCommands, keepCommand));
        QVERIFY(Project::exists(p.dm.cdOptionals, keepFile));
        QVERIFY(Project::exists(p.dm.cdPackage, 2)); // the row itself goes separately
        // deletePackageRow removes only the package row, which is the step left after the other
        // rows are gone.
        rules.deletePackageRow(2);
        QVERIFY(!Project::exists(p.dm.cdPackage, 2));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TstPackageRules)
#include "tst_packagerules.moc"
