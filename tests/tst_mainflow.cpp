// One end-to-end flow through the main window: a project with imported files, copy and paste,
// delete and select-all by keyboard in the tree and the list, save and reopen.

#include "project/tablefields.h"
#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/messages.h"

#include "project/memtable.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "tree/projecttree.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestMainFlow : public QObject {
    Q_OBJECT

private:
    // Holds the source tree, the program folder and the project file, and is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // Creates source/<relative> with a short content, making the parent folders first so that
    // paths such as sub/c.txt work. A failed open marks the test failed but only returns from this
    // helper.
    void writeFile(const QString& relative) {
        const QString path = m_dir.filePath(QStringLiteral("source/") + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("content");
    }
    // Finds the first tree node, at any depth, whose text matches exactly. Returns nullptr if
    // there is none, so callers can also test for absence.
    static QTreeWidgetItem* treeNode(TfmMain& window, const QString& text) {
        const auto found =
            window.TreeView()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Searches only the top-level items of the list.
    static QTreeWidgetItem* listItem(TfmMain& window, const QString& text) {
        const auto found = window.ListView()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Counts the files of the folder with this display name. It locates the folder row to get its
    // Id, then scans every file row for that FolderId. Returns -1 when no folder has the name,
    // which tells a deleted folder apart from an empty one. Both tables' current rows are moved.
    static int filesIn(TSetupData& data, const QString& folderDisplayName) {
        TMemTable* folders = data.Folders();
        if (!folders->locate(TableField::DisplayName, folderDisplayName))
            return -1;
        const int folderId = folders->asInteger(TableField::Id);
        int count = 0;
        TMemTable* files = data.Files();
        for (files->first(); !files->eof(); files->next())
            if (files->asInteger(TableField::FolderId) == folderId)
                ++count;
        return count;
    }

private slots:
    void importCopyPasteDeleteSaveReopen() {
        const QString programFolder = m_dir.filePath(QStringLiteral("program"));
        QVERIFY(ShellFixture::makeProgramFolder(programFolder));
        writeFile(QStringLiteral("a.txt"));
        writeFile(QStringLiteral("b.txt"));
        writeFile(QStringLiteral("sub/c.txt"));
        QStringList errors;
        // Message boxes and file dialogs are answered by responders. Every message text is
        // collected so the test can require none. Every file dialog returns the project path,
        // which is where Save writes.
        Messages::SetResponder([&](QMessageBox::Icon, const QString& text, auto) {
            errors << text;
            return QMessageBox::Ok;
        });
        const QString projectFile = m_dir.filePath(QStringLiteral("flow.vpr"));
        FileDialogs::SetResponder([&](FileDialogs::Kind, const QString&) { return projectFile; });

        TGuiModule module(programFolder);
        module.LoadSettings();
        TSetupData& data = module.SetupData();
        {
            TfmMain window(data, &module.UIMaster());
            window.show();
            TNewProjectAnswers answers;
            answers.productName = QStringLiteral("Flow");
            answers.sourceFolder = m_dir.filePath(QStringLiteral("source"));
            answers.includeSubFolders = true;
            answers.includeExtensions = false;
            // Importing with subfolders puts a.txt and b.txt into the application folder, special
            // folder 1, and c.txt into sub.
            data.NewProject(answers, false);
            const QString appFolder = data.NamedLists().specialFolderName(1);
            QCOMPARE(filesIn(data, appFolder), 2);
            QCOMPARE(filesIn(data, QStringLiteral("sub")), 1);

            // The application folder's node lists its subfolder and files; the title follows.
            QTreeWidgetItem* appNode = treeNode(window, appFolder);
            QVERIFY(appNode);
            window.ProjectTree()->SelectNode(appNode);
            QCOMPARE(window.LabelTitle()->text(), appFolder);
            QVERIFY(listItem(window, QStringLiteral("a.txt")));
            QVERIFY(listItem(window, QStringLiteral("sub")));

            // Ctrl+A in the tree selects all list items.
            window.TreeView()->setFocus();
            QTest::keyClick(window.TreeView(), Qt::Key_A, Qt::ControlModifier);
            // The expected count is one less than the list's top-level items.
            QCOMPARE(window.ProjectTree()->SelectedListItems().size(),
                     window.ListView()->topLevelItemCount() - 1);

            // Copy a.txt from the list, paste it into "sub" with the tree focused.
            window.ListView()->clearSelection();
            listItem(window, QStringLiteral("a.txt"))->setSelected(true);
            window.ListView()->setFocus();
            QTest::keyClick(window.ListView(), Qt::Key_C, Qt::ControlModifier);
            // Ctrl+C stores one entry for the selected file in the setup data's clipboard. Ctrl+V
            // with the tree focused pastes it into the selected node, sub, which then holds c.txt
            // and a.txt.
            QCOMPARE(data.ClipboardEntries().size(), 1);
            window.ProjectTree()->SelectNode(treeNode(window, QStringLiteral("sub")));
            window.TreeView()->setFocus();
            QTest::keyClick(window.TreeView(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(filesIn(data, QStringLiteral("sub")), 2);
            QVERIFY(listItem(window, QStringLiteral("a.txt")));
            // Save is enabled after the paste.
            QVERIFY(window.actSave()->isEnabled());

            // Delete b.txt in the list of the application folder.
            window.ProjectTree()->SelectNode(treeNode(window, appFolder));
            window.ListView()->clearSelection();
            listItem(window, QStringLiteral("b.txt"))->setSelected(true);
            window.ListView()->setFocus();
            QTest::keyClick(window.ListView(), Qt::Key_Delete);
            QCOMPARE(filesIn(data, appFolder), 1);
            QVERIFY(!listItem(window, QStringLiteral("b.txt")));
            QVERIFY(errors.isEmpty());

            // Save takes its path from the file-dialog responder. Afterwards the window's current
            // file is that path and the data is no longer modified.
            window.actSave()->trigger();
            QCOMPARE(window.CurrentFile(), projectFile);
            QVERIFY(!data.Modified());
            QVERIFY(window.close());
        }
        {
            // A second window on the same setup data reopens the saved file. The title carries the
            // project's product name in brackets.
            TfmMain window(data, &module.UIMaster());
            window.OpenProjectFile(projectFile);
            QCOMPARE(window.windowTitle(), QStringLiteral("Vexor Installer  261216[Flow]"));
            QCOMPARE(filesIn(data, data.NamedLists().specialFolderName(1)), 1);
            QCOMPARE(filesIn(data, QStringLiteral("sub")), 2);
            QVERIFY(treeNode(window, QStringLiteral("sub")));

            // Delete in the tree removes the selected folder node with its files.
            window.ProjectTree()->SelectNode(treeNode(window, QStringLiteral("sub")));
            window.TreeView()->setFocus();
            QTest::keyClick(window.TreeView(), Qt::Key_Delete);
            QVERIFY(!treeNode(window, QStringLiteral("sub")));
            QCOMPARE(filesIn(data, QStringLiteral("sub")), -1);
            // The tree delete leaves changes this test does not save, so the flag is cleared
            // before the window is destroyed.
            data.SetModified(false);
        }
        QVERIFY(errors.isEmpty());
        // Clearing both responders ends the automatic answers for anything that runs after this
        // test.
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
    }
};

QTEST_MAIN(TestMainFlow)
#include "tst_mainflow.moc"
