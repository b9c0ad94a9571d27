/*
 * Binds view elements to node objects. Each TSoItem stores its object's pointer under
 * SoRole::Object in column 0: Attach writes it and objectOf reads it. The item's destructor frees
 * the object whose node it is, so deleting or clearing items is how node objects end. TSoClass
 * records chain through base pointers for class tests. The base FillList mirrors a tree node's
 * children into the main list, sharing their objects. Menu entries run through RunGuarded as one
 * named undo step, and errors are shown rather than propagated.
 */
#include "setupobject.h"

#include "stepcaption.h"

#include "base/errors.h"
#include "gui/commonimages.h"
#include "gui/guardedaction.h"
#include "project/setupdata.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// --- TSoClass ----------------------------------------------------------------------------------

bool TSoClass::inherits(const TSoClass& other) const {
    // Walks the base chain until null; for example, TsoRunTimes, then TSoGroup, then TSetupObject,
    // whose base is null.
    for (const TSoClass* c = this; c; c = c->base)
        if (c == &other)
            return true;
    return false;
}

// --- TSoItem -----------------------------------------------------------------------------------

TSoItem::~TSoItem() {
    TSetupObject* obj = TSetupObject::objectOf(this);
    // Only the owning item frees the object. A list row that mirrors a tree node has the object's
    // m_node on the tree node, so deleting that row leaves the object alive.
    if (!obj || obj->m_node != this)
        return;
    // Leave the view first: removing the item may make another node current, and the handlers
    // of that change must not meet this item while its object is gone.
    if (QTreeWidgetItem* p = parent())
        p->removeChild(this);
    else if (QTreeWidget* view = treeWidget())
        view->takeTopLevelItem(view->indexOfTopLevelItem(this));
    // Unbinding both sides first means the object's destructor finds m_node null and no longer
    // touches this half-destroyed item.
    setData(0, SoRole::Object, QVariant());
    obj->m_node = nullptr;
    delete obj;
}

void TSoItem::setImageIndex(int index) {
    setData(0, SoRole::ImageIndex, index);
    refreshIcon();
}

void TSoItem::setSelectedIndex(int index) {
    setData(0, SoRole::SelectedIndex, index);
    refreshIcon();
}

void TSoItem::setImages(int index, int selectedIndex) {
    setData(0, SoRole::ImageIndex, index);
    setData(0, SoRole::SelectedIndex, selectedIndex);
    refreshIcon();
}

int TSoItem::imageIndex() const {
    const QVariant v = data(0, SoRole::ImageIndex);
    // Unset means -1, which shows no image.
    return v.isValid() ? v.toInt() : -1;
}

int TSoItem::selectedIndex() const {
    const QVariant v = data(0, SoRole::SelectedIndex);
    // Falls back to the normal image, so setImageIndex alone gives the same icon in both states.
    return v.isValid() ? v.toInt() : imageIndex();
}

void TSoItem::refreshIcon() {
    // The image list is taken from the item's current view, which is why images must be set after
    // insertion.
    const QList<QIcon>& images = TProjectTree::ImagesOfView(treeWidget());
    const int normal = imageIndex();
    const int selected = selectedIndex();
    // Any index outside the list, including -1, gives an empty icon.
    const auto at = [&images](int i) { return i >= 0 && i < images.size() ? images[i] : QIcon(); };
    // Selected state shows the selected image.
    setIcon(0,
            selected != normal ? CommonImages::withSelected(at(normal), at(selected)) : at(normal));
}

// --- TSetupObject ------------------------------------------------------------------------------

TSetupObject::TSetupObject(TSetupData& data, const QString& text) : m_setupData(data) {
    // An empty text skips Initialize altogether.
    if (!text.isEmpty())
        Initialize(text);
}

TSetupObject::~TSetupObject() {
    // The tree is told first, while the object is still whole.
    if (TProjectTree* tree = Tree())
        tree->ObjectDestroyed(this);
    // Clears the back pointer only if the node still points at this object, so the node never
    // holds a freed object.
    if (m_node && objectOf(m_node) == this)
        m_node->setData(0, SoRole::Object, QVariant());
}

const TSoClass& TSetupObject::StaticClass() {
    // The root record: its null base ends every inherits walk, and its null create marks it as not
    // creatable.
    static const TSoClass record{"TSetupObject",
                                 nullptr,
                                 SoType::None,
                                 &TSetupObject::DeleteItem,
                                 &TSetupObject::CopyItem,
                                 &TSetupObject::MoveItem,
                                 &TSetupObject::CanDropOn,
                                 nullptr};
    return record;
}

QString TSetupObject::GetCaption() {
    return {};
}

