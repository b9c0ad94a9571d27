// The command rules on the project tables alone, without an application window: the stages in
// sequence order, appending, copying and moving between stages, reordering, deleting with the
// Optionals row, and what the listener is told.
#include "project/commandrules.h"
#include "project/objecttypes.h"
#include "project/tablefields.h"
#include "rulesfixture.h"

#include <QtTest>

using namespace RulesFixture;

// Exercises TCommandRules over a fixture Project. Each case builds its own tables, so no state
// carries over between cases.
class TstCommandRules : public QObject {
    Q_OBJECT

private slots:
    void stageCommandsInSequenceOrder() {
        Project p;
        // The fixture's addCommand takes package, stage and sequence. The ids are added out of
        // sequence order on purpose, so that the result's order must come from the sequence.
        const int c = p.addCommand(1, 2, 3);
        const int a = p.addCommand(1, 2, 1);
        p.addCommand(1, 1, 2); // another stage
        const int b = p.addCommand(1, 2, 2);
        p.addFolderlessPackage();
        p.addCommand(2, 2, 4); // another package
        TCommandRules rules(p.d);
        // Only package 1, stage 2 is returned, sorted by sequence: 1, 2 and 3 map to a, b and c.
        QCOMPARE(rules.stageCommands(1, 2), (QList<int>{a, b, c}));
        // A stage with no commands gives an empty list rather than a failure.
        QCOMPARE(rules.stageCommands(1, 3), QList<int>());
        // Reading moves no cursor: the table stays where the test left it.
        p.dm.cdCommands.locate(TableField::Id, c);
        rules.stageCommands(1, 2);
        rules.command(a);
        QCOMPARE(p.dm.cdCommands.asInteger(TableField::Id), c);
    }

