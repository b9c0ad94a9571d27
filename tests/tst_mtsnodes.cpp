// SQL Server database and COM+ nodes on real tree and list widgets: headings with their menus,
// databases in the list, applications as tree nodes with their components in the list, the
// dialogs (fakes), the import from a catalog, renames and deletion.
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/databasenodes.h"
#include "tree/mtsnodes.h"
#include "tree/projectnodes.h"
#include "tree/projecttree.h"
#include "treefixture.h"

#include <QMenu>
#include <QtTest>

namespace {

// Sets both heading flags on package 1 and rebuilds the tree, so databases() and mts() find a
// heading for package 1 in every test; each slot builds its own Fixture, so no tree or table state
// passes from one test to the next.
struct Fixture : TreeFixture {
    Fixture() {
        exists(d.Packages(), 1);
        d.Packages()->edit();
        d.Packages()->setValue(TableField::MSDatabases, true);
        d.Packages()->setValue(TableField::Mts, true);
        d.Packages()->post();
        view->rebuildTree();
    }
    // Heading lookups by package id 1; they come back null once a heading is deleted, as
    // deleteHeadings checks.
    QTreeWidgetItem* databases() { return treeNode<TsoMSDatabases>(1); }
    QTreeWidgetItem* mts() { return treeNode<TsoMTS>(1); }
};

// Builds a catalog entry whose settings (authentication 6, shutdown after 10, Y, Y, Inproc) each
// differ from a new application's defaults (4, 3, N, N, Local), so importFromACatalog can tell
// copied values from defaults.
TComPlusApplication catalogApp(const QString& name, const QString& description,
                               QList<TComPlusComponent> components = {}) {
    TComPlusApplication a;
    a.name = name;
    a.description = description;
    a.authentication = 6;
    a.shutdownAfter = 10;
    a.runForever = "Y";
    a.securityEnabled = "Y";
    a.activation = "Inproc";
    a.components = std::move(components);
    return a;
}

} // namespace

// Tests drive the nodes through their menu entries by object name, through fake editors on
// f.editors, and through the static DeleteItem functions, then read the rows back by id.
class TstMtsNodes : public QObject {
    Q_OBJECT

private slots:
    void headings() {
        Fixture f;
        QVERIFY(f.databases());
        QVERIFY(f.mts());
        QCOMPARE(f.databases()->text(0), QString::fromUtf8("MSSQL数据库"));
        QCOMPARE(f.mts()->text(0), QString::fromUtf8("COM+组件"));
        // The database heading allows no cut, delete or rename (options 0), while the COM+ heading
        // can only be deleted.
        QCOMPARE(TSetupObject::objectOf(f.databases())->Options(), quint8(0));
        QCOMPARE(TSetupObject::objectOf(f.mts())->Options(), quint8(SoOption::Delete));
        // menuEntries gives each enabled entry as objectName=text.
        QCOMPARE(Fixture::menuEntries(f.databases()),
                 QStringList{QString::fromUtf8("miAddDB=增加数据库")});
        QCOMPARE(Fixture::menuEntries(f.mts()),
                 (QStringList{QString::fromUtf8("miAddMTSAPP=增加COM+应用程序"),
                              QString::fromUtf8("miImportMTSAPP=导入COM+应用程序")}));
        // The package's add entries are taken.
        const auto menu = Fixture::menuOf(f.treeNode<TsoPackage>(1));
        // Both headings already exist for package 1, so the package menu's entries for adding them
        // are present but disabled.
        for (const char* name : {"miAddMSDatabases", "miAddMTS"}) {
            QAction* entry = menu->findChild<QAction*>(name);
            QVERIFY2(entry, name);
            QVERIFY(!entry->isEnabled());
        }
    }

