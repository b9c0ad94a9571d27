#pragma once

#include "setupobject.h"

// The SQL Server databases heading of a package (Id = the package id). No child tree nodes: its
// list shows one TsoMSDatabase per SQLDBs row of the package, in table order.
class TsoMSDatabases : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoMSDatabases, TSoGroup, SoType::None)
    explicit TsoMSDatabases(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 7; }
    QString GetCaption() override;
    // Options 0, heading image.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's databases, clears the MSDatabases flag and removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
    // Base, then miAddDB.
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row, then the package's databases.
    void FillList(QTreeWidget* listView) override;

    // The database dialog, empty; on OK a new database of the package. Returns its id, 0 on
    // Cancel.
    int AddDB();
};

// A database (row of SQLDBs), shown only in its heading's list.
class TsoMSDatabase : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoMSDatabase, TSoGroup, SoType::MSDatabase)
    explicit TsoMSDatabase(TSetupData& data, const QString& text = {});
    QString GetCaption() override; // name
    // The base shows the text, then the row's name is set.
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Options 13 (cut, delete, rename), image, caption and type column.
    void Attach(QTreeWidgetItem* node) override;
    // The row and its list item, then the Optionals row of the same id.
    static void DeleteItem(TSetupData& data, int id);
    // The database dialog over the row; OK stores the values and shows the new name.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;
};
