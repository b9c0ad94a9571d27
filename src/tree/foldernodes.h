#pragma once

#include "gui/guiservices.h"
#include "project/folderrules.h"
#include "setupobject.h"

#include <QStringList>

#include <functional>

class QWidget;
class TsoFolder;

// The files heading of a package: its children are the package's top-level folders (special
// folders and at most one custom folder). Id = the package id.
class TsoFiles : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoFiles, TSoGroup, SoType::None)

    explicit TsoFiles(TSetupData& data, const QString& text = {});

    int HeadingKind() const override { return 1; }
    QString GetCaption() override;
    void Attach(QTreeWidgetItem* node) override;
    // Deletes every top-level folder of the package with its contents, clears the package's
    // Files flag and removes the heading's list item and tree node.
    static void DeleteItem(TSetupData& data, int packageId);
    // Base, then the "添加特殊文件夹" submenu (miAddSpecialFolder) at the top: the 20 special
    // folders (data = tag), each disabled when the package already has it.
    void BuildMenu(QMenu* menu) override;

    // Entry `tag` (1 .. 20) of the special folder submenu: appends the folder (the custom folder
    // through the folder dialog) and adds its node. Returns the new folder object, null when
    // nothing was added.
    TsoFolder* AddSpecialFolder(int tag);
};

// A folder (row of Folders): a top-level folder under the files heading or a subfolder. Its
// files and shortcuts are shown in the list when it is selected.
class TsoFolder : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoFolder, TSetupObject, SoType::Folder)

    explicit TsoFolder(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    // Stores the text trimmed. A blank one is refused (BlankFolderNameError); a custom top-level
    // folder takes any other text (a path); other folders refuse / \ : * ? " < > |
    // (FolderNameContainsWrongChar).
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Images 3 / 2, Options 20 (top-level) or 31, and the subfolder nodes from the table.
    // FolderNotExist when the row is missing.
    void Attach(QTreeWidgetItem* node) override;
    static void DeleteItem(TSetupData& data, int id);
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then the "添加" submenu (miAdd: miAddFolder, miAddFile, miSmartImport,
    // miAddShortcut), miProperty and, when the project has an uninstaller,
    // miAddUninstallShortcut.
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row and subfolders, then the folder's files (file_name order) and shortcuts
    // with their images in TempImages.
    void FillList(QTreeWidget* listView) override;
    bool CanPaste() override;
    void Paste(QObject* sender = nullptr) override;
    // A folder cannot go into itself nor into one of its subfolders.
    static bool CanDropOn(int draggedId, TSetupObject* target);

    // The child folder of that name, or a new one with the uninstall option.
    TsoFolder* AddSubfolder(const QString& name, int uninstallOption);
    // The object of the child node whose text is `name`; null when none.
    TsoFolder* FindSubfolder(const QString& name) const;

    // --- Menu commands ---------------------------------------------------------------------
    // A subfolder named 新文件夹, 新文件夹1, 新文件夹2 ...
    TsoFolder* NewSubfolder();
    // Asks for files (FileChooser) and adds them; returns the number added.
    int AddFiles();
    // Adds these files (duplicates of any letter case skipped), selects this folder and
    // refills the list. Returns the number added.
    int AddFiles(const QStringList& paths);
    // The smart import dialog, then the import. Returns the number of files added.
    int SmartImport();
    // Files and folders dropped from a file manager (TDirectoryImport::importPaths), then the
    // tree and list updated. Returns the number of files added.
    int ImportPaths(const QStringList& paths);
    // The shortcut dialog, then a new shortcut. Returns its id, 0 when cancelled.
    int NewShortcut();
    // A shortcut to the uninstaller. Returns its id.
    int AddUninstallShortcut();

    // The add-files command's chooser is a file dialog (existing files, several at once, hidden
    // files shown) unless GuiServices::current().fileChooser answers instead (tests).
    using FileChooser = GuiServices::FileChooser;

    // Attach with the folder's own row values and the subfolders of every folder at hand
    // (one pass over the table for a whole subtree).
    void AttachWith(QTreeWidgetItem* node, const QString& name,
                    const QHash<int, QList<TFolderRules::TFolderEntry>>& subfolders);

private:
    QWidget* dialogParent() const;
};
