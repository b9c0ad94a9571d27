// Project, package and optional-item nodes over a real document and real tree widgets.
#include "gui/commonimages.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/clipboardentry.h"
#include "tree/optionalnodes.h"
#include "tree/projectnodes.h"
#include "tree/projecttree.h"
#include "treefixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace {

// Builds on TreeFixture's document and widgets. Any error the tree view reports fails the test at
// once, so tests that expect an error, such as renamePackage, replace ErrorDisplay first.
struct Fixture : TreeFixture {
    Fixture() {
        view->ErrorDisplay = [](const QString& m) { QFAIL(qPrintable(m)); };
    }

    // Top-level item 0 is the project node and item 1 the optional items node, as blankProjectTree
    // checks.
    QTreeWidgetItem* projectNode() const { return tree.topLevelItem(0); }
    QTreeWidgetItem* optionalsNode() const { return tree.topLevelItem(1); }
    // The default package is taken as the project node's first child, and the static_cast relies
    // on it staying first.
    TsoPackage* defaultPackage() const {
        return static_cast<TsoPackage*>(TSetupObject::objectOf(projectNode()->child(0)));
    }

    // Answers the package dialog: OK with this name written to the row, or Cancel when it is
    // empty.
    void answerPackageDialog(const QString& name) {
        // Stands in for the package dialog. An empty name returns false, as Cancel would, and
        // writes nothing; any other name is written into the Packages table's current row, and no
        // post is made here.
        editors.package = [name](TSetupData& data, const QString&) {
            if (name.isEmpty())
                return false;
            data.Packages()->setValue(TableField::Name, name);
            return true;
        };
    }

    // Null when no tree node exists for the id, which deletePackage relies on after a parent is
    // deleted.
    TsoPackage* package(int id) const { return treeObject<TsoPackage>(id); }
    // A package row under parentId (0 top level) with its node, made through the dialog.
    TsoPackage* newPackage(const QString& name, TSetupObject* parent) {
        // The answer is set first because NewPackage goes through editors.package for the name.
        answerPackageDialog(name);
        const int id = TsoPackage::NewPackage(data(), parent ? parent->Id() : 0,
                                              parent ? parent->Node() : projectNode());
        return package(id);
    }
    // A ParentId of 0 means a top-level package.
    int parentOf(int packageId) {
        return data()
            .Packages()
            ->lookupValue(TableField::Id, packageId, TableField::ParentId)
            .toInt();
    }
    // Each list row as column 0 and column 1 joined by "|"; the up row has an empty second column.
    QStringList listTexts() const {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->text(0) + "|" + list.topLevelItem(i)->text(1);
        return out;
    }
    // The filter is cleared so the appended row is reachable, and post commits it. The Id read
    // back is the one the table assigned, or the one given in values, as for Optionals rows, whose
    // Id is the marked object's.
    int append(TMemTable* t, const QVariantMap& values) {
        t->setFiltered(false);
        t->append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
        return t->asInteger(TableField::Id);
    }
    // Counts matching rows over the whole table with the filter off; each comparison adds 0 or 1.
    int rowsWhere(TMemTable* t, const QString& field, int value) {
        int n = 0;
        t->setFiltered(false);
        for (t->first(); !t->eof(); t->next())
            n += t->asInteger(field) == value;
        return n;
    }
};

} // namespace

