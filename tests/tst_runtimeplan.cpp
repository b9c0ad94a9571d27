// The setup runtime's view of the runtimes records: BDE aliases and the MDAC version rule.
#include "bdealiasrequest.h"
#include "installplan.h"
#include "runtimeplan.h"

#include <QtTest>

namespace {

// Builds a container record of the given kind, turning each key and value into std::string and
// keeping the fields in the order given, so each test states only the fields it needs.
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
    // The alias name loses its surrounding spaces, and PARAMS is split at the #13#10 markers. The
    // "no equals" line has no key, so it is dropped and two parameters remain.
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
        // BdeParamList writes each parameter as "KEY: value" and joins them with ";". From "LEVEL
        // = 7" the key loses its trailing space but the value keeps its leading one, so two spaces
        // follow the colon.
        QCOMPARE(BdeParamList(a), std::string("PATH: C:\\Data;LEVEL:  7"));
    }

    void bdeAliasRefused_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QString>("message");
        // A name that is blank once trimmed can't be named, so the message cites the record's ID
        // instead. A missing driver is reported under the alias name.
        QTest::newRow("no name") << QByteArray(" ") << QByteArray("PARADOX")
                                 << "a BDE alias record (ID 5) has no name";
        QTest::newRow("no driver")
            << QByteArray("A") << QByteArray() << "the BDE alias \"A\" names no driver";
    }
    void bdeAliasRefused() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, driver);
        QFETCH(QString, message);
        // BdeAliasPlan must throw TPlanError for both rows. QFAIL is reached only when nothing was
        // thrown.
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
        // "2.60.0" equals "2.60", so a trailing zero part changes nothing.
        QTest::newRow("trailing zeros") << "2.60.0"
                                        << "2.60" << 0;
        QTest::newRow("numbers, not text") << "2.81.1117.0"
                                           << "2.6" << 1;
        QTest::newRow("lower") << "2.5"
                               << "2.6" << -1;
        // "10.0" ranks above "9.9", which shows the parts are compared as numbers and not as text.
        // An empty version ranks below "2.6".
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
        // Swapping the arguments must flip the sign, so every row checks both directions. The
        // equal rows expect 0 both ways.
        QCOMPARE(CompareVersions(b.toStdString(), a.toStdString()), -order);
    }

    // Installed: the AUTODETECT rule against FullInstallVer.
    void mdacNeeded_data() {
        QTest::addColumn<QByteArray>("autoDetect");
        QTest::addColumn<QString>("installed"); // "-" for no MDAC
        QTest::addColumn<bool>("needed");
        // With AUTODETECT False the installer is needed even over 2.81. With True it is needed
        // only when no version is given or the given one is below VERSION 2.6.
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
        // A "-" row becomes std::nullopt, meaning no FullInstallVer was found.
        const std::optional<std::string> version =
            installed == "-" ? std::nullopt : std::optional<std::string>(installed.toStdString());
        QCOMPARE(MdacNeeded(m, version), needed);
    }

    // The helper's request and answer, byte for byte, and read back.
    void helperRequestAndAnswer() {
        // Format writes a versioned header, a LIBRARY line and one tab-separated, CRLF-ended line
        // per action. A delete carries only the name, and the byte \xb5 passes through Format and
        // Parse unchanged.
        TBdeAliasRequest request;
        request.library = "C:\\Program Files\\BDE\\idapi32.dll";
        request.actions.push_back({true, "Sales", "STANDARD", "PATH: C:\\Sales;ENABLE BCD: FALSE"});
        request.actions.push_back({false, "Old \xb5", {}, {}});
        const std::optional<std::string> text = request.Format();
        QVERIFY(text);
        QCOMPARE(QByteArray::fromStdString(*text),
                 QByteArray("VEXOR-BDEALIAS\t1\r\n"
                            "LIBRARY\tC:\\Program Files\\BDE\\idapi32.dll\r\n"
                            "ADD\tSales\tSTANDARD\tPATH: C:\\Sales;ENABLE BCD: FALSE\r\n"
                            "DELETE\tOld \xb5\r\n"));
        const std::optional<TBdeAliasRequest> back = TBdeAliasRequest::Parse(*text);
        QVERIFY(back);
        QCOMPARE(back->library, request.library);
        QCOMPARE(back->actions.size(), std::size_t(2));
        QCOMPARE(back->actions[0].params, request.actions[0].params);
        QVERIFY(!back->actions[1].add);
        QCOMPARE(back->actions[1].name, request.actions[1].name);

        TBdeAliasResult result;
        // An answer has one DONE line per action, in order, each holding that action's code, here
        // 0 and 10024.
        result.codes = {0, 10024};
        QCOMPARE(QByteArray::fromStdString(result.Format()),
                 QByteArray("VEXOR-BDEALIAS-RESULT\t1\r\nDONE\t0\r\nDONE\t10024\r\n"));
        QCOMPARE(TBdeAliasResult::Parse(result.Format())->codes, result.codes);
        TBdeAliasResult failed;
        // A failure text can't hold tabs or line breaks. Each tab, CR and LF becomes one space, so
        // "\tno\r\n" turns into " no  " and Parse returns the flattened text.
        failed.failure = "cannot be loaded:\tno\r\nsuch file";
        QCOMPARE(
            QByteArray::fromStdString(failed.Format()),
            QByteArray("VEXOR-BDEALIAS-RESULT\t1\r\nFAIL\tcannot be loaded: no  such file\r\n"));
        QCOMPARE(TBdeAliasResult::Parse(failed.Format())->failure,
                 std::string("cannot be loaded: no  such file"));
    }

    // A text the format cannot carry is refused before anything runs.
    void helperRequestRefusesControlCharacters_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("params");
        // A tab, a line break or a NUL in any field would break the tab-and-line framing, so
        // Format returns no text at all. The NUL row gives its length explicitly so the byte
        // survives into the std::string.
        QTest::newRow("tab in name") << QByteArray("Sa\tles") << QByteArray();
        QTest::newRow("line break in params")
            << QByteArray("Sales") << QByteArray("PATH: a\r\nADD\tx");
        QTest::newRow("NUL in name") << QByteArray("Sa\0les", 6) << QByteArray();
    }
    void helperRequestRefusesControlCharacters() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, params);
        TBdeAliasRequest request;
        request.library = "C:\\idapi32.dll";
        request.actions.push_back({true, name.toStdString(), "STANDARD", params.toStdString()});
        QVERIFY(!request.Format());
    }

    // Damaged requests and answers are not read.
    void helperTextsDamaged_data() {
        QTest::addColumn<bool>("isRequest");
        QTest::addColumn<QByteArray>("text");
        // A request needs the exact header and version 1, followed by a LIBRARY line. Every action
        // line must be complete, use a known verb and name its alias.
        QTest::newRow("request: empty") << true << QByteArray();
        QTest::newRow("request: header only") << true << QByteArray("VEXOR-BDEALIAS\t1\r\n");
        QTest::newRow("request: other version")
            << true << QByteArray("VEXOR-BDEALIAS\t2\r\nLIBRARY\tx.dll\r\n");
        QTest::newRow("request: header byte flipped")
            << true << QByteArray("VEXOR-BDEALIAT\t1\r\nLIBRARY\tx.dll\r\n");
        QTest::newRow("request: add cut short")
            << true << QByteArray("VEXOR-BDEALIAS\t1\r\nLIBRARY\tx.dll\r\nADD\tSales\tSTANDARD");
        QTest::newRow("request: unknown action")
            << true << QByteArray("VEXOR-BDEALIAS\t1\r\nLIBRARY\tx.dll\r\nRENAME\tA\r\n");
        QTest::newRow("request: delete without name")
            << true << QByteArray("VEXOR-BDEALIAS\t1\r\nLIBRARY\tx.dll\r\nDELETE\t\r\n");
        // An answer's codes must be numbers that fit, and FAIL can't come after DONE lines.
        QTest::newRow("answer: empty") << false << QByteArray();
        QTest::newRow("answer: code not a number")
            << false << QByteArray("VEXOR-BDEALIAS-RESULT\t1\r\nDONE\t1x\r\n");
        QTest::newRow("answer: code too large")
            << false << QByteArray("VEXOR-BDEALIAS-RESULT\t1\r\nDONE\t99999999999999999999\r\n");
        QTest::newRow("answer: failure after codes")
            << false << QByteArray("VEXOR-BDEALIAS-RESULT\t1\r\nDONE\t0\r\nFAIL\tx\r\n");
    }
    void helperTextsDamaged() {
        QFETCH(bool, isRequest);
        QFETCH(QByteArray, text);
        // The view takes the byte count from the array, so an empty text reaches Parse as zero
        // bytes.
        const std::string_view view(text.constData(), std::size_t(text.size()));
        if (isRequest)
            QVERIFY(!TBdeAliasRequest::Parse(view));
        else
            QVERIFY(!TBdeAliasResult::Parse(view));
    }
};

// The plan code needs no widgets, so the test runs under QCoreApplication.
QTEST_GUILESS_MAIN(TstRuntimePlan)
#include "tst_runtimeplan.moc"
