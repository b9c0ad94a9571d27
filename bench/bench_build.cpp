// Builds a generated corpus of mixed files (about 300 MB: text, binary, random and already
// compressed data) with the real build job and prints the times and sizes against references
// measured in the same run over the same bytes:
//   CompressionLevel 2 (zlib 6), one thread   vs  pigz -p 1 -6   (target: at most 1.2x the time)
//   CompressionLevel 2, every core            vs  pigz -p 1 -6   (target: at most 0.55x)
//   CompressionLevel 2, every core            vs  one zlib stream over the bytes (size +1 % at
//   most) CompressionLevel 3 (zlib 9), every core   vs  makensis, zlib (target: 0.40x the time, no
//   larger) CompressionLevel 0 (stored)               vs  copying the bytes (target: at most 1.2x)
// Usage: bench_build [megabytes [levels]], levels a selection of "023" (default all).
// Figures only; nothing is asserted.
#include "../tests/buildprojectfixture.h"
#include "../tests/buildtestutil.h"
#include "build/buildjob.h"
#include "build/paralleldeflate.h"
#include "buildcorpus.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include <zlib.h>

namespace {

struct Measure {
    double seconds = -1;
    qint64 bytes = 0;
};

Measure shell(const QString& command, const QString& output) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    Measure m;
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        m.seconds = t.nsecsElapsed() / 1e9;
        m.bytes = QFileInfo(output).size();
    } else {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
    }
    if (!output.isEmpty())
        QFile::remove(output);
    return m;
}

void row(const char* name, const Measure& m, qint64 input) {
    if (m.seconds < 0) {
        std::printf("  %-34s not measured\n", name);
        return;
    }
    std::printf("  %-34s %7.2f s %8.1f MB/s %12lld bytes (%.1f %% of the input)\n", name, m.seconds,
                input / m.seconds / 1e6, static_cast<long long>(m.bytes),
                100.0 * double(m.bytes) / double(input));
}

void ratio(const char* what, const Measure& ours, const Measure& ref, double target) {
    if (ours.seconds < 0 || ref.seconds < 0)
        return;
    const double r = ours.seconds / ref.seconds;
    std::printf("  %-34s %.2fx (target <= %.2fx: %s)\n", what, r, target,
                r <= target ? "met" : "MISSED");
}

void sizeRatio(const char* what, const Measure& ours, const Measure& ref, double target) {
    if (ours.seconds < 0 || ref.seconds < 0)
        return;
    const double r = double(ours.bytes) / double(ref.bytes);
    std::printf("  %-34s %.4f (target <= %.2f: %s)\n", what, r, target,
                r <= target ? "met" : "MISSED");
}

