// The program installed the way a package installs it (docs/installation.md): cmake --install
// into a temporary prefix, and the Debian package unpacked into a temporary root. From there
// vexor-build finds its data and setup component, builds the example and writes nothing under
// the installation; the desktop files pass their validators; icons and manual pages are there.
#include <QDirIterator>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The build tree is the parent of the folder holding the built programs; cmake --install and cpack
// are both pointed at it.
const QString kBuildDir = QStringLiteral(VEXOR_BIN_DIR "/..");
const QString kProject = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello/hello.vpr");
const QString kAppId = QStringLiteral("org.vexorinstaller.Vexor");

// code stays -1 when the process timed out, failed to start or crashed. In that case err holds
// QProcess's error text instead of the program's own output.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// Waits up to 600000 ms, ten minutes, so a slow install or packaging step is not cut short. Both
// output streams are decoded as UTF-8 only after a normal exit.
TRun run(const QString& program, const QStringList& arguments,
         const QString& workingDirectory = {}) {
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, arguments);
    TRun r;
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) {
        r.err = p.errorString();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every file below `root` with its size and time: what a run must leave as it was.
QStringList listing(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the comparison independent of directory iteration order. Because each entry
    // carries size and modification time, any file added, removed or rewritten changes the list.
    files.sort();
    return files;
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Builds the example with the installed vexor-build below `root`; checks its JSON result.
    void buildFrom(const QString& root) {
        // The setup is written to a separate temporary folder so the output itself never appears
        // in the listing of root.
        QTemporaryDir out;
        const QString setup = out.filePath("Hello.exe");
        const QStringList before = listing(root);
        const TRun b = run(root + "/bin/vexor-build", {kProject, "--output", setup, "--json"});
        QVERIFY2(b.code == 0, qPrintable(b.err + b.out));
        // With --json, stdout must hold the JSON result as a single line and nothing else; any
        // extra text would make fromJson below fail.
        QCOMPARE(b.out.count('\n'), 1); // one line: the result alone
        const QJsonObject result = QJsonDocument::fromJson(b.out.toUtf8()).object();
        QCOMPARE(result.value("success").toBool(), true);
        QCOMPARE(result.value("exitCode").toInt(), 0);
        QCOMPARE(result.value("setupFile").toString(), setup);
        QCOMPARE(result.value("signed").toBool(), false);
        const QJsonArray files = result.value("outputFiles").toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toObject().value("path").toString(), setup);
        QCOMPARE(files.first().toObject().value("size").toInteger(), QFileInfo(setup).size());
        QVERIFY(result.value("durationSeconds").toDouble() >= 0);
        QVERIFY(result.value("warnings").isArray());
        QCOMPARE(result.value("error").toString(), QString());
        // Progress went to stderr.
        QVERIFY(b.err.contains("%]"));
        // Taken after the build, this listing must match the one from before: vexor-build may not
        // create or change anything below the installation root.
        QCOMPARE(listing(root), before);
    }

private slots:
    // Installs once into m_prefix for the whole run. Every later slot reads from this prefix.
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        const TRun install =
            run(VEXOR_CMAKE, {"--install", kBuildDir, "--prefix", m_prefix.path()});
        QVERIFY2(install.code == 0, qPrintable(install.err + install.out));
    }

    // Each row is named by its relative path, so a failure reports which file is missing.
    void placesFilesInTheUsualPlaces_data() {
        QTest::addColumn<QString>("path");
        for (const char* path :
             {"bin/vexor", "bin/vexor-build", "share/vexor/Vexor.ini", "share/vexor/Whatsnew.txt",
              "share/vexor/Languages/English.txt", "share/vexor/Languages/Chinese(simplified).txt",
              "share/vexor/SetupComponents/VexorSetup.Default.ini",
              "libexec/vexor/VexorSetup.Default/vexorsetup-default",
              "libexec/vexor/VexorSetup.Default/Setup.exe",
              "share/applications/org.vexorinstaller.Vexor.desktop",
              "share/metainfo/org.vexorinstaller.Vexor.metainfo.xml",
              "share/mime/packages/org.vexorinstaller.Vexor.xml", "share/man/man1/vexor.1",
              "share/man/man1/vexor-build.1"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void placesFilesInTheUsualPlaces() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(m_prefix.filePath(path)).isFile(), qPrintable(path));
    }

    void runsFromThePrefix() {
        const TRun version = run(m_prefix.filePath("bin/vexor-build"), {"--version"});
        QCOMPARE(version.code, 0);
        QVERIFY2(version.out.startsWith("vexor-build " VEXOR_VERSION_TEXT "\n"),
                 qPrintable(version.out));
        const TRun gui = run(m_prefix.filePath("bin/vexor"), {"--version"});
        QCOMPARE(gui.code, 0);
        QCOMPARE(gui.out, QStringLiteral("vexor " VEXOR_VERSION_TEXT "\n"));
        // A settings file in the (writable) installed program folder with a key that loading
        // removes and writes back: the installed program neither takes its settings from there
        // nor writes them there.
        QFile planted(m_prefix.filePath("share/vexor/Config.ini"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("[Options]\r\nLanguage=1\r\nInterVersion=51130\r\n");
        planted.close();
        // The planted file is part of the listing that buildFrom compares, so rewriting it would
        // change its size or time and fail that check.
        buildFrom(m_prefix.path());
        QVERIFY(planted.remove());
    }

    void desktopFilesAreValid() {
        const TRun desktop = run("desktop-file-validate",
                                 {m_prefix.filePath("share/applications/" + kAppId + ".desktop")});
        // The exit code alone is not enough: any message printed on stdout also fails the check,
        // so warnings count as errors.
        QVERIFY2(desktop.code == 0 && desktop.out.trimmed().isEmpty(),
                 qPrintable(desktop.out + desktop.err));
        const TRun metainfo =
            run("appstreamcli", {"validate", "--no-net",
                                 m_prefix.filePath("share/metainfo/" + kAppId + ".metainfo.xml")});
        QVERIFY2(metainfo.code == 0, qPrintable(metainfo.out + metainfo.err));
        // The MIME database built from the package's type knows *.vpr.
        QTemporaryDir mime;
        QVERIFY(QDir().mkpath(mime.filePath("packages")));
        QVERIFY(QFile::copy(m_prefix.filePath("share/mime/packages/" + kAppId + ".xml"),
                            mime.filePath("packages/" + kAppId + ".xml")));
        // The database is built in a private folder that holds only the package's type, so globs2
        // reflects that file alone.
        const TRun update = run("update-mime-database", {mime.path()});
        QVERIFY2(update.code == 0, qPrintable(update.err));
        QFile globs(mime.filePath("globs2"));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        QVERIFY(globs.readAll().contains("application/x-vexor-project:*.vpr"));
        QVERIFY(QFileInfo(mime.filePath("application/x-vexor-project.xml")).isFile());
    }

    // One image per size, each drawn at its size.
    void iconsAtEverySize() {
        // reader.size takes the dimensions from the image header, so each PNG must really be size
        // by size pixels, not just named for it.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString path = m_prefix.filePath(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
            QImageReader reader(path);
            QVERIFY2(reader.canRead(), qPrintable(path));
            QCOMPARE(reader.size(), QSize(size, size));
        }
    }

    void manualPagesFromTheHelp() {
        QFile page(m_prefix.filePath("share/man/man1/vexor-build.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray text = page.readAll();
        // The dashes are escaped as roff writes them, so the option must appear in that form in
        // the page's source.
        QVERIFY(text.contains(".TH VEXOR-BUILD \"1\""));
        QVERIFY(text.contains("\\-\\-sign\\-pkcs12"));
        QVERIFY(text.contains("Exit codes"));
        QFile gui(m_prefix.filePath("share/man/man1/vexor.1"));
        QVERIFY(gui.open(QIODevice::ReadOnly));
        const QByteArray guiText = gui.readAll();
        QVERIFY(guiText.contains(".TH VEXOR \"1\""));
        QVERIFY(guiText.contains("build(1)"));
    }

    // The Debian package: dependencies declared, and the program unpacked into a root of its own
    // runs from there.
    void debianPackage() {
        // -B sends the package to a fresh folder, so the single .deb found there is the one just
        // built.
        QTemporaryDir packages;
        const TRun cpack =
            run(VEXOR_CPACK,
                {"-G", "DEB", "--config", kBuildDir + "/CPackConfig.cmake", "-B", packages.path()});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(packages.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = packages.filePath(debs.first());
        // dpkg-deb -f prints only the Depends field of the package's control data.
        const TRun depends = run("dpkg-deb", {"-f", deb, "Depends"});
        QCOMPARE(depends.code, 0);
        for (const char* library :
             {"libqt6core6", "libqt6gui6", "libqt6widgets6", "zlib1g", "libisal2", "libdeflate0"})
            QVERIFY2(depends.out.contains(QLatin1String(library)), qPrintable(depends.out));
        QTemporaryDir root;
        // -x unpacks the files without installing them, so the program is tested from an ordinary
        // folder with usr below it.
        QCOMPARE(run("dpkg-deb", {"-x", deb, root.path()}).code, 0);
        QVERIFY(QFileInfo(root.filePath("usr/share/applications/" + kAppId + ".desktop")).isFile());
        buildFrom(root.filePath("usr"));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
