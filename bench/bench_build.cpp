// Builds a generated corpus of mixed files (about 300 MB: text, binary, random and already
// compressed data) with the real build job and prints the times and sizes against references
// measured in the same run over the same bytes (best of a few runs each, taken in turn):
//   0  CompressionLevel 0 (stored)             vs  cat of the files into one file (<= 1.2x)
//   1  the level-1 engines over the corpus in 1 MiB blocks on one thread: zlib 1, ISA-L 1,
//      libdeflate 1; the fastest within 10 % of zlib's size is the one the build must use
//   2  CompressionLevel 2 (zlib 6), one thread  vs  pigz -p 1 -6 (<= 1.2x); every core <= 0.55x;
//      size against one zlib stream over the bytes (<= 1.01)
//   3  CompressionLevel 3, every core          vs  makensis with zlib (<= 0.40x); size against
//      one zlib 9 stream (<= 1.01), and against makensis
//   p  progress and cancel of a level 3 build of 20 corpus files and a 256 MB file on every
//      core: the longest time without a report (<= 1 s) and from a cancel to the end (<= 1 s)
// Usage: bench_build [megabytes [sections]], sections a selection of "0123p" (default all).
// VEXOR_BENCH_CORPUS=<folder> keeps the corpus there and reuses it. Each row ends with the share
// of the cores' time that other work on the machine took while it was measured: ratios between
// rows hold as far as those shares are alike. Figures only; nothing is asserted.
#include "../tests/buildprojectfixture.h"
#include "../tests/buildtestutil.h"
#include "benchtarget.h"
#include "build/blockcompressor.h"
#include "build/buildjob.h"
#include "build/containerwriter.h"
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <zlib.h>

namespace {

// Each measurement is repeated and faster() keeps the lowest time; section 0 runs kRuns + 1
// rounds, so with kRuns = 2 it measures the copy and the build three times each.
constexpr int kRuns = 2; // runs of each measurement; the best counts

// One timed result. seconds stays -1 until a run succeeds, so a failed run is never mistaken for a
// fast one. bytes is the size of what the run wrote.
struct Measure {
    double seconds = -1;
    qint64 bytes = 0;
    double others = -1; // share of the cores' time other work took meanwhile
    // faster(), row() and the target helpers all test ok() before they use seconds or bytes.
    bool ok() const { return seconds >= 0; }
};

// Runs `measure` and notes how much of the machine other work took meanwhile.
template <class F> Measure noted(F&& measure) {
    // Conditions is created before measure() runs and asked for the shares after it. When shares()
    // returns false, others stays -1 and row() prints no share.
    const BenchTarget::Conditions conditions;
    Measure m = measure();
    double ours = 0, others = 0;
    if (conditions.shares(ours, others))
        m.others = others;
    return m;
}

// The faster of two measurements.
Measure faster(const Measure& a, const Measure& b) {
    // A failed measurement never wins. With a failed and b at 4.1 s, the result is b. When both
    // failed, b is returned, and it is also not ok. On equal times a is kept.
    if (!a.ok())
        return b;
    if (!b.ok())
        return a;
    return b.seconds < a.seconds ? b : a;
}

// Runs the command through /bin/sh -c. The time runs from before start() to the exit, so the
// shell's start-up is included. Only a normal exit with code 0 counts. The size of output is read
// and then the file is removed, so the next run starts without it; an empty output name skips the
// removal.
Measure shell(const QString& command, const QString& output) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    // The child's stderr goes straight through, so a failing reference tool's message appears next
    // to the "failed:" line.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // A limit of -1 means no timeout, so a slow reference is never cut off and counted as a
    // failure.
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

// Prints the time, the throughput in decimal MB/s over the input bytes, the output bytes and their
// share of the input. For example, 300,000,000 input bytes in 2.5 s give 120.0 MB/s, whatever the
// output size.
void row(const char* name, const Measure& m, qint64 input) {
    if (!m.ok()) {
        std::printf("  %-40s not measured\n", name);
        return;
    }
    std::printf("  %-40s %7.2f s %8.1f MB/s %12lld bytes (%.2f %% of the input)", name, m.seconds,
                input / m.seconds / 1e6, static_cast<long long>(m.bytes),
                100.0 * double(m.bytes) / double(input));
    if (m.others >= 0)
        std::printf(", others %.0f %%", 100.0 * m.others);
    std::printf("\n");
}

// Takes the ratio ours / ref against target. A level 0 build of 1.8 s against a 1.6 s cat gives
// 1.125, which is within 1.2. If either side failed, it reports "not measured" instead of a ratio.
void timeTarget(const char* what, const Measure& ours, const Measure& ref, double target) {
    if (!ours.ok() || !ref.ok()) {
        BenchTarget::notMeasured(what, "a measurement failed");
        return;
    }
    BenchTarget::atMost(what, ours.seconds / ref.seconds, target);
}

// Like timeTarget but on output sizes. For example, 101,000,000 bytes against 100,000,000 gives
// 1.0100, exactly the 1.01 target.
void sizeTarget(const char* what, const Measure& ours, const Measure& ref, double target) {
    if (!ours.ok() || !ref.ok()) {
        BenchTarget::notMeasured(what, "a measurement failed");
        return;
    }
    BenchTarget::atMost(what, double(ours.bytes) / double(ref.bytes), target, "", 4);
}

// The files one after the other through one zlib stream on this thread: the size (and time)
// the blocks of the build are held against.
Measure zlibStream(const QStringList& files, int level) {
    // The timer also covers reading the files, so this reference pays for the same reads as the
    // build.
    QElapsedTimer timer;
    timer.start();
    z_stream zs{};
    deflateInit(&zs, level);
    // Both directions use 1 MiB buffers. When deflate leaves avail_out non-zero, it has taken all
    // of next_in, so the next read may safely overwrite in.
    QByteArray in(1 << 20, Qt::Uninitialized);
    QByteArray out(1 << 20, Qt::Uninitialized);
    Measure m;
    // A completely filled out buffer means more output may be pending, so deflate is called again
    // until room is left. Only the used part of each buffer is added to bytes.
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
        // A file that cannot be opened is skipped silently and adds no bytes.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (qint64 n; (n = f.read(in.data(), in.size())) > 0;) {
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(n);
            pump(Z_NO_FLUSH);
        }
    }
    // Z_FINISH with no new input flushes what deflate still holds and ends the stream. The size
    // therefore includes one zlib header and one trailer for all files together.
    zs.avail_in = 0;
    pump(Z_FINISH);
    deflateEnd(&zs);
    m.seconds = timer.nsecsElapsed() / 1e9;
    return m;
}

