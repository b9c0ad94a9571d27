// Undo of deleting a folder of 10,000 files in a project of 100,000 files: prints the time of
// the deletion itself (the reference measured in the same run), of undo and redo, the ratio of
// undo to the deletion, the target, and the memory the step holds against the project's size.
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/undostack.h"

#include "benchtarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// The parent folder id passed to rules.addSubfolder for every test folder.
constexpr int kInstall = 1002;
constexpr int kFolders = 10;
// Ten folders of 10,000 files make the 100,000-file project, so the timed step deletes a tenth of
// it.
constexpr int kFilesPerFolder = 10000;

// Resident set size in KiB from the VmRSS line of /proc/self/status, or 0 when the file cannot be
// opened or has no such line. mid(6) skips "VmRSS:", and trimming leaves the number first, so
// "VmRSS:\t  123456 kB" gives 123456.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    d.NewProject();
    TFolderRules rules(d);
    QList<int> folders;
    for (int f = 0; f < kFolders; ++f) {
        // Each folder's files are appended right after it, so they can take the id that
        // addSubfolder returned.
        const int id = rules.addSubfolder(kInstall, QStringLiteral("folder%1").arg(f), 0);
        folders << id;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            TMemTable& files = dm.cdFile;
            files.append();
            files.setValue(TableField::FolderId, id);
            files.setValue(
                TableField::FileName,
                QStringLiteral("/home/user/product/source/sub%1/file%2.dat").arg(f).arg(i));
            files.setValue(TableField::Visible, true);
            files.setValue(TableField::ReadOnly, false);
            files.setValue(TableField::Register, false);
            files.setValue(TableField::Uninstall, true);
            files.setValue(TableField::ReplaceOption, 0);
            files.post();
        }
    }
    // Dropping the modified flag and the building steps leaves the timed deletion as the only step
    // on the stack, so memoryUsed below measures that step alone.
    d.SetModified(false);
    d.UndoStack().clear();
    const qint64 rssBefore = residentKiB();

    QElapsedTimer timer;
    timer.start();
    {
        // The braces end the scope before the timer is read, so whatever the scope's destructor
        // does is counted in the deletion time.
        TUndoScope step(&d.UndoStack(), QStringLiteral("delete folder0"));
        rules.deleteFolder(folders.first());
    }
    const double deleteMs = timer.nsecsElapsed() / 1e6;
    const qint64 stepBytes = d.UndoStack().memoryUsed();
    const qint64 rssAfter = residentKiB();

    timer.restart();
    d.Undo();
    const double undoMs = timer.nsecsElapsed() / 1e6;
    // Counting the rows back in the deleted folder happens between the two timers, so it falls
    // into neither undo nor redo; the exit status depends on this count.
    const int restored = int(d.Files()->rowsWhere(TableField::FolderId, folders.first()).size());
    timer.restart();
    d.Redo();
    const double redoMs = timer.nsecsElapsed() / 1e6;

    std::printf("undo: project of %d files, step deletes a folder of %d files\n",
                kFolders * kFilesPerFolder, kFilesPerFolder);
    std::printf("  delete (reference)  %8.1f ms\n", deleteMs);
    // The deletion from the same run is the reference, so the ratio holds only as far as both ran
    // under the same load.
    std::printf("  undo                %8.1f ms  (%.2fx the delete)  target <= 200 ms: %s\n",
                undoMs, undoMs / deleteMs, undoMs <= 200 ? "met" : "missed");
    std::printf("  redo                %8.1f ms  (%.2fx the delete)\n", redoMs, redoMs / deleteMs);
    std::printf("  rows back after undo: %d of %d\n", restored, kFilesPerFolder);
    // Bytes per deleted file is the step's memory over 10,000, e.g. a 5 MiB step gives about 524
    // bytes.
    std::printf("  step memory         %8.1f MiB (%.0f bytes per deleted file); resident growth "
                "%.1f MiB of %.1f MiB\n",
                stepBytes / 1048576.0, double(stepBytes) / kFilesPerFolder,
                (rssAfter - rssBefore) / 1024.0, rssAfter / 1024.0);
    // The milliseconds are turned into seconds, so the 200 ms target is 0.2 s, printed with three
    // decimals.
    BenchTarget::atMost("undo of deleting a folder of 10,000 files", undoMs / 1000.0, 0.2, " s",
                        3);
    // Only the restored count decides the exit status; a missed time target still returns 0.
    return restored == kFilesPerFolder ? 0 : 1;
}
