// The registry rules on the tables of a blank project (no widgets): keys found or added by path,
// new key names, which keys may be edited, copy / move / delete of keys and values, the data
// source roots, and what the rules tell their listener.
#include "base/errors.h"
#include "project/objecttypes.h"
#include "project/registryrules.h"
#include "rulesfixture.h"

#include <QtTest>

namespace {

using RulesFixture::Project;

// A blank project's registry rows: the two registry roots and the two data source roots.
constexpr int kHKCU = 1005;
// kHKLM and kHKCU are what rootKeys(1) returns, in that order; the tests hang ordinary keys below
// these two.
constexpr int kHKLM = 1006;
// kUserDSN and kSystemDSN are what dataSourceRoot returns for package 1; keys made below them
// count as data sources.
constexpr int kUserDSN = 1007;
constexpr int kSystemDSN = 1008;

// Each notification becomes one text line, so a test can compare the whole sequence, order
// included, with one QCOMPARE. Tests clear events after building their rows, so only the call
// under test is compared.
struct Listener : TRegistryChangeListener {
    QStringList events;
    // Recorded as "added package:parent:key", e.g. "added 1:1005:<new id>" for a key added under
    // HKCU in package 1.
    void keyAdded(int packageId, int parentId, int keyId) override {
        events << QStringLiteral("added %1:%2:%3").arg(packageId).arg(parentId).arg(keyId);
    }
    void keyMoved(int keyId, int newParentId) override {
        events << QStringLiteral("moved %1:%2").arg(keyId).arg(newParentId);
    }
    void valuesChanged(int keyId) override { events << QStringLiteral("values %1").arg(keyId); }
    void rowRemoved(int type, int id) override {
        events << QStringLiteral("removed %1:%2").arg(type).arg(id);
    }
};

// listener is declared before rules, so it is built before rules takes its address and is
// destroyed after rules.
struct Fixture : Project {
    Listener listener;
    TRegistryRules rules{d, &listener};

    // Appends a non-root key row straight into cdRegistryKey and returns the id append gives it.
    // The package defaults to 1, the package that owns the blank project's roots.
    int key(int parent, const QString& name, int package = 1) {
        return append(dm.cdRegistryKey, {{TableField::PackageId, package},
                                         {TableField::ParentId, parent},
                                         {TableField::Name, name},
                                         {TableField::IsRoot, false}});
    }
    // Appends a value row under keyId. Type 5 and text "x" are only defaults; tests that check
    // type or text pass their own.
    int value(int keyId, const QString& name, int type = 5, const QString& text = "x") {
        return append(dm.cdRegistryValue, {{TableField::KeyId, keyId},
                                           {TableField::Name, name},
                                           {TableField::Type, type},
                                           {TableField::Value, text}});
    }
    // "name" of every sub-key of a key, each followed by its own sub-keys in brackets.
    QString tree(int keyId) const {
        QStringList parts;
        for (int id : rules.subKeys(keyId)) {
            // Depth-first recursion. A key with no sub-keys gives an empty string and so gets no
            // brackets. Siblings are joined by commas in subKeys order, so HKCU with Software,
            // then A below it, then B below A gives "Software[A[B]]".
            const QString below = tree(id);
            parts << rules.keyName(id) + (below.isEmpty() ? QString() : "[" + below + "]");
        }
        return parts.join(',');
    }
    // Each value of a key as "name=value", in the order rules.values returns them, e.g.
    // "One=kept".
    QStringList valueNames(int keyId) const {
        QStringList names;
        for (int id : rules.values(keyId))
            names << rules.value(id)->name + "=" + rules.value(id)->value;
        return names;
    }
    // Reads an integer field of the row with that id, e.g. PackageId or ParentId.
    int row(const TMemTable& t, int id, const QString& field) const {
        return t.rowById(id).asInteger(field);
    }
};

} // namespace