    // Stage 0 already holds sequences 1 and 2, so an append lands at 3. Stage 3 is empty, so an
    // append there starts at 1.
    void appendGoesToTheEndOfTheStage_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("sequence");
        QTest::newRow("stage with two commands") << 0 << 3;
        QTest::newRow("empty stage") << 3 << 1;
    }
    void appendGoesToTheEndOfTheStage() {
        QFETCH(int, stage);
        QFETCH(int, sequence);
        Project p;
        p.addCommand(1, 0, 1);
        p.addCommand(1, 0, 2);
        TCommandRules rules(p.d);
        TCommandValues v;
        v.targetId = -2;
        v.type = 3;
        v.url = "http://example.com";
        v.hidden = true;
        v.params = "/q";
        // Returns the new row's id. command() reads the stored row back, including every dialog
        // value.
        const int id = rules.appendCommand(1, stage, v);
        const auto row = rules.command(id);
        QVERIFY(row);
        QCOMPARE(row->packageId, 1);
        QCOMPARE(row->stage, stage);
        QCOMPARE(row->sequence, sequence);
        QCOMPARE(row->values.type, 3);
        QCOMPARE(row->values.url, QString("http://example.com"));
        QCOMPARE(row->values.hidden, true);
        QCOMPARE(row->values.params, QString("/q"));
        // A given id is kept.
        QCOMPARE(rules.appendCommand(1, stage, v, 4711), 4711);
    }

    void updateStoresTheDialogValues() {
        Project p;
        const int id = p.addCommand(1, 0, 1);
        TCommandRules rules(p.d);
        TCommandValues v;
        v.targetId = 77;
        v.type = 1;
        v.params = "-x";
        // Returns false for an id that has no row, as the last check shows.
        QVERIFY(rules.updateCommand(id, v));
        QCOMPARE(rules.command(id)->values.targetId, 77);
        QCOMPARE(rules.command(id)->values.params, QString("-x"));
        QCOMPARE(rules.command(id)->sequence, 1); // place unchanged
        QVERIFY(!rules.updateCommand(999999, v));
    }

    // Package 2 is created without folders. Copying or moving a command into it is refused, and
    // the row count stays the same.
    void copyAndMoveStayInThePackage_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("package");
        QTest::addColumn<bool>("done");
        QTest::newRow("copy within the package") << false << 1 << true;
        QTest::newRow("copy into another package") << false << 2 << false;
        QTest::newRow("move within the package") << true << 1 << true;
        QTest::newRow("move into another package") << true << 2 << false;
    }
    void copyAndMoveStayInThePackage() {
        QFETCH(bool, move);
        QFETCH(int, package);
        QFETCH(bool, done);
        Project p;
        p.addFolderlessPackage();
        const int id = p.addCommand(1, 0, 1);
        // Stage 2 already has sequence 1, so a copied or moved row must arrive with sequence 2.
        p.addCommand(1, 2, 1);
        TCommandRules rules(p.d);
        const int rows = p.dm.cdCommands.rowCount();
        int result = 0;
        // moveCommand only reports success, so its result is mapped to the id to compare it the
        // same way as copyCommand's returned id.
        if (move)
            result = rules.moveCommand(id, package, 2) ? id : 0;
        else
            result = rules.copyCommand(id, package, 2);
        QCOMPARE(result != 0, done);
        if (!done) {
            QCOMPARE(rules.command(id)->stage, 0);
            QCOMPARE(p.dm.cdCommands.rowCount(), rows);
            return;
        }
        // Copy or moved row: at the end of stage 2, with the source's values.
        QCOMPARE(rules.stageCommands(1, 2).last(), result);
        QCOMPARE(rules.command(result)->sequence, 2);
        // "cmd" is the URL the fixture stores for its commands, which shows that the values were
        // carried over.
        QCOMPARE(rules.command(result)->values.url, QString("cmd"));
        QCOMPARE(p.dm.cdCommands.rowCount(), move ? rows : rows + 1);
        // A move takes the row out of stage 0, while a copy leaves the source in place.
        QCOMPARE(rules.stageCommands(1, 0).contains(id), !move);
    }

    void missingRowsDoNothing() {
        Project p;
        // The listener is attached to show that failed calls with unknown ids run without error
        // and create no row.
        TCommandRules rules(p.d, &p.rec);
        QCOMPARE(rules.copyCommand(999999, 1, 0), 0);
        QVERIFY(!rules.moveCommand(999999, 1, 0));
        QVERIFY(!rules.moveBefore(999999, 999998));
        QVERIFY(!rules.command(999999));
        QCOMPARE(rules.addFileCommand(999999, 1, 0), 0);
        QCOMPARE(p.dm.cdCommands.rowCount(), 0);
    }

    // from and to index the five commands a to e. The moved row takes the target's place, and the
    // rows in between shift by one. In "down", b takes d's sequence 4, while c and d move up to 2
    // and 3, which gives acdbe.
    void moveBeforeShiftsTheOthers_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("up") << 3 << 1 << "adbce";
        QTest::newRow("down") << 1 << 3 << "acdbe";
        QTest::newRow("neighbour up") << 2 << 1 << "acbde";
        QTest::newRow("last to first") << 4 << 0 << "eabcd";
    }
    void moveBeforeShiftsTheOthers() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        Project p;
        QList<int> ids;
        for (int i = 0; i < 5; ++i)
            ids << p.addCommand(1, 1, i + 1);
        TCommandRules rules(p.d);
        QVERIFY(rules.moveBefore(ids[from], ids[to]));
        QString got;
        for (int id : rules.stageCommands(1, 1))
            got += QChar(char16_t(u'a' + ids.indexOf(id)));
        QCOMPARE(got, order);
        // The sequences stay 1 .. n without gaps.
        QList<int> sequences;
        for (int id : rules.stageCommands(1, 1))
            sequences << rules.command(id)->sequence;
        QCOMPARE(sequences, (QList<int>{1, 2, 3, 4, 5}));
    }

    // Moving a row before itself, or before a row of another stage, returns false and leaves the
    // order unchanged.
    void moveBeforeRefusals() {
        Project p;
        const int a = p.addCommand(1, 1, 1);
        const int b = p.addCommand(1, 1, 2);
        const int otherStage = p.addCommand(1, 2, 1);
        TCommandRules rules(p.d);
        QVERIFY(!rules.moveBefore(a, a));
        QVERIFY(!rules.moveBefore(a, otherStage));
        QCOMPARE(rules.stageCommands(1, 1), (QList<int>{a, b}));
    }

    void deleteTellsTheListenerAndDropsTheOptional() {
        Project p;
        const int a = p.addCommand(1, 0, 1);
        const int b = p.addCommand(1, 1, 1);
        p.addOptional(a, SoType::Command);
        TCommandRules rules(p.d, &p.rec);
        // Deleting removes the command and its Optionals row but leaves the other stage's command
        // alone. The listener gets exactly one removal event.
        rules.deleteCommand(a);
        QVERIFY(!Project::exists(p.dm.cdCommands, a));
        QVERIFY(!Project::exists(p.dm.cdOptionals, a));
        QVERIFY(Project::exists(p.dm.cdCommands, b));
        QCOMPARE(p.rec.events, QStringList{"removed 15:" + QString::number(a)});
    }

    void deleteHeadingClearsTheFlag() {
        Project p;
        p.addFolderlessPackage();
        const int a = p.addCommand(1, 0, 1);
        const int b = p.addCommand(1, 3, 1);
        const int other = p.addCommand(2, 0, 1);
        TCommandRules rules(p.d, &p.rec);
        // Removes every command of package 1 across all stages and leaves package 2 alone. The
        // listener is told once per removed row, in order a then b.
        rules.deleteCommandsHeading(1);
        QCOMPARE(p.rec.events,
                 (QStringList{QString("removed 15:%1").arg(a), QString("removed 15:%1").arg(b)}));
        QVERIFY(Project::exists(p.dm.cdCommands, other));
        QVERIFY(p.dm.cdPackage.locate(TableField::Id, 1));
        // Besides removing the rows, the call also clears the package's Commands flag.
        QCOMPARE(p.dm.cdPackage.asBoolean(TableField::Commands), false);
    }

    // Only a lower-case ".exe" extension on the last path part gives 1, with either path
    // separator. Everything else gives 0, including ".EXE" and ".exe" in a folder name.
    void actionForFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("action");
        QTest::newRow("exe") << "C:\\src\\tool.exe" << 1;
        QTest::newRow("posix path") << "/src/run.exe" << 1;
        QTest::newRow("upper-case extension") << "C:\\src\\TOOL.EXE" << 0;
        QTest::newRow("text") << "C:\\src\\readme.txt" << 0;
        QTest::newRow("exe in the folder only") << "C:\\a.exe\\readme" << 0;
        QTest::newRow("no extension") << "tool" << 0;
    }
    void actionForFile() {
        QFETCH(QString, fileName);
        QFETCH(int, action);
        QCOMPARE(TCommandRules::actionForFile(fileName), action);
    }

    void filesBecomeCommands() {
        Project p;
        const int exe = p.addFile(kInstall, "C:\\src\\a.exe");
        const int txt = p.addFile(kInstall, "C:\\src\\b.txt");
        TCommandRules rules(p.d);
        // addFileCommand sets the type from actionForFile and the target to the file id, then
        // appends to the end of the stage, so run comes before open.
        const int run = rules.addFileCommand(exe, 1, 2);
        const int open = rules.addFileCommand(txt, 1, 2);
        QCOMPARE(rules.command(run)->values.type, 1);
        QCOMPARE(rules.command(run)->values.targetId, exe);
        QCOMPARE(rules.command(open)->values.type, 0);
        QCOMPARE(rules.stageCommands(1, 2), (QList<int>{run, open}));
    }

    // acceptsEntry is true only for an existing command or file of the given package. Folders,
    // missing ids and entries of another package are refused.
    void acceptsEntries_data() {
        QTest::addColumn<int>("objectType");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("command of the package") << int(SoType::Command) << "own" << true;
        QTest::newRow("command of another package") << int(SoType::Command) << "other" << false;
        QTest::newRow("file of the package") << int(SoType::File) << "own" << true;
        QTest::newRow("file of another package") << int(SoType::File) << "other" << false;
        QTest::newRow("missing command") << int(SoType::Command) << "missing" << false;
        QTest::newRow("folder") << int(SoType::Folder) << "own" << false;
    }
    void acceptsEntries() {
        QFETCH(int, objectType);
        QFETCH(QString, what);
        QFETCH(bool, accepted);
        Project p;
        // addPackage returns a folder of package 2, so files put there belong to the other
        // package.
        const int otherFolder = p.addPackage(2);
        int id = 999999;
        if (what != "missing") {
            const int package = what == "own" ? 1 : 2;
            if (objectType == SoType::File)
                id = p.addFile(package == 1 ? kInstall : otherFolder, "C:\\x.exe");
            else if (objectType == SoType::Command)
                id = p.addCommand(package, 0, 1);
            else
                id = kInstall;
        }
        QCOMPARE(TCommandRules(p.d).acceptsEntry(1, objectType, id), accepted);
    }
};

QTEST_GUILESS_MAIN(TstCommandRules)
#include "tst_commandrules.moc"