class TstPackageNodes : public QObject {
    Q_OBJECT

private slots:
    void blankProjectTree() {
        Fixture f;
        // A blank project has exactly two top-level nodes: the project and the optional items.
        QCOMPARE(f.tree.topLevelItemCount(), 2);
        QTreeWidgetItem* project = f.projectNode();
        QCOMPARE(project->text(0), QString("安装项目"));
        QCOMPARE(project->data(0, SoRole::ImageIndex).toInt(), int(CommonImages::Project));
        QVERIFY(TSetupObject::objectOf(project)->Is<TsoProject>());
        QCOMPARE(f.optionalsNode()->text(0), QString("可选项"));
        QCOMPARE(f.optionalsNode()->data(0, SoRole::ImageIndex).toInt(),
                 int(CommonImages::Optionals));
        QVERIFY(TSetupObject::objectOf(f.optionalsNode())->Is<TsoOptionals>());

        // The default package, expanded, with its eight headings (all its flags are set) and,
        // under the files heading, the three folders.
        QCOMPARE(project->childCount(), 1);
        QTreeWidgetItem* package = project->child(0);
        QCOMPARE(package->text(0), QString("默认包"));
        QVERIFY(package->isExpanded());
        QCOMPARE(package->data(0, SoRole::ImageIndex).toInt(), int(CommonImages::Folder));
        // The default package uses separate folder images for its normal and selected states.
        QCOMPARE(package->data(0, SoRole::SelectedIndex).toInt(),
                 int(CommonImages::FolderSelected));
        QCOMPARE(f.childTexts(package), (QStringList{"文件", "注册表", "操作", "文件类型", "ODBC",
                                                     "运行库", "MSSQL数据库", "COM+组件"}));
        QList<int> kinds, images, options;
        // Every heading carries Id 1, the default package's id, not an id of its own. Their kinds
        // run 1 to 8 and their images 4 to 11, three above each kind.
        for (int i = 0; i < package->childCount(); ++i) {
            auto* heading = dynamic_cast<TSoGroup*>(TSetupObject::objectOf(package->child(i)));
            QVERIFY(heading);
            QCOMPARE(heading->Id(), 1);
            kinds << heading->HeadingKind();
            images << package->child(i)->data(0, SoRole::ImageIndex).toInt();
            options << heading->Options();
        }
        QCOMPARE(kinds, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(images, (QList<int>{4, 5, 6, 7, 8, 9, 10, 11}));
        // Options per heading in kind order: kinds 2 and 7 have 0, the others 4.
        QCOMPARE(options, (QList<int>{4, 0, 4, 4, 4, 4, 0, 4}));
        // The files heading holds the three folders, each a Folder object.
        QCOMPARE(package->child(0)->childCount(), 3);
        QCOMPARE(TSetupObject::objectOf(package->child(0)->child(0))->Class().objectType,
                 int(SoType::Folder));

        // The project node is selected and the list shows the packages, without an up row.
        QCOMPARE(f.tree.currentItem(), project);
        // One row for the default package and no up row.
        QCOMPARE(f.listTexts(), QStringList{"默认包|可选包"});
    }

    // keys is the number of registry key rows the heading adds for the package. Only ODBC adds
    // any: its two ODBC.INI roots.
    void addHeadings_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("keys"); // registry key rows added for the package
        QTest::newRow("files") << 1 << "Files"
                               << "文件" << 0;
        QTest::newRow("registry") << 2 << "Registrys"
                                  << "注册表" << 0;
        QTest::newRow("commands") << 3 << "Commands"
                                  << "操作" << 0;
        QTest::newRow("file types") << 4 << "FileTypes"
                                    << "文件类型" << 0;
        QTest::newRow("ODBC") << 5 << "ODBC"
                              << "ODBC" << 2;
        QTest::newRow("runtimes") << 6 << "RunTimes"
                                  << "运行库" << 0;
    }
    void addHeadings() {
        QFETCH(int, tag);
        QFETCH(QString, flag);
        QFETCH(QString, caption);
        QFETCH(int, keys);
        Fixture f;
        TsoPackage* p = f.newPackage("P", nullptr);
        // A key row of the package from before does not change what the heading adds.
        f.append(f.data().RegistryKeys(), {{TableField::PackageId, p->Id()},
                                           {TableField::ParentId, 0},
                                           {TableField::Name, "HKEY_CLASSES_ROOT"},
                                           {TableField::IsRoot, true}});
        // The first add succeeds, shows the single heading and sets the package flag named in the
        // data row.
        QVERIFY(p->AddHeading(tag));
        QCOMPARE(f.childTexts(p->Node()), QStringList{caption});
        // The flag lives on the package's own row, so that row is located first.
        QVERIFY(f.data().Packages()->locate(TableField::Id, p->Id()));
        QVERIFY(f.data().Packages()->asBoolean(flag));
        // The row appended above plus the heading's own rows: 1 for most tags, 3 for ODBC.
        QCOMPARE(f.rowsWhere(f.data().RegistryKeys(), "package_id", p->Id()), 1 + keys);
        if (keys) {
            TMemTable* k = f.data().RegistryKeys();
            // The two ODBC keys are found by package id and parent id 1 and 2. The current-user
            // key has Type 1 and is marked as a root; the local-machine key has Type 2.
            QVERIFY(k->locate("package_id;parent_id", {p->Id(), 1}));
            QCOMPARE(k->asString(TableField::Name),
                     QString("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI"));
            QCOMPARE(k->asInteger(TableField::Type), 1);
            QVERIFY(k->asBoolean(TableField::IsRoot));
            QVERIFY(k->locate("package_id;parent_id", {p->Id(), 2}));
            QCOMPARE(k->asString(TableField::Name),
                     QString("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI"));
            QCOMPARE(k->asInteger(TableField::Type), 2);
        }
        // A second add of the same heading is refused, and the node keeps one child.
        QVERIFY(!p->AddHeading(tag));
        QCOMPARE(p->Node()->childCount(), 1);
    }

