/*
 * Tree and list nodes for a package's SQL Server databases: a heading whose list shows the
 * package's SQLDBs rows and offers adding one, and database nodes that rename, edit and delete
 * their row. Nodes keep only ids, and every read and write goes through a TDatabaseRules made for
 * the call. Deletions pass a TDatabaseListSync, so each row the rules remove also loses its list
 * item.
 */
#include "databasenodes.h"

#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/databaserules.h"
#include "project/packagerules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Keeps the main list in step with the databases the rules delete.
class TDatabaseListSync : public TRulesListener {
public:
    explicit TDatabaseListSync(TSetupData& data) : m_data(data) {}
    // Called by the rules for each removed row; only the id is used to find the list item.
    void rowRemoved(int, int id) override {
        TSetupObject::RemoveListItem<TsoMSDatabase>(m_data, id);
    }

private:
    TSetupData& m_data;
};

} // namespace

// --- TsoMSDatabases ----------------------------------------------------------------------------

TsoMSDatabases::TsoMSDatabases(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMSDatabases::GetCaption() {
    return GetText(QStringLiteral("MSSQLDBGroup"), QStringLiteral("MSSQL数据库"));
}

void TsoMSDatabases::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(0);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::MSDatabasesHeading, CommonImages::MSDatabasesHeading);
}

void TsoMSDatabases::DeleteItem(TSetupData& data, int packageId) {
    // Order: the databases go first, each removal reported to the sync, then the package's
    // MSDatabases flag is cleared, then the heading's tree node and list item are removed.
    TDatabaseListSync sync(data);
    TDatabaseRules(data, &sync).deleteDatabases(packageId);
    TPackageRules(data).clearHeadingFlag(packageId, TableField::MSDatabases);
    RemoveTreeNode<TsoMSDatabases>(data, packageId);
    RemoveListItem<TsoMSDatabases>(data, packageId);
}

void TsoMSDatabases::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddDB"),
        GetText(QStringLiteral("AddDB"), QStringLiteral("增加数据库")), [this] { AddDB(); },
        CommonImages::MSDatabase);
}

void TsoMSDatabases::FillList(QTreeWidget* listView) {
    TSoGroup::FillList(listView);
    if (!listView)
        return;
    TSetupData& data = SetupData();
    // One new TsoMSDatabase per id, attached to a new list row, in the order the rules return the
    // ids.
    for (int id : TDatabaseRules(data).databases(Id())) {
        auto* db = new TsoMSDatabase(data);
        db->SetId(id);
        db->Attach(new TSoItem(listView));
    }
}

int TsoMSDatabases::AddDB() {
    // Default-constructed values give the dialog empty fields.
    TDatabaseValues values;
    if (!NodeSupport::editors(*this).editDatabase(NodeSupport::dialogParent(*this), SetupData(),
                                                  values))
        return 0;
    const int id = TDatabaseRules(SetupData()).addDatabase(Id(), values);
    // A 0 id leaves the list as it is and is returned just as Cancel would be.
    if (id)
        RefreshListIfSelected();
    return id;
}

// --- TsoMSDatabase -----------------------------------------------------------------------------

TsoMSDatabase::TsoMSDatabase(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMSDatabase::GetCaption() {
    const auto row = TDatabaseRules(SetupData()).database(Id());
    // A missing row gives an empty caption.
    return row ? row->name : QString();
}

void TsoMSDatabase::SetCaption(const QString& caption) {
    // The node's text changes first and the row is renamed after; the text is set whatever the
    // rename does.
    TSoGroup::SetCaption(caption);
    TDatabaseRules(SetupData()).rename(Id(), caption);
}

int TsoMSDatabase::CaptionLimit() {
    // The inline editor's length limit comes from the Name field of SQLDBs, as TByteLimitValidator
    // measures it.
    return TByteLimitValidator::fieldLimit(SetupData().SQLDBs(), TableField::Name);
}

void TsoMSDatabase::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Delete | SoOption::Rename);
    if (!node)
        return;
    node->setText(0, GetCaption());
    node->setText(1, GetText(QStringLiteral("MSSQLDB"), QStringLiteral("MSSQL数据库")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::MSDatabase, CommonImages::MSDatabase);
}

void TsoMSDatabase::DeleteItem(TSetupData& data, int id) {
    TDatabaseListSync sync(data);
    // The sync drops the list items of the rows the rules report; the explicit removal after it
    // covers this id in any case.
    TDatabaseRules(data, &sync).deleteDatabase(id);
    RemoveListItem<TsoMSDatabase>(data, id);
}

void TsoMSDatabase::OpenProperties(QObject*) {
    TDatabaseRules rules(SetupData());
    // An optional copy of the row; a missing row ends here without a dialog.
    auto values = rules.database(Id());
    if (!values)
        return;
    if (!NodeSupport::editors(*this).editDatabase(NodeSupport::dialogParent(*this), SetupData(),
                                                  *values))
        return;
    // The shown caption changes only when the rules store the values; TSoGroup::SetCaption is
    // called directly, so this class's SetCaption does not rename the row a second time.
    if (rules.setDatabase(Id(), *values))
        TSoGroup::SetCaption(values->name);
}

QString TsoMSDatabase::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoMSDatabase::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
