/*
 * Runs the vexor-build command-line program as a separate process and checks its real output
 * files, exit codes and messages. initTestCase builds a program folder in a temporary root: a copy
 * of the executable and Vexor.ini, plus links to the build tree's Languages and SetupComponents
 * folders. It also records the size of the default setup runtime, which every produced setup
 * program must state as its data start in the trailer. Each test runs the tool through run(),
 * which gives it XDG data and config folders under the same root. Expected messages come from the
 * same language files the tool loads, read through textBefore. init resets the language before
 * every test row, so a row that switches to English does not affect the next.
 */
#include "platform/setupcomponent.h"
#include "project/dictionary.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The example project in the source tree; most runs build it in place, and tests that edit or
// break it work on a copy made with copyTree.
const QString ExampleDir = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello");
const QString DefaultClass = QStringLiteral("VexorSetup.Default");

// exitCode stays -1 when the process times out or does not exit normally, so any comparison with
// 0, 1 or 2 fails in that case.
struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// An unreadable or missing file gives an empty array; trailerDataStart then returns -1, so a
// missing output fails the comparison with the runtime size.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The setup program's trailer: the data start, the first of its two 32-bit numbers.
qint64 trailerDataStart(const QByteArray& volume0) {
    // The trailer is the last 8 bytes, so fewer cannot hold it; for a 1000-byte file the data
    // start is read little-endian from bytes 992 to 995.
    if (volume0.size() < 8)
        return -1;
    return qFromLittleEndian<quint32>(volume0.constData() + volume0.size() - 8);
}

// Only files are copied, keeping their paths relative to `from`; empty folders are not recreated,
// and the first failed mkpath or copy stops the walk with false.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A project of `count` small files in the application folder, with absolute source paths.
bool writeManyFilesProject(const QString& folder, int count) {
    // The project is built in memory through TdmMain: a new project with the default setup class,
    // then one file row per written file.
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    data.NewProject();
    data.SetSetupClassName(DefaultClass);
    // The new project's folder table must hold a row named "<INSTALL>"; its Id becomes the
    // FolderId of every file row.
    if (!dm.cdFolder.locate(TableField::Name, QStringLiteral("<INSTALL>")))
        return false;
    const int appFolder = dm.cdFolder.asInteger(TableField::Id);
    QDir().mkpath(folder + QStringLiteral("/files"));
    for (int i = 0; i < count; ++i) {
        // Names are padded to four digits, e.g. i = 7 gives file0007.txt, and each file holds its
        // own path as content, so a write of zero bytes counts as failure.
        const QString name =
            folder + QStringLiteral("/files/file%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(name.toUtf8()) <= 0)
            return false;
        // Each row is appended, filled and then posted, in that order, before the next one starts.
        dm.cdFile.append();
        dm.cdFile.setValue(TableField::FolderId, appFolder);
        dm.cdFile.setValue(TableField::FileName, name);
        dm.cdFile.setValue(TableField::Visible, true);
        dm.cdFile.post();
    }
    data.SaveToFile(folder + QStringLiteral("/many.vpr"));
    return true;
}

// Reads what is there (up to `max` bytes) from a non-blocking descriptor, waiting for data up to
// `waitMs`; empty at the end of the stream.
QByteArray readSome(int fd, int max, int waitMs) {
    // poll returns 0 on timeout and a negative value on error, and both give an empty result; when
    // the writer has closed, poll reports the descriptor ready and read then returns 0.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return QByteArray();
    QByteArray buffer(max, Qt::Uninitialized);
    const ssize_t n = ::read(fd, buffer.data(), size_t(max));
    // A read of 0 (writer closed) or -1 both give an empty array, which callers take as the end of
    // the stream.
    return n > 0 ? buffer.left(n) : QByteArray();
}

} // namespace