    void deleteHeadingsFromTheList() {
        Fixture f;
        TSetupData& d = f.data();
        TsoPackage* p = f.newPackage("P", nullptr);
        // The headings are added in the order commands, ODBC, files, and the list keeps that order
        // after the up row.
        for (int tag : {3, 5, 1})
            QVERIFY(p->AddHeading(tag));
        const int folder = f.append(d.Folders(), {{TableField::PackageId, p->Id()},
                                                  {TableField::ParentId, 0},
                                                  {TableField::Name, "<INSTALL>"},
                                                  {TableField::DisplayName, "App"}});
        const int command =
            f.append(d.Commands(), {{TableField::PackageId, p->Id()}, {TableField::Sequence, 1}});
        // Marks the folder as an optional item of object type 10, so its removal along with the
        // files heading can be checked.
        f.append(d.Optionals(), {{TableField::Id, folder}, {TableField::ObjectType, 10}});
        f.view->SelectNode(p->Node());
        // The list of the selected package shows the up row, then one row per heading.
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "操作|操作", "ODBC|ODBC", "文件|文件"}));

        // Several headings of one package carry its id: each deletion takes its own heading.
        f.list.topLevelItem(2)->setSelected(true);
        f.list.topLevelItem(3)->setSelected(true);
        // Deleting list rows 2 and 3, the ODBC and files headings, clears both flags. It also
        // removes every registry key of the package, the ODBC ones included, and the folder with
        // its optional mark. The commands heading and its command row stay.
        f.view->Delete(TProjectTree::Side::List);
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "操作|操作"}));
        QCOMPARE(f.childTexts(p->Node()), QStringList{"操作"});
        QVERIFY(d.Packages()->locate(TableField::Id, p->Id()));
        QVERIFY(!d.Packages()->asBoolean(TableField::Odbc));
        QVERIFY(!d.Packages()->asBoolean(TableField::Files));
        QVERIFY(d.Packages()->asBoolean(TableField::Commands));
        QCOMPARE(f.rowsWhere(d.RegistryKeys(), "package_id", p->Id()), 0);
        QVERIFY(!d.Folders()->lookupValue(TableField::Id, folder, TableField::Id).isValid());
        QVERIFY(!d.Optionals()->lookupValue(TableField::Id, folder, TableField::Id).isValid());
        QVERIFY(d.Commands()->lookupValue(TableField::Id, command, TableField::Id).isValid());
        // The default package's registry keys are untouched.
        QCOMPARE(f.rowsWhere(d.RegistryKeys(), "package_id", 1), 4);
    }

    // SQL Server databases and COM+ applications: a package's flag shows its heading (the
    // applications as the COM+ heading's children), the add entry is taken while it is shown,
    // and a package without the heading gets it through the add menu.
    void databaseAndComPlusHeadings_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::newRow("SQL Server databases") << 7 << "MSDatabases"
                                              << "SQLDBs" << QString::fromUtf8("MSSQL数据库");
        QTest::newRow("COM+ applications") << 8 << "MTS"
                                           << "MTSApplications" << QString::fromUtf8("COM+组件");
    }
    void databaseAndComPlusHeadings() {
        QFETCH(int, tag);
        QFETCH(QString, flag);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        Fixture f;
        TSetupData& d = f.data();
        const int id = f.newPackage("P", nullptr)->Id();
        // The row goes to the table named in the data row, under the new package.
        TMemTable* rows = table == "SQLDBs" ? d.SQLDBs() : d.MTSApplications();
        f.append(rows, {{TableField::PackageId, id}, {TableField::Name, "Shop"}});
        QVERIFY(d.Packages()->locate(TableField::Id, id));
        // The flag is set straight in the table, and rebuildTree then creates the heading from it,
        // so the heading is shown without AddHeading being called.
        d.Packages()->edit();
        d.Packages()->setValue(flag, true);
        d.Packages()->post();
        f.view->rebuildTree();
        // The rebuild makes the nodes anew, so the package object is looked up again by id.
        TsoPackage* p = f.package(id);
        QVERIFY(p);

        QVERIFY(TsoPackage::HeadingClass(tag));
        QCOMPARE(f.childTexts(p->Node()), QStringList{caption});
        // The COM+ heading lists the appended application as its child; the database heading has
        // none.
        QCOMPARE(p->Node()->child(0)->childCount(), tag == 8 ? 1 : 0);
        QMenu menu;
        p->BuildMenu(&menu);
        QAction* entry = menu.findChild<QAction*>("miAdd" + flag);
        QVERIFY(entry);
        // The add entry, named miAdd plus the flag, is disabled while the heading is shown, and
        // AddHeading refuses it too.
        QVERIFY(!entry->isEnabled());
        QVERIFY(!p->AddHeading(tag));

        // A package without the flag still gets the heading and the flag through AddHeading.
        TsoPackage* other = f.newPackage("Q", nullptr);
        QVERIFY(other->AddHeading(tag));
        QCOMPARE(f.childTexts(other->Node()), QStringList{caption});
        QVERIFY(d.Packages()->locate(TableField::Id, other->Id()));
        QVERIFY(d.Packages()->asBoolean(flag));
    }

    void optionsOfTheNodes() {
        Fixture f;
        TsoPackage* sub = f.newPackage("Tools", nullptr);
        QVERIFY(sub);
        // Options are compared as numbers: project 40, default package 16, a package the user made
        // 61, optional items 16.
        QCOMPARE(int(TSetupObject::objectOf(f.projectNode())->Options()), 40);
        QCOMPARE(int(f.defaultPackage()->Options()), 16);
        QCOMPARE(int(sub->Options()), 61);
        QCOMPARE(int(TSetupObject::objectOf(f.optionalsNode())->Options()), 16);
    }

    void newPackage_data() {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QString>("answer");
        QTest::newRow("top level, OK") << false << "Tools";
        QTest::newRow("top level, cancelled") << false << "";
        QTest::newRow("sub-package, OK") << true << "Docs";
        QTest::newRow("sub-package, cancelled") << true << "";
    }
    void newPackage() {
        QFETCH(bool, nested);
        QFETCH(QString, answer);
        Fixture f;
        // For nested rows the parent is itself a new package made through the stub, before the
        // stub is set to the tested answer.
        TsoPackage* parent = nested ? f.newPackage("Parent", nullptr) : nullptr;
        QTreeWidgetItem* parentNode = nested ? parent->Node() : f.projectNode();
        f.view->SelectNode(parentNode);
        // Counts are taken before the command, so a cancelled dialog can be shown to change
        // neither the table nor the tree.
        const int rows = f.data().Packages()->rowCount();
        const int children = parentNode->childCount();
        f.answerPackageDialog(answer);

        // The menu command, as the user runs it.
        QMenu menu;
        TSetupObject::objectOf(parentNode)->BuildMenu(&menu);
        QMenu* add = menu.findChild<QMenu*>("miAdd");
        QVERIFY(add);
        QCOMPARE(menu.actions().first(), add->menuAction()); // at the top
        // Runs NewPackage through the dialog stub set by answerPackageDialog above.
        add->findChild<QAction*>("miAddPackage")->trigger();

        if (answer.isEmpty()) {
            QCOMPARE(f.data().Packages()->rowCount(), rows);
            QCOMPARE(parentNode->childCount(), children);
            return;
        }
        QCOMPARE(f.data().Packages()->rowCount(), rows + 1);
        QCOMPARE(parentNode->childCount(), children + 1);
        // The new node is appended after the parent's existing children.
        QTreeWidgetItem* node = parentNode->child(children);
        QCOMPARE(node->text(0), answer);
        TSetupObject* obj = TSetupObject::objectOf(node);
        QVERIFY(obj->Is<TsoPackage>());
        TMemTable* p = f.data().Packages();
        QVERIFY(p->locate(TableField::Id, obj->Id()));
        QCOMPARE(p->asString(TableField::Name), answer);
        QCOMPARE(p->asInteger(TableField::ParentId), nested ? parent->Id() : 0);
        // A new package starts visible, on by default and customizable.
        QVERIFY(p->asBoolean(TableField::Visible) && p->asBoolean(TableField::Default) &&
                p->asBoolean(TableField::Customizable));
        // The parent node is expanded so the new package shows.
        QVERIFY(parentNode->isExpanded());
        // The owner was selected: the list shows the new package.
        QVERIFY(f.listTexts().contains(answer + "|可选包"));
    }

    void newPackageWithoutChangesKeepsTheDefaultName() {
        Fixture f;
        f.editors.package = [](TSetupData&, const QString&) { return true; };
        // No parent node is given, yet the node lands under the project node. Id 1 belongs to the
        // default package, so a new id is above it. A stub that returns true without writing
        // leaves the name that NewPackage put in the row.
        const int id = TsoPackage::NewPackage(f.data(), 0, nullptr);
        QVERIFY(id > 1);
        QCOMPARE(f.package(id)->GetCaption(), QString("新可选包"));
        QCOMPARE(f.package(id)->Node()->parent(), f.projectNode());
    }

    void subPackagesFollowTheHeadings() {
        Fixture f;
        TsoPackage* top = f.newPackage("Top", nullptr);
        f.newPackage("Sub1", top);
        f.newPackage("Sub2", top);
        // AddHeading on a package that already has sub-packages puts the heading after them.
        QVERIFY(top->AddHeading(TsoPackage::hFiles));
        QCOMPARE(f.childTexts(top->Node()).mid(0, 2), (QStringList{"Sub1", "Sub2"}));
        // A rebuild puts the headings first, then the sub-packages in table order.
        const int topId = top->Id();
        f.view->rebuildTree();
        TsoPackage* rebuilt = f.package(topId);
        QVERIFY(rebuilt);
        QCOMPARE(rebuilt->Node()->childCount(), 3);
        QVERIFY(dynamic_cast<TSoGroup*>(TSetupObject::objectOf(rebuilt->Node()->child(0))));
        QCOMPARE(f.childTexts(rebuilt->Node()).mid(1), (QStringList{"Sub1", "Sub2"}));
    }

    void headingMenuEntries() {
        Fixture f;
        TsoPackage* p = f.newPackage("P", nullptr);
        // Finds a named action inside the add submenu of a built menu.
        const auto entry = [](QMenu& menu, const char* name) {
            return menu.findChild<QMenu*>("miAdd")->findChild<QAction*>(name);
        };
        QMenu menu;
        p->BuildMenu(&menu);
        QVERIFY(entry(menu, "miAddFiles")->isEnabled());
        // The entry's data holds the heading tag, 1 for files.
        QCOMPARE(entry(menu, "miAddFiles")->data().toInt(), 1);
        QVERIFY(menu.findChild<QAction*>("miProperty")->isEnabled());
        // The package is selected first so the trigger can be checked against the refilled list.
        f.view->SelectNode(p->Node());
        entry(menu, "miAddFiles")->trigger();

        QVERIFY(f.data().Packages()->locate(TableField::Id, p->Id()));
        QVERIFY(f.data().Packages()->asBoolean(TableField::Files));
        QCOMPARE(p->Node()->childCount(), 1);
        // The package node expands to show its new heading.
        QVERIFY(p->Node()->isExpanded());
        QCOMPARE(f.list.topLevelItemCount(), 2);     // refilled: up row and the heading
        QVERIFY(!p->AddHeading(TsoPackage::hFiles)); // at most once
        // Tags outside 1 to 8 are refused.
        QVERIFY(!p->AddHeading(0));
        QVERIFY(!p->AddHeading(9));

        QMenu again;
        p->BuildMenu(&again);
        // A menu built once the heading exists has the files entry disabled.
        QVERIFY(!entry(again, "miAddFiles")->isEnabled());
        // The default package has no dialog.
        QMenu defaults;
        f.defaultPackage()->BuildMenu(&defaults);
        QVERIFY(!defaults.findChild<QAction*>("miProperty")->isEnabled());
    }

    // stored is what the caption becomes. The long row keeps 30 of its 40 characters, while the
    // node text keeps all 40 as typed.
    void renamePackage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused, the old name stays
        QTest::newRow("plain") << "Extras"
                               << "Extras";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("long") << QString(40, 'x') << QString(30, 'x');
    }
    void renamePackage() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Fixture f;
        QStringList errors;
        // Errors are collected instead of failing, so the refusal message can be compared.
        f.view->ErrorDisplay = [&](const QString& m) { errors << m; };
        TsoPackage* p = f.newPackage("P", nullptr);
        f.view->SelectNode(p->Node());
        QVERIFY(f.view->CanRename(&f.tree, p->Node()));
        // RenameFinished receives the text as if the in-place editor had committed it.
        f.view->RenameFinished(&f.tree, p->Node(), text);
        const bool refused = stored.isEmpty();
        // A refused rename keeps the old caption P on both the object and the node.
        QCOMPARE(p->GetCaption(), refused ? QString("P") : stored);
        QCOMPARE(p->Node()->text(0), refused ? QString("P") : text);
        // Whether the name is refused or stored, the Packages table is left in Browse state, not
        // in an edit.
        QCOMPARE(f.data().Packages()->state(), TMemTable::State::Browse);
        QCOMPARE(errors, refused ? QStringList{"名称不能为空"} : QStringList{});
    }

    // The in-place editor holds what the name field holds: 30 bytes of the ANSI code page, so
    // typed Chinese stops at 15 characters in the box instead of being cut without a word.
    void renameEditorCountsBytes_data() {
        // Each U+5305 counts as two bytes. Twenty of them are cut to 15, which is 30 bytes. After
        // a one-byte "a", 14 fit in 29 bytes, and a fifteenth would make 31.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ascii over") << QString(40, 'x') << QString(30, 'x');
        QTest::newRow("chinese over") << QString(20, QChar(0x5305)) << QString(15, QChar(0x5305));
        QTest::newRow("mixed odd")
            << "a" + QString(20, QChar(0x5305)) << "a" + QString(14, QChar(0x5305));
    }
    void renameEditorCountsBytes() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Fixture f;
        // The tree is shown so that editItem opens a line-edit editor in the viewport.
        f.tree.show();
        TsoPackage* p = f.newPackage("P", nullptr);
        f.view->SelectNode(p->Node());
        f.tree.editItem(p->Node(), 0);
        auto* editor = f.tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(typed); // as typed or pasted: through the validator
        QCOMPARE(editor->text(), kept);
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE processes events until the caption matches or the wait times out.
        QTRY_COMPARE(p->GetCaption(), kept);
    }

    void defaultPackageIsFixed() {
        Fixture f;
        TsoPackage* d = f.defaultPackage();
        // The default package is selected first so Cut and Delete on the tree side act on it;
        // rename, cut and delete are all refused.
        f.view->SelectNode(d->Node());
        QVERIFY(!f.view->CanRename(&f.tree, d->Node()));
        f.view->Cut(TProjectTree::Side::Tree);
        QVERIFY(f.data().ClipboardEntries().isEmpty());
        f.view->Delete(TProjectTree::Side::Tree);
        QVERIFY(f.data().Packages()->locate(TableField::Id, 1));
        // Its dialog is never opened.
        d->OpenProperties(nullptr);
        QVERIFY(f.editors.calls.isEmpty());
        QCOMPARE(d->Node()->text(0), QString("默认包"));
    }

    void packageProperties_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("OK") << "Renamed"
                            << "Renamed";
        QTest::newRow("cancel") << ""
                                << "P";
    }
    void packageProperties() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        Fixture f;
        TsoPackage* p = f.newPackage("P", nullptr);
        // The project node is selected so the list shows the package row whose name must follow
        // the dialog.
        f.view->SelectNode(f.projectNode());
        f.answerPackageDialog(answer);
        p->OpenProperties(nullptr);
        // The stub records the kind and the title, and the title is built from the name before the
        // change.
        QCOMPARE(f.editors.calls.last(), QString("package:P 属性"));
        QCOMPARE(p->GetCaption(), expected);
        QCOMPARE(p->Node()->text(0), expected);
        QVERIFY(f.listTexts().contains(expected + "|可选包"));
        QCOMPARE(f.data().Packages()->state(), TMemTable::State::Browse);
    }

    // A package may move onto a sibling, the default package, an ancestor above its parent, or the
    // optional items. It may not move onto itself, a descendant, its own parent, a files heading,
    // or, for top-level A, the project node.
    void dropPackages_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("onto a sibling") << "A"
                                        << "B" << true;
        QTest::newRow("onto itself") << "A"
                                     << "A" << false;
        QTest::newRow("onto its child") << "A"
                                        << "A1" << false;
        QTest::newRow("onto its grandchild") << "A"
                                             << "A11" << false;
        QTest::newRow("onto its parent") << "A1"
                                         << "A" << false;
        QTest::newRow("onto the default package") << "A"
                                                  << "默认包" << true;
        QTest::newRow("out to the grandparent") << "A11"
                                                << "A" << true;
        QTest::newRow("onto the optional items") << "A"
                                                 << "可选项" << true;
        QTest::newRow("onto the project") << "A"
                                          << "安装项目" << false;
        QTest::newRow("onto a files heading") << "A"
                                              << "files" << false;
    }
    void dropPackages() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        f.newPackage("B", nullptr);
        TsoPackage* a1 = f.newPackage("A1", a);
        f.newPackage("A11", a1);
        // "files" stands for the default package's first heading. Any other text finds the first
        // tree item with that exact caption, searched recursively.
        const auto find = [&f](const QString& text) -> QTreeWidgetItem* {
            if (text == "files")
                return f.defaultPackage()->Node()->child(0);
            return f.tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        };
        f.view->SelectNode(find(dragged));
        QCOMPARE(f.view->CanDrop(TProjectTree::Side::Tree, &f.tree, find(target)), allowed);
        // Checking a drop never writes the clipboard.
        QVERIFY(f.data().ClipboardEntries().isEmpty());
    }

    void cutAndPasteTwice() {
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* b = f.newPackage("B", nullptr);
        TsoPackage* c = f.newPackage("C", nullptr);
        f.newPackage("A1", a);
        f.view->SelectNode(a->Node());
        // The cut writes one entry whose OBJECT_TYPE is 9, the type the optional items table also
        // gives packages.
        f.view->Cut(TProjectTree::Side::Tree);
        QCOMPARE(f.data().ClipboardEntries(),
                 QStringList{QString("OPER_TYPE=0;OBJECT_TYPE=9;ID=%1").arg(a->Id())});
        // Nothing moves at the cut.
        QCOMPARE(f.parentOf(a->Id()), 0);

        f.view->SelectNode(b->Node());
        QVERIFY(f.view->CanPasteIntoSelected());
        f.view->PasteIntoSelected();
        // Pasting into the selected B reparents both the row and the node.
        QCOMPARE(f.parentOf(a->Id()), b->Id());
        QCOMPARE(a->Node()->parent(), b->Node());
        QCOMPARE(f.childTexts(a->Node()), QStringList{"A1"}); // with its subtree
        // B's list now shows the up row and A.
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "A|可选包"}));
        QCOMPARE(f.data().ClipboardEntries().size(), 1); // a paste keeps the clipboard

        // The second paste moves the row again.
        c->Paste(nullptr);
        // The kept entry moves A again, from B to C, and B is left without children.
        QCOMPARE(f.parentOf(a->Id()), c->Id());
        QCOMPARE(a->Node()->parent(), c->Node());
        QCOMPARE(f.childTexts(b->Node()), QStringList{});
        // Onto its own child: refused.
        TsoPackage* a1 = f.package(
            f.data().Packages()->lookupValue(TableField::Name, "A1", TableField::Id).toInt());
        // A1 is under A, so pasting A there is refused and A stays under C.
        QVERIFY(!a1->CanPaste());
        a1->Paste(nullptr);
        QCOMPARE(f.parentOf(a->Id()), c->Id());
    }

    // Neither entry moves A: id 9999 has no row, and the other entry's object type is 10, not a
    // package.
    void pasteSkipsStaleAndOtherEntries() {
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* b = f.newPackage("B", nullptr);
        f.data().ClipboardEntries() =
            QStringList{"OPER_TYPE=0;OBJECT_TYPE=9;ID=9999",
                        "OPER_TYPE=0;OBJECT_TYPE=10;ID=" + QString::number(a->Id())};
        b->Paste(nullptr);
        QCOMPARE(f.parentOf(a->Id()), 0);
        QCOMPARE(f.childTexts(b->Node()), QStringList{});
        f.data().ClipboardEntries().clear();
        // With no entries, CanPaste is false.
        QVERIFY(!b->CanPaste());
    }

    void dropPackageInTheTree() {
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* b = f.newPackage("B", nullptr);
        f.view->SelectNode(a->Node());
        // A drop onto B reparents A, selects B and leaves the clipboard empty.
        QVERIFY(f.view->Drop(TProjectTree::Side::Tree, &f.tree, b->Node()));
        QCOMPARE(f.parentOf(a->Id()), b->Id());
        QCOMPARE(f.tree.currentItem(), b->Node());
        QVERIFY(f.data().ClipboardEntries().isEmpty());
    }

    void deletePackage() {
        Fixture f;
        TSetupData& d = f.data();
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* a1 = f.newPackage("A1", a);
        TsoPackage* keep = f.newPackage("Keep", nullptr);
        QVERIFY(a1->AddHeading(TsoPackage::hFiles));
        QVERIFY(keep->AddHeading(TsoPackage::hFiles));

        // Contents of the sub-package and of the kept package.
        QList<int> gone, kept;
        for (TsoPackage* p : {a1, keep}) {
            QList<int>& ids = p == keep ? kept : gone;
            const int folder = f.append(d.Folders(), {{TableField::PackageId, p->Id()},
                                                      {TableField::ParentId, 0},
                                                      {TableField::Name, "<INSTALL>"},
                                                      {TableField::DisplayName, "App"}});
            const int file =
                f.append(d.Files(), {{TableField::FolderId, folder},
                                     {TableField::FileName, "/tmp/" + p->GetCaption()}});
            const int key = f.append(d.RegistryKeys(), {{TableField::PackageId, p->Id()},
                                                        {TableField::ParentId, 0},
                                                        {TableField::Name, "HKCU"}});
            f.append(d.RegistryValues(), {{TableField::KeyId, key}, {TableField::Name, "v"}});
            const int command = f.append(
                d.Commands(), {{TableField::PackageId, p->Id()}, {TableField::Sequence, 1}});
            const int runtime =
                f.append(d.RunTimes(), {{TableField::PackageId, p->Id()}, {TableField::Type, 0}});
            // The ids per package, in order, are folder, file, key, command, runtime and package,
            // so gone[2] and kept[2] are the registry keys.
            ids << folder << file << key << command << runtime << p->Id();
            // Each package gets three optional marks: its folder and file as type 10, and the
            // package itself as 9.
            for (int id : {folder, file, p->Id()})
                f.append(d.Optionals(),
                         {{TableField::Id, id}, {TableField::ObjectType, id == p->Id() ? 9 : 10}});
        }
        const int optionalsBefore = d.Optionals()->rowCount();
        const int aId = a->Id(); // the nodes are gone with their rows
        const int a1Id = a1->Id();

        f.view->SelectNode(f.projectNode());
        // Only the list row captioned A is selected, so the delete goes through the list side.
        for (int i = 0; i < f.list.topLevelItemCount(); ++i)
            f.list.topLevelItem(i)->setSelected(f.list.topLevelItem(i)->text(0) == "A");
        f.view->Delete(TProjectTree::Side::List);

        // None of A1's ids, its own included, remains in any of these tables.
        for (TMemTable* t :
             {d.Packages(), d.Folders(), d.Files(), d.RegistryKeys(), d.Commands(), d.RunTimes()}) {
            for (int id : gone)
                QVERIFY2(!t->lookupValue(TableField::Id, id, TableField::Id).isValid(),
                         qPrintable(t->name()));
        }
        QCOMPARE(d.Packages()->lookupValue(TableField::Id, aId, TableField::Id), QVariant());
        QCOMPARE(f.rowsWhere(d.RegistryValues(), "key_id", gone[2]), 0);
        // Only A1's three marks go, since A had none.
        QCOMPARE(d.Optionals()->rowCount(), optionalsBefore - 3);
        // Each id of Keep is still found in at least one table.
        for (int id : kept) {
            bool found = false;
            for (TMemTable* t : {d.Packages(), d.Folders(), d.Files(), d.RegistryKeys(),
                                 d.Commands(), d.RunTimes()})
                found = found || t->lookupValue(TableField::Id, id, TableField::Id).isValid();
            QVERIFY(found);
        }
        // Keep's registry value remains under its key.
        QCOMPARE(f.rowsWhere(d.RegistryValues(), "key_id", kept[2]), 1);
        QCOMPARE(f.childTexts(f.projectNode()), (QStringList{"默认包", "Keep"}));
        QCOMPARE(f.listTexts(), (QStringList{"默认包|可选包", "Keep|可选包"}));
        QVERIFY(!f.package(a1Id)); // the sub-package's node went with its parent
    }

    void packagePath() {
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* b = f.newPackage("B", a);
        TsoPackage* c = f.newPackage("C", b);
        // The path lists names from the top package down, each followed by a backslash; an unknown
        // id gives an empty string.
        QCOMPARE(f.data().GetPackagePath(c->Id()), QString("A\\B\\C\\"));
        QCOMPARE(f.data().GetPackagePath(a->Id()), QString("A\\"));
        // The default package's path uses its caption.
        QCOMPARE(f.data().GetPackagePath(1), QString("默认包\\"));
        QCOMPARE(f.data().GetPackagePath(424242), QString());
    }

    void projectNode() {
        Fixture f;
        TsoProject* project = static_cast<TsoProject*>(TSetupObject::objectOf(f.projectNode()));
        // Renaming the project node writes the product name, which then becomes the node's
        // caption.
        f.view->RenameFinished(&f.tree, f.projectNode(), "Editor");
        QCOMPARE(f.data().ProductName(), QString("Editor"));
        QCOMPARE(project->GetCaption(), QString("Editor"));

        QMenu menu;
        project->BuildMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        // The project menu has exactly two entries: the add submenu and properties.
        QCOMPARE(texts, (QStringList{"添加", "属性(&P)"}));
    }

    void projectProperties_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("cancel") << false;
    }
    void projectProperties() {
        QFETCH(bool, ok);
        Fixture f;
        f.data().SetProductName("Before");
        f.data().SetCompanyName("Maker");
        const QString versionBefore = f.data().Version();
        // The stub always changes the product name and version, and answers OK or Cancel as the
        // data row says.
        f.editors.project = [ok](const QString&, TProjectProperties& v) {
            v.productName = "After";
            v.version = "2.0";
            return ok;
        };
        TSetupObject::objectOf(f.projectNode())->OpenProperties(nullptr);
        // The dialog title is built from the product name before the dialog runs.
        QCOMPARE(f.editors.calls, QStringList{"project:Before 属性"});
        QCOMPARE(f.data().ProductName(), ok ? QString("After") : QString("Before"));
        QCOMPARE(f.data().Version(), ok ? QString("2.0") : versionBefore);
        // Cancel keeps the old values. The company name, which the stub leaves alone, stays either
        // way.
        QCOMPARE(f.data().CompanyName(), QString("Maker"));
    }

    void parameterSummaryOfAnEmptyProject() {
        // Built on a bare TdmMain, without the fixture's tree.
        TdmMain dm;
        TsoProject project(dm.SetupData());
        const QString summary = project.GetClipboardEntry();
        // The summary is key=value lines joined by CRLF, with no line end after the last. An empty
        // project has empty texts, with Uninstall True and IsPatch False.
        QCOMPARE(summary, QString("CompanyName=\r\nProductName=\r\nVersion=\r\nPublisher=\r\n"
                                  "HelpLink=\r\nContact=\r\nSupport=\r\nReadme=\r\n"
                                  "UpdateString=\r\nComments=\r\nUninstall=True\r\n"
                                  "IsPatch=False\r\nInstallPath="));
    }

    void optionalItemsPaste() {
        Fixture f;
        TSetupData& d = f.data();
        TsoPackage* a = f.newPackage("A", nullptr);
        auto* optionals = static_cast<TsoOptionals*>(TSetupObject::objectOf(f.optionalsNode()));
        d.ClipboardEntries() = QStringList{"OPER_TYPE=1;OBJECT_TYPE=14;ID=77"};
        // An entry of object type 14 alone gives nothing to paste.
        QVERIFY(!optionals->CanPaste()); // a registry value alone
        d.ClipboardEntries() << "OPER_TYPE=0;OBJECT_TYPE=9;ID=" + QString::number(a->Id());
        QVERIFY(optionals->CanPaste());
        optionals->Paste(nullptr);
        optionals->Paste(nullptr); // twice: still one row
        QCOMPARE(d.Optionals()->rowCount(), 1);
        // The mark takes the package's id and its clipboard object type, 9.
        QVERIFY(d.Optionals()->locate(TableField::Id, a->Id()));
        QCOMPARE(d.Optionals()->asInteger(TableField::ObjectType), 9);
        // The object stays where it is.
        QCOMPARE(f.parentOf(a->Id()), 0);
        QCOMPARE(a->Node()->parent(), f.projectNode());
    }

    void optionalItemsList() {
        Fixture f;
        TSetupData& d = f.data();
        TsoPackage* a = f.newPackage("A", nullptr);
        TsoPackage* b = f.newPackage("B", a);
        // The filter is cleared so the default package's <INSTALL> folder can be located.
        d.Folders()->setFiltered(false);
        QVERIFY(d.Folders()->locate(TableField::Name, "<INSTALL>"));
        const int folder = d.Folders()->asInteger(TableField::Id);
        const QString folderName = d.Folders()->asString(TableField::DisplayName);
        const int file = f.append(
            d.Files(), {{TableField::FolderId, folder}, {TableField::FileName, "/opt/x/app.exe"}});
        const int shortcut = f.append(d.ShortCuts(), {{TableField::FolderId, folder},
                                                      {TableField::TargetId, -2},
                                                      {TableField::DisplayName, "Home"},
                                                      {TableField::IconFileId, -1},
                                                      {TableField::IconIndex, -1},
                                                      {TableField::Url, "mailto:a@b.c"}});
        const int fileType = f.append(d.FileTypes(), {{TableField::PackageId, 1},
                                                      {TableField::FileExt, ".abc"},
                                                      {TableField::TypeName, "ABC file"}});
        const int runtime =
            f.append(d.RunTimes(), {{TableField::PackageId, 1}, {TableField::Type, 1}});
        // The command's target is the file, so its list text ends with the file name only, not the
        // full path.
        const int command = f.append(d.Commands(), {{TableField::PackageId, 1},
                                                    {TableField::Type, 3},
                                                    {TableField::ExecuteType, 0},
                                                    {TableField::TargetId, file}});
        // Each optional mark is an id and an object type. Most point at real objects, but 5555 is
        // a package id with no row and 6666 is a database id with no row.
        const struct {
            int id;
            int type;
        } marks[] = {{b->Id(), 9},  {folder, 10},  {file, 11}, {shortcut, 12}, {fileType, 16},
                     {runtime, 17}, {command, 15}, {5555, 9},  {6666, 18}};
        for (const auto& m : marks)
            f.append(d.Optionals(), {{TableField::Id, m.id}, {TableField::ObjectType, m.type}});

        f.view->SelectNode(f.optionalsNode());
        // Selecting the optional items makes the list use TempImages, which holds the file's icon.
        QVERIFY(f.view->ListUsesTempImages());
        const QStringList expected{
            "A\\B\\|可选包",
            folderName + "|文件夹",
            "/opt/x/app.exe|文件",
            folderName + "\\Home|快捷方式",
            "ABC file(.abc)|文件类型",
            d.NamedLists().runtimeName(1) + "|运行库",
            d.NamedLists().executeType(0) + " " + d.NamedLists().fileActionType(3) +
                " app.exe|操作",
            "|可选包", // a missing package still tells its kind
            "|",       // a missing database shows nothing
        };
        QCOMPARE(f.listTexts(), expected);
        const auto image = [&f](int row) {
            return f.list.topLevelItem(row)->data(0, SoRole::ImageIndex).toInt();
        };
        QCOMPARE(image(0), int(CommonImages::Folder));
        QVERIFY(image(2) >= CommonImages::Count); // a file icon in TempImages
        QCOMPARE(image(3), int(CommonImages::ShortcutMail));
        QCOMPARE(image(4), int(CommonImages::FileType));
        QCOMPARE(image(5), int(CommonImages::RunTime));
        QCOMPARE(image(6), int(CommonImages::CommandRegister));
        // The missing database row has no image.
        QCOMPARE(image(8), -1);

        // Deleting optional items removes their rows and items only.
        f.list.topLevelItem(0)->setSelected(true);
        f.list.topLevelItem(2)->setSelected(true);
        f.view->Delete(TProjectTree::Side::List);
        QCOMPARE(d.Optionals()->rowCount(), 7);
        // The list drops the same two rows.
        QCOMPARE(f.list.topLevelItemCount(), 7);
        QVERIFY(d.Packages()->lookupValue(TableField::Id, b->Id(), TableField::Id).isValid());
        QVERIFY(d.Files()->lookupValue(TableField::Id, file, TableField::Id).isValid());

        // Another node's list goes back to the common images.
        f.view->SelectNode(f.projectNode());
        QVERIFY(!f.view->ListUsesTempImages());
    }

    void dropOnTheOptionalItems() {
        Fixture f;
        TsoPackage* a = f.newPackage("A", nullptr);
        f.view->SelectNode(a->Node());
        // Dropping a package on the optional items marks it there. The package stays under the
        // project, the optional items node becomes current, and its list shows the single mark.
        QVERIFY(f.view->Drop(TProjectTree::Side::Tree, &f.tree, f.optionalsNode()));
        QVERIFY(f.data().Optionals()->locate(TableField::Id, a->Id()));
        QCOMPARE(f.tree.currentItem(), f.optionalsNode());
        QCOMPARE(f.list.topLevelItemCount(), 1);
        QCOMPARE(a->Node()->parent(), f.projectNode());
    }
};

// QTEST_MAIN is used rather than the GUI-less variant because these tests build widgets and menus.
QTEST_MAIN(TstPackageNodes)
#include "tst_packagenodes.moc"
