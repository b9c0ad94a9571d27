// Runtime nodes on real tree and list widgets: the runtimes heading with its add menu, the
// runtimes in its list, their dialogs (fakes) and deletion.
#include "project/memtable.h"
#include "project/runtimeparams.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/projectnodes.h"
#include "tree/projecttree.h"
#include "tree/runtimenodes.h"
#include "treefixture.h"

#include <QMenu>
#include <QtTest>

namespace {

struct Fixture : TreeFixture {
    Fixture() {
        // The default package shows the runtimes heading.
        exists(d.Packages(), 1);
        d.Packages()->edit();
        d.Packages()->setValue(TableField::RunTimes, true);
        d.Packages()->post();
        view->rebuildTree();
    }
    QTreeWidgetItem* heading() { return treeNode<TsoRunTimes>(1); }
    // The enabled state of the three add entries, in kind order.
    QList<bool> addEntries() {
        const auto menu = menuOf(heading());
        QList<bool> enabled;
        for (const char* name : {"miMSSQLClient", "miBDE", "miMDAC"}) {
            QAction* a = menu->findChild<QAction*>(name);
            if (!a)
                return {};
            enabled << a->isEnabled();
        }
        return enabled;
    }
    QString params(int id) { return d.RunTimes()->rowById(id).asString(TableField::Params); }
    QString subParams(int id) { return d.RunTimes()->rowById(id).asString(TableField::SubParams); }
};

} // namespace

class TstRuntimeNodes : public QObject {
    Q_OBJECT

private slots:
    void heading() {
        Fixture f;
        QTreeWidgetItem* h = f.heading();
        QVERIFY(h);
        QCOMPARE(h->text(0), QString::fromUtf8("运行库"));
        QCOMPARE(h->childCount(), 0);
        QCOMPARE(TSetupObject::objectOf(h)->Options(), quint8(SoOption::Delete));
        // The package's add entry is taken now.
        const auto menu = Fixture::menuOf(f.treeNode<TsoPackage>(1));
        QAction* entry = menu->findChild<QAction*>("miAddRunTimes");
        QVERIFY(entry);
        QVERIFY(!entry->isEnabled());
    }

    // Adding each kind through the menu: rows with the kind's defaults, shown in the list, the
    // entry of a kind disabled while the package has one and enabled again after a delete.
    void addAndDeleteThroughTheMenu() {
        Fixture f;
        f.select(f.heading());
        QCOMPARE(f.addEntries(), (QList<bool>{true, true, true}));
        QVERIFY(Fixture::trigger(f.heading(), "miMDAC"));
        QVERIFY(Fixture::trigger(f.heading(), "miMSSQLClient"));
        QVERIFY(Fixture::trigger(f.heading(), "miBDE"));
        QCOMPARE(f.addEntries(), (QList<bool>{false, false, false}));
        QCOMPARE(f.listNames(), (QStringList{QString::fromUtf8("上一层"),
                                             QString::fromUtf8("微软数据访问组件(ADO)"),
                                             QString::fromUtf8("MSSQL客户端"), "BDE"}));
        QVERIFY(f.errors.isEmpty());
        QList<int> ids;
        for (int i = 1; i < f.list.topLevelItemCount(); ++i)
            ids << TSetupObject::objectOf(f.list.topLevelItem(i))->Id();
        QCOMPARE(f.params(ids[0]),
                 QStringLiteral("AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Download"));
        QCOMPARE(f.params(ids[1]), QString());
        QCOMPARE(f.params(ids[2]), QStringLiteral("TYPE=Small"));
        QCOMPARE(f.subParams(ids[2]), QString());
        QTreeWidgetItem* bde = f.listItem<TsoRunTime>(ids[2]);
        QCOMPARE(bde->text(1), QString::fromUtf8("运行库"));
        QCOMPARE(TSetupObject::objectOf(bde)->Options(), quint8(SoOption::Cut | SoOption::Delete));
        QCOMPARE(TSetupObject::objectOf(bde)->GetClipboardEntry(),
                 QStringLiteral("OBJECT_TYPE=17;ID=%1").arg(ids[2]));

        // Deleting the BDE (with an Optionals row of its id) enables its entry again.
        TreeFixture::append(f.d.Optionals(),
                            {{TableField::Id, ids[2]}, {TableField::ObjectType, 17}});
        const int optionals = TreeFixture::rows(f.d.Optionals());
        bde->setSelected(true);
        f.view->Delete(TProjectTree::Side::List);
        QVERIFY(!f.listItem<TsoRunTime>(ids[2]));
        QVERIFY(!f.d.RunTimes()->rowById(ids[2]));
        QCOMPARE(TreeFixture::rows(f.d.Optionals()), optionals - 1);
        QCOMPARE(f.addEntries(), (QList<bool>{false, true, false}));
    }

