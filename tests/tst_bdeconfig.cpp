/*
 * Checks that TBdeConfig reads the BDE settings from the machine hive of a prefix made by
 * RuntimeFixture. One test writes the fixture's BDE hive and checks the folder, the drivers, the
 * driver defaults and the aliases. The other checks that a prefix with an unrelated hive, or with
 * no hive at all, gives empty lists and empty lookups.
 */
#include "platform/bdeconfig.h"
#include "runtimefixture.h"

#include <QtTest>

using namespace RuntimeFixture;

class TstBdeConfig : public QObject {
    Q_OBJECT

private slots:
    void readsThePrefixConfiguration() {
        Prefix p;
        QVERIFY(p.isValid());
        p.writeMachineHive(bdeHive());
        const TBdeConfig bde(p.path());
        QVERIFY(bde.installed());
        QCOMPARE(bde.windowsFolder(), std::optional<QString>(kBdeFolder));
        QCOMPARE(bde.driverNames(), (QStringList{"DBASE", "INTRBASE", "PARADOX"}));
        // Strings and numbers; binary data is left out.
        QCOMPARE(bde.driverDefaults("paradox"), QStringLiteral("PATH=\r\nLEVEL=7"));
        QCOMPARE(bde.driverDefaults("INTRBASE"),
                 QStringLiteral("SERVER NAME=%SERVER%\\db.gdb\r\nUSER NAME=SYSDBA"));
        QCOMPARE(bde.driverDefaults("DBASE"), QString());
        QCOMPARE(bde.driverDefaults("NONE"), QString());
        QCOMPARE(bde.driverDefaults(""), QString());
        QCOMPARE(bde.aliasNames(), (QStringList{"DBDEMOS", "IBLocal"}));
        // Driver and alias names match regardless of case, as "paradox" and "dbdemos" show. Values
        // come back as NAME=value lines joined with \r\n.
        QCOMPARE(bde.aliasDriver("dbdemos"), QStringLiteral("STANDARD"));
        QCOMPARE(bde.aliasParams("DBDEMOS"),
                 QStringLiteral("PATH=C:\\Data\r\nDEFAULT DRIVER=PARADOX"));
        QCOMPARE(bde.aliasDriver("IBLocal"), QStringLiteral("INTRBASE"));
        // An alias with no parameters gives an empty text, as an unknown alias or driver does.
        QCOMPARE(bde.aliasParams("IBLocal"), QString());
        QCOMPARE(bde.aliasDriver("missing"), QString());
    }

    // No BDE (or no prefix at all): empty lists, failed lookups.
    void withoutBde_data() {
        QTest::addColumn<bool>("hive");
        QTest::newRow("a prefix without the BDE") << true;
        QTest::newRow("no hive") << false;
    }
    void withoutBde() {
        QFETCH(bool, hive);
        Prefix p;
        // This hive holds only an unrelated key, so the prefix exists but the BDE counts as not
        // installed.
        if (hive)
            p.writeMachineHive("[Software\\\\Other] 1\n\"x\"=\"y\"\n");
        const TBdeConfig bde(p.path());
        QVERIFY(!bde.installed());
        QVERIFY(!bde.windowsFolder());
        QVERIFY(bde.driverNames().isEmpty());
        QVERIFY(bde.aliasNames().isEmpty());
        QCOMPARE(bde.driverDefaults("PARADOX"), QString());
    }
};

QTEST_GUILESS_MAIN(TstBdeConfig)
#include "tst_bdeconfig.moc"
