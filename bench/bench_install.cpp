// Installs the build benchmark's generated corpus with a real setup under Wine (silent mode,
// into a fresh prefix) and prints the time against extracting the same bytes on the host with
// `pigz -dc | tar x` from a tar.gz made beforehand. Wine's own start-up (`Setup.exe /?` in the
// same prefix) is measured and shown apart, and the ratio is printed with and without it.
// Usage: bench_install [megabytes] (default 100). Figures only; nothing is asserted.
#include "../tests/winetest.h"
#include "benchproject.h"
#include "buildcorpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
    WriteBenchProject(project, files);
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
