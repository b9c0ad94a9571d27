// The file type rules on the project tables alone, without an application window: file types
// and verbs added, read, changed and deleted, with the verbs and Optionals rows that go with
// them and what the listener is told.
#include "project/filetyperules.h"
#include "project/objecttypes.h"
#include "project/tablefields.h"
#include "rulesfixture.h"

#include <QtTest>

using namespace RulesFixture;

namespace {

TFileTypeValues type(const QString& ext, const QString& name) {
    TFileTypeValues v;
    v.fileExt = ext;
    v.typeName = name;
    v.iconFileId = 5;
    v.iconIndex = 1;
    return v;
}

TVerbValues verb(const QString& name) {
    TVerbValues v;
    v.name = name;
    v.caption = name + " it";
    v.fileId = 9;
    v.param = "\"%1\"";
    v.isDefault = true;
    return v;
}

} // namespace

class TstFileTypeRules : public QObject {
    Q_OBJECT

private slots:
    // Checks that file types are listed per package in the order they were added, and that verbs
    // are listed per type. Package 2 has to be added to the fixture before a type can be filed
    // under it.
    void addAndRead() {
        Project p;
        p.addPackage(2);
        TFileTypeRules rules(p.d);
        // A type for package 2 is added between a and b, so fileTypes(1) returning {a, b} shows
        // that the list is filtered by package and still keeps insertion order.
        const int a = rules.addFileType(1, type(".abc", "ABC file"));
        const int other = rules.addFileType(2, type(".xyz", "XYZ"));
        const int b = rules.addFileType(1, type(".def", "DEF file"));
        QCOMPARE(rules.fileTypes(1), (QList<int>{a, b}));
        QCOMPARE(rules.fileTypes(2), QList<int>{other});
        QCOMPARE(rules.fileType(a)->fileExt, QString(".abc"));
        QCOMPARE(rules.fileType(a)->typeName, QString("ABC file"));
        QCOMPARE(rules.fileType(a)->iconFileId, 5);
        QCOMPARE(rules.fileType(a)->iconIndex, 1);
        QCOMPARE(rules.fileTypePackage(other), 2);

        const int open = rules.addVerb(a, verb("Open"));
        const int print = rules.addVerb(a, verb("Print"));
        QCOMPARE(rules.verbs(a), (QList<int>{open, print}));
        // Type b has no verbs, so the expected result is an empty list and not a failure.
        QCOMPARE(rules.verbs(b), QList<int>());
        const auto v = rules.verb(print);
        QVERIFY(v);
        QCOMPARE(v->name, QString("Print"));
        QCOMPARE(v->caption, QString("Print it"));
        QCOMPARE(v->fileId, 9);
        QCOMPARE(v->param, QString("\"%1\""));
        QCOMPARE(v->isDefault, true);
        QCOMPARE(rules.verbPackage(print), 1); // through the type's package
    }

