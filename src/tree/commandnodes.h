#pragma once

#include "setupobject.h"

class TsoCommand;

// The commands heading of a package (Id = the package id). Below it hang the four execution
// stages, created with the heading.
class TsoCommands : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoCommands, TSoGroup, SoType::None)
    explicit TsoCommands(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 3; }
    QString GetCaption() override;
    // Options 4; adds the stage nodes 0 .. 3 and expands the heading. Also lets the main
    // window reorder commands dropped on commands in the list (TProjectTree::ReorderCommands).
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's commands one by one, clears the Commands flag and removes the
    // heading.
    static void DeleteItem(TSetupData& data, int packageId);
};

// One execution stage of a package's commands (Id = the package id): 0 after copying the
// files, 1 before installing, 2 after installing, 3 before uninstalling. Its list shows the
// stage's commands in execution order.
class TsoSubCommands : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoSubCommands, TSetupObject, SoType::None)
    explicit TsoSubCommands(TSetupData& data, const QString& text = {});

    int ExecuteType() const { return m_executeType; }
    void SetExecuteType(int stage) { m_executeType = stage; }

    // The stage's name from the command stages list.
    QString GetCaption() override;
    // Options 16 (paste).
    void Attach(QTreeWidgetItem* node) override;
    // A stage goes only with its heading.
    static void DeleteItem(TSetupData& data, int id);
    // Base, then miAddCommand.
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row, then one TsoCommand per command of the stage, by sequence.
    void FillList(QTreeWidget* listView) override;
    // A command of this package or a file of this package in the clipboard.
    bool CanPaste() override;
    // Cut files become commands (execute for ".exe", open otherwise); cut commands move here,
    // copied ones are copied here.
    void Paste(QObject* sender = nullptr) override;

    // The command dialog for a new command; OK appends it. Returns the new id, 0 on Cancel.
    int NewCommand();
    // Appends a command at the end of the stage (sequence = commands in the stage + 1). id -1
    // takes a fresh id. Returns the row's id.
    int AppendCommand(int targetId, int type, int id, const QString& url, bool hidden,
                      const QString& params);

private:
    int m_executeType = 0;
};

// A command (row of Commands), shown only in its stage's list.
class TsoCommand : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoCommand, TSetupObject, SoType::Command)
    explicit TsoCommand(TSetupData& data, const QString& text = {});

    // The URL for a text target (target_id <= 0), else the file-name part of the target file.
    QString GetCaption() override;
    // Options 7; caption, image by action and the action's name in the second column.
    void Attach(QTreeWidgetItem* node) override;
    // The row, its list item and its Optionals row.
    static void DeleteItem(TSetupData& data, int id);
    // Only onto a stage of the command's own package; the copy goes to the end of the stage.
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    // Only onto a stage of the command's own package; the command keeps its id and goes to the
    // end of the stage (which may be another stage).
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // The command dialog over the row's values; the list is refilled afterwards.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;

    // This command takes the place of `target` (a command of the same package and stage); the
    // commands in between shift by one. The list of the selected tree node is refilled, which
    // frees this object: do nothing with it afterwards.
    void MoveBefore(const TsoCommand* target);
};
