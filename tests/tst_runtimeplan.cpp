// The setup runtime's view of the runtimes records: BDE aliases and the MDAC version rule.
#include "installplan.h"
#include "runtimeplan.h"

#include <QtTest>

namespace {

TContainerRecord record(TRecordKind kind, const QList<QPair<QByteArray, QByteArray>>& fields) {
    TContainerRecord r;
    r.kind = kind;
    for (const auto& [key, value] : fields)
        r.fields.push_back({key.toStdString(), value.toStdString()});
    return r;
}

} // namespace

class TstRuntimePlan : public QObject {
    Q_OBJECT

private slots:
    void bdeAlias() {
        const TPlanBdeAlias a = BdeAliasPlan(record(
            TRecordKind::BdeAlias, {{"PACKAGE_ID", "2"},
                                    {"ID", "50"},
                                    {"ALIAS_NAME", " Sales "},
                                    {"DRIVE_NAME", "PARADOX"},
                                    {"PARAMS", "PATH=C:\\Data#13#10no equals#13#10LEVEL = 7#13#10"},
                                    {"UNINSTALL", "True"}}));
        QCOMPARE(a.packageId, 2);
        QCOMPARE(a.id, 50);
        QCOMPARE(a.name, std::string("Sales"));
        QCOMPARE(a.driver, std::string("PARADOX"));
        QVERIFY(a.uninstall);
        QCOMPARE(a.params.size(), std::size_t(2));
        QCOMPARE(BdeParamList(a), std::string("PATH: C:\\Data;LEVEL:  7"));
    }

    void bdeAliasRefused_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QByteArray(" ") << QByteArray("PARADOX")
                                 << "a BDE alias record (ID 5) has no name";
        QTest::newRow("no driver")
            << QByteArray("A") << QByteArray() << "the BDE alias \"A\" names no driver";
    }
    void bdeAliasRefused() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, driver);
        QFETCH(QString, message);
        try {
            BdeAliasPlan(record(TRecordKind::BdeAlias,
                                {{"ID", "5"}, {"ALIAS_NAME", name}, {"DRIVE_NAME", driver}}));
            QFAIL("no error");
        } catch (const TPlanError& e) {
            QCOMPARE(QString::fromStdString(e.message), message);
        }
    }

    void versions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "2.6"
                               << "2.6" << 0;
        QTest::newRow("trailing zeros") << "2.60.0"
                                        << "2.60" << 0;
        QTest::newRow("numbers, not text") << "2.81.1117.0"
                                           << "2.6" << 1;
        QTest::newRow("lower") << "2.5"
                               << "2.6" << -1;
        QTest::newRow("ten") << "10.0"
                             << "9.9" << 1;
        QTest::newRow("empty") << ""
                               << "2.6" << -1;
    }
    void versions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a.toStdString(), b.toStdString()), order);
        QCOMPARE(CompareVersions(b.toStdString(), a.toStdString()), -order);
    }

    // Installed: the AUTODETECT rule against FullInstallVer.
    void mdacNeeded_data() {
        QTest::addColumn<QByteArray>("autoDetect");
        QTest::addColumn<QString>("installed"); // "-" for no MDAC
        QTest::addColumn<bool>("needed");
        QTest::newRow("always") << QByteArray("False") << "2.81.1117.0" << true;
        QTest::newRow("not installed") << QByteArray("True") << "-" << true;
        QTest::newRow("older") << QByteArray("True") << "2.50.4403.12" << true;
        QTest::newRow("same") << QByteArray("True") << "2.6" << false;
        QTest::newRow("newer") << QByteArray("True") << "2.81.1117.0" << false;
    }
    void mdacNeeded() {
        QFETCH(QByteArray, autoDetect);
        QFETCH(QString, installed);
        QFETCH(bool, needed);
        const TPlanMdac m = MdacPlan(record(TRecordKind::Mdac, {{"PACKAGE_ID", "1"},
                                                                {"ID", "7"},
                                                                {"AUTODETECT", autoDetect},
                                                                {"VERSION", "2.6"},
                                                                {"INCLUDEFILE", "True"}}));
        QVERIFY(m.includeFile);
        QCOMPARE(m.version, std::string("2.6"));
        const std::optional<std::string> version =
            installed == "-" ? std::nullopt : std::optional<std::string>(installed.toStdString());
        QCOMPARE(MdacNeeded(m, version), needed);
    }
};

QTEST_GUILESS_MAIN(TstRuntimePlan)
#include "tst_runtimeplan.moc"