    // The property entry exists for BDE and MDAC only; OK stores what the dialog gives back,
    // Cancel nothing.
    void properties() {
        Fixture f;
        TsoRunTimes* h = f.treeObject<TsoRunTimes>(1);
        const int sql = h->AddRuntime(RuntimeKind::MSSQLClient);
        const int bde = h->AddRuntime(RuntimeKind::BDE);
        const int mdac = h->AddRuntime(RuntimeKind::MDAC);
        QCOMPARE(h->AddRuntime(RuntimeKind::MDAC), 0);
        f.select(f.heading());
        QCOMPARE(Fixture::menuEntries(f.listItem<TsoRunTime>(sql)), QStringList{});
        QCOMPARE(Fixture::menuEntries(f.listItem<TsoRunTime>(bde)),
                 QStringList{QString::fromUtf8("miProperty=属性(&P)")});

        bool ok = false;
        f.editors.bdeRuntime = [&](QString& params, QString& subParams) {
            params = "TYPE=Full";
            subParams = "[{\"Name\":\"A\"}]";
            return ok;
        };
        f.editors.mdacRuntime = [&](QString& params) {
            params = "AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n";
            return ok;
        };
        QVERIFY(Fixture::trigger(f.listItem<TsoRunTime>(bde), "miProperty"));
        QVERIFY(Fixture::trigger(f.listItem<TsoRunTime>(mdac), "miProperty"));
        QCOMPARE(f.params(bde), QStringLiteral("TYPE=Small"));
        QCOMPARE(f.params(mdac), RuntimeParams::defaults(RuntimeKind::MDAC));
        ok = true;
        QVERIFY(Fixture::trigger(f.listItem<TsoRunTime>(bde), "miProperty"));
        QVERIFY(Fixture::trigger(f.listItem<TsoRunTime>(mdac), "miProperty"));
        QCOMPARE(f.params(bde), QStringLiteral("TYPE=Full"));
        QCOMPARE(f.subParams(bde), QStringLiteral("[{\"Name\":\"A\"}]"));
        QCOMPARE(f.params(mdac),
                 QStringLiteral("AlwaysInstall=Y\r\nMinVersion=2.8\r\nTYPE=Local\r\n"));
        // The dialogs were opened with the row's texts.
        QCOMPARE(f.editors.calls,
                 (QStringList{"bde:TYPE=Small|", "mdac:" + RuntimeParams::defaults(2),
                              "bde:TYPE=Small|", "mdac:" + RuntimeParams::defaults(2)}));
        // A runtime whose row has gone opens nothing.
        TsoRunTime gone(f.d);
        gone.SetId(99999);
        gone.SetRuntimeKind(RuntimeKind::BDE);
        gone.OpenProperties();
        QCOMPARE(f.editors.calls.size(), 4);
    }

    // A menu command is one undo step: undo takes the runtime (and its parameters) back out,
    // redo brings it back; the dialog's change is a step of its own.
    void undoAndRedo() {
        Fixture f;
        f.select(f.heading());
        QVERIFY(Fixture::trigger(f.heading(), "miBDE"));
        QCOMPARE(TreeFixture::rows(f.d.RunTimes()), 1);
        const int id = TSetupObject::objectOf(f.list.topLevelItem(1))->Id();
        f.editors.bdeRuntime = [](QString& params, QString&) {
            params = "TYPE=Full";
            return true;
        };
        QVERIFY(Fixture::trigger(f.listItem<TsoRunTime>(id), "miProperty"));
        QCOMPARE(f.params(id), QStringLiteral("TYPE=Full"));
        f.d.Undo();
        QCOMPARE(f.params(id), QStringLiteral("TYPE=Small"));
        f.d.Undo();
        QCOMPARE(TreeFixture::rows(f.d.RunTimes()), 0);
        f.d.Redo();
        QCOMPARE(f.params(id), QStringLiteral("TYPE=Small"));
        QVERIFY(f.errors.isEmpty());
    }

    // Deleting the heading removes the package's runtimes (not another package's), the node
    // and the package's RunTimes flag.
    void deleteHeading() {
        Fixture f;
        TsoRunTimes* h = f.treeObject<TsoRunTimes>(1);
        h->AddRuntime(RuntimeKind::BDE);
        h->AddRuntime(RuntimeKind::MDAC);
        const int other = TreeFixture::append(
            f.d.RunTimes(), {{TableField::PackageId, 2}, {TableField::Type, RuntimeKind::BDE}});
        f.select(f.heading());
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(!f.heading());
        QCOMPARE(TreeFixture::rows(f.d.RunTimes()), 1);
        QVERIFY(f.d.RunTimes()->rowById(other));
        QVERIFY(!f.d.Packages()->rowById(1).asBoolean(TableField::RunTimes));
        const auto menu = Fixture::menuOf(f.treeNode<TsoPackage>(1));
        QVERIFY(menu->findChild<QAction*>("miAddRunTimes")->isEnabled());
    }
};

QTEST_MAIN(TstRuntimeNodes)
#include "tst_runtimenodes.moc"
