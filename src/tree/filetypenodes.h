#pragma once

#include "setupobject.h"

// The file types heading of a package (Id = the package id). Below it hangs one node per file
// type of the package, in table order.
class TsoFileTypes : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoFileTypes, TSoGroup, SoType::None)
    explicit TsoFileTypes(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 4; }
    QString GetCaption() override;
    // Options 4; one TsoFileType node per FileTypes row of the package, labelled file_ext.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes every file type of the package (with its verbs); the heading and the package's
    // FileTypes flag stay, the heading is left empty.
    static void DeleteItem(TSetupData& data, int packageId);
    // Base, then miAddFileType.
    void BuildMenu(QMenu* menu) override;

    // The file type dialog for a new type; OK appends the row and its node as the last child.
    // The list is refilled when this heading is the selected node, whatever the answer.
    // Returns the new id, 0 on Cancel.
    int AddFileType();
};

// A file type (row of FileTypes), a tree node below its package's heading.
class TsoFileType : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoFileType, TSetupObject, SoType::FileType)
    explicit TsoFileType(TSetupData& data, const QString& text = {});

    // The row's file_ext.
    QString GetCaption() override;
    // Options 5 (cut, delete).
    void Attach(QTreeWidgetItem* node) override;
    // The type's verbs, the row, its Optionals row, then its list item and tree node.
    static void DeleteItem(TSetupData& data, int id);
    // The file type dialog over the row; OK stores the values, relabels the tree node and
    // refills the list of the selected node when that is another node.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miAddCommand and miProperty.
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row, then one TsoFileTypeCommand per verb of the type, in table order.
    void FillList(QTreeWidget* listView) override;

    // The verb dialog for a new verb ("Open", %1); OK appends the row. The list is refilled when
    // this type is the selected node. Returns the new id, 0 on Cancel or a missing row.
    int AddCommand();
};

// A verb of a file type (row of FileTypeCommands), shown only in its type's list.
class TsoFileTypeCommand : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoFileTypeCommand, TSetupObject, SoType::None)
    explicit TsoFileTypeCommand(TSetupData& data, const QString& text = {});

    // The row's name.
    QString GetCaption() override;
    // Options 4; caption, image 21 and the kind text "文件操作".
    void Attach(QTreeWidgetItem* node) override;
    // The row and its list item.
    static void DeleteItem(TSetupData& data, int id);
    // The verb dialog over the row; OK stores the values and shows the new name.
    void OpenProperties(QObject* sender = nullptr) override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;
};
