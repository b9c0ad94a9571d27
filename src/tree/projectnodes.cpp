/*
 * Builds and edits the package part of the project tree. TsoProject is the first root: its caption
 * and properties read and write the document's product parameters, and attaching it creates one
 * TsoPackage node per top-level package. Attaching a TsoPackage adds heading nodes for the flags
 * its row has and then its sub-packages, so attaching a package rebuilds its whole subtree. Each
 * add, rename, move or delete goes through TPackageRules first and is then mirrored into the tree
 * and list views, which are reached through TProjectTree::of.
 */
#include "projectnodes.h"

#include "base/errors.h"
#include "clipboardentry.h"
#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "packagecontents.h"
#include "project/memtable.h"
#include "project/packagerules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Reads the localized template and puts the package name in place of its <PACKAGE> placeholder; a
// template without the placeholder comes back unchanged.
QString packageDialogCaption(const TSetupData& data, const QString& name) {
    QString caption =
        data.GetText(QStringLiteral("PropertyOfPackage"), QStringLiteral("<PACKAGE> 属性"));
    caption.replace(QStringLiteral("<PACKAGE>"), name);
    return caption;
}

// Only TSoItem elements carry the image pair; any other element type is left as it is.
void setImages(QTreeWidgetItem* node, int image, int selected) {
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(image, selected);
}

// Adds a package node with the row's name under `parent` and builds its subtree.
TsoPackage* addPackageNode(TSetupData& data, QTreeWidgetItem* parent, int id, const QString& text) {
    // The element gets its text, and the package its id, before Attach runs, because
    // TsoPackage::Attach reads Id() to find the flags and sub-packages.
    auto* item = new TSoItem(parent);
    item->setText(0, text);
    auto* package = new TsoPackage(data);
    package->SetId(id);
    package->Attach(item);
    return package;
}

} // namespace

// --- TsoProject --------------------------------------------------------------------------------

TsoProject::TsoProject(TSetupData& data, const QString& text) : TSetupObject(data, text) {
    // The project root can be renamed and has a properties dialog, but it has no Cut, Copy, Delete
    // or Paste option, so those commands stay disabled on it in the tree.
    SetOptions(SoOption::Rename | SoOption::Dialog);
}

QString TsoProject::GetCaption() {
    // The caption is the stored product name, not the element's text, so renaming the project
    // renames the product.
    return SetupData().ProductName();
}

void TsoProject::SetCaption(const QString& caption) {
    TSetupObject::SetCaption(caption);
    // The base setter runs first; the product name stored afterwards is what GetCaption reads
    // back.
    SetupData().SetProductName(caption);
}

void TsoProject::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // A list element of the project gets no children; only the main tree node builds the packages.
    if (!node || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    TPackageRules rules(data);
    // Top-level packages are those under parent id 0; id 1, the default package, shows a localized
    // name instead of its row's name.
    const QList<int> ids = rules.subPackages(0);
    for (int id : ids) {
        auto* item = new TSoItem(node);
        item->setText(0, id == 1
                             ? GetText(QStringLiteral("DefaultPackage"), QStringLiteral("默认包"))
                             : rules.packageName(id));
    }
    // The i-th child is taken as the element of the i-th id, which holds when the node had no
    // children before this call; the childCount bound keeps the index inside the node.
    for (int i = 0; i < ids.size() && i < node->childCount(); ++i) {
        auto* package = new TsoPackage(data);
        package->SetId(ids[i]);
        package->Attach(node->child(i));
    }
    node->setExpanded(true);
}