// vexor-build as a user runs it: a program folder of its own (a copy of the executable with the
// language files and setup components of the build tree), the example project, real output.
class TstVexorBuild : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // The program folder that holds the copied vexor-build, its Vexor.ini and the links to
    // language files and setup components.
    QString m_program;
    // The default component's setup runtime; its size is the data start expected in the trailer of
    // every setup program built here.
    QString m_runtime;
    qint64 m_runtimeSize = 0;

    // Each run gets XDG data and config folders inside the temporary root, so settings outside the
    // test cannot reach the tool. A crash or a run longer than 240 seconds returns a TRun with
    // exitCode -1 and empty output. Output is read only after the process has finished.
    TRun run(const QStringList& args, const QString& workDir = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        // The working directory is created first because the process is started in it.
        if (!workDir.isEmpty()) {
            QDir().mkpath(workDir);
            process.setWorkingDirectory(workDir);
        }
        process.start(m_program + QStringLiteral("/vexor-build"), args);
        TRun result;
        if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    QString languageFile(const QString& language) const {
        return m_program + QStringLiteral("/Languages/") + language + QStringLiteral(".txt");
    }

    // The text of `key` in `language` up to its first token ("<ERROR>", "<MIN_SIZE>", ...).
    QString textBefore(const QString& language, const QString& key) const {
        // If the language file does not load, the result is empty. Otherwise, e.g. "Finished:
        // <FILE>" gives "Finished: ". CRLF becomes LF so the text can be compared with output that
        // is split on '\n'.
        TDictionary dictionary;
        if (!dictionary.load(languageFile(language)))
            return QString();
        const QString text = dictionary.getText(key, QString());
        const qsizetype token = text.indexOf(QLatin1Char('<'));
        QString before = token < 0 ? text : text.left(token);
        return before.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

    // Config.ini of the program folder names the language (none: the default, Chinese).
    void useLanguage(const QString& language) {
        // The file is removed first, so choosing Chinese(simplified) means running with no
        // Config.ini at all.
        QFile::remove(m_program + QStringLiteral("/Config.ini"));
        if (language == QLatin1String("Chinese(simplified)"))
            return;
        QFile config(m_program + QStringLiteral("/Config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // DictionaryFile is written as the full path of the language file inside the program
        // folder.
        config.write("[Options]\r\nDictionaryFile=" + languageFile(language).toUtf8() + "\r\n");
    }

private slots:
    // XDG_DATA_HOME is set for this process too, so SetupComponents::Find and the in-process
    // TdmMain use the same data folder as the tool's runs. Languages and SetupComponents are links
    // to the build tree, not copies.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        m_program = path(QStringLiteral("program"));
        const QString bin = QStringLiteral(VEXOR_BIN_DIR);
        QVERIFY(QDir().mkpath(m_program));
        QVERIFY(
            QFile::copy(QStringLiteral(VEXOR_BUILD), m_program + QStringLiteral("/vexor-build")));
        QVERIFY(QFile::copy(bin + QStringLiteral("/Vexor.ini"),
                            m_program + QStringLiteral("/Vexor.ini")));
        QVERIFY(QFile::link(bin + QStringLiteral("/Languages"),
                            m_program + QStringLiteral("/Languages")));
        QVERIFY(QFile::link(bin + QStringLiteral("/SetupComponents"),
                            m_program + QStringLiteral("/SetupComponents")));
        // The component is looked up from the new program folder, so the test fails if the tool
        // would not find it there either.
        const auto component = SetupComponents::Find(m_program, DefaultClass);
        QVERIFY(component.has_value());
        m_runtime = component->setupFile;
        m_runtimeSize = QFileInfo(m_runtime).size();
        QVERIFY(m_runtimeSize > 0);
    }

    // Runs before every test function and data row, so each one starts with the default language.
    void init() { useLanguage(QStringLiteral("Chinese(simplified)")); }

    // One file: the runtime image, then the container (a zlib stream), then the trailer whose
    // data start is the runtime's size.
    void singleFile() {
        const QString output = path(QStringLiteral("single/Hello.exe"));
        const TRun r = run({ExampleDir + QStringLiteral("/hello.vpr"), QStringLiteral("--output"),
                            output, QStringLiteral("--quiet")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString());
        const QByteArray bytes = readBytes(output);
        // Larger than the runtime plus the 8 trailer bytes means at least one byte of container
        // follows the runtime.
        QVERIFY(bytes.size() > m_runtimeSize + 8);
        QCOMPARE(trailerDataStart(bytes), m_runtimeSize);
        // The first two container bytes are the zlib header: the low nibble of CMF is the method,
        // and CMF*256+FLG is a multiple of 31, e.g. 0x78 0x9C gives 30876 = 31*996.
        const auto cmf = quint8(bytes.at(m_runtimeSize));
        const auto flg = quint8(bytes.at(m_runtimeSize + 1));
        QCOMPARE(cmf & 0x0F, 8); // deflate
        QCOMPARE((cmf * 256 + flg) % 31, 0);
    }

    // A folder of volumes, each at most the volume size, the first holding the runtime.
    void volumes() {
        const QString output = path(QStringLiteral("volumes"));
        // Only 256 bytes beyond the runtime fit in the first volume, so the rest of the build has
        // to go to Disk2 and later volumes.
        const qint64 volumeSize = m_runtimeSize + 256;
        const TRun r =
            run({ExampleDir + QStringLiteral("/hello.vpr"), QStringLiteral("--output"), output,
                 QStringLiteral("--volume-size"), QString::number(volumeSize),
                 QStringLiteral("--compression"), QStringLiteral("0"), QStringLiteral("--quiet")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray first = readBytes(output + QStringLiteral("/Disk1/Setup.exe"));
        QCOMPARE(trailerDataStart(first), m_runtimeSize);
        QVERIFY(QFileInfo(output + QStringLiteral("/Disk2/Setup.T01")).isFile());
        // Every file under the output folder is counted, Setup.exe included, and each one must
        // stay within the volume size.
        QDirIterator it(output, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QFileInfo volume(it.next());
            QVERIFY2(volume.size() <= volumeSize, qPrintable(volume.filePath()));
            ++count;
        }
        QVERIFY(count >= 2);
    }

    // Without --quiet and not on a terminal: one line per report with a growing percentage,
    // then where the setup program is.
    void progressLines() {
        // QProcess reads stdout through a pipe, so the tool does not see a terminal here.
        const QString output = path(QStringLiteral("progress/Hello.exe"));
        const TRun r =
            run({ExampleDir + QStringLiteral("/hello.vpr"), QStringLiteral("--output"), output});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList lines = r.out.split(QLatin1Char('\n'));
        // The output ends with a newline, so splitting leaves an empty last element.
        QCOMPARE(lines.takeLast(), QString());
        // The last real line is the finished message, up to its first token, followed by the
        // output path.
        QCOMPARE(lines.takeLast(), textBefore(QStringLiteral("Chinese(simplified)"),
                                              QStringLiteral("CliBuildFinished")) +
                                       output);
        // Project information, 4 files, their folders and the shortcuts at least.
        QVERIFY(lines.size() >= 8);
        // Matches e.g. "[  7%] Copying": the percentage may be padded with spaces and must be
        // followed by some text.
        const QRegularExpression pattern(QStringLiteral("^\\[ *(\\d+)%\\] \\S"));
        int previous = 0;
        for (const QString& line : lines) {
            const auto m = pattern.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int percent = m.captured(1).toInt();
            // Each percentage must be at least the previous one and no more than 100.
            QVERIFY(percent >= previous && percent <= 100);
            previous = percent;
        }
        // At least one report went past 0%.
        QVERIFY(previous > 0);
    }

    // Relative output paths are taken from the current directory, as is the project's own
    // output folder ("output") when there is no --output.
    void outputLocations_data() {
        // Expected paths are relative to the row's working directory: a name ending in .exe gives
        // one file, and a folder gives Disk1/Setup.exe.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative file")
            << QStringList{"--output", "rel/Hello.exe"} << "rel/Hello.exe";
        QTest::newRow("relative folder") << QStringList{"--output", "rel"} << "rel/Disk1/Setup.exe";
        QTest::newRow("project's output folder") << QStringList{} << "output/Disk1/Setup.exe";
    }

    void outputLocations() {
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        // Each row has its own working directory, named after its data tag, so results of earlier
        // rows cannot satisfy later ones.
        const QString workDir = path(QStringLiteral("cwd/") + QTest::currentDataTag());
        const TRun r =
            run(QStringList{ExampleDir + QStringLiteral("/hello.vpr"), QStringLiteral("--quiet")} +
                    options,
                workDir);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray bytes = readBytes(workDir + QLatin1Char('/') + expected);
        QCOMPARE(trailerDataStart(bytes), m_runtimeSize);
    }

    // The project's output folder in the Windows form (the product name joined with "\\") is
    // the same place as in the editor: "\\" separates folders, "." and ".." are resolved.
    void projectOutputFolderWithBackslashes_data() {
        QTest::addColumn<QString>("outputFolder"); // <CWD>: the current directory
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected"); // below the current directory
        QTest::newRow("relative") << "out\\Hello World" << QStringList{}
                                  << "out/Hello World/Disk1/Setup.exe";
        QTest::newRow("root folder and product name")
            << "<CWD>/Vexor Output\\Hello" << QStringList{} << "Vexor Output/Hello/Disk1/Setup.exe";
        // "a\.\b\..\c" resolves to a/c: "." is dropped and ".." removes b.
        QTest::newRow("dots") << "<CWD>\\a\\.\\b\\..\\c" << QStringList{} << "a/c/Disk1/Setup.exe";
        // The outputFolder value is ignored because --output wins; its backslash still separates
        // folders.
        QTest::newRow("--output") << "unused" << QStringList{"--output", "rel\\Hello.exe"}
                                  << "rel/Hello.exe";
    }

    void projectOutputFolderWithBackslashes() {
        QFETCH(QString, outputFolder);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        // Each row edits its own copy of the example, because the project file is rewritten.
        const QString base = path(QStringLiteral("backslashes/") + QTest::currentDataTag());
        const QString workDir = base + QStringLiteral("/cwd");
        QVERIFY(QDir().mkpath(workDir));
        QVERIFY(copyTree(ExampleDir, base + QStringLiteral("/project")));
        const QString projectFile = base + QStringLiteral("/project/hello.vpr");
        {
            TdmMain dm;
            dm.SetupData().LoadFromFile(projectFile);
            // The fetched copy has <CWD> replaced by the row's working directory before it is
            // stored as the project's output folder.
            dm.SetupData().SetOutPutFolder(outputFolder.replace(QStringLiteral("<CWD>"), workDir));
            dm.SetupData().SaveToFile(projectFile);
        }
        const TRun r = run(QStringList{projectFile, QStringLiteral("--quiet")} + options, workDir);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(trailerDataStart(readBytes(workDir + QLatin1Char('/') + expected)), m_runtimeSize);
        // No file or folder name under the working directory may contain a backslash, so every "\"
        // was taken as a separator.
        QDirIterator entries(workDir, QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            QVERIFY2(!entries.next().contains(QLatin1Char('\\')), qPrintable(entries.filePath()));
    }

    // Failures end with 1 and their message, in the language of the settings.
    void failures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("key");    // message that stderr holds (up to its first token)
        QTest::addColumn<QString>("detail"); // and this text

        for (const QString language : {"Chinese(simplified)", "English"}) {
            // Both names start with seven letters, giving the row names "Chinese ..." and "English
            // ...".
            const QByteArray l = language.left(7).toLatin1();
            // The broken copy lacks files/readme.txt, so compiling has to fail and name that file.
            QTest::addRow("%s missing source", l.constData())
                << language << "broken/hello.vpr" << QStringList{} << "CompileFailed"
                << "readme.txt";
            QTest::addRow("%s unknown setup", l.constData())
                << language << "" << QStringList{"--setup", "No.Such.Setup"} << "CompileFailed"
                << textBefore(language, QStringLiteral("WrongSetupFile"));
            // A volume of 1k is smaller than the runtime. The empty detail is contained in any
            // string, so only the message is checked.
            QTest::addRow("%s volume below runtime", l.constData())
                << language << "" << QStringList{"--volume-size", "1k"} << "VolumeSizeTooSmall"
                << "";
        }
        // No key: only exit code 1 and the missing file name in stderr are checked.
        QTest::newRow("missing project") << "Chinese(simplified)"
                                         << "nothing/here.vpr" << QStringList{} << ""
                                         << "here.vpr";
    }

    void failures() {
        QFETCH(QString, language);
        QFETCH(QString, project);
        QFETCH(QStringList, options);
        QFETCH(QString, key);
        QFETCH(QString, detail);
        useLanguage(language);
        // The broken copy is made by the first row that needs it and reused by later rows.
        const QString broken = path(QStringLiteral("broken"));
        if (!QDir(broken).exists()) {
            QVERIFY(copyTree(ExampleDir, broken));
            QVERIFY(QFile::remove(broken + QStringLiteral("/files/readme.txt")));
        }
        // An empty project column means the unmodified example project.
        const QString projectFile =
            project.isEmpty() ? ExampleDir + QStringLiteral("/hello.vpr") : path(project);
        const QString output = path(QStringLiteral("failed/") + QTest::currentDataTag());
        const TRun r = run(QStringList{projectFile, QStringLiteral("--output"), output} + options);
        QCOMPARE(r.exitCode, 1);
        // Stderr must begin with the message text; only the missing-project row skips this check.
        if (!key.isEmpty()) {
            const QString message = textBefore(language, key);
            QVERIFY(!message.isEmpty());
            QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        }
        QVERIFY2(r.err.contains(detail), qPrintable(r.err));
        // A failed build must not report itself as finished on either stream.
        QVERIFY(!r.err.contains(textBefore(language, QStringLiteral("CliBuildFinished"))));
        QVERIFY(!r.out.contains(textBefore(language, QStringLiteral("CliBuildFinished"))));
    }

    // Ctrl+C stops the build at its next report: exit 1 with the cancel message. The progress
    // goes into a small pipe that the test stops reading after the first byte, so the build is
    // held inside a report, far from its end, when the interrupt arrives.
    void interruptCancelsTheBuild() {
        const QString folder = path(QStringLiteral("many"));
        // 400 files give the build many reports, so it is still far from its end when interrupted.
        QVERIFY(writeManyFilesProject(folder, 400));
        const QString fifo = path(QStringLiteral("progress.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // O_NONBLOCK lets the read end open while no writer exists yet; without it open would wait
        // for the tool.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        // F_SETPIPE_SZ returns the size actually set. Once this 4096-byte pipe fills, the tool's
        // progress writes block.
        QVERIFY(::fcntl(fd, F_SETPIPE_SZ, 4096) >= 4096);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        // The tool's stdout is the FIFO, so it writes its progress into the small pipe.
        process.setStandardOutputFile(fifo);
        process.start(m_program + QStringLiteral("/vexor-build"),
                      {folder + QStringLiteral("/many.vpr"), QStringLiteral("--output"),
                       path(QStringLiteral("interrupted/Many.exe"))});
        QVERIFY(process.waitForStarted());
        // Waiting for the first byte, up to 120 seconds, proves the build is reporting before the
        // interrupt is sent.
        QCOMPARE(readSome(fd, 1, 120000).size(), 1);
        // SIGINT is the signal Ctrl+C sends to a process run from a terminal.
        QVERIFY(::kill(pid_t(process.processId()), SIGINT) == 0);

        QByteArray out;
        // Draining the FIFO lets a blocked write finish so the tool can act on the interrupt. The
        // loop ends when the tool closes stdout or when nothing arrives for 120 seconds.
        for (QByteArray chunk; !(chunk = readSome(fd, 65536, 120000)).isEmpty();)
            out += chunk;
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Stderr must hold nothing but the cancel message, up to its first token, and a newline.
        QCOMPARE(err, textBefore(QStringLiteral("Chinese(simplified)"),
                                 QStringLiteral("CliBuildCancelled")) +
                          QLatin1Char('\n'));
        // Stopped well before the last of its 400 files.
        QVERIFY(out.count('\n') < 400);
        // The progress that was written must not end with the finished message.
        QVERIFY(!QString::fromUtf8(out).contains(
            textBefore(QStringLiteral("Chinese(simplified)"), QStringLiteral("CliBuildFinished"))));
    }

    // Bad arguments end with 2, the reason and the usage; --help shows the usage and ends with 0.
    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("key");
        QTest::newRow("no project") << QStringList{} << 2 << "CliMissingProject";
        QTest::newRow("bad compression")
            << QStringList{"a.vpr", "--compression", "9"} << 2 << "CliBadCompression";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    }

    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        const TRun r = run(args);
        // QTEST compares with the row's "exitCode" column.
        QTEST(r.exitCode, "exitCode");
        const QString language = QStringLiteral("Chinese(simplified)");
        const QString usageStart = textBefore(language, QStringLiteral("CliUsage"));
        // An empty usage text would make every startsWith and contains check below pass, so it is
        // rejected first.
        QVERIFY(!usageStart.isEmpty());
        if (key.isEmpty()) {
            QVERIFY(r.out.startsWith(usageStart));
            QCOMPARE(r.err, QString());
        } else {
            // An error puts the program name and the reason first on stderr, the usage on a later
            // line, and writes nothing to stdout.
            QVERIFY2(r.err.startsWith(QStringLiteral("vexor-build: ") + textBefore(language, key)),
                     qPrintable(r.err));
            QVERIFY(r.err.contains(QLatin1Char('\n') + usageStart));
            QCOMPARE(r.out, QString());
        }
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot as a test.
QTEST_GUILESS_MAIN(TstVexorBuild)
#include "tst_vexorbuild.moc"
