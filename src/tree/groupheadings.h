#pragma once

#include "commandnodes.h"
#include "filetypenodes.h"
#include "odbcnodes.h"
#include "registrynodes.h"
#include "runtimenodes.h"
#include "setupobject.h"

// The group headings of a package besides the files, commands, file types, registry, ODBC and
// runtimes headings: SQL Server databases and COM+. Each stands for one heading flag of its
// package (Id = the package id) and shows the heading's caption and image. What hangs below a
// heading (databases, applications) belongs to that family's own node classes.
class TsoMSDatabases : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoMSDatabases, TSoGroup, SoType::None)
    explicit TsoMSDatabases(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 7; }
    QString GetCaption() override;
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's databases, clears the MSDatabases flag and removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
};

class TsoMTS : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoMTS, TSoGroup, SoType::None)
    explicit TsoMTS(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 8; }
    QString GetCaption() override;
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's COM+ applications with their components, clears the MTS flag and
    // removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
};
