// End to end: the example project built by vexor-build, then checked by the Windows setup
// runtime itself ("Setup.exe /verify" and "/list" under wine, no display), compared with the
// same check run here on the host.
#include "setupcheck.h"
#include "winetest.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// The runtime image that is checked under wine; initTestCase also uses its size to choose the
// volume size.
const QString kRuntime =
    QStringLiteral(VEXOR_BIN_DIR "/SetupComponents/VexorSetup.Default/Setup.exe");
const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");
const QString kProject = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello/hello.vpr");
// The wine prefix shared by runWine and cleanupTestCase, so every run under wine uses the same
// prefix.
const QString kPrefix = QStringLiteral(VEXOR_BIN_DIR "/../tests/wineprefix-reader");

// code stays -1 when the process did not finish normally or the temporary files could not be made,
// so a comparison with 0 or 1 then fails.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// stdout and stderr without the "\r" that the runtime's text-mode streams add.
TRun runWine(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", kPrefix);
    // Wine's own debug output is silenced so that stderr holds only the runtime's messages, which
    // refusesDamagedSetups compares in full.
    env.insert("WINEDEBUG", "-all");
    // The "=d" override disables these DLLs in the prefix.
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=d");
    // Without DISPLAY and WAYLAND_DISPLAY the runtime runs with no display at all.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(wine(), arguments);
    TRun r;
    // Five minutes at most; on timeout or a crash r comes back with code -1 and empty output.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).remove('\r');
    r.err = QString::fromUtf8(p.readAllStandardError()).remove('\r');
    return r;
}

// Runs the same check in this process, with stdout and stderr sent to two temporary files that are
// read back as UTF-8.
TRun runHost(const QString& setup, bool list) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TRun r;
    if (!out || !err)
        return r;
    r.code = CheckSetup(setup.toStdString(), list, out, err);
    // CheckSetup leaves each file positioned at its end, so it is rewound, read in 4096 byte
    // chunks until fread returns 0, then closed.
    for (auto [file, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        std::rewind(file);
        QByteArray all;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
            all.append(buffer, qsizetype(n));
        std::fclose(file);
        *text = QString::fromUtf8(all);
    }
    return r;
}

// The summary without its first line (the setup's path, which wine spells as Z:\...).
QString withoutPathLine(const QString& summary) {
    QStringList lines = summary.split('\n');
    // Every line starting with "setup: " is dropped, not only the first.
    lines.removeIf([](const QString& l) { return l.startsWith("setup: "); });
    return lines.join('\n');
}

bool build(const QStringList& arguments, QString* message) {
    QProcess p;
    // The project comes first, then the caller's options, then --quiet.
    p.start(kBuild, QStringList{kProject} + arguments + QStringList{"--quiet"});
    const bool ok =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *message = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

} // namespace

class TestSetupVerify : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_single;
    QString m_disk;
    // The same two-volume set copied into one folder, to show that the volumes are found without
    // the Disk1 and Disk2 folders.
    QString m_flat;

