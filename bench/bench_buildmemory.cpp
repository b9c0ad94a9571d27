// The peak resident memory of vexor-build (as `/usr/bin/time -v` reports it: the child's
// ru_maxrss), building the build benchmark's corpus at every compression level, and a project of
// about 4 GB (the corpus and four files of 940 MiB, sparse so that they cost no disk) at the
// fastest level. Target: under 200 MB whatever the size of the files, so no file is held whole.
// Usage: bench_buildmemory [megabytes] (default 300); VEXOR_BENCH_CORPUS as for bench_build.
// Figures only; nothing is asserted.
#include "benchproject.h"
#include "benchtarget.h"
#include "buildcorpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMb = 0; // ru_maxrss of the child
};

// Runs vexor-build with its output thrown away and waits for it with wait4(), which gives this
// child's own resource usage.
Run runBuild(const QStringList& arguments) {
    std::vector<QByteArray> args{QFile::encodeName(kBuild)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = t.nsecsElapsed() / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMb = usage.ru_maxrss / 1024.0; // KiB
    if (!run.ok)
        std::fprintf(stderr, "vexor-build failed: %s\n", qPrintable(arguments.join(' ')));
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    BenchTarget::printLoad("at the start");
    const BenchTarget::Conditions conditions;
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("VEXOR_BENCH_CORPUS");
    const QStringList files =
        GenerateBuildCorpus(kept.isEmpty() ? dir.filePath("corpus") : kept, megabytes);
    qint64 input = 0;
    for (const QString& f : files)
        input += QFileInfo(f).size();
    std::printf("corpus: %lld files, %lld bytes\n", static_cast<long long>(files.size()),
                static_cast<long long>(input));

    const QString corpusProject = dir.filePath("corpus.vpr");
    WriteBenchProject(corpusProject, files);
    // About 4 GB: the corpus and four large files that read as zeros.
    QStringList large = files;
    const QString largeDir = dir.filePath("large");
    QDir().mkpath(largeDir);
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("%1/large%2.bin").arg(largeDir).arg(i);
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(940) << 20)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(name));
            return 1;
        }
        large << name;
        input += f.size();
    }
    const QString largeProject = dir.filePath("large.vpr");
    WriteBenchProject(largeProject, large);

    const QString output = dir.filePath("out/Setup.exe");
    double worst = 0;
    bool allOk = true;
    std::printf("  %-44s %8s %10s\n", "vexor-build", "s", "peak MB");
    auto measure = [&](const char* name, const QString& project, int level) {
        const Run r =
            runBuild({project, QStringLiteral("--output"), output, QStringLiteral("--compression"),
                      QString::number(level), QStringLiteral("--quiet")});
        QFile::remove(output);
        if (!r.ok) {
            allOk = false;
            std::printf("  %-44s failed\n", name);
            return;
        }
        std::printf("  %-44s %8.2f %10.1f\n", name, r.seconds, r.peakMb);
        worst = std::max(worst, r.peakMb);
    };
    measure("corpus, CompressionLevel 0", corpusProject, 0);
    measure("corpus, CompressionLevel 1", corpusProject, 1);
    measure("corpus, CompressionLevel 2", corpusProject, 2);
    measure("corpus, CompressionLevel 3", corpusProject, 3);
    measure("corpus and 4 x 940 MiB (4.0 GB), level 1", largeProject, 1);
    if (allOk)
        BenchTarget::atMost("peak resident memory of a build (largest above)", worst, 200, " MB",
                            1);
    else
        BenchTarget::notMeasured("peak resident memory of a build", "a build failed");
    BenchTarget::printLoad("at the end");
    conditions.print();
    return allOk ? 0 : 1;
}
