#pragma once

#include "commandnodes.h"
#include "filetypenodes.h"
#include "setupobject.h"

// The group headings of a package besides the files, commands and file types headings:
// registry, ODBC, SQL Server databases and COM+ (runtimes: runtimenodes.h). Each stands for one
// heading flag of its package (Id = the package id) and shows the heading's caption and image. What
// hangs below a heading (keys, runtimes, databases, applications) belongs to that family's own node
// classes.
class TsoRegistrys : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoRegistrys, TSoGroup, SoType::None)
    explicit TsoRegistrys(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 2; }
    QString GetCaption() override;
    void Attach(QTreeWidgetItem* node) override;
};

class TsoODBC : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoODBC, TSoGroup, SoType::None)
    explicit TsoODBC(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 5; }
    QString GetCaption() override;
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the two data source roots with everything below them, clears the ODBC flag and
    // removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
};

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