class TstRegistryRules : public QObject {
    Q_OBJECT

private slots:
    void blankProjectHasTheRootsAndDataSourceRoots() {
        Fixture f;
        QCOMPARE(f.rules.rootKeys(1), (QList<int>{kHKCU, kHKLM}));
        QCOMPARE(f.rules.findRootKey(1, "HKEY_LOCAL_MACHINE"), kHKLM);
        // Root lookup is case-sensitive, and 0 means not found.
        QCOMPARE(f.rules.findRootKey(1, "hkey_local_machine"), 0); // exact names
        QCOMPARE(f.rules.dataSourceRoot(1, TRegistryRules::UserSourcesParent), kUserDSN);
        QCOMPARE(f.rules.dataSourceRoot(1, TRegistryRules::SystemSourcesParent), kSystemDSN);
        // A blank project has no package 2, so there is no data source root to find.
        QCOMPARE(f.rules.dataSourceRoot(2, TRegistryRules::SystemSourcesParent), 0);
        // rootNames is static and fixed, the five names in this order, so it needs no project.
        QCOMPARE(TRegistryRules::rootNames(),
                 (QStringList{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS", "HKEY_CURRENT_CONFIG"}));
    }

    void findOrAddSubKeyWalksAndAddsThePath() {
        Fixture f;
        const int software = f.key(kHKCU, "Software");
        // The third argument is the driver name. The call returns the id of the last path
        // component, here B.
        const int a = f.rules.findOrAddSubKey(kHKCU, "Software\\A\\B", "Driver X");
        QCOMPARE(f.tree(kHKCU), QString("Software[A[B]]"));
        const int aId = f.rules.findSubKey(software, "A");
        QCOMPARE(f.rules.findSubKey(aId, "B"), a);
        // The driver goes on the first component only, and only when that one is new: here
        // "Software" existed, so no key of the path has it.
        for (int id : {software, aId, a})
            QCOMPARE(f.dm.cdRegistryKey.rowById(id).asString(TableField::DriverName), QString());
        // Software already existed, so only A and B give "added" events, each with its parent as
        // the middle number.
        QCOMPARE(f.listener.events, (QStringList{QString("added 1:%1:%2").arg(software).arg(aId),
                                                 QString("added 1:%1:%2").arg(aId).arg(a)}));
        // A new first component gets it; the package comes from the parent.
        const int dsn = f.rules.findOrAddSubKey(kSystemDSN, "Sales\\Engine", "SQL Server");
        const int sales = f.rules.findSubKey(kSystemDSN, "Sales");
        QCOMPARE(f.dm.cdRegistryKey.rowById(sales).asString(TableField::DriverName),
                 QString("SQL Server"));
        QCOMPARE(f.dm.cdRegistryKey.rowById(dsn).asString(TableField::DriverName), QString());
        QCOMPARE(f.row(f.dm.cdRegistryKey, dsn, TableField::PackageId), 1);
        QVERIFY(!f.dm.cdRegistryKey.rowById(dsn).asBoolean(TableField::IsRoot));
        // A key added this way gets type 0, is not a root, and takes package 1 from its parent.
        QCOMPARE(f.row(f.dm.cdRegistryKey, dsn, TableField::Type), 0);
        // Walking an existing path adds nothing; names are compared exactly.
        const int before = f.dm.cdRegistryKey.rowCount();
        QCOMPARE(f.rules.findOrAddSubKey(kHKCU, "Software\\A\\B"), a);
        // A trailing backslash adds no empty component. An empty path returns the parent itself,
        // and neither call adds rows.
        QCOMPARE(f.rules.findOrAddSubKey(kHKCU, "Software\\A\\B\\"), a);
        QCOMPARE(f.rules.findOrAddSubKey(kHKCU, QString()), kHKCU);
        QCOMPARE(f.dm.cdRegistryKey.rowCount(), before);
        // Names match exactly, so "software" becomes a second sibling beside "Software" rather
        // than a match.
        f.rules.findOrAddSubKey(kHKCU, "software");
        QCOMPARE(f.tree(kHKCU), QString("Software[A[B]],software"));
        // A key that does not exist cannot get sub-keys.
        try {
            // 99999 is no key id. The call throws EVexorError with the same message that addValue
            // uses for an unknown key.
            f.rules.findOrAddSubKey(99999, "X");
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), QString("增加注册表项失败"));
        }
    }

    void findOrAddKeyPathAddsTheRootByItsExactName() {
        Fixture f;
        // "HKEY_CURRENT_USER" matches the existing root exactly, so only the path below it is
        // added.
        const int b = f.rules.findOrAddKeyPath(1, "HKEY_CURRENT_USER", "Software\\A\\B");
        QCOMPARE(f.tree(kHKCU), QString("Software[A[B]]"));
        QVERIFY(b > 0);
        // "HKLM" is not a root of package 1, so a new root row named "HKLM" is added and then the
        // path "X" below it.
        f.rules.findOrAddKeyPath(1, "HKLM", "X");
        const int hklm = f.rules.findRootKey(1, "HKLM");
        QVERIFY(hklm > 0 && hklm != kHKLM);
        QVERIFY(f.rules.isRootKey(hklm));
        // The new root comes after the existing roots, in table order.
        QCOMPARE(f.rules.rootKeys(1), (QList<int>{kHKCU, kHKLM, hklm}));
        QCOMPARE(f.tree(hklm), QString("X"));
    }

    void newKeyNameSkipsTheNumbersInUse() {
        Fixture f;
        // With no sub-keys the numbering starts at 1.
        QCOMPARE(f.rules.newKeyName(kHKCU), QString("新项#1"));
        f.key(kHKCU, "新项#1");
        f.key(kHKCU, "新项#3");
        // Only direct sub-keys of the key passed count, so #2 under HKLM does not block #2 under
        // HKCU.
        f.key(kHKLM, "新项#2"); // another key's sub-key does not count
        // The lowest unused number is picked. With #1 and #3 taken the result is #2; once #2 is
        // added too, 1 to 3 are taken and the result is #4.
        QCOMPARE(f.rules.newKeyName(kHKCU), QString("新项#2"));
        f.key(kHKCU, "新项#2");
        QCOMPARE(f.rules.newKeyName(kHKCU), QString("新项#4"));
    }

    // "which" names one of the keys editableKeys builds; the two bools are what isEditableKey and
    // inDataSources should return for it.
    void editableKeys_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("inDataSources");
        QTest::newRow("registry root") << "root" << false << false;
        QTest::newRow("key below a root") << "key" << true << false;
        QTest::newRow("data source root") << "dsnRoot" << false << true;
        QTest::newRow("data source") << "dsn" << false << true;
        QTest::newRow("key of a data source") << "dsnKey" << false << true;
        QTest::newRow("missing") << "missing" << false << false;
    }
    void editableKeys() {
        QFETCH(QString, which);
        QFETCH(bool, editable);
        QFETCH(bool, inDataSources);
        Fixture f;
        // Software below HKCU, then A below Software: an ordinary key two levels down.
        const int key = f.key(f.key(kHKCU, "Software"), "A");
        const int dsn = f.key(kUserDSN, "Sales");
        const int dsnKey = f.key(dsn, "Engines");
        const QHash<QString, int> ids = {{"root", kHKCU},         {"key", key},
                                         {"dsnRoot", kSystemDSN}, {"dsn", dsn},
                                         {"dsnKey", dsnKey},      {"missing", 99999}};
        // "missing" maps to 99999, which is no row, and both checks give false for it.
        QCOMPARE(f.rules.isEditableKey(ids[which]), editable);
        QCOMPARE(f.rules.inDataSources(ids[which]), inDataSources);
    }