// The corpus bytes through one engine in blocks of TParallelDeflate::kBlockSize on this thread,
// primed and joined as the build does (the Adler-32 included).
Measure engineRun(const QByteArray& all, const TDeflateMethod& method) {
    // The timer starts before create(), so setting up the engine is part of the time.
    QElapsedTimer timer;
    timer.start();
    Measure m;
    std::unique_ptr<TBlockCompressor> compressor;
    // If create() throws, the returned measure is not ok, and section 1 prints that engine as not
    // measured.
    try {
        compressor = TBlockCompressor::create(method);
    } catch (...) {
        return m;
    }
    // Blocks are cut from one concatenated buffer. With a 1 MiB block and 2.5 MiB of input, blocks
    // start at 0, 1 MiB and 2 MiB, and the last one holds 0.5 MiB.
    const qint64 block = TParallelDeflate::kBlockSize;
    for (qint64 at = 0; at < all.size(); at += block) {
        TDeflateBlock b;
        b.input = all.mid(at, std::min(block, all.size() - at));
        b.inputSize = b.input.size();
        // Every block after the first gets the kDictionary bytes that end at its start. Matches
        // can therefore reach back across the border, as they would in one stream.
        if (at > 0)
            b.dictionary =
                all.mid(at - TParallelDeflate::kDictionary, TParallelDeflate::kDictionary);
        // Only the block that reaches the end of the buffer is marked last. In the 2.5 MiB example
        // that is the block at 2 MiB, since 2 + 1 >= 2.5.
        b.last = at + block >= all.size();
        // The checksum of each block starts from 1 and covers only that block's bytes. It is
        // computed inside the timed loop, so its cost is in the engine's time.
        b.adler = DeflateBlocks::adler32(1, b.input.constData(), b.input.size());
        compressor->compress(b);
        // An error in any block drops the whole run, so a partial size can never pass for a better
        // ratio.
        if (!b.error.isEmpty())
            return Measure();
        m.bytes += b.output.size();
    }
    m.seconds = timer.nsecsElapsed() / 1e9;
    return m;
}

