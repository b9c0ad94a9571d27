/*
 * Tests for TRuntimeRules, which adds, changes and deletes runtime rows per package and tells a
 * listener of removals. They also cover two text helpers: RuntimeParams reads the BDE type and the
 * MDAC settings from params, and BdeAliases reads and writes the JSON alias list. The Project
 * fixture supplies the data in p.d and a recorder, p.rec, whose events hold "removed type:id"
 * lines. Text helpers are checked by round trips, and bad alias text by its EConvertError message.
 */
#include "base/errors.h"
#include "project/bdealiases.h"
#include "project/objecttypes.h"
#include "project/runtimeparams.h"
#include "project/runtimerules.h"
#include "rulesfixture.h"

#include <QtTest>

using namespace RulesFixture;

class TstRuntimeRules : public QObject {
    Q_OBJECT

private slots:
    // One runtime of each kind per package, with the kind's default parameters.
    void addOnePerKind() {
        Project p;
        TRuntimeRules rules(p.d, &p.rec);
        // addRuntime returns the new id; 0 means refused, here because the package already has
        // that kind or the kind is unknown.
        const int mdac = rules.addRuntime(1, RuntimeKind::MDAC);
        const int bde = rules.addRuntime(1, RuntimeKind::BDE);
        const int sql = rules.addRuntime(1, RuntimeKind::MSSQLClient);
        QVERIFY(mdac && bde && sql);
        QCOMPARE(rules.addRuntime(1, RuntimeKind::BDE), 0);
        QCOMPARE(rules.addRuntime(1, 3), 0);
        QCOMPARE(rules.addRuntime(1, -1), 0);
        QVERIFY(rules.addRuntime(2, RuntimeKind::BDE) != 0); // another package may have one
        // Ids are listed in the order they were added.
        QCOMPARE(rules.runtimes(1), (QList<int>{mdac, bde, sql}));
        // Each kind gets its own defaults: three MDAC lines with no trailing CR LF, TYPE=Small for
        // BDE, nothing for the SQL client, and no sub-parameters.
        QCOMPARE(rules.runtime(mdac)->params,
                 QStringLiteral("AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Download"));
        QCOMPARE(rules.runtime(bde)->params, QStringLiteral("TYPE=Small"));
        QCOMPARE(rules.runtime(sql)->params, QString());
        QCOMPARE(rules.runtime(bde)->subParams, QString());
        QCOMPARE(rules.runtime(bde)->kind, RuntimeKind::BDE);
        // setParams replaces both texts and returns false for an id with no row.
        QVERIFY(rules.setParams(bde, "TYPE=Full", "[]"));
        QCOMPARE(rules.runtime(bde)->params, QStringLiteral("TYPE=Full"));
        QCOMPARE(rules.runtime(bde)->subParams, QStringLiteral("[]"));
        QVERIFY(!rules.setParams(9999, "x", "y"));
    }

    // Deleting takes the Optionals row of the same id along and tells the listener; deleting
    // the package's runtimes leaves other packages' alone.
    void deleteRuntimes() {
        Project p;
        TRuntimeRules rules(p.d, &p.rec);
        const int a = rules.addRuntime(1, RuntimeKind::BDE);
        const int b = rules.addRuntime(1, RuntimeKind::MDAC);
        const int other = rules.addRuntime(2, RuntimeKind::MDAC);
        // An Optionals row with the same id as runtime a, which deleting a must remove too.
        Project::append(p.dm.cdOptionals, {{TableField::Id, a}, {TableField::ObjectType, 17}});
        const int optionalsBefore = p.dm.cdOptionals.rowCount();
        rules.deleteRuntime(a);
        QCOMPARE(p.dm.cdOptionals.rowCount(), optionalsBefore - 1);
        QVERIFY(!rules.runtime(a));
        QVERIFY(!rules.hasKind(1, RuntimeKind::BDE));
        QVERIFY(rules.hasKind(1, RuntimeKind::MDAC));
        rules.deleteRuntime(a); // gone already: nothing more is told
        // Only b is left in package 1, so only b's removal is recorded here.
        rules.deleteRuntimes(1);
        QCOMPARE(p.rec.events,
                 (QStringList{QStringLiteral("removed %1:%2").arg(SoType::RunTime).arg(a),
                              QStringLiteral("removed %1:%2").arg(SoType::RunTime).arg(b)}));
        QCOMPARE(rules.runtimes(2), QList<int>{other});
    }

