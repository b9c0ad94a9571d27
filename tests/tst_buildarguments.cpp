/*
 * Checks how TBuildArguments turns a command line into TBuildOptions and TSigningOptions, and
 * which message it gives when it refuses one. The keyLookup function stands in for the dictionary,
 * so each refusal reads as its message key plus the offending argument. The usage test loads the
 * real language files instead. Accepted rows compare every option field, with -1 standing for an
 * option that was not given. Refused rows compare only the error text.
 */
#include "cli/buildarguments.h"

#include "project/dictionary.h"

#include <QtTest>

namespace {

// Names the message key and the argument it was given, so a test sees which check refused.
QString keyLookup(const QString& key, const QString& def) {
    // When the default text has an <ARG> placeholder, the key gets one too, so the parser's
    // filling-in shows up as "key:argument". For example, "--compression 4" reads
    // "CliBadCompression:4". Keys without a placeholder come back bare, as "CliMissingProject"
    // does.
    return def.contains(QLatin1String("<ARG>")) ? key + QStringLiteral(":<ARG>") : key;
}

QString languageFile(const char* name) {
    // VEXOR_SOURCE_DIR is a string literal that is joined to the next literal, so the language
    // files are read from the source tree.
    return QStringLiteral(VEXOR_SOURCE_DIR "/languages/") + QString::fromUtf8(name);
}

} // namespace

class TstBuildArguments : public QObject {
    Q_OBJECT

private slots:
    void accepted_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("volumeSize"); // -1: not given
        QTest::addColumn<int>("compression");   // -1: not given
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("quiet");

