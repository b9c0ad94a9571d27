// Saves and loads generated projects with 100,000 and 200,000 files in 1,000 folders and prints
// the times, the growth ratio and the ratio against gzip compressing the same file (a reference
// measured in the same run). Targets: 100,000 files load in at most 0.5 s and save in at most
// 0.3 s; 200,000 within 2.1 times those limits. The growth between the sizes is printed too.
#include "benchtarget.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void generate(TdmMain& dm, int files, int folders) {
    TSetupData& d = dm.SetupData();
    d.NewProject();
    QList<int> folderIds;
    for (int i = 0; i < folders; ++i) {
        dm.cdFolder.append();
        dm.cdFolder.setValue("Package_id", 1);
        dm.cdFolder.setValue("Parent_id", 1002);
        dm.cdFolder.setValue("DisplayName", QStringLiteral("folder%1").arg(i));
        dm.cdFolder.setValue("UninstallOption", 0);
        dm.cdFolder.post();
        folderIds << dm.cdFolder.asInteger("id");
    }
    for (int i = 0; i < files; ++i) {
        dm.cdFile.append();
        dm.cdFile.setValue("folder_id", folderIds[i % folders]);
        dm.cdFile.setValue("file_name",
                           QStringLiteral("/home/user/product/source/tree/sub%1/file%2.dat")
                               .arg(i % folders)
                               .arg(i));
        dm.cdFile.setValue("visible", true);
        dm.cdFile.setValue("readonly", false);
        dm.cdFile.setValue("register", false);
        dm.cdFile.setValue("Uninstall", true);
        dm.cdFile.setValue("ReplaceOption", 0);
        dm.cdFile.post();
    }
}

struct Result {
    double save = 0;
    double load = 0;
    double gzip = 0;
    qint64 bytes = 0;
};

Result measure(int files, const QString& dir) {
    Result r;
    const QString path = dir + QStringLiteral("/bench%1.vpr").arg(files);
    {
        TdmMain dm;
        dm.SetupData().SetInterVersion("261216");
        generate(dm, files, 1000);
        QElapsedTimer t;
        t.start();
        dm.SetupData().SaveToFile(path);
        r.save = t.nsecsElapsed() / 1e9;
    }
    r.bytes = QFileInfo(path).size();
    {
        TdmMain dm;
        QElapsedTimer t;
        t.start();
        dm.SetupData().LoadFromFile(path);
        r.load = t.nsecsElapsed() / 1e9;
        if (dm.cdFile.rowCount() != files)
            std::fprintf(stderr, "loaded %d files, expected %d\n", dm.cdFile.rowCount(), files);
    }
    QElapsedTimer t;
    t.start();
    QProcess gz;
    gz.start(QStringLiteral("gzip"), {QStringLiteral("-kf"), path});
    gz.waitForFinished(-1);
    r.gzip = t.nsecsElapsed() / 1e9;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchTarget::printLoad("at the start");
    const BenchTarget::Conditions conditions;
    QTemporaryDir dir;
    // The best of five runs of each size, the sizes taken in turn, keeps other load on the
    // machine out of the figures as far as it can.
    const auto better = [](Result r, const Result& n) {
        r.save = std::min(r.save, n.save);
        r.load = std::min(r.load, n.load);
        r.gzip = std::min(r.gzip, n.gzip);
        return r;
    };
    Result a = measure(100000, dir.path());
    Result b = measure(200000, dir.path());
    for (int i = 0; i < 4; ++i) {
        a = better(a, measure(100000, dir.path()));
        b = better(b, measure(200000, dir.path()));
    }
    std::printf("files   bytes      save s  load s  gzip s  save/gzip  load/gzip\n");
    for (const auto& [n, r] : {std::pair{100000, a}, std::pair{200000, b}})
        std::printf("%6d  %9lld  %6.3f  %6.3f  %6.3f  %9.2f  %9.2f\n", n, (long long)r.bytes,
                    r.save, r.load, r.gzip, r.save / r.gzip, r.load / r.gzip);
    BenchTarget::atMost("100,000 files: load", a.load, 0.5, " s", 3);
    BenchTarget::atMost("100,000 files: save", a.save, 0.3, " s", 3);
    // Twice the files may take at most 2.1 times those limits.
    BenchTarget::atMost("200,000 files: load", b.load, 0.5 * 2.1, " s", 3);
    BenchTarget::atMost("200,000 files: save", b.save, 0.3 * 2.1, " s", 3);
    // For scale: the measured growth (sorting a loaded table into its indexes is n log n).
    std::printf("growth 200,000 / 100,000 files: load %.2fx, save %.2fx\n", b.load / a.load,
                b.save / a.save);
    BenchTarget::printLoad("at the end");
    conditions.print();
    return 0;
}