    void params_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("download");
        // bdeFull holds only for a TYPE value of exactly "Full"; a missing MinVersion reads as
        // empty here, unlike the 2.6 default of the MDAC record.
        QTest::newRow("BDE small") << "TYPE=Small" << false << false << "" << false;
        QTest::newRow("BDE full, name in any case") << "type=Full" << true << false << "" << false;
        QTest::newRow("value compared exactly") << "TYPE=full" << false << false << "" << false;
        QTest::newRow("MDAC defaults")
            << RuntimeParams::defaults(RuntimeKind::MDAC) << false << false << "2.6" << true;
        QTest::newRow("MDAC as the dialog writes it")
            << "AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n"
            << false << true << "2.8" << false;
        // The first of two same-named lines wins, and a lone LF separates lines as well as CR LF.
        QTest::newRow("first line wins, LF alone")
            << "MinVersion=3\nminversion=4\nTYPE=Download" << false << false << "3" << true;
    }
    void params() {
        QFETCH(QString, text);
        QFETCH(bool, full);
        QFETCH(bool, always);
        QFETCH(QString, version);
        QFETCH(bool, download);
        QCOMPARE(RuntimeParams::bdeFull(text), full);
        const RuntimeParams::TMdac m = RuntimeParams::mdac(text);
        QCOMPARE(m.alwaysInstall, always);
        QCOMPARE(m.minVersion, version);
        QCOMPARE(m.download, download);
    }

    void mdacText() {
        // mdacText ends every line with CR LF and writes the flag as Y or N.
        QCOMPARE(RuntimeParams::mdacText(RuntimeParams::mdac(RuntimeParams::defaults(2))),
                 QStringLiteral("AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Download\r\n"));
        // The fields run alwaysInstall, minVersion, download; download false is written as
        // TYPE=Local.
        QCOMPARE(RuntimeParams::mdacText({true, "10.25", false}),
                 QStringLiteral("AlwaysInstall=Y\r\nMinVersion=10.25\r\nTYPE=Local\r\n"));
    }

    // The alias table's text: a JSON array, "[]" when empty, blank text for no aliases.
    void aliasText() {
        const QList<TBdeAlias> aliases{
            {QString::fromUtf8("销售"), "PARADOX", "PATH=C:\\Data\r\nLEVEL=7", true},
            {"Stock \"2\"", "", "", false}};
        const QString text = BdeAliases::toText(aliases);
        // Keys come in alphabetical order with no spaces; non-ASCII names stay as they are, while
        // quotes, backslashes and CR LF are escaped.
        QCOMPARE(text, QString::fromUtf8(
                           "[{\"DriveName\":\"PARADOX\",\"Name\":\"销售\",\"Params\":"
                           "\"PATH=C:\\\\Data\\r\\nLEVEL=7\",\"Uninstall\":true},"
                           "{\"DriveName\":\"\",\"Name\":\"Stock \\\"2\\\"\",\"Params\":\"\","
                           "\"Uninstall\":false}]"));
        QCOMPARE(BdeAliases::fromText(text), aliases);
        QCOMPARE(BdeAliases::toText({}), QStringLiteral("[]"));
        QVERIFY(BdeAliases::fromText(" \r\n").isEmpty());
        QVERIFY(BdeAliases::fromText("[]").isEmpty());
        QCOMPARE(BdeAliases::indexOf(aliases, QString::fromUtf8("销售")), 0);
        // Names match as a whole and in any case, so "Stock" alone finds nothing.
        QCOMPARE(BdeAliases::indexOf(aliases, "STOCK \"2\""), 1);
        QCOMPARE(BdeAliases::indexOf(aliases, "Stock"), -1);
        // Missing members read as empty.
        QCOMPARE(BdeAliases::fromText("[{\"Name\":\"x\"}]"),
                 (QList<TBdeAlias>{{"x", "", "", false}}));
    }

    // Entries are counted from 1 in the messages; rows with an empty reason only check the
    // message's fixed start.
    void badAliasText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << "[{\"Name\":\"x\""
                                   << "";
        QTest::newRow("not an array") << "{\"Name\":\"x\"}"
                                      << "not an array";
        QTest::newRow("entry not an object") << "[{}, 3]"
                                             << "entry 2 is not an object";
        QTest::newRow("name not a string") << "[{\"Name\":5}]"
                                           << "entry 1: Name is not a string";
        QTest::newRow("flag not a boolean") << "[{\"Uninstall\":\"yes\"}]"
                                            << "entry 1: Uninstall is not a boolean";
        QTest::newRow("old key=value text") << "Name=x"
                                            << "";
    }
    void badAliasText() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        try {
            BdeAliases::fromText(text);
            // Reached only when fromText returns instead of throwing.
            QFAIL("no error");
        } catch (const EConvertError& e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8("BDE别名列表无法读取：")),
                     qPrintable(e.message()));
            if (!reason.isEmpty())
                QVERIFY2(e.message().endsWith(reason), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstRuntimeRules)
#include "tst_runtimerules.moc"
