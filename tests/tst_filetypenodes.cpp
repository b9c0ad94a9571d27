// File type nodes on real tree and list widgets: the file types heading with its file types,
// the verbs in a file type's list, adding and editing both through the dialogs, deletion,
// and the clipboard entry of a cut file type.
#include "gui/commonimages.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/commandnodes.h"
#include "tree/filetypenodes.h"
#include "tree/projecttree.h"
#include "treefixture.h"

#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Extends TreeFixture with recordings of what the file type and verb dialogs were shown, and with
// helpers that add table rows. Rows added after a rebuild need another view->rebuildTree() before
// their nodes exist.
struct Fixture : TreeFixture {
    // What the dialogs were opened with (unset: not opened).
    std::optional<TFileTypeProperties> typeShown;
    std::optional<TVerbProperties> verbShown;

    // The file type dialog answers OK with `answer`, or Cancel when there is none.
    void answerFileType(std::optional<TFileTypeProperties> answer) {
        // Records the values the dialog was opened with, before any change. On Cancel it still
        // writes into `v`, so if "changed on cancel" ever reaches a table, the caller stored
        // values despite a Cancel.
        editors.fileType = [this, answer](TFileTypeProperties& v) {
            typeShown = v;
            if (!answer)
                v.fileExt = "changed on cancel";
            else
                v = *answer;
            // The return value is the dialog's result: true for OK, false for Cancel.
            return answer.has_value();
        };
    }
    void answerVerb(std::optional<TVerbProperties> answer) {
        editors.verb = [this, answer](TVerbProperties& v) {
            // Records the verb values before any change and, like the file type dialog, writes
            // into `v` even on Cancel so that stored cancelled values would show up.
            verbShown = v;
            if (!answer)
                v.name = "changed on cancel";
            else
                v = *answer;
            return answer.has_value();
        };
    }

    // Adds a file type with no icon file (-1) and icon index 0, and returns the new row's id. It
    // does not rebuild the tree.
    int addType(int packageId, const QString& ext, const QString& name = "Doc") {
        return append(d.FileTypes(), {{TableField::PackageId, packageId},
                                      {TableField::FileExt, ext},
                                      {TableField::TypeName, name},
                                      {TableField::IconFileId, -1},
                                      {TableField::IconIndex, 0}});
    }
    // Adds a verb whose caption is the name plus " text", with no file (-1) and parameter "%1".
    // Returns the new row's id.
    int addVerb(int typeId, const QString& name, bool isDefault = false) {
        return append(d.FileTypeCommands(), {{TableField::FileTypeId, typeId},
                                             {TableField::Name, name},
                                             {TableField::Caption, name + " text"},
                                             {TableField::FileId, -1},
                                             {TableField::Param, "%1"},
                                             {TableField::IsDefault, isDefault}});
    }
    // A second package with the file types heading and one folder.
    void addPackage(int packageId) {
        // The Id is given explicitly, so other rows can refer to this package by the number the
        // caller passed in.
        append(d.Packages(), {{TableField::Id, packageId},
                              {TableField::ParentId, 0},
                              {TableField::Name, "Extra"},
                              {TableField::Files, true},
                              {TableField::Commands, true},
                              {TableField::FileTypes, true}});
        // The rebuild makes the new package's headings appear. File types added to it afterwards
        // need a further rebuild.
        view->rebuildTree();
    }

    // Each of these looks up the node or setup object by its id; the heading's id is its package
    // id, which defaults to package 1.
    QTreeWidgetItem* heading(int packageId = 1) { return treeNode<TsoFileTypes>(packageId); }
    TsoFileTypes* headingObject(int packageId = 1) { return treeObject<TsoFileTypes>(packageId); }
    TsoFileType* typeObject(int id) { return treeObject<TsoFileType>(id); }
    // "name|kind" of every list row.
    QStringList listTexts() const {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(0) + "|" + list.topLevelItem(i)->text(1);
        return texts;
    }
    // QVERIFY2 returns only from this helper, so a missing or disabled entry is recorded as a
    // failure with the entry name as its message, and the calling test carries on.
    void trigger(QTreeWidgetItem* item, const char* entry) {
        QVERIFY2(TreeFixture::trigger(item, entry), entry);
    }
};