private slots:
    void initTestCase() {
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        QVERIFY(QFileInfo(kRuntime).isFile());
        QVERIFY(QFileInfo(kBuild).isExecutable());
        QString message;
        m_single = m_dir.filePath("one/Hello.exe");
        QVERIFY2(build({"--output", m_single}, &message), qPrintable(message));
        // Volume 0 keeps a few hundred bytes of data beside the runtime image; the rest goes
        // to Disk2.
        const qint64 volumeSize = QFileInfo(kRuntime).size() + 300;
        QVERIFY2(build({"--output", m_dir.filePath("disks"), "--volume-size",
                        QString::number(volumeSize)},
                       &message),
                 qPrintable(message));
        m_disk = m_dir.filePath("disks/Disk1/Setup.exe");
        // Disk2 must exist and Disk3 must not, so the set has exactly two volumes.
        QVERIFY(QFileInfo::exists(m_dir.filePath("disks/Disk2/Setup.T01")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("disks/Disk3")));
        // The same set copied into one folder.
        QDir().mkpath(m_dir.filePath("flat"));
        // QFile::copy refuses an existing target, so a file name present in both disk folders
        // makes this step fail.
        QDirIterator it(m_dir.filePath("disks"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QVERIFY(QFile::copy(f, m_dir.filePath("flat/") + QFileInfo(f).fileName()));
        }
        m_flat = m_dir.filePath("flat/Setup.exe");
    }

    void verifies_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("volumes");
        QTest::newRow("one file") << "single" << 1;
        QTest::newRow("disk folders") << "disk" << 2;
        QTest::newRow("one folder") << "flat" << 2;
    }

    void verifies() {
        QFETCH(QString, which);
        QFETCH(int, volumes);
        // Maps the row's "which" column to one of the three setups built in initTestCase.
        const QString setup = which == "single" ? m_single : which == "disk" ? m_disk : m_flat;
        const TRun host = runHost(setup, false);
        QCOMPARE(host.code, 0);
        // The surrounding newlines make this a whole-line match, so "volumes: 2" cannot be matched
        // by "volumes: 21".
        QVERIFY(host.out.contains(QString("\nvolumes: %1\n").arg(volumes)));
        QVERIFY(host.out.contains("\nrecords: FILE=4 FOLDER=6 SHORTCUT=2\n"));
        // vexor-build records the code page it encoded with (the default, 936).
        QVERIFY(host.out.contains("\ncode page: 936\n"));

        const TRun run = runWine({setup, "/verify"});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // Wine reaches host paths through drive Z:, so the first line differs from the host's;
        // withoutPathLine removes it from both before the comparison.
        QVERIFY2(run.out.startsWith("setup: Z:\\"), qPrintable(run.out));
        QCOMPARE(withoutPathLine(run.out), withoutPathLine(host.out));
    }

    void lists() {
        const TRun run = runWine({m_disk, "/list"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const TRun host = runHost(m_disk, true);
        // Record texts pass through the runtime's ANSI conversion; the item headings do not.
        const auto headings = [](const QString& out) {
            QStringList h;
            for (const QString& line : out.split('\n'))
                if (line.startsWith('['))
                    h << line;
            return h;
        };
        QCOMPARE(headings(run.out), headings(host.out));
        QCOMPARE(headings(run.out).count("[FOLDER]"), 6);
        // The DESTINATION line is checked only in the wine output.
        QVERIFY(run.out.contains("\n  DESTINATION=<INSTALL>\\readme.txt\n"));
        QVERIFY(run.out.endsWith("\nOK\n"));
    }

    void refusesDamagedSetups_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("byte flipped in volume 2") << "flip";
        QTest::newRow("volume 2 missing") << "remove";
        QTest::newRow("trailer cut off") << "cut";
    }

    void refusesDamagedSetups() {
        QFETCH(QString, damage);
        // Each row damages its own copy of the flat set, so the shared sets stay intact for other
        // tests.
        const QString folder = m_dir.filePath("damaged-" + damage);
        QDir().mkpath(folder);
        for (const char* name : {"Setup.exe", "Setup.T01"})
            QVERIFY(QFile::copy(m_dir.filePath("flat/") + name, folder + "/" + name));
        const QString setup = folder + "/Setup.exe";
        if (damage == "remove") {
            QVERIFY(QFile::remove(folder + "/Setup.T01"));
        } else {
            QFile f(damage == "flip" ? folder + "/Setup.T01" : setup);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == "cut") {
                // The "cut" row drops the last 8 bytes of Setup.exe.
                QVERIFY(f.resize(f.size() - 8));
            } else {
                // The "flip" row reads the middle byte of Setup.T01, seeks back because getChar
                // moved on, and writes it with bit 0x10 inverted, so the byte always changes.
                QVERIFY(f.seek(f.size() / 2));
                char c;
                QVERIFY(f.getChar(&c));
                QVERIFY(f.seek(f.size() / 2));
                QVERIFY(f.putChar(char(c ^ 0x10)));
            }
        }
        const TRun host = runHost(setup, false);
        // The host check must fail with code 1 and a message starting "error: ".
        QCOMPARE(host.code, 1);
        QVERIFY(host.err.startsWith("error: "));

        const TRun run = runWine({setup, "/verify"});
        QCOMPARE(run.code, 1);
        QVERIFY(!run.out.contains("OK"));
        // The same message; paths in it as wine shows them.
        QString expected = host.err;
        // Host paths are turned into wine's form, e.g. "/tmp/a/damaged-cut/" becomes
        // "Z:\tmp\a\damaged-cut\", so the messages can be compared exactly.
        expected.replace(folder + "/", "Z:" + QString(folder + "/").replace('/', '\\'));
        QCOMPARE(run.err, expected);
        if (damage == "remove")
            QVERIFY(run.err.endsWith("\\Setup.T01不存在\n"));
    }

    void cleanupTestCase() {
        // With no wine, initTestCase skipped the whole class, so there is no wineserver to wait
        // for.
        if (wine().isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix);
        // The same prefix environment is passed, and the test fails if waitForWineserver returns
        // false.
        QVERIFY(waitForWineserver(env));
    }
};

QTEST_GUILESS_MAIN(TestSetupVerify)
#include "tst_setupverify.moc"
