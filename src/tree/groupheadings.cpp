#include "groupheadings.h"

#include "gui/commonimages.h"
#include "packagecontents.h"
#include "project/packagerules.h"
#include "project/tablefields.h"

#include <QTreeWidget>

namespace {

// Base attach, the heading's image (also when selected) and its Options.
void attachHeading(TSoGroup& heading, QTreeWidgetItem* node, int image, quint8 options) {
    heading.SetOptions(options);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(image, image);
}

} // namespace

// --- Registry ----------------------------------------------------------------------------------

TsoRegistrys::TsoRegistrys(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoRegistrys::GetCaption() {
    return GetText(QStringLiteral("Registry"), QStringLiteral("注册表"));
}

void TsoRegistrys::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    attachHeading(*this, node, CommonImages::RegistryHeading, 0);
}

// --- ODBC --------------------------------------------------------------------------------------

TsoODBC::TsoODBC(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoODBC::GetCaption() {
    return GetText(QStringLiteral("ODBCGROUP"), QStringLiteral("ODBC"));
}

void TsoODBC::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    attachHeading(*this, node, CommonImages::ODBCHeading, SoOption::Delete);
}

void TsoODBC::DeleteItem(TSetupData& data, int packageId) {
    // The data source roots hang below the fixed parents 1 (user) and 2 (system).
    TPackageRules rules(data);
    rules.deleteRegistryKeys(packageId, {1, 2});
    rules.clearHeadingFlag(packageId, TableField::Odbc);
    RemoveTreeNode<TsoODBC>(data, packageId);
    RemoveListItem<TsoODBC>(data, packageId);
}

// --- SQL Server databases ----------------------------------------------------------------------

TsoMSDatabases::TsoMSDatabases(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMSDatabases::GetCaption() {
    return GetText(QStringLiteral("MSSQLDBGroup"), QStringLiteral("MSSQL数据库"));
}

void TsoMSDatabases::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    attachHeading(*this, node, CommonImages::MSDatabasesHeading, 0);
}

void TsoMSDatabases::DeleteItem(TSetupData& data, int packageId) {
    TPackageRules rules(data);
    rules.deleteSQLDBs(packageId);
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