    // Adding through the menu stores what the dialog gives (the dialog starts empty); the
    // properties preset the row's values and store the answer; Cancel changes nothing.
    void databases() {
        Fixture f;
        f.select(f.databases());
        // The fake refuses a preset name, so the add succeeds only if the dialog is opened with
        // empty values.
        f.editors.database = [](TDatabaseValues& v) {
            if (!v.name.isEmpty())
                return false;
            // Values in declaration order: name, type, source database, script, path flag, then
            // two file names; the checks below read back the first five.
            v = {"Sales", 3, "Orders", "select 1", true, "Sales.mdf", "Saleslog.ldf"};
            return true;
        };
        QVERIFY(Fixture::trigger(f.databases(), "miAddDB"));
        // The list shows the selected heading's children after a leading entry for going back up,
        // so the new database is row 1.
        QCOMPARE(f.listNames(), (QStringList{QString::fromUtf8("上一层"), "Sales"}));
        const int id = TSetupObject::objectOf(f.list.topLevelItem(1))->Id();
        const TRowRef row = f.d.SQLDBs()->rowById(id);
        QCOMPARE(row.asInteger(TableField::PackageId), 1);
        QCOMPARE(row.asInteger(TableField::Type), 3);
        QCOMPARE(row.asString(TableField::SourceDb), QStringLiteral("Orders"));
        QCOMPARE(row.asBoolean(TableField::SelectDBPath), true);
        QTreeWidgetItem* item = f.listItem<TsoMSDatabase>(id);
        QCOMPARE(item->text(1), QString::fromUtf8("MSSQL数据库"));
        TSetupObject* db = TSetupObject::objectOf(item);
        // A database can be cut, deleted and renamed; its clipboard entry carries type 18 and its
        // row id.
        QCOMPARE(db->Options(), quint8(SoOption::Cut | SoOption::Delete | SoOption::Rename));
        QCOMPARE(db->GetClipboardEntry(), QStringLiteral("OBJECT_TYPE=18;ID=%1").arg(id));

        TDatabaseValues seen;
        // The fake keeps the values the properties dialog was preset with, then changes name and
        // type; both the row and the list text must follow.
        f.editors.database = [&](TDatabaseValues& v) {
            seen = v;
            v.name = "Sales2";
            v.type = 1;
            return true;
        };
        QVERIFY(Fixture::trigger(item, "miProperty"));
        QCOMPARE(seen.name, QStringLiteral("Sales"));
        QCOMPARE(seen.script, QStringLiteral("select 1"));
        QCOMPARE(f.d.SQLDBs()->rowById(id).asString(TableField::Name), QStringLiteral("Sales2"));
        QCOMPARE(f.listItem<TsoMSDatabase>(id)->text(0), QStringLiteral("Sales2"));
        f.editors.database = nullptr; // Cancel
        // With no editor the dialog counts as cancelled: the entry still triggers, and type stays
        // at the 1 stored by the previous edit.
        QVERIFY(Fixture::trigger(f.listItem<TsoMSDatabase>(id), "miProperty"));
        QCOMPARE(f.d.SQLDBs()->rowById(id).asInteger(TableField::Type), 1);

        // Rename in place.
        f.view->RenameFinished(&f.list, f.listItem<TsoMSDatabase>(id), "Shop");
        // RenameFinished writes the edited text straight into the row's Name.
        QCOMPARE(f.d.SQLDBs()->rowById(id).asString(TableField::Name), QStringLiteral("Shop"));

        // Delete with its Optionals row.
        TreeFixture::append(f.d.Optionals(), {{TableField::Id, id}, {TableField::ObjectType, 18}});
        // An Optionals row with the database's id and type 18 is added first; the delete must
        // remove exactly that one row.
        const int optionals = TreeFixture::rows(f.d.Optionals());
        f.listItem<TsoMSDatabase>(id)->setSelected(true);
        // Delete works on the list side's selection, the item selected just before.
        f.view->Delete(TProjectTree::Side::List);
        QVERIFY(!f.d.SQLDBs()->rowById(id));
        QVERIFY(!f.listItem<TsoMSDatabase>(id));
        QCOMPARE(TreeFixture::rows(f.d.Optionals()), optionals - 1);
        // No error was reported through the fixture along the way.
        QVERIFY(f.errors.isEmpty());
    }

