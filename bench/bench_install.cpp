// Installs the build benchmark's generated corpus with a real setup under Wine (silent mode,
// into a fresh prefix) and prints the time against extracting the same bytes on the host with
// `pigz -dc | tar x` from a tar.gz made beforehand. Wine's own start-up (`Setup.exe /?` in the
// same prefix) is measured and shown apart, and the ratio is printed with and without it.
// Usage: bench_install [megabytes] (default 100). Figures only; nothing is asserted.
#include "../tests/winetest.h"
#include "buildcorpus.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");

// Seconds a program took, or -1 when it failed.
double timed(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "failed (exit %d): %s %s\n", p.exitCode(), qPrintable(program),
                     qPrintable(arguments.join(' ')));
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// A project installing every corpus file below <INSTALL>, one folder per corpus part.
void writeProject(const QString& project, const QStringList& files) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Bench");
    answers.productName = QStringLiteral("Bench");
    answers.version = QStringLiteral("1.0");
    data.NewProject(answers, false);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
    TMemTable& folders = *data.Folders();
    folders.setFiltered(false);
    folders.locate(QStringLiteral("Package_id;Parent_id;Name"), {1, 0, "<INSTALL>"});
    const int install = folders.asInteger(QStringLiteral("id"));
    QHash<QString, int> folderIds;
    TMemTable& table = *data.Files();
    for (const QString& f : files) {
        const QString sub = QFileInfo(f).dir().dirName();
        if (!folderIds.contains(sub)) {
            folders.append();
            folders.setValue(QStringLiteral("Package_id"), 1);
            folders.setValue(QStringLiteral("Parent_id"), install);
            folders.setValue(QStringLiteral("Name"), QString());
            folders.setValue(QStringLiteral("DisplayName"), sub);
            folders.post();
            folderIds.insert(sub, folders.asInteger(QStringLiteral("id")));
        }
        table.append();
        table.setValue(QStringLiteral("folder_id"), folderIds.value(sub));
        table.setValue(QStringLiteral("file_name"), f);
        table.setValue(QStringLiteral("visible"), true);
        table.setValue(QStringLiteral("readonly"), false);
        table.setValue(QStringLiteral("register"), false);
        table.setValue(QStringLiteral("Uninstall"), true);
        table.setValue(QStringLiteral("ReplaceOption"), 2);
        table.post();
    }
    data.SaveToFile(project);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    if (wine().isEmpty() || QStandardPaths::findExecutable("pigz").isEmpty()) {
        std::fprintf(stderr, "bench_install needs wine and pigz\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString corpus = dir.filePath("corpus");
    const QStringList files = GenerateBuildCorpus(corpus, megabytes);
    qint64 input = 0;
    for (const QString& f : files)
        input += QFileInfo(f).size();
    std::printf("corpus: %lld files, %lld bytes\n", static_cast<long long>(files.size()),
                static_cast<long long>(input));

    const QString project = dir.filePath("bench.vpr");
    writeProject(project, files);
    const QString setup = dir.filePath("Bench.exe");
    if (timed(kBuild, {project, "--output", setup, "--quiet"}) < 0)
        return 1;
    const QString archive = dir.filePath("corpus.tar.gz");
    if (timed("/bin/sh",
              {"-c", QStringLiteral("tar -C '%1' -cf - . | pigz -6 > '%2'").arg(corpus, archive)}) <
        0)
        return 1;
    std::printf("setup: %lld bytes, tar.gz: %lld bytes\n",
                static_cast<long long>(QFileInfo(setup).size()),
                static_cast<long long>(QFileInfo(archive).size()));

    // Wine: a prefix of its own, made before the measurements.
    const QString prefix = QStringLiteral(VEXOR_BIN_DIR "/../bench/wineprefix-install");
    QDir(prefix).removeRecursively();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", prefix);
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "winemenubuilder.exe,mscoree,mshtml=d");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    timed(wine(), {setup, "/?"}, env);
    // The page cache holds the setup and the archive for every measurement.
    timed("/bin/sh", {"-c", QStringLiteral("cat '%1' '%2' > /dev/null").arg(setup, archive)});

    const double startup = timed(wine(), {setup, "/?"}, env);
    const double install = timed(wine(), {setup, "/S", "/D=C:\\Bench"}, env);
    waitForWineserver(env);
    const QString target = dir.filePath("extracted");
    QDir().mkpath(target);
    const double extract =
        timed("/bin/sh",
              {"-c", QStringLiteral("pigz -dc '%1' | tar -C '%2' -xf -").arg(archive, target)});
    std::printf("  %-40s %7.2f s\n", "wine start-up (Setup.exe /?)", startup);
    std::printf("  %-40s %7.2f s\n", "Setup.exe /S under wine", install);
    std::printf("  %-40s %7.2f s\n", "pigz -dc | tar x on the host", extract);
    if (install > 0 && extract > 0) {
        std::printf("  %-40s %.2fx\n", "install / extract", install / extract);
        if (startup > 0)
            std::printf("  %-40s %.2fx\n", "install without start-up / extract",
                        (install - startup) / extract);
    }
    QDir(prefix).removeRecursively();
    return install > 0 && extract > 0 ? 0 : 1;
}