        QTest::newRow("project only") << QStringList{"a.vpr"} << "a.vpr"
                                      << "" << qint64(-1) << -1 << "" << false;
        // Options may come before or after the project, and a flag such as --quiet takes no value.
        QTest::newRow("options before and after")
            << QStringList{"--output", "out/Hello.exe", "a.vpr", "--quiet"} << "a.vpr"
            << "out/Hello.exe" << qint64(-1) << -1 << "" << true;
        // 650m is 650 × 1024 × 1024 = 681574400 bytes, so the m suffix counts binary megabytes.
        // The equals forms give the same results as separate values.
        QTest::newRow("equals forms")
            << QStringList{"a.vpr", "--volume-size=650m", "--compression=3",
                           "--setup=VexorSetup.Default", "--output=dist"}
            << "a.vpr"
            << "dist" << qint64(681574400) << 3 << "VexorSetup.Default" << false;
        // Only the leading number of a size text counts, with its thousands commas dropped: the
        // diskette text gives 1457664, and the words after the number are ignored.
        QTest::newRow("diskette text")
            << QStringList{"a.vpr", "--volume-size", "1,457,664 - 3.5\"", "--compression", "0"}
            << "a.vpr"
            << "" << qint64(1457664) << 0 << "" << false;
        // A volume size of 0 is accepted and kept as 0, which is distinct from the -1 that marks
        // an option not given.
        QTest::newRow("single file size") << QStringList{"--volume-size", "0", "a.vpr"} << "a.vpr"
                                          << "" << qint64(0) << -1 << "" << false;
        // After "--", an argument that starts with a dash is taken as the project and not as an
        // option.
        QTest::newRow("dash project after --")
            << QStringList{"--quiet", "--", "-odd.vpr"} << "-odd.vpr"
            << "" << qint64(-1) << -1 << "" << true;
    }

    void accepted() {
        QFETCH(QStringList, args);
        TBuildArguments parser(keyLookup);
        QVERIFY2(parser.parse(args), qPrintable(parser.error()));
        const TBuildOptions& o = parser.options();
        QTEST(o.projectFile, "project");
        QTEST(o.outputPath, "output");
        // value_or(-1) maps an unset optional onto the -1 these rows use for "not given".
        QTEST(o.volumeSize.value_or(-1), "volumeSize");
        QTEST(o.compressionLevel.value_or(-1), "compression");
        QTEST(o.setupClassName, "setup");
        QTEST(o.quiet, "quiet");
        QVERIFY(!o.help);
    }

    void threads_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("threads");
        QTest::newRow("not given: the setting") << QStringList{"a.vpr"} << -1;
        // Zero is a valid thread count. Together with the refused rows for 257 and -2, the
        // accepted range is 0 to 256.
        QTest::newRow("zero: every core") << QStringList{"a.vpr", "--threads", "0"} << 0;
        QTest::newRow("one") << QStringList{"--threads=1", "a.vpr"} << 1;
        QTest::newRow("most") << QStringList{"a.vpr", "--threads", "256"} << 256;
    }
    void threads() {
        QFETCH(QStringList, args);
        TBuildArguments parser(keyLookup);
        QVERIFY2(parser.parse(args), qPrintable(parser.error()));
        QTEST(parser.options().threads.value_or(-1), "threads");
    }

    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");

        QTest::newRow("nothing") << QStringList{} << "CliMissingProject";
        QTest::newRow("options only") << QStringList{"--output", "x.exe"} << "CliMissingProject";
        // An empty argument does not count as a project.
        QTest::newRow("empty project") << QStringList{""} << "CliMissingProject";
        // Only one project is allowed, and the extra one is named in the message.
        QTest::newRow("two projects") << QStringList{"a.vpr", "b.vpr"} << "CliExtraArgument:b.vpr";
        QTest::newRow("unknown long")
            << QStringList{"a.vpr", "--fast"} << "CliUnknownOption:--fast";
        // A single-dash option other than -h is unknown, and it is reported before the missing
        // value or the project is looked at.
        QTest::newRow("unknown short") << QStringList{"-o", "x", "a.vpr"} << "CliUnknownOption:-o";
        // Flags such as --quiet and --json take no value, so an equals form is an unknown option
        // reported with its whole text.
        QTest::newRow("quiet with value")
            << QStringList{"a.vpr", "--quiet=yes"} << "CliUnknownOption:--quiet=yes";
        QTest::newRow("value missing at end")
            << QStringList{"a.vpr", "--output"} << "CliMissingValue:--output";
        // "--setup=" counts as a missing value, and the message names the option without the "=".
        QTest::newRow("empty value")
            << QStringList{"a.vpr", "--setup="} << "CliMissingValue:--setup";
        QTest::newRow("repeated flag")
            << QStringList{"a.vpr", "--quiet", "--quiet"} << "CliRepeatedOption:--quiet";
        // Giving an option once separately and once with "=" still counts as a repeat.
        QTest::newRow("repeated in both forms")
            << QStringList{"a.vpr", "--setup", "A", "--setup=B"} << "CliRepeatedOption:--setup";
        QTest::newRow("compression too high")
            << QStringList{"a.vpr", "--compression", "4"} << "CliBadCompression:4";
        QTest::newRow("compression negative")
            << QStringList{"a.vpr", "--compression", "-1"} << "CliBadCompression:-1";
        // The compression level must be a single digit from 0 to 3, so "03" is refused even though
        // its number is 3.
        QTest::newRow("compression two digits")
            << QStringList{"a.vpr", "--compression=03"} << "CliBadCompression:03";
        QTest::newRow("compression word")
            << QStringList{"a.vpr", "--compression", "max"} << "CliBadCompression:max";
        QTest::newRow("threads too many")
            << QStringList{"a.vpr", "--threads", "257"} << "CliBadThreads:257";
        QTest::newRow("threads negative")
            << QStringList{"a.vpr", "--threads=-2"} << "CliBadThreads:-2";
        QTest::newRow("threads word")
            << QStringList{"a.vpr", "--threads", "all"} << "CliBadThreads:all";
        QTest::newRow("volume size word")
            << QStringList{"a.vpr", "--volume-size", "abc"} << "CliBadVolumeSize:abc";
        // A unit with no number in front is not a size.
        QTest::newRow("volume size unit only")
            << QStringList{"a.vpr", "--volume-size=m"} << "CliBadVolumeSize:m";
        // A certificate and a key are only accepted together, in either order of absence.
        QTest::newRow("certificate without key")
            << QStringList{"a.vpr", "--sign-cert", "c.pem"} << "CliSignCertAndKey";
        QTest::newRow("key without certificate")
            << QStringList{"a.vpr", "--sign-key", "k.pem"} << "CliSignCertAndKey";
        // A PKCS#12 file excludes the certificate-and-key pair.
        QTest::newRow("PKCS#12 and certificate")
            << QStringList{"a.vpr", "--sign-pkcs12", "s.p12", "--sign-cert",
                           "c.pem", "--sign-key",    "k.pem"}
            << "CliSignBothKinds";
        // The password variable and the time stamp URL are refused unless a certificate or a
        // PKCS#12 file is given, and the message names the option that stands alone.
        QTest::newRow("password variable alone")
            << QStringList{"a.vpr", "--sign-password-env", "PW"}
            << "CliSignNothing:--sign-password-env";
        QTest::newRow("time stamp alone") << QStringList{"a.vpr", "--timestamp-url", "http://ts"}
                                          << "CliSignNothing:--timestamp-url";
        // The password option takes the name of an environment variable. A value with other
        // characters, or a name that starts with a digit as "1PW" does, is refused and echoed in
        // the message.
        QTest::newRow("a password instead of a variable name")
            << QStringList{"a.vpr", "--sign-pkcs12", "s.p12", "--sign-password-env", "hunter2!"}
            << "CliBadVariableName:hunter2!";
        QTest::newRow("variable name starting with a digit")
            << QStringList{"a.vpr", "--sign-pkcs12", "s.p12", "--sign-password-env=1PW"}
            << "CliBadVariableName:1PW";
        QTest::newRow("json with value")
            << QStringList{"a.vpr", "--json=1"} << "CliUnknownOption:--json=1";
        QTest::newRow("repeated json")
            << QStringList{"a.vpr", "--json", "--json"} << "CliRepeatedOption:--json";
    }

    void signing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected"); // cert, key, pkcs12, variable, time stamp
        // Each expected list holds the certificate, key, PKCS#12 file, password variable and time
        // stamp, in that order.
        QTest::newRow("none") << QStringList{"a.vpr"} << QStringList{"", "", "", "", ""};
        QTest::newRow("certificate and key")
            << QStringList{"a.vpr", "--sign-cert", "c.pem", "--sign-key=k.pem"}
            << QStringList{"c.pem", "k.pem", "", "", ""};
        QTest::newRow("PKCS#12, password and time stamp")
            << QStringList{"--sign-pkcs12",
                           "s.p12",
                           "--sign-password-env",
                           "SIGN_PW_2",
                           "a.vpr",
                           "--timestamp-url",
                           "http://ts.example/rfc3161"}
            << QStringList{"", "", "s.p12", "SIGN_PW_2", "http://ts.example/rfc3161"};
    }

    void signing() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        TBuildArguments parser(keyLookup);
        QVERIFY2(parser.parse(args), qPrintable(parser.error()));
        const TSigningOptions& s = parser.options().signing;
        QCOMPARE(QStringList({s.certificateFile, s.keyFile, s.pkcs12File, s.passwordVariable,
                              s.timestampUrl}),
                 expected);
        // isSet is true exactly when at least one of the five fields has text.
        QCOMPARE(s.isSet(), !expected.join(QString()).isEmpty());
    }

    void jsonAndVersion() {
        TBuildArguments parser(keyLookup);
        QVERIFY(parser.parse({"a.vpr", "--json"}));
        QVERIFY(parser.options().json);
        QVERIFY(!parser.options().version);
        // --version wins like --help: the rest is not checked.
        QVERIFY(parser.parse({"--bad", "--version"}));
        QVERIFY(parser.options().version);
    }

    void refused() {
        QFETCH(QStringList, args);
        TBuildArguments parser(keyLookup);
        QVERIFY(!parser.parse(args));
        QTEST(parser.error(), "error");
    }

    void helpWins_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("long") << QStringList{"--help"};
        // Like --version, help makes parse succeed even though "--fast" is unknown.
        QTest::newRow("short among bad ones") << QStringList{"a.vpr", "--fast", "-h"};
    }

    void helpWins() {
        QFETCH(QStringList, args);
        TBuildArguments parser(keyLookup);
        QVERIFY(parser.parse(args));
        QVERIFY(parser.options().help);
    }

    // Without a dictionary the messages are the built-in Chinese texts with the argument filled in.
    void builtInMessage() {
        // A parser made without a lookup uses its built-in texts, with the refused argument 7
        // filled in at the end.
        TBuildArguments parser;
        QVERIFY(!parser.parse({"a.vpr", "--compression", "7"}));
        QCOMPARE(parser.error(), QString::fromUtf8("压缩率必须是 0 到 3 之间的整数：7"));
    }

    // The usage comes from the dictionary, with its line breaks as "\n"; every language's usage
    // names every option.
    void usage_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("built-in") << QString();
        QTest::newRow("Chinese") << languageFile("Chinese(simplified).txt");
        QTest::newRow("English") << languageFile("English.txt");
    }

    void usage() {
        QFETCH(QString, file);
        TDictionary dictionary;
        if (!file.isEmpty())
            QVERIFY(dictionary.load(file));
        TBuildArguments parser([&](const QString& key, const QString& def) {
            // Keys missing from a language file come back as "missing", which contains none of the
            // option names, so the loop below fails for them.
            return file.isEmpty() ? def : dictionary.getText(key, QStringLiteral("missing"));
        });
        const QString usage = parser.usage();
        // Neither a carriage return nor the literal text "#13#10" may be left in the usage, and it
        // must span at least six line breaks.
        QVERIFY(!usage.contains(QLatin1Char('\r')));
        QVERIFY(!usage.contains(QLatin1String("#13#10")));
        QVERIFY(usage.count(QLatin1Char('\n')) >= 6);
        // The program name and every option, the signing ones included, must appear in each
        // language's usage.
        for (const char* option :
             {"vexor-build", "--output", "--volume-size", "--compression", "--threads", "--setup",
              "--quiet", "--json", "--sign-cert", "--sign-key", "--sign-pkcs12",
              "--sign-password-env", "--timestamp-url", "--version"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TstBuildArguments)
#include "tst_buildarguments.moc"
