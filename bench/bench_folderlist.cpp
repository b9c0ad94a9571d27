// Selecting a folder with 10,000 files: how long the project tree takes to fill the list, against
// a plain list widget filled with the same number of rows (texts and one cached icon) in the same
// run. Prints both times and their ratio.
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "tree/foldertreesync.h"
#include "tree/projecttree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 10000;
constexpr int kRuns = 5;
const char* const kExtensions[] = {".txt", ".dll", ".exe", ".ini", ".dat", ".png", ".html", ""};

QString fileName(int i) {
    return QStringLiteral("/srv/source/app/file%1%2")
        .arg(i, 5, 10, QLatin1Char('0'))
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

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TdmMain dm;
    TSetupData& data = dm.SetupData();
    QTreeWidget tree;
    QTreeWidget list;
    list.setColumnCount(3);
    list.setRootIsDecorated(false);
    TProjectTree view(data, &tree, &list);
    data.NewProject();

    // A blank project's application folder, filled with kFiles file rows.
    const int install = 1002;
    TMemTable* files = data.Files();
    for (int i = 0; i < kFiles; ++i) {
        files->append();
        files->setValue(QStringLiteral("id"), data.NewId());
        files->setValue(QStringLiteral("folder_id"), install);
        files->setValue(QStringLiteral("file_name"), fileName(i));
        files->post();
    }
    QTreeWidgetItem* installNode = TFolderTreeSync::FolderNode(data, install);
    QTreeWidgetItem* otherNode = TFolderTreeSync::FolderNode(data, 1003);
    if (!installNode || !otherNode) {
        std::fprintf(stderr, "the blank project has no application folder\n");
        return 1;
    }

    const double treeMs = bestOf([&] {
        view.SelectNode(otherNode); // leave the folder so the next selection fills the list again
        view.SelectNode(installNode);
    });
    const int rows = list.topLevelItemCount();

    QTreeWidget plain;
    plain.setColumnCount(3);
    plain.setRootIsDecorated(false);
    const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);
    const double plainMs = bestOf([&] {
        plain.clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            auto* item = new QTreeWidgetItem({fileName(i).section(QLatin1Char('/'), -1),
                                              QStringLiteral("1 KB"), QStringLiteral("File")});
            item->setIcon(0, icon);
            items.append(item);
        }
        plain.addTopLevelItems(items);
    });

    std::printf("folder list, %d files (list rows: %d)\n", kFiles, rows);
    std::printf("  project tree fills the list: %8.1f ms\n", treeMs);
    std::printf("  plain list widget, same rows: %8.1f ms\n", plainMs);
    std::printf("  ratio tree / plain:           %8.2f\n", treeMs / plainMs);
    std::printf("  target: well under 1000 ms    %s\n", treeMs < 500 ? "met" : "NOT met");
    return rows >= kFiles ? 0 : 1;
}
