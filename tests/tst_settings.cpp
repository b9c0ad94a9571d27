/*
 * Tests TSettings: how the config folder is chosen, and how Config.ini's [Options] values load.
 * Loading keeps defaults, matches key names in any case, drops one trailing separator and applies
 * numeric ranges. Save keeps unknown keys and sections, load drops obsolete keys, failures surface
 * as EStreamError, and the recent-file list lives in [FILE_LIST]. initTestCase points
 * XDG_CONFIG_HOME at a temporary folder shared by every test, so the fallback config folder is
 * created there. Each test makes its own QTemporaryDir as the program folder and writes Config.ini
 * with CRLF line ends before calling load.
 */
#include "base/errors.h"
#include "project/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty QByteArray, so a missing file compares equal to
// empty content instead of stopping the test.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any open failure or short write ends the whole run with qFatal, because every later comparison
// would be made against a half-written file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// m_userConfig lives for the whole test case, and every TSettings whose program folder is missing
// falls back below its path.
class TstSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_userConfig;

private slots:
    void initTestCase() {
        QVERIFY(m_userConfig.isValid());
        // This must run before any TSettings is made, so that the user folder resolves to
        // m_userConfig plus "/vexor" as configFolderRule and saveCreatesUserConfigFolder expect.
        qputenv("XDG_CONFIG_HOME", m_userConfig.path().toUtf8());
    }

    void configFolderRule() {
        QTemporaryDir program;
        // An existing program folder is itself the config folder; a missing one falls back to the
        // user config folder plus "/vexor".
        QCOMPARE(TSettings::defaultConfigFolder(program.path()), program.path());
        const QString missing = program.filePath(QStringLiteral("missing"));
        QCOMPARE(TSettings::defaultConfigFolder(missing),
                 m_userConfig.path() + QStringLiteral("/vexor"));

        TSettings settings;
        settings.setProgramFolder(program.path());
        // Both file names follow the program folder until setConfigFolder moves the config file,
        // even to a folder that does not exist.
        QCOMPARE(settings.configFileName(), program.path() + QStringLiteral("/Config.ini"));
        QCOMPARE(settings.versionFileName(), program.path() + QStringLiteral("/Vexor.ini"));
        settings.setConfigFolder(missing);
        QCOMPARE(settings.configFileName(), missing + QStringLiteral("/Config.ini"));
    }

    void saveCreatesUserConfigFolder() {
        QTemporaryDir program;
        TSettings settings;
        // The program folder does not exist, so save has to create XDG_CONFIG_HOME/vexor before it
        // can write Config.ini there.
        settings.setProgramFolder(program.filePath(QStringLiteral("not-there")));
        settings.save();
        QVERIFY(QFile::exists(m_userConfig.path() + QStringLiteral("/vexor/Config.ini")));
    }

    void defaultsWithoutConfig() {
        QTemporaryDir program;
        TSettings settings;
        settings.setProgramFolder(program.path());
        // The program folder is empty, so load finds no Config.ini and keeps every default; the
        // last check shows load does not create the file.
        settings.load();
        QVERIFY(settings.dictionaryFile().isEmpty());
        QVERIFY(settings.projectRootFolder().isEmpty());
        // New projects build below the home folder, not into "/" + product name.
        QCOMPARE(settings.outputRootFolder(), QDir::homePath() + QStringLiteral("/Vexor Output"));
        QCOMPARE(settings.openOutPutFolder(), false);
        QCOMPARE(settings.buildToOutputFolder(), true);
        QCOMPARE(settings.compressionThreads(), 0);
        QVERIFY(settings.interVersion().isEmpty());
        QVERIFY(!QFile::exists(settings.configFileName()));
    }

    // Each row holds only the [Options] body, because load() prefixes the section header; the
    // other columns are the expected getter values.
    void load_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("dictionaryFile");
        QTest::addColumn<QString>("projectRoot");
        QTest::addColumn<QString>("outputRoot");
        QTest::addColumn<bool>("openOutput");
        QTest::addColumn<bool>("buildToOutput");
        QTest::addColumn<int>("threads");
        const QString home = QDir::homePath() + QStringLiteral("/Vexor Output");

        // Only DictionaryFile is set, so every other key keeps its default, notably
        // BuildToOutputFolder = true.
        QTest::newRow("missing BuildToOutputFolder")
            << QByteArray("DictionaryFile=/p/Languages/English.txt\r\n")
            << "/p/Languages/English.txt"
            << "" << home << false << true << 0;
        QTest::newRow("all set") << QByteArray("ProjectRootFolder=D:\\Projects\r\n"
                                               "OutputRootFolder=D:\\Out\r\n"
                                               "OpenOutPutFolder=1\r\n"
                                               "BuildToOutputFolder=0\r\n"
                                               "CompressionThreads=3\r\n")
                                 << ""
                                 << "D:\\Projects"
                                 << "D:\\Out" << true << false << 3;
        // Any non-zero integer reads as true: "openoutputfolder=7" gives true.
        QTest::newRow("key names ignore case") << QByteArray("openoutputfolder=7\r\n"
                                                             "BUILDTOOUTPUTFOLDER=0\r\n")
                                               << ""
                                               << "" << home << true << false << 0;
        // "D:\\Projects\\" loses its single trailing backslash, while "D:\\Out\\\\" keeps one of
        // its two, so only one separator is ever stripped.
        QTest::newRow("one trailing backslash removed")
            << QByteArray("ProjectRootFolder=D:\\Projects\\\r\nOutputRootFolder=D:\\Out\\\\\r\n")
            << ""
            << "D:\\Projects"
            << "D:\\Out\\" << false << true << 0;
        // "/" alone becomes an empty string once its one separator is dropped.
        QTest::newRow("one trailing slash removed")
            << QByteArray("ProjectRootFolder=/home/u/\r\nOutputRootFolder=/\r\n") << ""
            << "/home/u"
            << "" << false << true << 0;
        // "yes" and "no" are not numbers, so both booleans keep their defaults instead of turning
        // false.
        QTest::newRow("not a number keeps default")
            << QByteArray("OpenOutputFolder=yes\r\nBuildToOutputFolder=no\r\n") << ""
            << "" << home << false << true << 0;
        // 257 and -2 fall outside the range and revert to 0; 256 in the last row is accepted, so
        // the range is 0..256 inclusive.
        QTest::newRow("threads above the most") << QByteArray("CompressionThreads=257\r\n") << ""
                                                << "" << home << false << true << 0;
        QTest::newRow("threads negative") << QByteArray("CompressionThreads=-2\r\n") << ""
                                          << "" << home << false << true << 0;
        QTest::newRow("threads not a number") << QByteArray("CompressionThreads=all\r\n") << ""
                                              << "" << home << false << true << 0;
        QTest::newRow("threads, the most") << QByteArray("compressionthreads=256\r\n") << ""
                                           << "" << home << false << true << 256;
    }

    void load() {
        QFETCH(QByteArray, options);
        QTemporaryDir program;
        // Config.ini goes into the existing program folder, so load reads it there and not from
        // the user folder.
        writeBytes(program.filePath(QStringLiteral("Config.ini")), "[Options]\r\n" + options);
        TSettings settings;
        settings.setProgramFolder(program.path());
        settings.load();
        QTEST(settings.dictionaryFile(), "dictionaryFile");
        QTEST(settings.projectRootFolder(), "projectRoot");
        QTEST(settings.outputRootFolder(), "outputRoot");
        QTEST(settings.openOutPutFolder(), "openOutput");
        QTEST(settings.buildToOutputFolder(), "buildToOutput");
        QTEST(settings.compressionThreads(), "threads");
    }

    // The setters apply the same one-separator rule as load; an empty value stays empty.
    void settersDropOneTrailingSeparator_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslash") << "C:\\out\\"
                                   << "C:\\out";
        QTest::newRow("slash") << "/srv/out/"
                               << "/srv/out";
        QTest::newRow("only one") << "/srv/out//"
                                  << "/srv/out/";
        QTest::newRow("none") << "/srv/out"
                              << "/srv/out";
        QTest::newRow("empty") << ""
                               << "";
    }

    void settersDropOneTrailingSeparator() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TSettings settings;
        settings.setProjectRootFolder(value);
        settings.setOutputRootFolder(value);
        QCOMPARE(settings.projectRootFolder(), expected);
        QCOMPARE(settings.outputRootFolder(), expected);
    }

    // Load drops language and InterVersion from [Options] and rewrites the file; the same names in
    // other sections, like Language under [FILE_LIST], survive. interVersion comes only from
    // Vexor.ini's [Info].
    void obsoleteKeysRemoved() {
        QTemporaryDir program;
        const QString config = program.filePath(QStringLiteral("Config.ini"));
        writeBytes(config, "[Options]\r\n"
                           "language=Chinese\r\n"
                           "ProjectRootFolder=/p\r\n"
                           "InterVersion=040101\r\n"
                           "[FILE_LIST]\r\n"
                           "F0=/a.vpr\r\n"
                           "Language=kept in other sections\r\n");
        writeBytes(program.filePath(QStringLiteral("Vexor.ini")),
                   "[Info]\r\nInterVersion=261216\r\n");
        TSettings settings;
        settings.setProgramFolder(program.path());
        settings.load();
        QCOMPARE(settings.interVersion(), QStringLiteral("261216"));
        QCOMPARE(settings.projectRootFolder(), QStringLiteral("/p"));
        // The byte comparison shows that the rewrite keeps CRLF line ends and the order of the
        // lines that remain.
        QCOMPARE(readBytes(config), QByteArray("[Options]\r\n"
                                               "ProjectRootFolder=/p\r\n"
                                               "[FILE_LIST]\r\n"
                                               "F0=/a.vpr\r\n"
                                               "Language=kept in other sections\r\n"));
    }

    // InterVersion in Config.ini is ignored in [Options] and [Info] alike; with no Vexor.ini,
    // interVersion stays empty.
    void interVersionOnlyFromVersionFile() {
        QTemporaryDir program;
        writeBytes(program.filePath(QStringLiteral("Config.ini")),
                   "[Options]\r\nInterVersion=111\r\n[Info]\r\nInterVersion=222\r\n");
        TSettings settings;
        settings.setProgramFolder(program.path());
        settings.load();
        QVERIFY(settings.interVersion().isEmpty());
    }

    // An existing key keeps its spelling and place ("openoutputfolder"), and the unknown key Other
    // is kept. Keys missing from the file are appended after it in a fixed order, and [FILE_LIST]
    // ahead of [Options] is left untouched.
    void saveGolden() {
        QTemporaryDir program;
        const QString config = program.filePath(QStringLiteral("Config.ini"));
        writeBytes(config, "[FILE_LIST]\r\nF0=/a.vpr\r\n"
                           "[Options]\r\nopenoutputfolder=0\r\nOther=kept\r\n");
        TSettings settings;
        settings.setProgramFolder(program.path());
        settings.load();
        settings.setDictionaryFile(QStringLiteral("/opt/vexor/Languages/English.txt"));
        settings.setProjectRootFolder(QStringLiteral("/home/u/projects/"));
        settings.setOutputRootFolder(QStringLiteral("/home/u/out"));
        settings.setOpenOutPutFolder(true);
        settings.setBuildToOutputFolder(false);
        settings.setCompressionThreads(3);
        settings.save();
        // ProjectRootFolder is written without the trailing slash given to the setter.
        QCOMPARE(readBytes(config), QByteArray("[FILE_LIST]\r\n"
                                               "F0=/a.vpr\r\n"
                                               "[Options]\r\n"
                                               "openoutputfolder=1\r\n"
                                               "Other=kept\r\n"
                                               "DictionaryFile=/opt/vexor/Languages/English.txt\r\n"
                                               "ProjectRootFolder=/home/u/projects\r\n"
                                               "OutputRootFolder=/home/u/out\r\n"
                                               "BuildToOutputFolder=0\r\n"
                                               "CompressionThreads=3\r\n"));

        // A fresh TSettings rereads the saved file to prove that what save wrote loads back to the
        // same values.
        TSettings reread;
        reread.setProgramFolder(program.path());
        reread.load();
        QCOMPARE(reread.dictionaryFile(), settings.dictionaryFile());
        QCOMPARE(reread.projectRootFolder(), QStringLiteral("/home/u/projects"));
        QCOMPARE(reread.openOutPutFolder(), true);
        QCOMPARE(reread.buildToOutputFolder(), false);
        QCOMPARE(reread.compressionThreads(), 3);
    }

    void saveFailureIsAStreamError() {
        QTemporaryDir program;
        // A folder where Config.ini should be: the file cannot be replaced.
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Config.ini")));
        TSettings settings;
        settings.setProgramFolder(program.path());
        // Both save and load throw EStreamError when Config.ini is a folder.
        QVERIFY_THROWS_EXCEPTION(EStreamError, settings.save());
        QVERIFY_THROWS_EXCEPTION(EStreamError, settings.load());
    }

    // recentFiles works without load(). The section name matches in any case, and values come in
    // file order whatever their keys, including the non-F key "zz".
    void recentFiles() {
        QTemporaryDir program;
        const QString config = program.filePath(QStringLiteral("Config.ini"));
        writeBytes(config, "[Options]\r\nBuildToOutputFolder=0\r\n"
                           "[file_list]\r\nF1=/b.vpr\r\nzz=/z.vpr\r\nF0=/a.vpr\r\n");
        TSettings settings;
        settings.setProgramFolder(program.path());
        QCOMPARE(settings.recentFiles(), QStringList({"/b.vpr", "/z.vpr", "/a.vpr"}));

        // setRecentFiles writes at once: the section is rewritten as [FILE_LIST] after a blank
        // line, with keys F0, F1… from zero. The non-ASCII name is stored as the non-UTF-8 bytes
        // shown, yet it reads back as the same string.
        settings.setRecentFiles({QStringLiteral("/x.vpr"), QStringLiteral(u"/中文.vpr")});
        QCOMPARE(settings.recentFiles(), QStringList({"/x.vpr", QStringLiteral(u"/中文.vpr")}));
        QCOMPARE(readBytes(config),
                 QByteArray("[Options]\r\nBuildToOutputFolder=0\r\n"
                            "\r\n[FILE_LIST]\r\nF0=/x.vpr\r\nF1=/\xD6\xD0\xCE\xC4.vpr\r\n"));

        // An empty list removes every entry.
        settings.setRecentFiles({});
        QVERIFY(settings.recentFiles().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