// Copies every parameter into the dialog's value set and writes all of them back only when the
// editor returns true; a cancelled dialog changes nothing.
void TsoProject::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    QString caption =
        GetText(QStringLiteral("PropertyOfProject"), QStringLiteral("<PROJECT> 属性"));
    caption.replace(QStringLiteral("<PROJECT>"), GetCaption());

    TProjectProperties v;
    v.companyName = data.CompanyName();
    v.productName = data.ProductName();
    v.version = data.Version();
    v.publisher = data.Publisher();
    v.helpLink = data.HelpLink();
    v.contact = data.Contact();
    v.support = data.Support();
    v.readme = data.Readme();
    v.update = data.Update();
    v.comments = data.Comments();
    v.uninstall = data.Uninstall();
    // IsPatch is read only when the parameters contain it; otherwise the dialog starts from the
    // value set's own default, which SetIsPatch still writes on OK.
    if (data.Params().contains(QStringLiteral("IsPatch")))
        v.isPatch = data.IsPatch();
    v.installPath = data.InstallPath();
    v.iconTarget = data.IconTarget();
    v.iconIndex = data.IconIndex();
    v.projectId = data.ProjectId();

    if (!NodeSupport::editors(*this).editProject(NodeSupport::dialogParent(*this), data, caption,
                                                 v))
        return;
    data.SetCompanyName(v.companyName);
    data.SetProductName(v.productName);
    data.SetVersion(v.version);
    data.SetPublisher(v.publisher);
    data.SetHelpLink(v.helpLink);
    data.SetContact(v.contact);
    data.SetSupport(v.support);
    data.SetReadme(v.readme);
    data.SetUpdate(v.update);
    data.SetComments(v.comments);
    data.SetUninstall(v.uninstall);
    data.SetIsPatch(v.isPatch);
    data.SetInstallPath(v.installPath);
    data.SetIconTarget(v.iconTarget);
    data.SetIconIndex(v.iconIndex);
    data.SetProjectId(v.projectId);
}

// Booleans are written as True or False and the lines are joined with CR LF, so with company name
// X the text starts with CompanyName=X, CR LF, ProductName=.
QString TsoProject::GetClipboardEntry() {
    TSetupData& d = SetupData();
    const auto boolText = [](bool b) {
        return b ? QStringLiteral("True") : QStringLiteral("False");
    };
    const QStringList lines{
        QStringLiteral("CompanyName=") + d.CompanyName(),
        QStringLiteral("ProductName=") + d.ProductName(),
        QStringLiteral("Version=") + d.Version(),
        QStringLiteral("Publisher=") + d.Publisher(),
        QStringLiteral("HelpLink=") + d.HelpLink(),
        QStringLiteral("Contact=") + d.Contact(),
        QStringLiteral("Support=") + d.Support(),
        QStringLiteral("Readme=") + d.Readme(),
        QStringLiteral("UpdateString=") + d.Update(),
        QStringLiteral("Comments=") + d.Comments(),
        QStringLiteral("Uninstall=") + boolText(d.Uninstall()),
        QStringLiteral("IsPatch=") + boolText(d.IsPatch()),
        QStringLiteral("InstallPath=") + d.InstallPath(),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void TsoProject::Initialize(const QString& text) {
    TSetupObject::Initialize(text);
}

void TsoProject::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    // The Add submenu is placed relative to the menu's first action after the base entries;
    // value(0) yields null when the menu is still empty.
    QMenu* add = AddSubmenu(menu, QStringLiteral("miAdd"),
                            GetText(QStringLiteral("Add"), QStringLiteral("添加")), -1,
                            menu->actions().value(0));
    AddMenuEntry(
        add, QStringLiteral("miAddPackage"),
        GetText(QStringLiteral("Package"), QStringLiteral("可选包(&C)")), [this] { AddPackage(); },
        CommonImages::Folder);

    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}

void TsoProject::AddPackage() {
    TSetupData& data = SetupData();
    // Parent id 0 makes a top-level package, and passing this node spares NewPackage its search
    // for the parent element.
    TsoPackage::NewPackage(data, 0, Node());
    // The list shows this node's children, so it is refilled when the project is the selected
    // node.
    RefreshListIfSelected();
}

// --- TsoPackage --------------------------------------------------------------------------------

TsoPackage::TsoPackage(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoPackage::HeadingFlag(int tag) {
    return TPackageRules::headingFlag(tag);
}

QString TsoPackage::GetCaption() {
    // The caption always comes from the package row, so a new name shows only after renamePackage
    // has stored it.
    return TPackageRules(SetupData()).packageName(Id());
}

void TsoPackage::SetCaption(const QString& caption) {
    TSetupObject::SetCaption(caption);
    TPackageRules(SetupData()).renamePackage(Id(), caption);
}

int TsoPackage::CaptionLimit() {
    // The rename editor's limit is the width of the Packages name field, counted in bytes rather
    // than characters.
    return TByteLimitValidator::fieldLimit(SetupData().Packages(), TableField::Name);
}

void TsoPackage::SetId(qint32 id) {
    TSetupObject::SetId(id);
    // Package 1, the default package, may only receive pastes; every other package can also be
    // cut, deleted, renamed and opened. The options follow the id, so SetId must run before menus
    // or drops consult them.
    SetOptions(id == 1 ? SoOption::Paste
                       : SoOption::Cut | SoOption::Delete | SoOption::Rename | SoOption::Paste |
                             SoOption::Dialog);
}

void TsoPackage::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // As for the project, a list element gets no subtree.
    if (!node || NodeIsListItem())
        return;
    setImages(node, CommonImages::Folder, CommonImages::FolderSelected);

    TSetupData& data = SetupData();
    TPackageRules rules(data);
    // Indexed by tag with index 0 unused, since hFiles is 1; all flags are read before any node is
    // added.
    bool flags[hMTS + 1] = {};
    for (int tag = hFiles; tag <= hMTS; ++tag)
        flags[tag] = rules.hasHeadingFlag(Id(), tag);
    // A flag whose heading class is null adds no node, so the row's flags and the tree's headings
    // can differ.
    for (int tag = hFiles; tag <= hMTS; ++tag)
        if (flags[tag])
            if (const TSoClass* cls = HeadingClass(tag))
                addHeadingNode(*cls);

    // Only the default package opens expanded.
    if (Id() == 1)
        node->setExpanded(true);

    // Sub-packages, after the headings, in table order.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        // Sub-package elements already present are removed, walking backwards so deletion does not
        // shift the indices still to visit, so that attaching again does not duplicate them; the
        // heading nodes added above stay.
        TSetupObject* child = objectOf(node->child(i));
        if (child && child->Is<TsoPackage>())
            delete node->child(i);
    }
    // Each sub-package is rebuilt through addPackageNode, whose Attach recurses into that
    // package's own headings and sub-packages.
    for (int id : rules.subPackages(Id()))
        addPackageNode(data, node, id, rules.packageName(id));
}