// Builds an OK answer for the file type dialog. Only the four fields the tests compare are set;
// the rest keep TFileTypeProperties' defaults.
TFileTypeProperties typeValues(const QString& ext, const QString& name, int iconFile,
                               int iconIndex) {
    TFileTypeProperties v;
    v.fileExt = ext;
    v.typeName = name;
    v.iconFileId = iconFile;
    v.iconIndex = iconIndex;
    return v;
}

// Builds an OK answer for the verb dialog. packageId keeps TVerbProperties' default.
TVerbProperties verbValues(const QString& name, const QString& caption, int fileId,
                           const QString& param, bool isDefault) {
    TVerbProperties v;
    v.name = name;
    v.caption = caption;
    v.fileId = fileId;
    v.param = param;
    v.isDefault = isDefault;
    return v;
}

} // namespace

class TstFileTypeNodes : public QObject {
    Q_OBJECT

private slots:
    // The types are added in mixed package order (1, 2, 1), so the heading must filter by package
    // and still keep table order within it.
    void headingShowsTheFileTypesOfItsPackage() {
        Fixture f;
        f.addPackage(2);
        const int txt = f.addType(1, ".txt");
        const int other = f.addType(2, ".oth");
        const int abc = f.addType(1, ".abc");
        f.view->rebuildTree();

        QTreeWidgetItem* heading = f.heading();
        QVERIFY(heading);
        QCOMPARE(heading->text(0), QString("文件类型"));
        QCOMPARE(static_cast<TSoItem*>(heading)->imageIndex(), CommonImages::FileTypesHeading);
        QCOMPARE(static_cast<TSoItem*>(heading)->selectedIndex(), CommonImages::FileTypesHeading);
        // The heading offers only Delete, while each file type under it offers Cut and Delete.
        QCOMPARE(f.headingObject()->Options(), quint8(SoOption::Delete));
        // The package's own types in table order, each a file type node.
        QCOMPARE(f.childTexts(heading), (QStringList{".txt", ".abc"}));
        QCOMPARE(f.childTexts(f.heading(2)), QStringList{".oth"});
        const int ids[] = {txt, abc};
        for (int i = 0; i < 2; ++i) {
            auto* node = static_cast<TSoItem*>(heading->child(i));
            TSetupObject* type = TSetupObject::objectOf(node);
            QVERIFY(type->Is<TsoFileType>());
            QCOMPARE(type->Id(), ids[i]);
            QCOMPARE(type->Options(), quint8(SoOption::Cut | SoOption::Delete));
            QCOMPARE(node->imageIndex(), CommonImages::FileType);
            QCOMPARE(node->selectedIndex(), CommonImages::FileType);
            // A file type's clipboard entry carries the object type number 16 and its own id.
            QCOMPARE(type->GetClipboardEntry(), QStringLiteral("OBJECT_TYPE=16;ID=%1").arg(ids[i]));
        }
        // The package 2 type still gets its own node, under package 2's heading.
        QVERIFY(f.typeObject(other));
        // The heading's list: up-one-level row, then its types with their kind.
        f.select(heading);
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", ".txt|文件类型", ".abc|文件类型"}));
        // Menu entries read as "objectName=text". The heading has a single entry.
        QCOMPARE(f.menuEntries(heading), QStringList{"miAddFileType=增加文件类型"});
        // An object type that names the file type class.
        QCOMPARE(TSoClass::ofObjectType(SoType::FileType), &TsoFileType::StaticClass());
    }

