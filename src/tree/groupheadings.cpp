/*
 * Implements the SQL Server database and COM+ group headings of a package. Each caption comes from
 * the document's texts, with a built-in default. Attaching a heading sets its options and image.
 * Deleting a heading removes the package's rows through TPackageRules, clears the package's
 * heading flag, and then drops the heading's tree node and list item, keyed by the package id.
 */
#include "groupheadings.h"

#include "gui/commonimages.h"
#include "packagecontents.h"
#include "project/packagerules.h"
#include "project/tablefields.h"

#include <QTreeWidget>

namespace {

// Base attach, the heading's image (also when selected) and its Options.
void attachHeading(TSoGroup& heading, QTreeWidgetItem* node, int image, quint8 options) {
    // The options are always set; the image only when the node is a TSoItem.
    heading.SetOptions(options);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(image, image);
}

} // namespace

// --- SQL Server databases ----------------------------------------------------------------------

TsoMSDatabases::TsoMSDatabases(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMSDatabases::GetCaption() {
    return GetText(QStringLiteral("MSSQLDBGroup"), QStringLiteral("MSSQL数据库"));
}

void TsoMSDatabases::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    // Options 0, whereas the COM+ heading allows Delete.
    attachHeading(*this, node, CommonImages::MSDatabasesHeading, 0);
}

void TsoMSDatabases::DeleteItem(TSetupData& data, int packageId) {
    TPackageRules rules(data);
    rules.deleteSQLDBs(packageId);
    // The flag is cleared only after the rows are gone.
    rules.clearHeadingFlag(packageId, TableField::MSDatabases);
    RemoveTreeNode<TsoMSDatabases>(data, packageId);
    RemoveListItem<TsoMSDatabases>(data, packageId);
}

// --- COM+ --------------------------------------------------------------------------------------

TsoMTS::TsoMTS(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMTS::GetCaption() {
    return GetText(QStringLiteral("MTSGroup"), QStringLiteral("COM+组件"));
}

void TsoMTS::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    attachHeading(*this, node, CommonImages::MTSHeading, SoOption::Delete);
}

void TsoMTS::DeleteItem(TSetupData& data, int packageId) {
    TPackageRules rules(data);
    rules.deleteMTSApplications(packageId);
    rules.clearHeadingFlag(packageId, TableField::Mts);
    RemoveTreeNode<TsoMTS>(data, packageId);
    RemoveListItem<TsoMTS>(data, packageId);
}