void TsoPackage::addHeadingNode(const TSoClass& cls) {
    // Nothing happens for a class without a factory or before the package has an element.
    if (!cls.create || !Node())
        return;
    TSetupObject* heading = cls.create(SetupData());
    // The heading object carries the package's id, not an id of its own, and its caption is read
    // only after that id is set.
    heading->SetId(Id());
    auto* item = new TSoItem(Node());
    item->setText(0, heading->GetCaption());
    heading->Attach(item);
}

bool TsoPackage::HasHeading(int tag) const {
    if (!Node())
        return false;
    // Only direct children whose object is a TSoGroup are checked; a sub-package never matches.
    for (int i = 0; i < Node()->childCount(); ++i) {
        auto* group = dynamic_cast<TSoGroup*>(objectOf(Node()->child(i)));
        if (group && group->HeadingKind() == tag)
            return true;
    }
    return false;
}

void TsoPackage::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);

    QMenu* add = AddSubmenu(menu, QStringLiteral("miAdd"),
                            GetText(QStringLiteral("Add"), QStringLiteral("添加")));
    menu->addSeparator();

    AddMenuEntry(
        add, QStringLiteral("miAddPackage"),
        GetText(QStringLiteral("Package"), QStringLiteral("可选包(&C)")),
        [this] { AddSubPackage(); }, CommonImages::Folder);

    // One entry per heading tag, in the order of the Heading enum.
    struct Entry {
        const char* key;
        const char* def;
        int image;
    };
    static const Entry entries[] = {
        {"File", "文件(&F)", CommonImages::FilesHeading},
        {"Registry", "注册表(&R)", CommonImages::RegistryHeading},
        {"Commands", "操作(&C)", CommonImages::CommandsHeading},
        {"FileType", "文件类型(&T)", CommonImages::FileTypesHeading},
        {"ODBC", "ODBC(&O)", CommonImages::ODBCHeading},
        {"Runtimes", "运行库(&U)", CommonImages::RunTimesHeading},
        {"MSSQLDB", "MSSQL数据库(&D)", CommonImages::MSDatabasesHeading},
        {"MTSGROUP", "COM+组件(&M)", CommonImages::MTSHeading},
    };
    for (int tag = hFiles; tag <= hMTS; ++tag) {
        // Tags start at 1, so hFiles uses entries[0]; a tag added to the enum needs a row in this
        // table too.
        const Entry& e = entries[tag - 1];
        QAction* action = AddMenuEntry(
            add, QStringLiteral("miAdd") + HeadingFlag(tag),
            GetText(QString::fromLatin1(e.key), QString::fromUtf8(e.def)),
            [this, tag] { AddHeading(tag); }, e.image);
        action->setData(tag);
        // Disabled when the heading's class is missing or the package already shows that heading,
        // the same tests AddHeading repeats.
        action->setEnabled(HeadingClass(tag) && !HasHeading(tag));
    }

    // Enabled only with the Rename option, which every package but id 1 has.
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); })
        ->setEnabled(HasOption(SoOption::Rename));
}