    // The verb of the other type is added in between, so the list must pick only this type's verbs
    // and keep their table order.
    void fileTypeListShowsItsVerbs() {
        Fixture f;
        const int type = f.addType(1, ".txt");
        const int otherType = f.addType(1, ".abc");
        const int open = f.addVerb(type, "Open", true);
        f.addVerb(otherType, "Edit");
        const int print = f.addVerb(type, "Print");
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(type);
        // Verbs never become tree children; they appear only in the list shown when their type is
        // selected.
        QCOMPARE(node->childCount(), 0);
        f.select(node);
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "Open|文件操作", "Print|文件操作"}));
        QVERIFY(TProjectTree::IsUpOneLevel(f.list.topLevelItem(0)));
        for (int id : {open, print}) {
            auto* item = static_cast<TSoItem*>(f.listItem<TsoFileTypeCommand>(id));
            QVERIFY(item);
            TSetupObject* verb = TSetupObject::objectOf(item);
            QCOMPARE(verb->Node(), item); // owned by its list item
            // A verb can only be deleted: it offers no Cut, and its clipboard entry is empty.
            QCOMPARE(verb->Options(), quint8(SoOption::Delete));
            QCOMPARE(item->imageIndex(), CommonImages::FileTypeVerb);
            QVERIFY(verb->GetClipboardEntry().isEmpty());
        }
        // A file type's menu adds verbs and opens its properties. A verb's menu only opens
        // properties.
        QCOMPARE(f.menuEntries(node),
                 (QStringList{"miAddCommand=增加操作", "miProperty=属性(&P)"}));
        QCOMPARE(f.menuEntries(f.listItem<TsoFileTypeCommand>(open)),
                 QStringList{"miProperty=属性(&P)"});
    }

    // The add entry is always triggered on package 2's heading. Only the selection and the answer
    // vary.
    void addFileType_data() {
        QTest::addColumn<bool>("headingSelected");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("heading selected, OK") << true << true;
        QTest::newRow("heading selected, cancelled") << true << false;
        QTest::newRow("other node selected, OK") << false << true;
    }
    void addFileType() {
        QFETCH(bool, headingSelected);
        QFETCH(bool, confirm);
        Fixture f;
        f.addPackage(2);
        // This file's id is what the OK answer passes as the icon file.
        const int file = f.append(
            f.d.Files(), {{TableField::FolderId, 1002}, {TableField::FileName, "C:\\a.exe"}});
        f.addType(2, ".old");
        f.view->rebuildTree();
        QTreeWidgetItem* heading = f.heading(2);
        f.select(headingSelected ? heading : f.tree.topLevelItem(0));
        const QStringList before = f.listTexts();
        // After the clear, an empty list means the list was not filled again, and a full list
        // means it was refilled from the tables.
        f.list.clear(); // shows whether the list is filled again
        f.answerFileType(confirm ? std::optional(typeValues(".doc", "Document", file, 2))
                                 : std::nullopt);
        f.trigger(heading, "miAddFileType");

        // A new type starts with ".", no name and no icon; the picker offers the package's
        // executables, libraries and icon files.
        QVERIFY(f.typeShown);
        // A new type starts with "." as its extension and icon index -1, not the 0 that addType
        // stores. The package id comes from the heading the entry was triggered on.
        QCOMPARE(f.typeShown->fileExt, QString("."));
        QCOMPARE(f.typeShown->typeName, QString());
        QCOMPARE(f.typeShown->packageId, 2);
        QCOMPARE(f.typeShown->iconFilter, QString(".exe;.dll;.ico"));
        QCOMPARE(f.typeShown->iconFileId, -1);
        QCOMPARE(f.typeShown->iconIndex, -1);
        // On Cancel no row is added, so the "changed on cancel" write never reaches the table.
        QCOMPARE(f.rows(f.d.FileTypes()), confirm ? 2 : 1);
        QCOMPARE(f.childTexts(heading),
                 confirm ? QStringList({".old", ".doc"}) : QStringList{".old"});
        if (confirm) {
            TSetupObject* type = TSetupObject::objectOf(heading->child(1));
            QVERIFY(type->Is<TsoFileType>());
            TMemTable* t = f.d.FileTypes();
            // The reads below take the row that exists() found.
            QVERIFY(f.exists(t, type->Id()));
            QCOMPARE(t->asInteger(TableField::PackageId), 2);
            QCOMPARE(t->asString(TableField::FileExt), QString(".doc"));
            QCOMPARE(t->asString(TableField::TypeName), QString("Document"));
            QCOMPARE(t->asInteger(TableField::IconFileId), file);
            QCOMPARE(t->asInteger(TableField::IconIndex), 2);
            QCOMPARE(type->Options(), quint8(SoOption::Cut | SoOption::Delete));
        }
        if (!headingSelected) {
            QCOMPARE(f.list.topLevelItemCount(), 0); // another node's list is left alone
            return;
        }
        // With the heading selected, the refilled list gives back the earlier rows, plus the new
        // type at the end on OK.
        QStringList expected = before;
        if (confirm)
            expected << ".doc|文件类型";
        QCOMPARE(f.listTexts(), expected);
    }

    // Properties are opened either from the type's tree node or from its row in the heading's
    // list.
    void editFileType_data() {
        QTest::addColumn<bool>("typeSelected");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("from the heading's list, OK") << false << true;
        QTest::newRow("type selected, OK") << true << true;
        QTest::newRow("cancelled") << false << false;
    }
    void editFileType() {
        QFETCH(bool, typeSelected);
        QFETCH(bool, confirm);
        Fixture f;
        f.addPackage(2);
        // Explicit icon values (77, 3) show that the dialog is filled from the stored row, not
        // from defaults.
        const int id = f.append(f.d.FileTypes(), {{TableField::PackageId, 2},
                                                  {TableField::FileExt, ".txt"},
                                                  {TableField::TypeName, "Text"},
                                                  {TableField::IconFileId, 77},
                                                  {TableField::IconIndex, 3}});
        f.addVerb(id, "Open");
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(id);
        f.select(typeSelected ? node : f.heading(2));
        f.answerFileType(confirm ? std::optional(typeValues(".text", "Plain text", 78, 0))
                                 : std::nullopt);
        f.trigger(typeSelected ? node : f.listItem<TsoFileType>(id), "miProperty");

        QVERIFY(f.typeShown);
        QCOMPARE(f.typeShown->fileExt, QString(".txt"));
        QCOMPARE(f.typeShown->typeName, QString("Text"));
        QCOMPARE(f.typeShown->packageId, 2);
        QCOMPARE(f.typeShown->iconFileId, 77);
        QCOMPARE(f.typeShown->iconIndex, 3);
        // On Cancel the old extension stays, and the dialog's write to its own copy is discarded.
        const QString ext = confirm ? ".text" : ".txt";
        TMemTable* t = f.d.FileTypes();
        QVERIFY(f.exists(t, id));
        QCOMPARE(t->asString(TableField::FileExt), ext);
        QCOMPARE(t->asString(TableField::TypeName), confirm ? QString("Plain text") : "Text");
        QCOMPARE(t->asInteger(TableField::IconFileId), confirm ? 78 : 77);
        QCOMPARE(t->asInteger(TableField::IconIndex), confirm ? 0 : 3);
        // The tree node's text follows the stored extension in both cases.
        QCOMPARE(node->text(0), ext);
        // The list shown beside the tree follows.
        if (typeSelected)
            QCOMPARE(f.listTexts(), (QStringList{"上一层|", "Open|文件操作"}));
        else
            QCOMPARE(f.listTexts(), (QStringList{"上一层|", ext + "|文件类型"}));
    }

    // Rows are deleted from the tables while their nodes and list item stay. Every later entry
    // must then find no row, open no dialog and add nothing.
    void missingRowsOpenNoDialog() {
        Fixture f;
        const int id = f.addType(1, ".txt");
        const int verb = f.addVerb(id, "Open");
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(id);
        f.select(node);
        QTreeWidgetItem* verbItem = f.listItem<TsoFileTypeCommand>(verb);
        f.answerFileType(typeValues(".x", "X", 1, 1));
        f.answerVerb(verbValues("Run", "Run", 1, "", true));
        QVERIFY(f.exists(f.d.FileTypeCommands(), verb));
        // deleteRow removes the row that exists() just located.
        f.d.FileTypeCommands()->deleteRow();
        TSetupObject::objectOf(verbItem)->OpenProperties();
        QVERIFY(f.exists(f.d.FileTypes(), id));
        f.d.FileTypes()->deleteRow();
        f.trigger(node, "miProperty");
        f.trigger(node, "miAddCommand");
        QVERIFY(!f.typeShown);
        QVERIFY(!f.verbShown);
        QCOMPARE(f.rows(f.d.FileTypes()), 0);
        QCOMPARE(f.rows(f.d.FileTypeCommands()), 0);
        // The node and the list item keep their old texts: nothing refreshes them from the missing
        // rows.
        QCOMPARE(node->text(0), QString(".txt"));
        QCOMPARE(verbItem->text(0), QString("Open"));
    }

    void addCommand_data() {
        QTest::addColumn<bool>("typeSelected");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("type selected, OK") << true << true;
        QTest::newRow("type selected, cancelled") << true << false;
        QTest::newRow("from the heading's list, OK") << false << true;
    }
    // The add entry is triggered either on the type's tree node or on its row in package 2's
    // heading list.
    void addCommand() {
        QFETCH(bool, typeSelected);
        QFETCH(bool, confirm);
        Fixture f;
        f.addPackage(2);
        const int type = f.addType(2, ".txt");
        const int first = f.addVerb(type, "Edit", true);
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(type);
        f.select(typeSelected ? node : f.heading(2));
        const QStringList before = f.listTexts();
        // A second default verb is accepted as it is.
        f.answerVerb(confirm ? std::optional(verbValues("Print", "打印", 55, "/p \"%1\"", true))
                             : std::nullopt);
        f.trigger(typeSelected ? node : f.listItem<TsoFileType>(type), "miAddCommand");

        QVERIFY(f.verbShown);
        // A new verb starts as "Open"/"打开" with no file and "%1" as its parameter. It is not the
        // default, although the type already has a default verb.
        QCOMPARE(f.verbShown->name, QString("Open"));
        QCOMPARE(f.verbShown->caption, QString("打开"));
        QCOMPARE(f.verbShown->packageId, 2);
        QCOMPARE(f.verbShown->fileId, -1);
        QCOMPARE(f.verbShown->param, QString("%1"));
        QVERIFY(!f.verbShown->isDefault);
        TMemTable* v = f.d.FileTypeCommands();
        QCOMPARE(f.rows(v), confirm ? 2 : 1);
        QStringList expected = before;
        if (confirm) {
            QVERIFY(v->locate(TableField::Name, "Print"));
            QCOMPARE(v->asInteger(TableField::FileTypeId), type);
            QCOMPARE(v->asString(TableField::Caption), QString("打印"));
            QCOMPARE(v->asInteger(TableField::FileId), 55);
            QCOMPARE(v->asString(TableField::Param), QString("/p \"%1\""));
            QVERIFY(v->asBoolean(TableField::IsDefault));
            // The lookup package id is filled from the type's package 2, not from the dialog
            // answer.
            QCOMPARE(v->asInteger(TableField::LookupPackageId), 2);
            // The first verb is still the default: adding a second default verb does not clear it.
            QVERIFY(f.exists(v, first));
            QVERIFY(v->asBoolean(TableField::IsDefault));
            // Only a selected type's list shows verbs. The heading's list shows types and stays as
            // it was.
            if (typeSelected)
                expected << "Print|文件操作";
        }
        QCOMPARE(f.listTexts(), expected);
    }

    void editVerb_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("cancelled") << false;
    }
    void editVerb() {
        QFETCH(bool, confirm);
        Fixture f;
        f.addPackage(2);
        const int type = f.addType(2, ".txt");
        // Explicit values (file 41, default true) show that the dialog is filled from the stored
        // row.
        const int verb = f.append(f.d.FileTypeCommands(), {{TableField::FileTypeId, type},
                                                           {TableField::Name, "Open"},
                                                           {TableField::Caption, "打开"},
                                                           {TableField::FileId, 41},
                                                           {TableField::Param, "%1"},
                                                           {TableField::IsDefault, true}});
        f.view->rebuildTree();
        f.select(f.treeNode<TsoFileType>(type));
        f.answerVerb(confirm ? std::optional(verbValues("Edit", "编辑", 42, "-e %1", false))
                             : std::nullopt);
        // A double click on a list-only verb opens its properties.
        f.view->ListDoubleClicked(f.listItem<TsoFileTypeCommand>(verb));

        QVERIFY(f.verbShown);
        QCOMPARE(f.verbShown->name, QString("Open"));
        QCOMPARE(f.verbShown->caption, QString("打开"));
        QCOMPARE(f.verbShown->packageId, 2);
        QCOMPARE(f.verbShown->fileId, 41);
        QCOMPARE(f.verbShown->param, QString("%1"));
        QVERIFY(f.verbShown->isDefault);
        TMemTable* v = f.d.FileTypeCommands();
        QVERIFY(f.exists(v, verb));
        QCOMPARE(v->asString(TableField::Name), confirm ? QString("Edit") : "Open");
        QCOMPARE(v->asString(TableField::Caption), confirm ? QString("编辑") : "打开");
        QCOMPARE(v->asInteger(TableField::FileId), confirm ? 42 : 41);
        QCOMPARE(v->asString(TableField::Param), confirm ? QString("-e %1") : "%1");
        // The OK answer clears IsDefault, so the stored flag is true only after Cancel.
        QCOMPARE(v->asBoolean(TableField::IsDefault), !confirm);
        QCOMPARE(f.listTexts(),
                 (QStringList{"上一层|", (confirm ? "Edit" : "Open") + QString("|文件操作")}));
    }

    // The answer is set so that a dialog call would be recorded. The double click only moves the
    // tree selection to the type's node.
    void doubleClickOnATypeInTheHeadingsListSelectsIt() {
        Fixture f;
        const int type = f.addType(1, ".txt");
        f.view->rebuildTree();
        f.answerFileType(typeValues(".x", "X", 1, 1));
        f.select(f.heading());
        f.view->ListDoubleClicked(f.listItem<TsoFileType>(type));
        QCOMPARE(f.tree.currentItem(), f.treeNode<TsoFileType>(type));
        QVERIFY(!f.typeShown);
    }

    void deleteFileType_data() {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("from the tree") << false;
        QTest::newRow("from the heading's list") << true;
    }
    void deleteFileType() {
        QFETCH(bool, fromList);
        Fixture f;
        const int doomed = f.addType(1, ".txt");
        const int kept = f.addType(1, ".abc");
        const int verbs[] = {f.addVerb(doomed, "Open"), f.addVerb(doomed, "Print")};
        const int keptVerb = f.addVerb(kept, "Open");
        // Both types get a row in Optionals under the object type number their clipboard entry
        // carries. Deletion must remove only the doomed type's row.
        f.append(f.d.Optionals(), {{TableField::Id, doomed}, {TableField::ObjectType, 16}});
        f.append(f.d.Optionals(), {{TableField::Id, kept}, {TableField::ObjectType, 16}});
        f.view->rebuildTree();
        if (fromList) {
            f.select(f.heading());
            // Delete on the list side acts on the list items that are selected.
            f.listItem<TsoFileType>(doomed)->setSelected(true);
            f.view->Delete(TProjectTree::Side::List);
            QCOMPARE(f.listTexts(), (QStringList{"上一层|", ".abc|文件类型"}));
        } else {
            f.select(f.treeNode<TsoFileType>(doomed));
            f.view->Delete(TProjectTree::Side::Tree);
        }
        QVERIFY(!f.exists(f.d.FileTypes(), doomed));
        for (int verb : verbs)
            QVERIFY(!f.exists(f.d.FileTypeCommands(), verb));
        QVERIFY(!f.exists(f.d.Optionals(), doomed));
        QVERIFY(f.exists(f.d.FileTypes(), kept));
        QVERIFY(f.exists(f.d.FileTypeCommands(), keptVerb));
        QVERIFY(f.exists(f.d.Optionals(), kept));
        QCOMPARE(f.childTexts(f.heading()), QStringList{".abc"});
        // The deletion cascades to verbs and Optionals rows without reporting any error.
        QVERIFY(f.errors.isEmpty());
    }

    void deleteVerbsFromTheList() {
        Fixture f;
        const int type = f.addType(1, ".txt");
        const int open = f.addVerb(type, "Open");
        const int print = f.addVerb(type, "Print");
        const int edit = f.addVerb(type, "Edit");
        f.view->rebuildTree();
        f.select(f.treeNode<TsoFileType>(type));
        // Selecting the up-one-level row as well checks that Delete skips it.
        f.list.topLevelItem(0)->setSelected(true); // the up-one-level row is never deleted
        f.listItem<TsoFileTypeCommand>(open)->setSelected(true);
        f.listItem<TsoFileTypeCommand>(edit)->setSelected(true);
        f.view->Delete(TProjectTree::Side::List);
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "Print|文件操作"}));
        QVERIFY(!f.exists(f.d.FileTypeCommands(), open));
        QVERIFY(!f.exists(f.d.FileTypeCommands(), edit));
        QVERIFY(f.exists(f.d.FileTypeCommands(), print));
        // Deleting verbs from the list leaves their file type row and tree node in place.
        QVERIFY(f.exists(f.d.FileTypes(), type));
        QVERIFY(f.treeNode<TsoFileType>(type));
    }

    void deleteHeadingEmptiesIt_data() {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("from the tree") << false;
        QTest::newRow("from the package's list") << true;
    }
    void deleteHeadingEmptiesIt() {
        QFETCH(bool, fromList);
        Fixture f;
        f.addPackage(2);
        const int a = f.addType(1, ".txt");
        const int b = f.addType(1, ".abc");
        const int verb = f.addVerb(b, "Open");
        const int other = f.addType(2, ".oth");
        const int otherVerb = f.addVerb(other, "Open");
        f.append(f.d.Optionals(), {{TableField::Id, a}, {TableField::ObjectType, 16}});
        f.view->rebuildTree();
        if (fromList) {
            // Selecting the package node makes its list show the file types heading as an item.
            f.select(f.heading()->parent());
            f.listItem<TsoFileTypes>(1)->setSelected(true);
            f.view->Delete(TProjectTree::Side::List);
        } else {
            f.select(f.heading());
            f.view->Delete(TProjectTree::Side::Tree);
        }
        // Deleting the heading removes every type of package 1, their verbs and their Optionals
        // rows. Package 2's type and verb are left alone.
        for (int id : {a, b})
            QVERIFY(!f.exists(f.d.FileTypes(), id));
        QVERIFY(!f.exists(f.d.FileTypeCommands(), verb));
        QVERIFY(!f.exists(f.d.Optionals(), a));
        QVERIFY(f.exists(f.d.FileTypes(), other));
        QVERIFY(f.exists(f.d.FileTypeCommands(), otherVerb));
        // The heading and the package's flag stay; the heading is empty.
        QVERIFY(f.heading());
        QCOMPARE(f.heading()->childCount(), 0);
        QCOMPARE(f.childTexts(f.heading(2)), QStringList{".oth"});
        QVERIFY(f.exists(f.d.Packages(), 1));
        // The reads take the package row that exists() found.
        QVERIFY(f.d.Packages()->asBoolean(TableField::FileTypes));
        if (fromList)
            QVERIFY(f.listItem<TsoFileTypes>(1));
    }

    void cutFileTypeIsAcceptedByNoNode() {
        Fixture f;
        const int type = f.addType(1, ".txt");
        const int target = f.addType(1, ".abc");
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(type);
        f.select(node);
        f.view->Copy(TProjectTree::Side::Tree); // a file type cannot be copied
        QVERIFY(f.d.ClipboardEntries().isEmpty());
        f.view->Cut(TProjectTree::Side::Tree);
        // Cut records the type's own clipboard entry, prefixed with the operation type.
        QCOMPARE(f.d.ClipboardEntries(),
                 QStringList{QStringLiteral("OPER_TYPE=0;OBJECT_TYPE=16;ID=%1").arg(type)});
        QTreeWidgetItem* package = f.heading()->parent();
        // The first child of package 1's commands node.
        QTreeWidgetItem* stage = f.treeNode<TsoCommands>(1)->child(0);
        // No node accepts the cut file type: not its own heading, not another type, the package, a
        // command stage, or the package's first child and grandchild.
        for (QTreeWidgetItem* n : {f.heading(), f.treeNode<TsoFileType>(target), package, stage,
                                   package->child(0), package->child(0)->child(0)})
            QVERIFY2(!TSetupObject::objectOf(n)->CanPaste(), qPrintable(n->text(0)));
        // Dragging it onto its own heading or another package's heading drops nothing.
        QVERIFY(!f.view->CanDrop(TProjectTree::Side::Tree, &f.tree, f.heading()));
        QVERIFY(
            !f.view->CanDrop(TProjectTree::Side::Tree, &f.tree, f.treeNode<TsoFileType>(target)));
        // Nothing moved: the type is still under package 1's heading, and its PackageId is
        // unchanged.
        QCOMPARE(f.childTexts(f.heading()), (QStringList{".txt", ".abc"}));
        QVERIFY(f.exists(f.d.FileTypes(), type));
        QCOMPARE(f.d.FileTypes()->asInteger(TableField::PackageId), 1);
    }

    // Every entry opens its dialog (the file type and verb dialogs exist: no entry is disabled
    // for want of one).
    void menuEntriesOpenTheirDialogs_data() {
        // Selects which element's menu is built: "heading", "type" or "verb".
        QTest::addColumn<QString>("element"); // heading, type, verb
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("heading, add file type") << "heading"
                                                << "miAddFileType"
                                                << "fileType:";
        QTest::newRow("file type, add verb") << "type"
                                             << "miAddCommand"
                                             << "verb:";
        QTest::newRow("file type, properties") << "type"
                                               << "miProperty"
                                               << "fileType:";
        QTest::newRow("verb, properties") << "verb"
                                          << "miProperty"
                                          << "verb:";
    }
    void menuEntriesOpenTheirDialogs() {
        QFETCH(QString, element);
        QFETCH(QString, entry);
        QFETCH(QString, dialog);
        Fixture f;
        const int type = f.addType(1, ".txt");
        const int verb = f.addVerb(type, "Open");
        f.view->rebuildTree();
        f.select(f.treeNode<TsoFileType>(type));
        QTreeWidgetItem* item = element == "heading" ? f.heading()
                                : element == "type"  ? f.treeNode<TsoFileType>(type)
                                                     : f.listItem<TsoFileTypeCommand>(verb);
        QMenu menu;
        // The menu is built straight from the setup object into a fresh QMenu. findChild matches
        // the action's objectName against the entry name.
        TSetupObject::objectOf(item)->BuildMenu(&menu);
        QAction* action = menu.findChild<QAction*>(entry);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        // editors.calls holds one "kind:" record per dialog opened, so exactly one call of the
        // expected kind must appear.
        QCOMPARE(f.editors.calls, QStringList{dialog});
    }

    // No answers are set, so the fixture's dialog callbacks are left as they are. Every entry and
    // double click must then leave the tables, the list and the error log unchanged.
    void withoutDialogsNothingChanges() {
        Fixture f;
        const int type = f.addType(1, ".txt");
        const int verb = f.addVerb(type, "Open");
        f.view->rebuildTree();
        QTreeWidgetItem* node = f.treeNode<TsoFileType>(type);
        f.select(f.heading());
        f.trigger(f.heading(), "miAddFileType");
        // Called directly, AddFileType returns 0 and adds no row.
        QCOMPARE(f.headingObject()->AddFileType(), 0);
        f.trigger(node, "miProperty");
        f.select(node);
        // AddCommand likewise returns 0 without adding a verb.
        QCOMPARE(f.typeObject(type)->AddCommand(), 0);
        f.view->ListDoubleClicked(f.listItem<TsoFileTypeCommand>(verb));
        QCOMPARE(f.rows(f.d.FileTypes()), 1);
        QCOMPARE(f.rows(f.d.FileTypeCommands()), 1);
        QVERIFY(f.exists(f.d.FileTypes(), type));
        QCOMPARE(f.d.FileTypes()->asString(TableField::FileExt), QString(".txt"));
        QCOMPARE(f.listTexts(), (QStringList{"上一层|", "Open|文件操作"}));
        QVERIFY(f.errors.isEmpty());
    }
};

// QTEST_MAIN creates a QApplication, which the real tree and list widgets require.
QTEST_MAIN(TstFileTypeNodes)
#include "tst_filetypenodes.moc"
