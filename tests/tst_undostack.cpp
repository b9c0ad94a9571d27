// The undo history on the tables alone: row images put back in place, nested steps, the clean
// state, and what makes the history unusable.
#include "base/errors.h"
#include "project/dmmain.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/tablesnapshot.h"
#include "project/undostack.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kInstall = 1002; // "<INSTALL>" of a blank project

// Every project table through the snapshot writer, and the parameters.
QByteArray image(TSetupData& d) {
    QByteArray bytes;
    for (TMemTable* t : d.ProjectTables())
        bytes += TableSnapshot::save(*t);
    return bytes + d.Params().text().toUtf8();
}

// A file row as the loader would make it (the file need not exist).
int addFileRow(TSetupData& d, int folderId, const QString& path) {
    TMemTable* files = d.Files();
    files->append();
    const int id = files->asInteger(TableField::Id);
    files->setValue(TableField::FolderId, folderId);
    files->setValue(TableField::FileName, path);
    files->post();
    return id;
}

struct Project {
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    TFolderRules rules{d};
    Project() {
        d.NewProject();
        d.SetModified(false);
    }
};

} // namespace

class TstUndoStack : public QObject {
    Q_OBJECT

private slots:
    // Undo gives back the tables byte for byte, deleted rows in their old place and with their
    // ids; redo gives the changed tables back the same way.
    void stepsGoBackAndForthExactly() {
        Project p;
        QTemporaryDir tmp;
        const int bin = p.rules.addSubfolder(kInstall, "bin", 0);
        const int doc = p.rules.addSubfolder(kInstall, "doc", 0);
        for (const char* name : {"a.exe", "b.txt"}) {
            QFile file(tmp.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(p.rules.addFile(bin, file.fileName(), false));
        }
        p.d.SetModified(false);
        const QByteArray before = image(p.d);
        {
            TUndoScope step(&p.d.UndoStack(), "delete bin");
            p.rules.deleteFolder(bin);
            p.rules.renameFolder(doc, "docs");
            p.d.SetCompanyName("ACME");
        }
        const QByteArray after = image(p.d);
        QVERIFY(after != before);
        QCOMPARE(p.d.UndoStack().undoCaption(), QString("delete bin"));
        p.d.Undo();
        QCOMPARE(image(p.d), before);
        QVERIFY(!p.d.Modified());
        QCOMPARE(p.d.UndoStack().redoCaption(), QString("delete bin"));
        p.d.Redo();
        QCOMPARE(image(p.d), after);
        QVERIFY(p.d.Modified());
        p.d.Undo();
        QCOMPARE(image(p.d), before);
        // The restored rows are found by id again.
        QVERIFY(p.d.Folders()->rowById(bin));
        QCOMPARE(p.d.Files()->rowsWhere(TableField::FolderId, bin).size(), std::size_t(2));
    }

    // Nested steps are one; the first caption names it; a step that changed nothing is none.
    void nestedStepsAreOne() {
        Project p;
        TUndoStack& h = p.d.UndoStack();
        {
            TUndoScope outer(&h, QString());
            TUndoScope inner(&h, "add doc");
            p.rules.addSubfolder(kInstall, "doc", 0);
            TUndoScope later(&h, "ignored");
            p.rules.addSubfolder(kInstall, "img", 0);
        }
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.undoCaption(), QString("add doc"));
        { TUndoScope nothing(&h, "nothing"); }
        QCOMPARE(h.count(), 1);
        // No undo while a step is open.
        h.beginStep("open");
        QVERIFY(!h.canUndo());
        h.endStep();
        QVERIFY(h.canUndo());
    }