// The files one after the other through one zlib stream on this thread: the size (and time)
// the blocks of the build are held against.
Measure zlibStream(const QStringList& files, int level) {
    QElapsedTimer timer;
    timer.start();
    z_stream zs{};
    deflateInit(&zs, level);
    QByteArray in(1 << 20, Qt::Uninitialized);
    QByteArray out(1 << 20, Qt::Uninitialized);
    Measure m;
    auto pump = [&](int flush) {
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            m.bytes += out.size() - qint64(zs.avail_out);
        } while (zs.avail_out == 0);
    };
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (qint64 n; (n = f.read(in.data(), in.size())) > 0;) {
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(n);
            pump(Z_NO_FLUSH);
        }
    }
    zs.avail_in = 0;
    pump(Z_FINISH);
    deflateEnd(&zs);
    m.seconds = timer.nsecsElapsed() / 1e9;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const QString levels = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("023");
    QTemporaryDir dir;
    const QString corpusDir = dir.filePath("corpus");
    QElapsedTimer t;
    t.start();
    const QStringList files = GenerateBuildCorpus(corpusDir, megabytes);
    qint64 input = 0;
    for (const QString& f : files)
        input += QFileInfo(f).size();
    std::printf("corpus: %lld files, %lld bytes, generated in %.1f s\n",
                static_cast<long long>(files.size()), static_cast<long long>(input),
                t.nsecsElapsed() / 1e9);

    // The file list for the shell references, in build order.
    const QString list = dir.filePath("files.lst");
    {
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        for (const QString& file : files) {
            f.write(QFile::encodeName(file));
            f.write("\0", 1);
        }
    }

    // The project: one folder per part of the corpus below <INSTALL>.
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    const QString runtime = dir.filePath("Setup.bin");
    BuildTest::writeFile(runtime, BuildTest::runtimeImage(
                                      {{10, QStringLiteral("SETUPDATA"), 0, QByteArray(4, '\0')}}));
    BuildFixture::set(
        dm.cdSetups,
        {{"id", 0}, {"caption", "Bench"}, {"SetupFile", runtime}, {"ClassName", "Bench.Setup"}});
    data.SetSetupClassName("Bench.Setup");
    BuildFixture::set(dm.cdFolder, {{"id", 1},
                                    {"Package_id", 1},
                                    {"Parent_id", 0},
                                    {"Name", "<INSTALL>"},
                                    {"DisplayName", "App"}});
    QHash<QString, int> folderIds;
    int nextId = 10;
    for (const QString& f : files) {
        const QString sub = QFileInfo(f).dir().dirName();
        if (!folderIds.contains(sub)) {
            folderIds.insert(sub, nextId);
            BuildFixture::set(dm.cdFolder, {{"id", nextId++},
                                            {"Package_id", 1},
                                            {"Parent_id", 1},
                                            {"Name", ""},
                                            {"DisplayName", sub}});
        }
        BuildFixture::set(dm.cdFile, {{"id", nextId++},
                                      {"folder_id", folderIds.value(sub)},
                                      {"file_name", f},
                                      {"visible", true},
                                      {"readonly", false},
                                      {"register", false},
                                      {"Uninstall", true},
                                      {"ReplaceOption", 0}});
    }
    const TCompileComponent component = [](const QString&, const QString& settings, QString& out,
                                           int) {
        BuildTest::writeFile(out, settings.toUtf8() + QByteArray(512, 's'));
    };
    const QString output = dir.filePath("out/Setup.exe");
    auto buildAt = [&](int level, int threads = 0) {
        data.SetParam(QStringLiteral("CompressionLevel"), QString::number(level));
        TBuildJob job(data, {output, component, {}, threads});
        QElapsedTimer timer;
        timer.start();
        const TBuildResult r = job.run();
        Measure m;
        if (r.success) {
            m.seconds = timer.nsecsElapsed() / 1e9;
            m.bytes = QFileInfo(output).size();
        } else {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(r.errorMessage));
        }
        QFile::remove(output);
        return m;
    };

    const QString xargs = QStringLiteral("xargs -0 cat < '%1'").arg(list);
    // Warm the page cache once so that every measurement reads from memory.
    shell(xargs + " > /dev/null", QString());

    if (levels.contains('0')) {
        std::printf("\nstored (level 0) against copying the bytes\n");
        const QString copyOut = dir.filePath("copy.bin");
        const Measure copy = shell(xargs + QStringLiteral(" > '%1'").arg(copyOut), copyOut);
        const Measure level0 = buildAt(0);
        row("copy (cat)", copy, input);
        row("vexor CompressionLevel 0", level0, input);
        ratio("level 0 / copy", level0, copy, 1.2);
    }

    if (levels.contains('2')) {
        std::printf("\ndefault (level 2) against pigz -p 1 -6\n");
        Measure pigz;
        if (!QStandardPaths::findExecutable("pigz").isEmpty()) {
            const QString gz = dir.filePath("ref.gz");
            pigz = shell(xargs + QStringLiteral(" | pigz -p 1 -6 > '%1'").arg(gz), gz);
        }
        const Measure level2one = buildAt(2, 1);
        const Measure level2 = buildAt(2);
        const Measure zlibOne = zlibStream(files, Z_DEFAULT_COMPRESSION);
        row("pigz -p 1 -6", pigz, input);
        row("zlib 6, one stream (in process)", zlibOne, input);
        row("vexor CompressionLevel 2, 1 thread", level2one, input);
        std::printf("  %-34s %d\n", "threads (every core)", TParallelDeflate::defaultThreads());
        row("vexor CompressionLevel 2, all", level2, input);
        ratio("level 2, 1 thread / pigz", level2one, pigz, 1.2);
        ratio("level 2, all threads / pigz", level2, pigz, 0.55);
        sizeRatio("level 2 size / one zlib stream", level2, zlibOne, 1.01);
    }

    if (levels.contains('3')) {
        std::printf("\nmax (level 3) against makensis with SetCompressor zlib\n");
        Measure nsis;
        if (!QStandardPaths::findExecutable("makensis").isEmpty()) {
            const QString nsi = dir.filePath("bench.nsi");
            const QString exe = dir.filePath("nsis.exe");
            BuildTest::writeFile(
                nsi, QStringLiteral("Name \"Bench\"\nOutFile \"%1\"\nSetCompressor zlib\n"
                                    "RequestExecutionLevel user\nInstallDir \"$TEMP\\Bench\"\n"
                                    "Section\nSetOutPath $INSTDIR\nFile /r \"%2/*\"\nSectionEnd\n")
                         .arg(exe, corpusDir)
                         .toUtf8());
            nsis = shell(QStringLiteral("makensis -V1 '%1'").arg(nsi), exe);
        }
        const Measure level3 = buildAt(3);
        row("makensis (zlib)", nsis, input);
        row("vexor CompressionLevel 3", level3, input);
        ratio("level 3 / makensis time", level3, nsis, 0.40);
        if (nsis.seconds >= 0 && level3.seconds >= 0)
            std::printf("  %-34s %.3f (target <= 1.000: %s)\n", "level 3 / makensis size",
                        double(level3.bytes) / double(nsis.bytes),
                        level3.bytes <= nsis.bytes ? "met" : "MISSED");
    }
    return 0;
}
