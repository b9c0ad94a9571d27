// A project of 100,000 files in 1,000 folders (the largest folder holds 10,000 of them), loaded
// with the project tree attached: how long selecting the largest folder takes until its list is
// filled and painted, against a plain list widget filled with the same number of rows (texts and
// one cached icon) and painted in the same run. Target: the folder shows in at most 0.2 s.
// Also prints the load of the project with the tree (information).
#include "benchtarget.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/foldertreesync.h"
#include "tree/projecttree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 1000;
constexpr int kLargest = 10000; // files of the first folder; the rest are spread evenly
constexpr int kRuns = 5;
const char* const kExtensions[] = {".txt", ".dll", ".exe", ".ini", ".dat", ".png", ".html", ""};

QString fileName(int i) {
    return QStringLiteral("/srv/source/app/sub%1/file%2%3")
        .arg(i % kFolders)
        .arg(i, 6, 10, QLatin1Char('0'))
        .arg(QLatin1String(kExtensions[i % 8]));
}

// Best of kRuns, in milliseconds.
template <class F> double bestOf(F&& run) {
    double best = 1e12;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Saves the project; returns the id of the largest folder.
int writeProject(const QString& path) {
    TdmMain dm;
    TSetupData& data = dm.SetupData();
    data.NewProject();
    QList<int> folders;
    for (int i = 0; i < kFolders; ++i) {
        dm.cdFolder.append();
        dm.cdFolder.setValue(TableField::PackageId, 1);
        dm.cdFolder.setValue(TableField::ParentId, 1002);
        dm.cdFolder.setValue(TableField::DisplayName, QStringLiteral("folder%1").arg(i));
        dm.cdFolder.setValue(TableField::UninstallOption, 0);
        dm.cdFolder.post();
        folders << dm.cdFolder.asInteger(TableField::Id);
    }
    for (int i = 0; i < kFiles; ++i) {
        const int folder = i < kLargest ? 0 : 1 + i % (kFolders - 1);
        dm.cdFile.append();
        dm.cdFile.setValue(TableField::FolderId, folders[folder]);
        dm.cdFile.setValue(TableField::FileName, fileName(i));
        dm.cdFile.setValue(TableField::Visible, true);
        dm.cdFile.setValue(TableField::ReadOnly, false);
        dm.cdFile.setValue(TableField::Register, false);
        dm.cdFile.setValue(TableField::Uninstall, true);
        dm.cdFile.setValue(TableField::ReplaceOption, 0);
        dm.cdFile.post();
    }
    data.SaveToFile(path);
    return folders[0];
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchTarget::printLoad("at the start");
    const BenchTarget::Conditions conditions;
    QTemporaryDir dir;
    const QString path = dir.filePath("folders.vpr");
    const int largest = writeProject(path);

    TdmMain dm;
    TSetupData& data = dm.SetupData();
    QTreeWidget tree;
    QTreeWidget list;
    list.setColumnCount(3);
    list.setRootIsDecorated(false);
    list.resize(800, 600);
    TProjectTree view(data, &tree, &list);
    data.NewProject();
    QElapsedTimer load;
    load.start();
    data.LoadFromFile(path);
    const double loadMs = load.nsecsElapsed() / 1e6;

    QTreeWidgetItem* largestNode = TFolderTreeSync::FolderNode(data, largest);
    QTreeWidgetItem* otherNode = TFolderTreeSync::FolderNode(data, 1003);
    if (!largestNode || !otherNode) {
        std::fprintf(stderr, "the project has no node for its largest folder\n");
        return 1;
    }

    const double treeMs = bestOf([&] {
        view.SelectNode(otherNode); // leave the folder so the next selection fills the list again
        view.SelectNode(largestNode);
        list.grab();
    });
    const int rows = list.topLevelItemCount();

    QTreeWidget plain;
    plain.setColumnCount(3);
    plain.setRootIsDecorated(false);
    plain.resize(800, 600);
    const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);
    const double plainMs = bestOf([&] {
        plain.clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(kLargest);
        for (int i = 0; i < kLargest; ++i) {
            auto* item = new QTreeWidgetItem({fileName(i).section(QLatin1Char('/'), -1),
                                              QStringLiteral("1 KB"), QStringLiteral("File")});
            item->setIcon(0, icon);
            items.append(item);
        }
        plain.addTopLevelItems(items);
        plain.grab();
    });

    std::printf("project of %d files in %d folders; largest folder %d files (list rows: %d)\n",
                kFiles, kFolders, kLargest, rows);
    std::printf("  load with the tree (information): %8.1f ms\n", loadMs);
    std::printf("  project tree shows the folder:    %8.1f ms\n", treeMs);
    std::printf("  plain list widget, same rows:     %8.1f ms\n", plainMs);
    std::printf("  ratio tree / plain:               %8.2f\n", treeMs / plainMs);
    BenchTarget::atMost("largest folder of 100,000 files shown", treeMs / 1000, 0.2, " s", 3);
    BenchTarget::printLoad("at the end");
    conditions.print();
    return rows >= kLargest ? 0 : 1;
}