void TSetupObject::SetCaption(const QString& caption) {
    if (NodeIsMainTreeNode()) {
        // A tree node's object is bound to that node alone.
        m_node->setText(0, caption);
    } else if (QTreeWidget* tv = TreeView()) {
        // An object whose node is not a main-tree node is looked up by pointer among all tree
        // nodes; only the first match is renamed.
        for (QTreeWidgetItemIterator it(tv); *it; ++it)
            if (objectOf(*it) == this) {
                (*it)->setText(0, caption);
                break;
            }
    }
    // The list is checked in both cases, because list rows made by FillList share the tree node's
    // object.
    if (QTreeWidget* lv = ListView()) {
        for (int i = 0; i < lv->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lv->topLevelItem(i);
            if (objectOf(item) == this) {
                item->setText(0, caption);
                break;
            }
        }
    }
}

void TSetupObject::Attach(QTreeWidgetItem* node) {
    m_node = node;
    // A null node clears m_node but leaves no element pointing back.
    if (node)
        node->setData(0, SoRole::Object, QVariant::fromValue<void*>(this));
}

void TSetupObject::RemoveListItem(const TSoClass& cls, TSetupData& data, int id) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree || !tree->ListView())
        return;
    QTreeWidget* lv = tree->ListView();
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lv->topLevelItem(i);
        TSetupObject* obj = objectOf(item);
        // Is(cls) also matches derived classes; the first match only is removed.
        if (obj && obj->Id() == id && obj->Is(cls)) {
            // Deleting the item frees its object when it owns it; the loop stops at once, since
            // the indexes have shifted.
            delete item;
            return;
        }
    }
}

void TSetupObject::RemoveTreeNode(const TSoClass& cls, TSetupData& data, int id) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree || !tree->TreeView())
        return;
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
        TSetupObject* obj = objectOf(*it);
        if (obj && obj->Id() == id && obj->Is(cls)) {
            // The iterator is invalid after the delete, hence the immediate return; the subtree
            // and its owned objects go too.
            delete *it;
            return;
        }
    }
}

// Base class operations do nothing; classes that declare none inherit these through their class
// records.
void TSetupObject::DeleteItem(TSetupData&, int) {}
void TSetupObject::CopyItem(TSetupData&, int, TSetupObject*) {}
void TSetupObject::MoveItem(TSetupData&, int, TSetupObject*) {}
void TSetupObject::OpenProperties(QObject*) {}
QString TSetupObject::GetClipboardEntry() {
    return {};
}
void TSetupObject::Initialize(const QString&) {}

void TSetupObject::BuildMenu(QMenu* menu) {
    if (menu)
        menu->clear();
}

void TSetupObject::FillList(QTreeWidget* listView) {
    TProjectTree* tree = Tree();
    // Only an object whose node is a main-tree node fills the list; otherwise the list keeps its
    // content and only the temporary-image flag is reset.
    if (!listView || !m_node || NodeIsListItem() || !m_node->treeWidget()) {
        if (tree)
            tree->SetListUsesTempImages(false);
        return;
    }
    // Clearing frees the list-only objects owned by the old rows before the shared-item registry
    // is emptied.
    listView->clear();
    if (tree) {
        tree->ClearSharedListItems();
        tree->SetListUsesTempImages(false);
    }

    if (QTreeWidgetItem* parent = m_node->parent()) {
        auto* up = new TSoItem(listView);
        up->setText(0, GetText(QStringLiteral("UpOneLevel"), QStringLiteral("上一层")));
        up->setText(1, QString());
        // The row shares the parent's object without owning it, because that object's m_node is
        // the tree node.
        up->setData(0, SoRole::Object, parent->data(0, SoRole::Object));
        up->setImages(CommonImages::UpOneLevel, CommonImages::UpOneLevel);
    }

    for (int i = 0; i < m_node->childCount(); ++i) {
        QTreeWidgetItem* child = m_node->child(i);
        TSetupObject* obj = objectOf(child);
        auto* item = new TSoItem(listView);
        item->setText(0, child->text(0));
        item->setData(0, SoRole::Object, child->data(0, SoRole::Object));
        const QVariant image = child->data(0, SoRole::ImageIndex);
        // The child's normal image is used for both states; unset gives -1 and no icon.
        item->setImages(image.isValid() ? image.toInt() : -1, image.isValid() ? image.toInt() : -1);
        QString kind;
        // Types with a fixed word show it; any other type shows the object's caption, and an
        // unbound child shows an empty type.
        switch (obj ? obj->Class().objectType : SoType::None) {
        case SoType::Package:
            kind = GetText(QStringLiteral("Package"), QStringLiteral("可选包"));
            break;
        case SoType::Folder:
            kind = GetText(QStringLiteral("Folder"), QStringLiteral("文件夹"));
            break;
        case SoType::RegistryKey:
            kind = GetText(QStringLiteral("Key"), QStringLiteral("项"));
            break;
        case SoType::FileType:
            kind = GetText(QStringLiteral("FileType"), QStringLiteral("文件类型"));
            break;
        case SoType::MTSApp:
            kind = GetText(QStringLiteral("MTSAPP"), QStringLiteral("COM+应用程序"));
            break;
        default:
            kind = obj ? obj->GetCaption() : QString();
            break;
        }
        item->setText(1, kind);
        if (tree && obj)
            tree->RegisterSharedListItem(obj, item);
    }
}