bool TsoPackage::AddHeading(int tag) {
    const QString flag = HeadingFlag(tag);
    const TSoClass* cls = HeadingClass(tag);
    // Checked before any write: an empty flag, a missing class or a heading already present
    // returns false with the table untouched.
    if (flag.isEmpty() || !cls || HasHeading(tag))
        return false;
    // The table is changed first; when TPackageRules refuses, no node is added.
    if (!TPackageRules(SetupData()).addHeading(Id(), tag))
        return false;

    addHeadingNode(*cls);
    Node()->setExpanded(true);
    RefreshListIfSelected();
    return true;
}

void TsoPackage::AddSubPackage() {
    NewPackage(SetupData(), Id(), Node());
    RefreshListIfSelected();
}

int TsoPackage::NewPackage(TSetupData& data, int parentId, QTreeWidgetItem* parentNode) {
    // The tree may be absent; then the dialog has no parent window and the editors fall back to
    // NodeEditors::none().
    TProjectTree* tree = TProjectTree::of(data);
    QWidget* parent = tree && tree->TreeView() ? tree->TreeView()->window() : nullptr;
    TPackageRules rules(data);
    NodeEditors& editors = tree ? tree->Editors() : NodeEditors::none();
    // addPackage runs the dialog through this callback and returns 0 on cancel; the caption uses
    // the Name field as the Packages table reports it at that moment.
    const int id = rules.addPackage(parentId, [&] {
        return editors.editPackage(
            parent, data, packageDialogCaption(data, data.Packages()->asString(TableField::Name)));
    });
    if (id == 0)
        return 0;
    const QString name = rules.packageName(id);

    // Without a given element the parent is searched for; for a parent id other than 0 the search
    // is depth first over every root, matching a package object with that id.
    if (!parentNode && tree && tree->TreeView()) {
        // Top level: the project node; else the node of the parent package.
        QTreeWidget* view = tree->TreeView();
        if (parentId == 0) {
            // Parent 0 means the project node, which rebuildTree creates as the first root.
            parentNode = view->topLevelItem(0);
        } else {
            for (int i = 0; i < view->topLevelItemCount() && !parentNode; ++i) {
                QList<QTreeWidgetItem*> stack{view->topLevelItem(i)};
                while (!stack.isEmpty() && !parentNode) {
                    QTreeWidgetItem* n = stack.takeLast();
                    TSetupObject* o = objectOf(n);
                    if (o && o->Id() == parentId && o->Is<TsoPackage>())
                        parentNode = n;
                    for (int c = 0; c < n->childCount(); ++c)
                        stack.append(n->child(c));
                }
            }
        }
    }
    // When no element is found the row still exists and its id is returned, but no node is added.
    if (parentNode) {
        addPackageNode(data, parentNode, id, name);
        parentNode->setExpanded(true);
    }
    return id;
}

void TsoPackage::OpenProperties(QObject*) {
    // Package 1 has no Dialog option, so its properties never open.
    if (!HasOption(SoOption::Dialog))
        return;
    TSetupData& data = SetupData();
    TPackageRules rules(data);
    // editPackage runs the dialog through the callback; false, for a cancel, leaves both views as
    // they are.
    if (!rules.editPackage(Id(), [&] {
            return NodeSupport::editors(*this).editPackage(
                NodeSupport::dialogParent(*this), data,
                packageDialogCaption(data, data.Packages()->asString(TableField::Name)));
        }))
        return;
    // The tree element and the list row of this object both take the stored name; only top-level
    // list rows are searched, and the first match is updated.
    if (Node())
        Node()->setText(0, rules.packageName(Id()));
    if (QTreeWidget* list = ListView()) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (objectOf(list->topLevelItem(i)) == this) {
                list->topLevelItem(i)->setText(0, GetCaption());
                break;
            }
    }
}

QString TsoPackage::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoPackage::Initialize(const QString& text) {
    TSetupObject::Initialize(text);
}