    // Each row names one operation, which runs against id 999999. A fresh Project is expected to
    // hold no row with that id.
    void missingRows_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("read type") << "fileType";
        QTest::newRow("read verb") << "verb";
        QTest::newRow("update type") << "updateFileType";
        QTest::newRow("update verb") << "updateVerb";
        QTest::newRow("verb of a missing type") << "addVerb";
        QTest::newRow("delete type") << "deleteFileType";
    }
    // Every operation on the missing id must report failure and must leave the file-type and verb
    // tables with the same number of rows. The package lookups for that id give 0.
    void missingRows() {
        QFETCH(QString, operation);
        Project p;
        // The recorder is passed so that the delete row can check whether the listener was told
        // anything.
        TFileTypeRules rules(p.d, &p.rec);
        // The two tables are counted together before the operation and compared again after it.
        const int rows = p.dm.cdFileTypeCommand.rowCount() + p.dm.cdFileType.rowCount();
        // result starts true, so the QVERIFY below passes only when the chosen branch sets it
        // false.
        bool result = true;
        if (operation == "fileType")
            result = bool(rules.fileType(999999));
        else if (operation == "verb")
            result = bool(rules.verb(999999));
        else if (operation == "updateFileType")
            result = rules.updateFileType(999999, type(".x", "x"));
        else if (operation == "updateVerb")
            result = rules.updateVerb(999999, verb("x"));
        else if (operation == "addVerb")
            result = rules.addVerb(999999, verb("x")) != 0;
        else
            rules.deleteFileType(999999), result = !p.rec.events.isEmpty();
        // For the delete row, result is true only if the listener received an event, because
        // deleteFileType returns nothing that could be checked.
        QVERIFY(!result);
        QCOMPARE(p.dm.cdFileTypeCommand.rowCount() + p.dm.cdFileType.rowCount(), rows);
        QCOMPARE(rules.fileTypePackage(999999), 0);
        QCOMPARE(rules.verbPackage(999999), 0);
    }

    // An update overwrites the stored fields and keeps the verb attached to its type: after the
    // rename, verbs(a) still lists v and nothing else.
    void updateStoresTheValues() {
        Project p;
        TFileTypeRules rules(p.d);
        const int a = rules.addFileType(1, type(".abc", "ABC"));
        const int v = rules.addVerb(a, verb("Open"));
        QVERIFY(rules.updateFileType(a, type(".new", "New")));
        QVERIFY(rules.updateVerb(v, verb("Edit")));
        QCOMPARE(rules.fileType(a)->fileExt, QString(".new"));
        QCOMPARE(rules.verb(v)->name, QString("Edit"));
        QCOMPARE(rules.verbs(a), QList<int>{v});
    }

    // Deleting a type also removes its verbs and its Optionals row, while the verbs of other types
    // stay. Deleting one verb reports only that verb and leaves its type in place.
    void deleteTakesVerbsAndOptional() {
        Project p;
        TFileTypeRules rules(p.d, &p.rec);
        const int a = rules.addFileType(1, type(".abc", "ABC"));
        const int b = rules.addFileType(1, type(".def", "DEF"));
        const int v1 = rules.addVerb(a, verb("Open"));
        const int v2 = rules.addVerb(a, verb("Print"));
        const int keep = rules.addVerb(b, verb("Open"));
        // The Optionals row is keyed by the type id a, which is why exists(cdOptionals, a) checks
        // its removal.
        p.addOptional(a, SoType::FileType);
        rules.deleteFileType(a);
        // Expected order: each verb in the order it was added, then the type's own removal event.
        QCOMPARE(p.rec.events, (QStringList{QString("verb %1").arg(v1), QString("verb %1").arg(v2),
                                            QString("removed 16:%1").arg(a)}));
        QVERIFY(!Project::exists(p.dm.cdFileType, a));
        QVERIFY(!Project::exists(p.dm.cdFileTypeCommand, v1));
        QVERIFY(!Project::exists(p.dm.cdOptionals, a));
        QVERIFY(Project::exists(p.dm.cdFileTypeCommand, keep));

        // Cleared so that the next comparison sees only the events of deleteVerb.
        p.rec.events.clear();
        rules.deleteVerb(keep);
        QCOMPARE(p.rec.events, QStringList{QString("verb %1").arg(keep)});
        QVERIFY(Project::exists(p.dm.cdFileType, b));
    }

    // deleteFileTypes removes every type of the given package and leaves the types of other
    // packages in place.
    void deleteFileTypesOfOnePackage() {
        Project p;
        p.addPackage(2);
        TFileTypeRules rules(p.d);
        rules.addFileType(1, type(".a", "a"));
        rules.addFileType(1, type(".b", "b"));
        const int other = rules.addFileType(2, type(".c", "c"));
        rules.deleteFileTypes(1);
        QCOMPARE(rules.fileTypes(1), QList<int>());
        QCOMPARE(rules.fileTypes(2), QList<int>{other});
        // The heading flag stays.
        QVERIFY(p.dm.cdPackage.locate(TableField::Id, 1));
        QCOMPARE(p.dm.cdPackage.asBoolean(TableField::FileTypes), true);
    }

    // newVerbValues keeps the given text as the caption and fills in the rest: name "Open", file
    // id -1, parameter "%1" and the default flag off.
    void newVerbDefaults() {
        const TVerbValues v = TFileTypeRules::newVerbValues("打开");
        QCOMPARE(v.name, QString("Open"));
        QCOMPARE(v.caption, QString("打开"));
        QCOMPARE(v.fileId, -1);
        QCOMPARE(v.param, QString("%1"));
        QCOMPARE(v.isDefault, false);
    }
};

QTEST_GUILESS_MAIN(TstFileTypeRules)
#include "tst_filetyperules.moc"