    void renameRefusesWhatCannotNameAKey_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: accepted
        // Spaces around a name are allowed. The check after the call compares keyName with the
        // untrimmed name, so the name is stored exactly as passed.
        QTest::newRow("a name") << " New name "
                                << "";
        // A sibling's name is not refused; renameKey does not check for duplicates among siblings.
        QTest::newRow("a sibling's name") << "B"
                                          << "";
        QTest::newRow("blank") << "   "
                               << "名称不能为空";
        QTest::newRow("empty") << ""
                               << "名称不能为空";
        // A backslash is the separator findOrAddSubKey splits paths on, so a key name cannot hold
        // one.
        QTest::newRow("backslash") << "A\\B"
                                   << "项的名称不能包含“\\”";
    }
    void renameRefusesWhatCannotNameAKey() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        Fixture f;
        const int a = f.key(kHKCU, "A");
        f.key(kHKCU, "B");
        const int v = f.value(a, "V");
        QString refused;
        try {
            // renameKey returns true when it accepts the name and throws EVexorError when it
            // refuses, so refused stays empty only on success.
            QVERIFY(f.rules.renameKey(a, name));
        } catch (const EVexorError& e) {
            refused = e.message();
        }
        QCOMPARE(refused, error);
        // A refused rename leaves the key's name "A".
        QCOMPARE(f.rules.keyName(a), error.isEmpty() ? name : QString("A"));
        // Values: a blank name is refused the same way (as the value dialog does).
        refused.clear();
        try {
            QVERIFY(f.rules.renameValue(v, name));
        } catch (const EVexorError& e) {
            refused = e.message();
        }
        // renameValue refuses only blank names, so a backslash in a value name is accepted.
        QCOMPARE(refused.isEmpty(), !name.trimmed().isEmpty());
        // An unknown key id gives false rather than an exception.
        QVERIFY(!f.rules.renameKey(99999, "X"));
    }

    void canDropOn_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("onto itself") << "A"
                                     << "A" << false;
        // Dropping onto the key's own subtree, at any depth, is refused, just like dropping onto
        // the key itself.
        QTest::newRow("onto its sub-key") << "A"
                                          << "A1" << false;
        QTest::newRow("onto a deeper key") << "A"
                                           << "A11" << false;
        // Dropping onto the key's own parent is allowed; copyKey then merges the key with itself.
        QTest::newRow("onto its parent") << "A"
                                         << "Software" << true;
        QTest::newRow("onto a sibling") << "A"
                                        << "B" << true;
        QTest::newRow("onto the root") << "A11"
                                       << "HKCU" << true;
        QTest::newRow("onto another root's key") << "A"
                                                 << "Other" << true;
    }
    void canDropOn() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        Fixture f;
        // The tree is HKCU, then Software, then A and B, with A1 below A and A11 below A1; Other
        // sits below HKLM.
        QHash<QString, int> ids{{"HKCU", kHKCU}};
        ids["Software"] = f.key(kHKCU, "Software");
        ids["A"] = f.key(ids["Software"], "A");
        ids["A1"] = f.key(ids["A"], "A1");
        ids["A11"] = f.key(ids["A1"], "A11");
        ids["B"] = f.key(ids["Software"], "B");
        ids["Other"] = f.key(kHKLM, "Other");
        QCOMPARE(f.rules.canDropOn(ids[dragged], ids[target]), allowed);
    }

    void copyKeyMergesIntoASameNamedKey() {
        Fixture f;
        const int software = f.key(kHKCU, "Software");
        const int a = f.key(software, "A");
        const int a1 = f.key(a, "A1");
        f.value(a, "One", 5, "1");
        f.value(a, "Two", 4, "2");
        f.value(a1, "Deep", 6, "00FF");
        // The target has an A already, with a value One of its own.
        const int target = f.key(kHKLM, "Target");
        const int existing = f.key(target, "A");
        f.value(existing, "One", 5, "kept");
        f.listener.events.clear();

        // copyKey returns the key the copy landed in: here the existing A below Target, not a new
        // row.
        QCOMPARE(f.rules.copyKey(a, target), existing);
        QCOMPARE(f.tree(target), QString("A[A1]"));
        // The target's own One keeps "kept". Only the missing Two is added, so same-named values
        // in the target are not overwritten.
        QCOMPARE(f.valueNames(existing), (QStringList{"One=kept", "Two=2"}));
        const int copiedA1 = f.rules.findSubKey(existing, "A1");
        // A1 had no match below the existing A, so it is copied as a new row with its value.
        QVERIFY(copiedA1 != a1);
        QCOMPARE(f.valueNames(copiedA1), QStringList{"Deep=00FF"});
        // The value's type, 6, is copied along with its text.
        QCOMPARE(f.rules.value(f.rules.values(copiedA1).first())->type, 6);
        // The source is unchanged.
        QCOMPARE(f.tree(software), QString("A[A1]"));
        QCOMPARE(f.valueNames(a), (QStringList{"One=1", "Two=2"}));
        // The new sub-key is reported with the merge target as its parent.
        QVERIFY(f.listener.events.contains(QString("added 1:%1:%2").arg(existing).arg(copiedA1)));
    }

    void copyKeyIntoItsParentOrBelowItselfAddsNothing() {
        Fixture f;
        const int software = f.key(kHKCU, "Software");
        const int a = f.key(software, "A");
        const int a1 = f.key(a, "A1");
        f.value(a, "One");
        f.value(a1, "Deep");
        const int keys = f.dm.cdRegistryKey.rowCount();
        const int values = f.dm.cdRegistryValue.rowCount();
        // Copying A into its own parent finds A itself as the same-named key, so the call returns
        // a and adds nothing.
        QCOMPARE(f.rules.copyKey(a, software), a); // merged with itself
        // A copy into the key's own subtree, or onto itself, returns 0 and adds no rows.
        QCOMPARE(f.rules.copyKey(a, a1), 0);
        QCOMPARE(f.rules.copyKey(a, a), 0);
        QCOMPARE(f.dm.cdRegistryKey.rowCount(), keys);
        QCOMPARE(f.dm.cdRegistryValue.rowCount(), values);
    }

    void copyKeyIntoAnotherPackage() {
        Fixture f;
        // After this, package 2 exists; the root row appended below has no parent and is marked as
        // a root.
        f.addFolderlessPackage();
        const int other = f.append(f.dm.cdRegistryKey, {{TableField::PackageId, 2},
                                                        {TableField::ParentId, 0},
                                                        {TableField::Name, "HKEY_CURRENT_USER"},
                                                        {TableField::IsRoot, true}});
        const int a = f.key(f.key(kHKCU, "Software"), "A");
        f.key(a, "A1");
        const int copy = f.rules.copyKey(a, other);
        // The copy and its sub-keys take the target's package, 2, not the source's.
        QCOMPARE(f.row(f.dm.cdRegistryKey, copy, TableField::PackageId), 2);
        QCOMPARE(f.row(f.dm.cdRegistryKey, f.rules.findSubKey(copy, "A1"), TableField::PackageId),
                 2);
    }

    void moveKey() {
        Fixture f;
        f.addFolderlessPackage();
        const int software = f.key(kHKCU, "Software");
        const int a = f.key(software, "A");
        const int a1 = f.key(a, "A1");
        const int target = f.key(kHKLM, "Target");
        f.key(target, "B");
        f.listener.events.clear();
        QVERIFY(f.rules.moveKey(a, target));
        QCOMPARE(f.tree(software), QString());
        // Sub-keys come in table order. A's row was appended before B's, so moving A does not put
        // it after B.
        QCOMPARE(f.tree(target), QString("A[A1],B")); // table order
        // A move gives one "moved" event, for the moved key only, not for its sub-keys.
        QCOMPARE(f.listener.events, QStringList{QString("moved %1:%2").arg(a).arg(target)});

        // Refused: a same-named sub-key in the target, the key's own subtree.
        const int other = f.key(software, "B");
        // Target already has a sub-key named B, so moving another B there is refused.
        QVERIFY(!f.rules.moveKey(other, target));
        // Moving A into its own sub-key A1 is refused.
        QVERIFY(!f.rules.moveKey(a, a1));
        // A refused move leaves the key's parent unchanged.
        QCOMPARE(f.row(f.dm.cdRegistryKey, other, TableField::ParentId), software);

        // Into another package: the whole subtree goes into that package.
        const int root2 = f.append(f.dm.cdRegistryKey, {{TableField::PackageId, 2},
                                                        {TableField::ParentId, 0},
                                                        {TableField::Name, "HKEY_USERS"},
                                                        {TableField::IsRoot, true}});
        // The move into package 2's root also puts A1, A's sub-key, into package 2.
        QVERIFY(f.rules.moveKey(a, root2));
        for (int id : {a, a1})
            QCOMPARE(f.row(f.dm.cdRegistryKey, id, TableField::PackageId), 2);
        // The data module is marked modified after the moves.
        QVERIFY(f.d.Modified());
    }

    void deleteKeyTakesItsSubtreeAndValues() {
        Fixture f;
        const int software = f.key(kHKCU, "Software");
        const int a = f.key(software, "A");
        const int a1 = f.key(a, "A1");
        const int va = f.value(a, "Va");
        const int va1 = f.value(a1, "Va1");
        const int kept = f.value(software, "Kept");
        f.listener.events.clear();
        // Deletion goes depth-first: each key's values are removed before the key itself, and
        // sub-keys before their parent.
        f.rules.deleteKey(a);
        for (int id : {a, a1})
            QVERIFY(!f.exists(f.dm.cdRegistryKey, id));
        for (int id : {va, va1})
            QVERIFY(!f.exists(f.dm.cdRegistryValue, id));
        QVERIFY(f.exists(f.dm.cdRegistryKey, software));
        QVERIFY(f.exists(f.dm.cdRegistryValue, kept));
        // The sub-key first, each key after its values.
        QCOMPARE(f.listener.events,
                 (QStringList{QString("removed %1:%2").arg(SoType::RegistryValue).arg(va1),
                              QString("removed %1:%2").arg(SoType::RegistryKey).arg(a1),
                              QString("removed %1:%2").arg(SoType::RegistryValue).arg(va),
                              QString("removed %1:%2").arg(SoType::RegistryKey).arg(a)}));
    }

    void deleteDataSourcesEmptiesTheOdbcHeading() {
        Fixture f;
        const int sales = f.key(kUserDSN, "Sales");
        const int engine = f.key(sales, "Engine");
        const int sys = f.key(kSystemDSN, "Stock");
        const int v = f.value(sys, "Server");
        const int ordinary = f.key(kHKCU, "Software");
        f.rules.deleteDataSources(1);
        // The two data source roots themselves go too, not only the keys below them.
        for (int id : {kUserDSN, kSystemDSN, sales, engine, sys})
            QVERIFY(!f.exists(f.dm.cdRegistryKey, id));
        QVERIFY(!f.exists(f.dm.cdRegistryValue, v));
        // Keys outside the data source roots, and the registry roots, stay.
        QVERIFY(f.exists(f.dm.cdRegistryKey, ordinary));
        QVERIFY(f.exists(f.dm.cdRegistryKey, kHKCU));
        // The package's Odbc flag is cleared. Registrys stays set, since ordinary registry keys
        // remain.
        QVERIFY(!f.dm.cdPackage.rowById(1).asBoolean(TableField::Odbc));
        QVERIFY(f.dm.cdPackage.rowById(1).asBoolean(TableField::Registrys));
    }

    void copyAndMoveValues() {
        Fixture f;
        const int a = f.key(kHKCU, "A");
        const int b = f.key(kHKCU, "B");
        const int one = f.value(a, "One", 4, "1");
        const int two = f.value(a, "Two", 5, "2");
        f.value(b, "Two", 5, "b's own");
        f.listener.events.clear();

        // copyValue returns the new value's id (above 0) and keeps the source's type, 4.
        const int copy = f.rules.copyValue(one, b);
        QVERIFY(copy > 0);
        QCOMPARE(f.rules.value(copy)->type, 4);
        // Because b already has a value named Two, copyValue returns 0 and moveValue returns
        // false.
        QCOMPARE(f.rules.copyValue(two, b), 0); // b has a Two
        QVERIFY(!f.rules.moveValue(two, b));
        // b's values in table order: its own Two first, then the copied One.
        QCOMPARE(f.valueNames(b), (QStringList{"Two=b's own", "One=1"}));
        // A move to a newly made key C succeeds; after it, valueKey reports C as the value's
        // owner.
        QVERIFY(f.rules.moveValue(two, f.key(kHKCU, "C")));
        QCOMPARE(f.valueNames(a), QStringList{"One=1"});
        QCOMPARE(f.rules.valueKey(two), f.rules.findSubKey(kHKCU, "C"));
        // Value changes are reported for the source key and for the target key.
        QVERIFY(f.listener.events.contains(QString("values %1").arg(a)));
        QVERIFY(f.listener.events.contains(QString("values %1").arg(b)));
        // Two values of one key may have the same name when added (a .reg file twice).
        f.rules.addValue(a, {"One", 5, "again"});
        QCOMPARE(f.valueNames(a), (QStringList{"One=1", "One=again"}));
        try {
            // An unknown key id throws the same message as findOrAddSubKey does.
            f.rules.addValue(99999, {"X", 5, ""});
            QFAIL("no error");
        } catch (const EVexorError& e) {
            QCOMPARE(e.message(), QString("增加注册表项失败"));
        }
    }

    void valueFieldLimit() {
        Fixture f;
        // The limit is 10000: 10000 characters fit and 10001 do not.
        QVERIFY(f.rules.fitsValueField(QString(10000, 'a')));
        QVERIFY(!f.rules.fitsValueField(QString(10001, 'a')));
        // Bytes of the ANSI code page: a Chinese character takes two.
        QVERIFY(f.rules.fitsValueField(QString(5000, QChar(0x4E2D))));
        QVERIFY(!f.rules.fitsValueField(QString(5001, QChar(0x4E2D))));
    }

    void indexedLookupsSeeTheirOwnAdditions() {
        Fixture f;
        const int first = f.key(kHKCU, "Same");
        // Two siblings share the name Same. A lookup returns the first in table order.
        f.key(kHKCU, "Same"); // a renamed sibling: the first one counts
        // With indexing on, lookups must still see keys added while it is on; the repeated
        // findOrAddSubKey calls below check that.
        f.rules.setIndexed(true);
        QCOMPARE(f.rules.findSubKey(kHKCU, "Same"), first);
        const int added = f.rules.findOrAddSubKey(kHKCU, "New\\Deeper");
        // The second call finds the path added by the first and adds nothing.
        QCOMPARE(f.rules.findOrAddSubKey(kHKCU, "New\\Deeper"), added);
        const int x = f.rules.findOrAddSubKey(kHKCU, "Same\\X");
        // The path "Same\\X" went below the first Same, the same key the indexed findSubKey
        // returns.
        QCOMPARE(f.rules.findSubKey(first, "X"), x);
        f.rules.setIndexed(false);
        // After indexing is turned off, the plain tree shows the added keys really were stored,
        // with X below the first Same.
        QCOMPARE(f.tree(kHKCU), QString("Same[X],Same,New[Deeper]"));
    }
};

// No widgets are used here, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TstRegistryRules)
#include "tst_registryrules.moc"