    // The clean state follows saving and undoing; a new step after undoing past the saved
    // state makes it unreachable.
    void cleanStateFollowsTheHistory() {
        Project p;
        TUndoStack& h = p.d.UndoStack();
        auto step = [&](const QString& name) {
            TUndoScope s(&h, name);
            p.rules.addSubfolder(kInstall, name, 0);
        };
        step("a");
        step("b");
        p.d.SetModified(false); // saved after b
        p.d.Undo();
        QVERIFY(p.d.Modified());
        p.d.Redo();
        QVERIFY(!p.d.Modified());
        p.d.Undo();
        p.d.Undo();
        step("c");
        QCOMPARE(h.cleanIndex(), -1);
        QVERIFY(p.d.Modified());
        p.d.Undo();
        QVERIFY(p.d.Modified()); // the saved state (with b) is gone from the history
    }

    // Changes outside any step, and tables emptied or replaced, leave no history behind; so
    // does a new project.
    void historyEndsWhereItCannotLeadBack() {
        Project p;
        TUndoStack& h = p.d.UndoStack();
        QSignalSpy changed(&h, &TUndoStack::changed);
        {
            TUndoScope s(&h, "a");
            p.rules.addSubfolder(kInstall, "a", 0);
        }
        QVERIFY(h.canUndo());
        QVERIFY(changed.count() > 0);
        p.rules.addSubfolder(kInstall, "outside", 0);
        QVERIFY(!h.canUndo());
        {
            TUndoScope s(&h, "b");
            p.rules.addSubfolder(kInstall, "b", 0);
        }
        QVERIFY(h.canUndo());
        p.d.NewProject();
        QVERIFY(!h.canUndo());
        QVERIFY(!h.canRedo());
        // A step during which the history was dropped is not kept.
        {
            TUndoScope s(&h, "c");
            p.rules.addSubfolder(kInstall, "c", 0);
            p.d.Files()->emptyTable();
            p.rules.addSubfolder(kInstall, "d", 0);
        }
        QVERIFY(!h.canUndo());
    }

    // Putting a row back where a unique index already has its key fails cleanly: the error
    // reaches the caller, the history is gone, and the tables stay usable.
    void refusedRestoreClearsTheHistory() {
        Project p;
        const int bin = p.rules.addSubfolder(kInstall, "bin", 0);
        addFileRow(p.d, bin, "/src/a.exe");
        TMemTable* files = p.d.Files();
        // The file's row with another id: the same folder and name as the file.
        QVERIFY(files->locate(TableField::FolderId, bin));
        std::vector<QVariant> twin;
        for (int i : files->dataFieldIndexes())
            twin.push_back(i == files->fieldIndex(TableField::Id) ? QVariant(999999)
                                                                  : files->valueAt(i));
        {
            TUndoScope s(&p.d.UndoStack(), "delete a");
            p.rules.deleteFile(files->asInteger(TableField::Id));
        }
        // A row the history does not know of takes the deleted file's place.
        files->restoreRow(999999, &twin);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, p.d.Undo());
        QVERIFY(!p.d.UndoStack().canUndo());
        QVERIFY(!p.d.UndoStack().canRedo());
        QVERIFY(p.d.Modified());
        QCOMPARE(files->rowCount(), 1);
        QVERIFY(files->rowById(999999));
    }

    // Each step holds only the rows it changed.
    void stepMemoryFollowsTheChange() {
        Project p;
        const int bin = p.rules.addSubfolder(kInstall, "bin", 0);
        for (int i = 0; i < 2000; ++i)
            addFileRow(p.d, bin, QString("/src/f%1.txt").arg(i));
        {
            TUndoScope s(&p.d.UndoStack(), "one");
            p.rules.addSubfolder(kInstall, "doc", 0);
        }
        const qint64 small = p.d.UndoStack().memoryUsed();
        QVERIFY(small > 0);
        {
            TUndoScope s(&p.d.UndoStack(), "many");
            p.rules.deleteFolder(bin);
        }
        const qint64 large = p.d.UndoStack().memoryUsed() - small;
        QVERIFY2(large > 100 * small, qPrintable(QString("%1 vs %2").arg(large).arg(small)));
    }
};

QTEST_GUILESS_MAIN(TstUndoStack)
#include "tst_undostack.moc"
