/*
 * Builds a package's ODBC heading and its data source roots, and imports data sources into a root.
 * TsoODBC::Attach looks up the system and user root rows through TRegistryRules and hangs a
 * TsoODBCCommon or TsoODBCUser below the heading. Each root's registry key Attach then adds the
 * data sources below it. Changes go through TRegistryRules, with a TRegistryTreeSync attached.
 */
#include "odbcnodes.h"

#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/odbcdatasources.h"
#include "project/registryrules.h"
#include "project/setupdata.h"
#include "registrytreesync.h"

#include <QMenu>
#include <QTreeWidget>

// --- TsoODBC -----------------------------------------------------------------------------------

TsoODBC::TsoODBC(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoODBC::GetCaption() {
    return GetText(QStringLiteral("ODBCGROUP"), QStringLiteral("ODBC"));
}

void TsoODBC::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(SoOption::Delete);
    auto* item = dynamic_cast<TSoItem*>(node);
    if (!item)
        return;
    item->setImages(CommonImages::ODBCHeading, CommonImages::ODBCHeading);
    // A list item gets only its caption and image. The roots are built only when the heading is a
    // tree node.
    if (NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    const TRegistryRules rules(data);
    // The machine's data sources first, then the user's.
    for (int parent : {TRegistryRules::SystemSourcesParent, TRegistryRules::UserSourcesParent}) {
        const int id = rules.dataSourceRoot(Id(), parent);
        // dataSourceRoot gives 0 when the package has no root row of that kind, and that root is
        // then left out.
        if (!id)
            continue;
        // The parent decides the class: UserSourcesParent gives kind 1 (TsoODBCUser), the system
        // parent gives kind 2 (TsoODBCCommon).
        TsoODBCSource* root = parent == TRegistryRules::UserSourcesParent
                                  ? static_cast<TsoODBCSource*>(new TsoODBCUser(data))
                                  : new TsoODBCCommon(data);
        root->SetId(id);
        auto* child = new TSoItem(item);
        child->setText(0, root->GetCaption());
        root->Attach(child);
    }
    item->setExpanded(true);
}

void TsoODBC::DeleteItem(TSetupData& data, int packageId) {
    {
        TRegistryTreeSync sync(data);
        TRegistryRules(data, &sync).deleteDataSources(packageId);
    }
    RemoveTreeNode<TsoODBC>(data, packageId);
    RemoveListItem<TsoODBC>(data, packageId);
}

// --- TsoODBCSource -----------------------------------------------------------------------------

TsoODBCSource::TsoODBCSource(TSetupData& data, int sourceKind, const QString& text)
    : TsoRegistryKey(data, text), m_sourceKind(sourceKind) {}

QString TsoODBCSource::GetCaption() {
    // Any kind other than 1 reads as the system data sources, which covers TsoODBCCommon's 2.
    return m_sourceKind == 1 ? GetText(QStringLiteral("UserDSN"), QStringLiteral("用户 DSN"))
                             : GetText(QStringLiteral("SystemDSN"), QStringLiteral("系统 DSN"));
}

void TsoODBCSource::Attach(QTreeWidgetItem* node) {
    TsoRegistryKey::Attach(node);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::Folder, CommonImages::FolderSelected);
    // Set after TsoRegistryKey::Attach so that it replaces whatever options that call gave the
    // root.
    SetOptions(0);
}

void TsoODBCSource::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miImportODBCSource"),
                 GetText(QStringLiteral("ImportODBCSource"), QStringLiteral("导入")),
                 [this] { ImportODBCSource(); });
}

int TsoODBCSource::ImportODBCSource() {
    TSetupData& data = SetupData();
    TOdbcDataSource source;
    // Without installed editors the chooser returns false, so the import returns 0 and leaves the
    // data unchanged.
    if (!NodeSupport::editors(*this).chooseDataSource(NodeSupport::dialogParent(*this), data,
                                                      source))
        return 0;
    // importInto adds the source below Id(), this root's key row, and returns the new data source
    // key's id.
    TRegistryTreeSync sync(data);
    TRegistryRules rules(data, &sync);
    return TOdbcDataSources(data).importInto(rules, Id(), source);
}