bool TSetupObject::CanPaste() {
    return false;
}
void TSetupObject::Paste(QObject*) {}
bool TSetupObject::CanDropOn(int, TSetupObject*) {
    return false;
}

TSetupObject* TSetupObject::objectOf(const QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    // An unset role yields a null void*, and therefore a null object.
    return static_cast<TSetupObject*>(item->data(0, SoRole::Object).value<void*>());
}

TProjectTree* TSetupObject::Tree() const {
    return TProjectTree::of(m_setupData);
}

QTreeWidget* TSetupObject::TreeView() const {
    TProjectTree* t = Tree();
    return t ? t->TreeView() : nullptr;
}

QTreeWidget* TSetupObject::ListView() const {
    TProjectTree* t = Tree();
    return t ? t->ListView() : nullptr;
}

bool TSetupObject::NodeIsListItem() const {
    // List and tree are told apart by comparing the element's widget with the document tree's
    // views.
    return m_node && m_node->treeWidget() && m_node->treeWidget() == ListView();
}

bool TSetupObject::NodeIsMainTreeNode() const {
    return m_node && m_node->treeWidget() && m_node->treeWidget() == TreeView();
}

bool TSetupObject::NodeIsSelected() const {
    return NodeIsMainTreeNode() && m_node->treeWidget()->currentItem() == m_node;
}

TSetupObject* TSetupObject::ParentObject() const {
    // List items have no parent object, even when they mirror a tree node.
    if (!m_node || NodeIsListItem())
        return nullptr;
    return objectOf(m_node->parent());
}

QString TSetupObject::GetText(const QString& key, const QString& def) const {
    return m_setupData.GetText(key, def);
}

void TSetupObject::RunGuarded(const std::function<void()>& action) const {
    RunGuarded(m_setupData, action);
}

void TSetupObject::RunGuarded(TSetupData& data, const std::function<void()>& action) {
    RunGuarded(data, QString(), action);
}

void TSetupObject::RunGuarded(TSetupData& data, const QString& stepCaption,
                              const std::function<void()>& action) {
    TProjectTree* tree = TProjectTree::of(data);
    // With a window, the tree runs the step, including the deferred refill and error display;
    // without one, a local undo scope spans the guarded run.
    if (tree) {
        tree->RunStep(stepCaption, action);
        return;
    }
    TUndoScope step(&data.UndoStack(), stepCaption);
    GuardedAction::run(action, {});
}

QAction* TSetupObject::AddMenuEntry(QMenu* menu, const QString& objectName, const QString& text,
                                    const std::function<void()>& action, int image) const {
    // The undo step of the entry: its text (after its submenu's title) and this object's name
    // ("添加文件夹 bin").
    const QString name = m_node ? m_node->text(0) : QString();
    // A menu whose parent is a QMenu is treated as a submenu, so its title precedes the entry text
    // in the step caption.
    const auto* parentMenu = qobject_cast<const QMenu*>(menu->parent());
    const QString caption =
        parentMenu ? StepCaption::named(m_setupData, StepCaption::plain(menu->title()),
                                        StepCaption::plain(text), name)
                   : StepCaption::named(m_setupData, StepCaption::plain(text), QString(), name);
    return GuardedAction::addEntry(
        menu, objectName, text,
        [data = &m_setupData, caption, action] { RunGuarded(*data, caption, action); },
        // RunGuarded shows the errors itself.
        {}, image >= 0 ? CommonImages::images().value(image) : QIcon());
}

QMenu* TSetupObject::AddSubmenu(QMenu* menu, const QString& objectName, const QString& text,
                                int image, QAction* before) {
    return GuardedAction::addSubmenu(
        menu, objectName, text, image >= 0 ? CommonImages::images().value(image) : QIcon(), before);
}

void TSetupObject::RefreshListIfSelected() {
    // Does nothing unless this object's tree node is the current item.
    if (!NodeIsSelected())
        return;
    // The tree's refill is preferred; without a tree the list is filled directly.
    if (TProjectTree* tree = Tree())
        tree->RefillList();
    else
        FillList(ListView());
}

QString TSetupObject::StandardClipboardEntry() const {
    // For example, object type 10 with id 7 gives "OBJECT_TYPE=10;ID=7".
    return QStringLiteral("OBJECT_TYPE=") + QString::number(Class().objectType) +
           QStringLiteral(";ID=") + QString::number(m_id);
}