    // A new application starts with the defaults and the name NewMTSApp; it becomes the COM+
    // node's last child. Components are added through the application's menu and listed.
    void applicationsAndComponents() {
        Fixture f;
        TMtsAppValues seen;
        // What the fake captures here are the new application's defaults; it changes only the name
        // before saving.
        f.editors.mtsApplication = [&](TMtsAppValues& v) {
            seen = v;
            v.name = "Shop";
            return true;
        };
        QVERIFY(Fixture::trigger(f.mts(), "miAddMTSAPP"));
        QCOMPARE(seen.name, QString::fromUtf8("新应用程序"));
        QCOMPARE(seen.authentication, 4);
        QCOMPARE(seen.shutdownAfter, 3);
        QCOMPARE(seen.runForever, QStringLiteral("N"));
        QCOMPARE(seen.securityEnabled, QStringLiteral("N"));
        QCOMPARE(seen.activation, QStringLiteral("Local"));
        QCOMPARE(seen.installFolder, QStringLiteral("<SYSTEM>"));
        // The new application becomes a child node of the COM+ heading, which is expanded to show
        // it.
        QCOMPARE(f.childTexts(f.mts()), QStringList{"Shop"});
        QVERIFY(f.mts()->isExpanded());
        QTreeWidgetItem* appNode = f.mts()->child(0);
        TSetupObject* app = TSetupObject::objectOf(appNode);
        const int appId = app->Id();
        // Applications, like databases, can be cut, deleted and renamed; their clipboard entries
        // carry type 19.
        QCOMPARE(app->Options(), quint8(SoOption::Cut | SoOption::Delete | SoOption::Rename));
        QCOMPARE(app->GetClipboardEntry(), QStringLiteral("OBJECT_TYPE=19;ID=%1").arg(appId));
        QCOMPARE(Fixture::menuEntries(appNode),
                 (QStringList{QString::fromUtf8("miAddMTSComponent=增加组件"),
                              QString::fromUtf8("miProperty=属性(&P)")}));

        f.select(appNode);
        f.editors.mtsComponent = [](TMtsComponentValues& v) {
            // A new component's dialog starts empty, so both adds store Shop.Order; the "2" suffix
            // appears only when the dialog is preset from a row, as in the properties call below.
            v.progId = v.progId.isEmpty() ? "Shop.Order" : v.progId + "2";
            v.transaction = "Required";
            return true;
        };
        QVERIFY(Fixture::trigger(appNode, "miAddMTSComponent"));
        QVERIFY(Fixture::trigger(appNode, "miAddMTSComponent"));
        QCOMPARE(f.listNames(),
                 (QStringList{QString::fromUtf8("上一层"), "Shop.Order", "Shop.Order"}));
        const int componentId = TSetupObject::objectOf(f.list.topLevelItem(1))->Id();
        QCOMPARE(f.d.MTSComponents()->rowById(componentId).asInteger(TableField::ApplicationId),
                 appId);
        // A component can only be deleted, with no cut or rename, unlike applications and
        // databases.
        QCOMPARE(TSetupObject::objectOf(f.list.topLevelItem(1))->Options(),
                 quint8(SoOption::Delete));
        QCOMPARE(f.list.topLevelItem(1)->text(1), QString::fromUtf8("COM+组件"));
        // The component's properties start from its row.
        QVERIFY(Fixture::trigger(f.listItem<TsoMTSComponent>(componentId), "miProperty"));
        // The properties dialog was preset with Shop.Order from the row, so the same fake stored
        // Shop.Order2, and the list text follows.
        QCOMPARE(f.d.MTSComponents()->rowById(componentId).asString(TableField::ProgId),
                 QStringLiteral("Shop.Order2"));
        QCOMPARE(f.listItem<TsoMTSComponent>(componentId)->text(0), QStringLiteral("Shop.Order2"));

        // The application's properties store all values and rename the node.
        f.editors.mtsApplication = [](TMtsAppValues& v) {
            v.name = "Shop2";
            v.authentication = 6;
            v.installFolder = "<INSTALL>\\com";
            return true;
        };
        // Saving the application's properties renames the tree node itself, not only the row.
        QVERIFY(Fixture::trigger(appNode, "miProperty"));
        QCOMPARE(appNode->text(0), QStringLiteral("Shop2"));
        const TRowRef row = f.d.MTSApplications()->rowById(appId);
        QCOMPARE(row.asInteger(TableField::Authentication), 6);
        QCOMPARE(row.asString(TableField::InstallFolder), QStringLiteral("<INSTALL>\\com"));

        // Deleting the application takes its components and its Optionals row.
        TreeFixture::append(f.d.Optionals(),
                            {{TableField::Id, appId}, {TableField::ObjectType, 19}});
        const int optionals = TreeFixture::rows(f.d.Optionals());
        f.select(f.mts());
        // DeleteItem works on the tables by id: the application, both its components and its
        // Optionals row of type 19 go, and the heading loses its child node.
        TsoMTSApp::DeleteItem(f.d, appId);
        QVERIFY(!f.d.MTSApplications()->rowById(appId));
        QCOMPARE(TreeFixture::rows(f.d.MTSComponents()), 0);
        QCOMPARE(TreeFixture::rows(f.d.Optionals()), optionals - 1);
        QCOMPARE(f.mts()->childCount(), 0);
        QVERIFY(f.errors.isEmpty());
    }