void TsoPackage::DeleteItem(TSetupData& data, int id) {
    // Without a Packages table there is nothing to delete.
    if (!data.Packages())
        return;
    TPackageRules rules(data);

    // Sub-packages first, recursively.
    for (int child : rules.subPackages(id))
        DeleteItem(data, child);

    // The contents, heading by heading; whatever no heading class removes goes afterwards.
    TPackageContents::DeleteHeadings(data, id);
    // Rows that no heading class removed go next, and the package's own row goes last, after
    // everything that refers to it.
    rules.deleteRemainingRows(id);
    rules.deletePackageRow(id);

    if (TProjectTree* tree = TProjectTree::of(data)) {
        if (QTreeWidget* list = tree->ListView()) {
            // The list row is searched from the end; the up-one-level row is skipped because it
            // may carry the same object, and only the first match is removed.
            for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
                TSetupObject* obj = objectOf(list->topLevelItem(i));
                if (obj && obj->Id() == id && obj->Is<TsoPackage>() &&
                    !TProjectTree::IsUpOneLevel(list->topLevelItem(i))) {
                    delete list->topLevelItem(i);
                    break;
                }
            }
        }
    }
    // The tree node is removed after the table rows and the list row.
    RemoveTreeNode<TsoPackage>(data, id);
}

bool TsoPackage::CanDropOn(int draggedId, TSetupObject* target) {
    // Only packages accept a package.
    if (!target || !target->Is<TsoPackage>())
        return false;
    if (QTreeWidgetItem* node = target->Node()) {
        // A direct child with the dragged id means the package already hangs here, so the drop is
        // refused.
        for (int i = 0; i < node->childCount(); ++i) {
            TSetupObject* child = objectOf(node->child(i));
            if (child && child->Id() == draggedId)
                return false;
        }
    }
    // Walking up through package ancestors refuses a drop onto the package itself or any of its
    // descendants: dragging 5 onto 7, whose parents are 5 and then 1, stops at 5.
    for (TSetupObject* o = target; o && o->Is<TsoPackage>(); o = o->ParentObject())
        if (o->Id() == draggedId)
            return false;
    return true;
}

void TsoPackage::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    // The table move comes first; when CanDropOn or movePackage refuses, the views stay untouched.
    if (!CanDropOn(id, target) || !TPackageRules(data).movePackage(id, target->Id()))
        return;

    TProjectTree* tree = TProjectTree::of(data);
    QTreeWidgetItem* targetNode = target->Node();
    if (!tree || !tree->TreeView() || !targetNode)
        return;
    QTreeWidgetItem* moving = nullptr;
    // The moving element is searched breadth first over all roots, by package class and id.
    for (int i = 0; i < tree->TreeView()->topLevelItemCount() && !moving; ++i) {
        QList<QTreeWidgetItem*> stack{tree->TreeView()->topLevelItem(i)};
        while (!stack.isEmpty() && !moving) {
            QTreeWidgetItem* n = stack.takeFirst();
            TSetupObject* o = objectOf(n);
            if (o && o->Id() == id && o->Is<TsoPackage>())
                moving = n;
            for (int c = 0; c < n->childCount(); ++c)
                stack.append(n->child(c));
        }
    }
    // A root has no parent to take it from, so it is not moved in the tree.
    if (!moving || !moving->parent())
        return;
    QTreeWidgetItem* oldParent = moving->parent();
    const bool wasCurrent = tree->TreeView()->currentItem() == moving;
    // takeChild detaches the element with its subtree, and addChild appends it as the target's
    // last child; the selection is restored because detaching the current element can change the
    // current item.
    oldParent->takeChild(oldParent->indexOfChild(moving));
    targetNode->addChild(moving);
    if (wasCurrent)
        tree->SelectNode(moving);
}

bool TsoPackage::CanPaste() {
    // Any package entry on the clipboard that CanDropOn accepts here makes the paste possible.
    const QList<TClipboardEntry> entries =
        TClipboardEntry::parseAll(SetupData().ClipboardEntries());
    for (const TClipboardEntry& e : entries)
        if (e.objectType == SoType::Package && CanDropOn(e.id, this))
            return true;
    return false;
}

void TsoPackage::Paste(QObject* sender) {
    // The base paste runs first, then each package entry is moved here; MoveItem tests each entry
    // again, so entries that cannot drop here are skipped.
    TSetupObject::Paste(sender);
    const QList<TClipboardEntry> entries =
        TClipboardEntry::parseAll(SetupData().ClipboardEntries());
    for (const TClipboardEntry& e : entries)
        if (e.objectType == SoType::Package)
            MoveItem(SetupData(), e.id, this);
    RefreshListIfSelected();
}