// Gives the names printed in the rows and passed to the choice check; a value not listed gives an
// empty string.
QString engineName(TDeflateEngine e) {
    switch (e) {
    case TDeflateEngine::Zlib:
        return QStringLiteral("zlib");
    case TDeflateEngine::Isal:
        return QStringLiteral("ISA-L");
    case TDeflateEngine::Libdeflate:
        return QStringLiteral("libdeflate");
    case TDeflateEngine::Stored:
        return QStringLiteral("stored");
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The first argument is at least 1, so a non-number or 0 gives a 1 MB corpus. Each section
    // runs when its letter is in the second argument; "2p", for example, runs level 2 and the
    // progress test.
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const QString sections = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0123p");
    BenchTarget::printLoad("at the start");
    // Created at the start, so conditions.print() at the end covers the whole run.
    const BenchTarget::Conditions conditions;
    // The list, runtime, output and reference files live in this folder. A corpus kept through
    // VEXOR_BENCH_CORPUS lies outside it and survives.
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("VEXOR_BENCH_CORPUS");
    const QString corpusDir = kept.isEmpty() ? dir.filePath("corpus") : kept;
    QElapsedTimer t;
    t.start();
    // When the corpus folder is kept and reused, "ready in" can be far shorter than a fresh
    // generation.
    const QStringList files = GenerateBuildCorpus(corpusDir, megabytes);
    // input is the total of the file sizes. It is the denominator of every MB/s and percentage
    // below.
    qint64 input = 0;
    for (const QString& f : files)
        input += QFileInfo(f).size();
    std::printf("corpus: %lld files, %lld bytes, ready in %.1f s; %d threads on every core\n",
                static_cast<long long>(files.size()), static_cast<long long>(input),
                t.nsecsElapsed() / 1e9, TParallelDeflate::defaultThreads());

    // The file list for the shell references, in build order.
    const QString list = dir.filePath("files.lst");
    {
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        for (const QString& file : files) {
            // Names are separated by NUL, so xargs -0 takes paths with spaces or quotes exactly as
            // they are. encodeName gives the bytes the file system expects.
            f.write(QFile::encodeName(file));
            f.write("\0", 1);
        }
    }

    // The project: one folder per part of the corpus below <INSTALL>.
    TdmMain dm;
    // data is a reference into dm, so the CompressionLevel that buildAt sets reaches every job
    // built from it.
    TSetupData& data = dm.SetupData();
    const QString runtime = dir.filePath("Setup.bin");
    // The build starts from a runtime file, so a small image with one SETUPDATA entry is written
    // for it.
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
    // Folder and file ids come from one counter that starts at 10, so they stay clear of setup 0
    // and folder 1.
    int nextId = 10;
    auto addFile = [&](const QString& f) {
        // Files are grouped by the name of their immediate parent folder only. Files whose parent
        // folders share a name therefore share one project folder under <INSTALL>.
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
    };
    for (const QString& f : files)
        addFile(f);
    // The component compiler only writes the settings plus 512 bytes, so the timings are almost
    // entirely the files' content.
    const TCompileComponent component = [](const QString&, const QString& settings, QString& out,
                                           int) {
        BuildTest::writeFile(out, settings.toUtf8() + QByteArray(512, 's'));
    };
    const QString output = dir.filePath("out/Setup.exe");
    // Sets CompressionLevel on the shared data and runs a job with the given threads. The default
    // 0 is what the rows call "all". The output size is read and the file removed, so each build
    // starts without an old output.
    auto buildAt = [&](int level, int threads = 0) {
        data.SetParam(QStringLiteral("CompressionLevel"), QString::number(level));
        TBuildJob job(data, {output, component, {}, threads, {}, {}});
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

    // cat through xargs reads the files in the order of files, the same order the project lists
    // them.
    const QString xargs = QStringLiteral("xargs -0 cat < '%1'").arg(list);
    // Warm the page cache once so that every measurement reads from memory.
    shell(xargs + " > /dev/null", QString());

    // Within each round the reference and the build alternate, so changes in machine load fall on
    // both alike; the other sections do the same.
    if (sections.contains('0')) {
        std::printf("\nstored (level 0) against copying the bytes into one file\n");
        const QString copyOut = dir.filePath("copy.bin");
        Measure copy, level0;
        for (int r = 0; r < kRuns + 1; ++r) {
            copy = faster(copy, noted([&] {
                              return shell(xargs + QStringLiteral(" > '%1'").arg(copyOut), copyOut);
                          }));
            level0 = faster(level0, noted([&] { return buildAt(0); }));
        }
        row("copy (xargs cat > file)", copy, input);
        row("vexor CompressionLevel 0", level0, input);
        timeTarget("level 0 / cat", level0, copy, 1.2);
    }

    if (sections.contains('1')) {
        std::printf("\nfastest level: the engines over the corpus in 1 MiB blocks, one thread\n");
        QByteArray all;
        // Reserving the full size avoids regrowing a buffer of hundreds of megabytes while the
        // files are appended.
        all.reserve(input);
        for (const QString& f : files) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        const TDeflateMethod candidates[] = {{TDeflateEngine::Zlib, 1, 1},
                                             {TDeflateEngine::Isal, 1, 1},
                                             {TDeflateEngine::Libdeflate, 1, 1}};
        Measure runs[3];
        // Each round runs all three engines once, so none gets a quieter stretch of the run to
        // itself.
        for (int r = 0; r < kRuns; ++r)
            for (int i = 0; i < 3; ++i)
                runs[i] = faster(runs[i], engineRun(all, candidates[i]));
        const Measure& zlib = runs[0];
        int best = -1;
        std::printf("  %-16s %8s %10s %14s %10s %10s\n", "engine, level 1", "s", "MB/s", "bytes",
                    "size/zlib", "time/zlib");
        for (int i = 0; i < 3; ++i) {
            const Measure& m = runs[i];
            const QString name = engineName(candidates[i].engine) + QStringLiteral(" 1");
            // If zlib failed, no ratio can be formed, so every row reads "not measured".
            if (!m.ok() || !zlib.ok()) {
                std::printf("  %-16s not measured\n", qPrintable(name));
                continue;
            }
            const double size = double(m.bytes) / double(zlib.bytes);
            std::printf("  %-16s %8.2f %10.1f %14lld %10.4f %10.2f\n", qPrintable(name), m.seconds,
                        input / m.seconds / 1e6, static_cast<long long>(m.bytes), size,
                        m.seconds / zlib.seconds);
            // An engine qualifies at no more than 1.10 of zlib's size, and the fastest qualifier
            // wins. Example: zlib 3.0 s and 100 MB, ISA-L 1.0 s and 112 MB (1.12, out), libdeflate
            // 1.5 s and 104 MB (1.04). libdeflate wins. A measured zlib always qualifies at 1.0,
            // so best stays -1 only when zlib failed.
            if (size <= 1.10 && (best < 0 || m.seconds < runs[best].seconds))
                best = i;
        }
        // methodFor("1") is the method the writer uses for CompressionLevel 1; choice() holds its
        // engine against the measured winner.
        const TDeflateMethod used = TContainerWriter::methodFor(QStringLiteral("1"));
        if (best >= 0) {
            std::printf(
                "  fastest within 10 %% of zlib's size: %s; CompressionLevel 1 uses %s %d\n",
                qPrintable(engineName(candidates[best].engine)),
                qPrintable(engineName(used.engine)), used.level);
            BenchTarget::choice("level 1 engine: fastest within 10 % of zlib 1",
                                engineName(used.engine), engineName(candidates[best].engine));
            BenchTarget::atMost("level 1 engine size / zlib 1",
                                double(runs[best].bytes) / double(zlib.bytes), 1.10, "", 4);
        } else {
            BenchTarget::notMeasured("level 1 engine: fastest within 10 % of zlib 1",
                                     "an engine failed");
        }
        // Frees the concatenated corpus before the builds, so it does not weigh on them.
        all = QByteArray();
        Measure level1, pigz1;
        // Without pigz its measure stays not ok, and its row prints "not measured".
        const bool havePigz = !QStandardPaths::findExecutable("pigz").isEmpty();
        for (int r = 0; r < kRuns; ++r) {
            if (havePigz) {
                const QString gz = dir.filePath("ref1.gz");
                pigz1 = faster(
                    pigz1, noted([&] {
                        return shell(xargs + QStringLiteral(" | pigz -p 1 -1 > '%1'").arg(gz), gz);
                    }));
            }
            level1 = faster(level1, noted([&] { return buildAt(1); }));
        }
        row("pigz -p 1 -1 (for comparison)", pigz1, input);
        row("vexor CompressionLevel 1, all", level1, input);
        // This ratio is printed for information and has no target.
        if (level1.ok() && pigz1.ok())
            std::printf("  %-40s %.2fx\n", "level 1, all threads / pigz -p 1 -1",
                        level1.seconds / pigz1.seconds);
    }

    if (sections.contains('2')) {
        std::printf("\ndefault (level 2) against pigz -p 1 -6\n");
        Measure pigz, level2one, level2;
        const bool havePigz = !QStandardPaths::findExecutable("pigz").isEmpty();
        for (int r = 0; r < kRuns; ++r) {
            if (havePigz) {
                const QString gz = dir.filePath("ref.gz");
                pigz = faster(pigz, noted([&] {
                                  return shell(
                                      xargs + QStringLiteral(" | pigz -p 1 -6 > '%1'").arg(gz), gz);
                              }));
            }
            level2one = faster(level2one, noted([&] { return buildAt(2, 1); }));
            level2 = faster(level2, noted([&] { return buildAt(2); }));
        }
        // Measured once after the rounds; only its size serves as a target, against the
        // multi-threaded level 2 output.
        const Measure zlibOne = zlibStream(files, Z_DEFAULT_COMPRESSION);
        row("pigz -p 1 -6", pigz, input);
        row("zlib 6, one stream (in process)", zlibOne, input);
        row("vexor CompressionLevel 2, 1 thread", level2one, input);
        row("vexor CompressionLevel 2, all", level2, input);
        // Both time targets below then also report "not measured", since pigz never became ok.
        if (!havePigz)
            BenchTarget::notMeasured("level 2 / pigz -p 1 -6", "pigz is not installed");
        timeTarget("level 2, 1 thread / pigz -p 1 -6", level2one, pigz, 1.2);
        timeTarget("level 2, all threads / pigz -p 1 -6", level2, pigz, 0.55);
        sizeTarget("level 2 size / one zlib 6 stream", level2, zlibOne, 1.01);
    }

    if (sections.contains('3')) {
        std::printf("\nmax (level 3) against makensis with SetCompressor zlib\n");
        const bool haveNsis = !QStandardPaths::findExecutable("makensis").isEmpty();
        const QString nsi = dir.filePath("bench.nsi");
        const QString exe = dir.filePath("nsis.exe");
        // File /r packs the whole corpus folder, the same bytes the build takes. makensis writes
        // exe, which shell() sizes and removes.
        BuildTest::writeFile(
            nsi, QStringLiteral("Name \"Bench\"\nOutFile \"%1\"\nSetCompressor zlib\n"
                                "RequestExecutionLevel user\nInstallDir \"$TEMP\\Bench\"\n"
                                "Section\nSetOutPath $INSTDIR\nFile /r \"%2/*\"\nSectionEnd\n")
                     .arg(exe, corpusDir)
                     .toUtf8());
        Measure nsis, level3;
        for (int r = 0; r < kRuns; ++r) {
            if (haveNsis)
                nsis = faster(nsis, noted([&] {
                                  return shell(QStringLiteral("makensis -V1 '%1'").arg(nsi), exe);
                              }));
            level3 = faster(level3, noted([&] { return buildAt(3); }));
        }
        // The level 3 size is held against one zlib 9 stream over the same bytes; the makensis
        // ratio after it is information only.
        const Measure zlib9 = zlibStream(files, 9);
        row("makensis (zlib)", nsis, input);
        row("zlib 9, one stream (in process)", zlib9, input);
        row("vexor CompressionLevel 3, all", level3, input);
        if (haveNsis)
            timeTarget("level 3, all threads / makensis (zlib)", level3, nsis, 0.40);
        else
            BenchTarget::notMeasured("level 3, all threads / makensis (zlib)",
                                     "makensis is not installed (Debian package nsis)");
        sizeTarget("level 3 size / one zlib 9 stream", level3, zlib9, 1.01);
        if (nsis.ok() && level3.ok())
            std::printf("  %-40s %.4f\n", "level 3 size / makensis size (information)",
                        double(level3.bytes) / double(nsis.bytes));
    }

    if (sections.contains('p')) {
        std::printf("\nprogress and cancel: level 3 on every core, the corpus and a large file\n");
        // A large file of the corpus's own bytes, 256 MB.
        const QString large = dir.filePath("large/large.bin");
        // The folder is named large, so addFile gives the large file a project folder of that
        // name.
        QDir().mkpath(QFileInfo(large).path());
        {
            QFile out(large);
            out.open(QIODevice::WriteOnly);
            // Corpus files are appended in turn, from the start again if needed, until at least
            // 256 MiB (268,435,456 bytes) are written. The check after each file stops at the
            // first file that crosses the limit, so the result slightly exceeds it.
            for (qint64 written = 0; written < (qint64(256) << 20);) {
                for (const QString& f : files) {
                    QFile in(f);
                    in.open(QIODevice::ReadOnly);
                    const QByteArray bytes = in.readAll();
                    out.write(bytes);
                    written += bytes.size();
                    if (written >= (qint64(256) << 20))
                        break;
                }
            }
        }
        // A few files of the corpus, then the large one.
        dm.cdFile.emptyTable();
        // Takes up to 20 evenly spaced files. With 1,000 files the step is 50, giving indices 0,
        // 50, …, 950. With fewer than 20 files the step is 1 and every file is taken.
        const qsizetype step = std::max<qsizetype>(1, files.size() / 20);
        for (qsizetype i = 0; i < files.size() && i < 20 * step; i += step)
            addFile(files[i]);
        addFile(large);
        data.SetParam(QStringLiteral("CompressionLevel"), QStringLiteral("3"));
        using Clock = std::chrono::steady_clock;
        {
            TBuildJob job(data, {output, component, {}, 0, {}, {}});
            Clock::time_point last = Clock::now();
            const Clock::time_point start = last;
            // longest is the largest gap between successive reports, including start to first
            // report and last report to the end.
            double longest = 0;
            int reports = 0;
            auto seen = [&] {
                const Clock::time_point now = Clock::now();
                longest = std::max(longest, std::chrono::duration<double>(now - last).count());
                last = now;
                ++reports;
            };
            // Both kinds of progress count as reports; only their timing is used, not their
            // values.
            QObject::connect(&job, &TBuildJob::progress, [&](const QString&, int) { seen(); });
            QObject::connect(&job, &TBuildJob::contentProgress, [&](qint64, qint64) { seen(); });
            const TBuildResult r = job.run();
            seen(); // the end of the build counts as the last report
            std::printf("  build: %.2f s, %d reports\n",
                        std::chrono::duration<double>(last - start).count(), reports);
            if (r.success)
                BenchTarget::atMost("longest time without a progress report", longest, 1.0, " s");
            else
                BenchTarget::notMeasured("longest time without a progress report",
                                         "the build failed");
        }
        {
            // Cancel from another thread (as a click lands between two reports) once the large
            // file is well under way.
            TBuildJob job(data, {output, component, {}, 0, {}, {}});
            std::atomic<bool> inLarge{false};
            QObject::connect(&job, &TBuildJob::contentProgress, [&](qint64 done, qint64 size) {
                // The large file is the only one above 200 MiB. The flag is set once a quarter of
                // it is done, for example after 64 MiB of 256 MiB.
                if (size > (qint64(200) << 20) && done > size / 4)
                    inLarge.store(true);
            });
            // finished lets the canceller leave its wait if the build ends before the flag is set.
            // cancel() then comes after run() has returned, and the outcome is judged by
            // r.cancelled.
            std::atomic<bool> finished{false};
            Clock::time_point cancelledAt;
            std::thread canceller([&] {
                while (!inLarge.load() && !finished.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // A fixed delay after the trigger moves the cancel away from the report that set
                // the flag.
                std::this_thread::sleep_for(std::chrono::milliseconds(137));
                cancelledAt = Clock::now();
                job.cancel();
            });
            // cancelledAt is written by the canceller before cancel() and read only after join(),
            // which orders the write before the read.
            const TBuildResult r = job.run();
            const Clock::time_point end = Clock::now();
            finished.store(true);
            canceller.join();
            if (r.cancelled)
                BenchTarget::atMost("cancel to the end of the build",
                                    std::chrono::duration<double>(end - cancelledAt).count(), 1.0,
                                    " s");
            else
                BenchTarget::notMeasured("cancel to the end of the build",
                                         "the build ended before the cancel");
        }
        // These two jobs do not go through buildAt, so their output is removed here.
        QFile::remove(output);
    }
    BenchTarget::printLoad("at the end");
    // Prints what the conditions taken at the start recorded over the whole run, next to the final
    // load.
    conditions.print();
    return 0;
}