    // Every catalog entry of the chosen name is imported as an application of its own, with
    // its components and the install folder "<SYSTEM>".
    void importFromACatalog() {
        Fixture f;
        TsoMTS* mts = f.treeObject<TsoMTS>(1);
        // Two entries share the name Shop and one is named Other; only entries of the chosen name
        // are imported, each as a separate application in catalog order.
        const QList<TComPlusApplication> catalog{
            catalogApp("Shop", "first", {{"Shop.Order", "Required", "orders", "Y"}}),
            catalogApp("Other", "x"),
            catalogApp(
                "Shop", "second",
                {{"Shop.Cart", "Supported", "", "N"}, {"Shop.Pay", "Requires New", "", "N"}})};
        const QList<TsoMTSApp*> added = mts->ImportApplications(catalog, "Shop");
        // Other is skipped, leaving the two Shop entries.
        QCOMPARE(added.size(), 2);
        QCOMPARE(f.childTexts(f.mts()), (QStringList{"Shop", "Shop"}));
        // TMtsRules reads the stored application and component rows back by id.
        TMtsRules rules(f.d);
        const auto first = rules.application(added[0]->Id());
        QCOMPARE(first->description, QStringLiteral("first"));
        // catalogApp sets no install folder; the import stores <SYSTEM> for it.
        QCOMPARE(first->installFolder, QStringLiteral("<SYSTEM>"));
        QCOMPARE(first->authentication, 6);
        QCOMPARE(first->shutdownAfter, 10);
        QCOMPARE(first->runForever, QStringLiteral("Y"));
        QCOMPARE(first->activation, QStringLiteral("Inproc"));
        QCOMPARE(rules.components(added[0]->Id()).size(), 1);
        const QList<int> second = rules.components(added[1]->Id());
        QCOMPARE(second.size(), 2);
        // Components keep catalog order: the second entry's second component is Shop.Pay with
        // Requires New.
        QCOMPARE(rules.component(second[1])->transaction, QStringLiteral("Requires New"));
    }

    // On this system there is no COM+ catalog: the import says so and adds nothing; the
    // chooser is never shown.
    void importWithoutACatalog() {
        Fixture f;
        QVERIFY(Fixture::trigger(f.mts(), "miImportMTSAPP"));
        // Exactly one error is reported, and editors.calls stays empty, so no dialog was opened.
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors[0].contains(QString::fromUtf8("没有COM+目录")), qPrintable(f.errors[0]));
        QCOMPARE(f.editors.calls, QStringList{});
        QCOMPARE(TreeFixture::rows(f.d.MTSApplications()), 0);
    }

    // Deleting the headings removes every row below them and clears the package's flags.
    void deleteHeadings() {
        Fixture f;
        TsoMTS* mts = f.treeObject<TsoMTS>(1);
        // The value types are brace-initialised with the name or ProgID as their first member.
        TsoMTSApp* app = mts->AddApplication(TMtsAppValues{"A"});
        app->AddComponent({"A.B"});
        TDatabaseRules(f.d).addDatabase(1, {"Db"});
        // Each heading is deleted by its package id; the rows below it go and the package's flag
        // is cleared, so both heading lookups then return null.
        TsoMTS::DeleteItem(f.d, 1);
        TsoMSDatabases::DeleteItem(f.d, 1);
        QCOMPARE(TreeFixture::rows(f.d.MTSApplications()), 0);
        QCOMPARE(TreeFixture::rows(f.d.MTSComponents()), 0);
        QCOMPARE(TreeFixture::rows(f.d.SQLDBs()), 0);
        QVERIFY(!f.mts());
        QVERIFY(!f.databases());
        const TRowRef package = f.d.Packages()->rowById(1);
        QVERIFY(!package.asBoolean(TableField::Mts));
        QVERIFY(!package.asBoolean(TableField::MSDatabases));
    }
};

// A full application object is needed because the tests use real tree and list widgets and their
// menus.
QTEST_MAIN(TstMtsNodes)
#include "tst_mtsnodes.moc"
