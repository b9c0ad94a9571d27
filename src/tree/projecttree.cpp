/*
 * Connects the document to a tree view and a list view and routes user actions to the node
 * objects. The constructor registers this object as the document's view and, as a widget property,
 * on each view, installs a rename delegate and a drag filter on the viewports, and wires
 * selection, double click and context menus. Selecting a tree node lets its object fill the list;
 * cut, delete, rename, paste and drops run inside one undo step and end in the objects' class
 * functions. Drag tests borrow the document's clipboard: they cut the dragged objects into it, ask
 * the target, and restore it. List refills asked for during a handler wait until the outermost
 * handler ends.
 */
#include "projecttree.h"

#include "base/errors.h"
#include "clipboardentry.h"
#include "foldernodes.h"
#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "gui/guardedaction.h"
#include "nodeeditors.h"
#include "optionalnodes.h"
#include "project/setupdata.h"
#include "projectnodes.h"
#include "setupobject.h"
#include "stepcaption.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <memory>

namespace {

// Name of the widget property that holds this object's address on each view; ImagesOfView reads it
// back from a view alone.
const char* const kTreeProperty = "vexorProjectTree";

// The element of a model index of a QTreeWidget (itemFromIndex is not public).
QTreeWidgetItem* itemOfIndex(QTreeWidget* view, const QModelIndex& index) {
    // An invalid index, the root, has no element.
    if (!index.isValid())
        return nullptr;
    // Rows are collected from the index up to the top and then followed downward: an index at row
    // 2 under top-level row 0 gives rows 0 and 2, that is topLevelItem(0)->child(2).
    QList<int> rows;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        rows.prepend(i.row());
    QTreeWidgetItem* item = view->topLevelItem(rows.takeFirst());
    for (int r : rows) {
        // A row without a matching child ends the walk with null.
        if (!item)
            return nullptr;
        item = item->child(r);
    }
    return item;
}

// Runs in-place edits through the node objects: no editor unless the object permits renaming,
// and the edited text goes to the object's SetCaption instead of straight into the item.
class TSoRenameDelegate : public QStyledItemDelegate {
public:
    TSoRenameDelegate(TProjectTree* tree, QTreeWidget* view)
        : QStyledItemDelegate(view), m_tree(tree), m_view(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QTreeWidgetItem* item = itemOfIndex(m_view, index);
        // Returning null means no editor at all: only column 0, and only elements CanRename
        // allows, are edited.
        if (index.column() != 0 || !m_tree->CanRename(m_view, item))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The editor holds what the field holds: bytes of the ANSI code page, not characters.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            if (TSetupObject* object = TSetupObject::objectOf(item))
                TByteLimitValidator::limit(line, object->CaptionLimit());
        return editor;
    }

    // Nothing is written to the model here; RenameFinished decides what the element shows
    // afterwards.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = itemOfIndex(m_view, index);
        if (line && item)
            m_tree->RenameFinished(m_view, item, line->text());
    }

private:
    TProjectTree* m_tree;
    QTreeWidget* m_view;
};

} // namespace

TProjectTree::TProjectTree(TSetupData& data, QTreeWidget* treeView, QTreeWidget* listView,
                           QObject* parent)
    : QObject(parent), m_data(data), m_treeView(treeView), m_listView(listView) {
    // The default error display is a critical message box over the tree's window; ErrorDisplay may
    // be replaced by callers.
    ErrorDisplay = [this](const QString& message) {
        QWidget* owner = m_treeView ? m_treeView->window() : nullptr;
        QMessageBox::critical(owner, QGuiApplication::applicationDisplayName(), message);
    };
    // Temporary images start from the common set before any view asks for icons.
    ResetTempImages();
    // The document now reports this object as its view, which TProjectTree::of relies on.
    m_data.SetView(this);

    for (QTreeWidget* view : {treeView, listView}) {
        if (!view)
            continue;
        // Both views carry the back pointer, so ImagesOfView works from either.
        view->setProperty(kTreeProperty, QVariant::fromValue<void*>(this));
        view->setItemDelegate(new TSoRenameDelegate(this, view));
        // Editing starts only with the edit key or a click on an element that is already selected.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        // Drops default to copying; the actual moves are made by the node objects.
        view->setDefaultDropAction(Qt::CopyAction);
        // Drag events reach the viewport, not the view, so the filter is installed there.
        view->viewport()->installEventFilter(this);
    }
    if (treeView) {
        treeView->setSelectionMode(QAbstractItemView::SingleSelection);
        // Tree drags start disabled; onCurrentChanged enables them for objects that can be cut.
        treeView->setDragEnabled(false);
        connect(treeView, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* current) { guarded([&] { onCurrentChanged(current); }); });
        connect(treeView, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem*) { guarded([&] { TreeDoubleClicked(); }); });
        connect(treeView, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { guarded([&] { showContextMenu(Side::Tree, pos); }); });
    }
    if (listView) {
        // List rows can always be dragged; dropAllowed decides per target what may land.
        listView->setDragEnabled(true);
        connect(listView, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { guarded([&] { ListDoubleClicked(item); }); });
        connect(listView, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { guarded([&] { showContextMenu(Side::List, pos); }); });
    }
}

TProjectTree::~TProjectTree() {
    // The node objects belong to the elements: free them while the document still knows us.
    if (m_listView)
        m_listView->clear();
    // The shared-item map is cleared after the list rows it points to and before the tree.
    m_sharedItems.clear();
    if (m_treeView)
        m_treeView->clear();
    // Removing the back pointer makes ImagesOfView fall back to the common images for these views.
    for (QTreeWidget* view : {m_treeView.data(), m_listView.data()})
        if (view)
            view->setProperty(kTreeProperty, QVariant());
    // The document's view is reset only when it still refers to this object.
    if (m_data.View() == this)
        m_data.SetView(nullptr);
}

NodeEditors& TProjectTree::Editors() const {
    // Without installed editors every call goes to NodeEditors::none().
    return m_nodeEditors ? *m_nodeEditors : NodeEditors::none();
}

TProjectTree* TProjectTree::of(const TSetupData& data) {
    // Null when the document has no view or its view is not a TProjectTree.
    return dynamic_cast<TProjectTree*>(data.View());
}

// --- Images ------------------------------------------------------------------------------------

const QList<QIcon>& TProjectTree::CommonImages() const {
    return CommonImages::images();
}

void TProjectTree::ResetTempImages() {
    // The temporary list starts as a copy of the common images, so their indices stay valid in it;
    // with N common images the first AddTempImage returns N.
    m_tempImages = CommonImages::images();
    m_typeImages.clear();
    m_shortcutImages.clear();
}

int TProjectTree::AddTempImage(const QIcon& icon) {
    m_tempImages.append(icon);
    return int(m_tempImages.size()) - 1;
}

void TProjectTree::SetListUsesTempImages(bool useTemp) {
    // An unchanged setting refreshes nothing; a change rebuilds each list row's icon from the
    // newly chosen list.
    if (m_listUsesTemp == useTemp)
        return;
    m_listUsesTemp = useTemp;
    updateListIcons();
}

const QList<QIcon>& TProjectTree::ImagesOf(const QTreeWidget* view) const {
    // Only the list view, and only while temporary images are on, uses the temporary list; the
    // tree always uses the common one.
    if (view && view == m_listView && m_listUsesTemp)
        return m_tempImages;
    return CommonImages::images();
}

const QList<QIcon>& TProjectTree::ImagesOfView(const QTreeWidget* view) {
    if (view) {
        // A view without the property yields the common images.
        auto* tree = static_cast<TProjectTree*>(view->property(kTreeProperty).value<void*>());
        if (tree)
            return tree->ImagesOf(view);
    }
    return CommonImages::images();
}

void TProjectTree::updateListIcons() {
    if (!m_listView)
        return;
    // Only top-level rows that are TSoItem elements are refreshed.
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        if (auto* item = dynamic_cast<TSoItem*>(m_listView->topLevelItem(i)))
            item->refreshIcon();
}

// --- TProjectView ------------------------------------------------------------------------------

void TProjectTree::rebuildTree() {
    // Without a tree view nothing is built.
    if (!m_treeView)
        return;
    // The list and its shared-item map are emptied before the tree whose objects they show.
    if (m_listView)
        m_listView->clear();
    m_sharedItems.clear();
    m_treeView->clear();

    auto* projectNode = new TSoItem(m_treeView);
    projectNode->setText(0,
                         m_data.GetText(QStringLiteral("Application"), QStringLiteral("安装项目")));
    projectNode->setImages(CommonImages::Project, CommonImages::Project);
    // The project node is the first root and the optionals node the second; NewPackage finds the
    // project as topLevelItem(0).
    auto* project = new TsoProject(m_data);
    project->Attach(projectNode);

    auto* optionalsNode = new TSoItem(m_treeView);
    auto* optionals = new TsoOptionals(m_data);
    optionals->Attach(optionalsNode);

    // When the new project node is already current, setCurrentItem would emit nothing, so the list
    // is filled directly.
    if (m_treeView->currentItem() == projectNode)
        onCurrentChanged(projectNode);
    else
        SelectNode(projectNode);
}

namespace {

// A node's place in the tree: the class and id of each node from the top down to it.
QString nodeKey(QTreeWidgetItem* node) {
    // Each level adds ClassName:Id, or the element text when it has no object, and the levels join
    // with a slash; the key uses no pointers, so it still matches after a rebuild.
    QStringList parts;
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        const TSetupObject* obj = TSetupObject::objectOf(n);
        parts.prepend(obj ? QString::fromLatin1(obj->Class().name) + QLatin1Char(':') +
                                QString::number(obj->Id())
                          : n->text(0));
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

void TProjectTree::rowsRestored() {
    if (!m_treeView) {
        rebuildTree();
        return;
    }
    // Expanded nodes and the path of the selected node are recorded by key before the rebuild
    // destroys the elements.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(nodeKey(*it));
    QStringList selectedPath;
    for (QTreeWidgetItem* n = m_treeView->currentItem(); n; n = n->parent())
        selectedPath.prepend(nodeKey(n));
    rebuildTree();
    // Keys map to the new elements; when two elements share a key, the later one stays in the map.
    QHash<QString, QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it) {
        const QString key = nodeKey(*it);
        nodes.insert(key, *it);
        if (expanded.contains(key))
            (*it)->setExpanded(true);
    }
    // The selected node again, or its nearest ancestor that is still there.
    for (qsizetype i = selectedPath.size() - 1; i >= 0; --i) {
        // When no key of the path remains, the selection left by rebuildTree, the project node,
        // stays.
        if (QTreeWidgetItem* node = nodes.value(selectedPath.at(i))) {
            SelectNode(node);
            break;
        }
    }
}

// Re-runs the selection handler for the current element, which refills the list.
void TProjectTree::refreshSelection() {
    if (m_treeView)
        onCurrentChanged(m_treeView->currentItem());
}

QString TProjectTree::packagePath(int packageId) const {
    if (!m_treeView)
        return {};
    // The first package element with that id in tree order is used.
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it) {
        TSetupObject* obj = TSetupObject::objectOf(*it);
        if (!obj || obj->Id() != packageId || !obj->Is<TsoPackage>())
            continue;
        QString path;
        // The path climbs while elements are packages and stops at the project node, each name
        // followed by a backslash: package B under package A gives A\B\.
        for (QTreeWidgetItem* n = *it; n; n = n->parent()) {
            TSetupObject* o = TSetupObject::objectOf(n);
            if (!o || !o->Is<TsoPackage>())
                break;
            path.prepend(n->text(0) + QLatin1Char('\\'));
        }
        return path;
    }
    // An id without an element gives an empty string.
    return {};
}

// --- Selection ---------------------------------------------------------------------------------

TSetupObject* TProjectTree::SelectedObject() const {
    return m_treeView ? TSetupObject::objectOf(m_treeView->currentItem()) : nullptr;
}

void TProjectTree::SelectNode(QTreeWidgetItem* node) {
    if (!m_treeView || !node)
        return;
    // setCurrentItem emits nothing for the element that is already current, so the handler is
    // called directly to refill the list.
    if (m_treeView->currentItem() == node) {
        node->setSelected(true);
        onCurrentChanged(node);
        return;
    }
    m_treeView->setCurrentItem(node);
}

void TProjectTree::onCurrentChanged(QTreeWidgetItem* current) {
    TSetupObject* obj = TSetupObject::objectOf(current);
    if (m_treeView)
        m_treeView->setDragEnabled(obj && obj->HasOption(SoOption::Cut));
    // A node without an object empties the list and forgets its shared items.
    if (obj && m_listView)
        obj->FillList(m_listView);
    else if (m_listView) {
        m_listView->clear();
        m_sharedItems.clear();
    }
    emit NodeSelected(current);
}

bool TProjectTree::IsUpOneLevel(const QTreeWidgetItem* item) {
    // Invalid image data, whose toInt() is 0, does not count, so only an image set to UpOneLevel
    // marks the row.
    return item && item->data(0, SoRole::ImageIndex).toInt() == CommonImages::UpOneLevel &&
           item->data(0, SoRole::ImageIndex).isValid();
}

QList<QTreeWidgetItem*> TProjectTree::SelectedListItems() const {
    QList<QTreeWidgetItem*> out;
    if (!m_listView)
        return out;
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_listView->topLevelItem(i);
        // The up-one-level row never counts as selected content.
        if (item->isSelected() && !IsUpOneLevel(item))
            out.append(item);
    }
    return out;
}

// --- Context menu ------------------------------------------------------------------------------

void TProjectTree::SetCommonActions(QAction* cut, QAction* copy, QAction* del) {
    // The window's actions are stored so that context menus reuse them.
    m_actCut = cut;
    m_actCopy = copy;
    m_actDelete = del;
    const struct {
        QAction* action;
        void (TProjectTree::*run)(Side);
    } actions[] = {
        {cut, &TProjectTree::Cut}, {copy, &TProjectTree::Copy}, {del, &TProjectTree::Delete}};
    // The side is read from each action's data when it fires, as CreateContextMenu last set it; an
    // action never shown in a menu has no data, which reads as 0, the list.
    for (const auto& a : actions) {
        if (!a.action)
            continue;
        // The action's data is its tag: 1 the tree, 0 the list.
        connect(a.action, &QAction::triggered, this, [this, action = a.action, run = a.run] {
            guarded([&] { (this->*run)(action->data().toInt() == 1 ? Side::Tree : Side::List); });
        });
        a.action->setEnabled(true);
    }
}

QString TProjectTree::PasteText() const {
    return m_data.GetText(QStringLiteral("Paste"), QStringLiteral("粘贴(&P)"));
}

std::unique_ptr<QMenu> TProjectTree::CreateContextMenu(Side side, const QPoint& pos,
                                                       QWidget* parent) {
    // A tree click selects the element under the cursor; a click on empty tree area uses the
    // current node or, without one, the first root.
    TSetupObject* obj = nullptr;
    bool anySelected = false;
    if (side == Side::Tree) {
        if (!m_treeView)
            return nullptr;
        QTreeWidgetItem* node = m_treeView->itemAt(pos);
        if (node)
            SelectNode(node);
        else
            node =
                m_treeView->currentItem() ? m_treeView->currentItem() : m_treeView->topLevelItem(0);
        obj = TSetupObject::objectOf(node);
    } else {
        if (!m_listView)
            return nullptr;
        QTreeWidgetItem* item = m_listView->itemAt(pos);
        // The up-one-level row gets no menu.
        if (IsUpOneLevel(item))
            return nullptr;
        if (item) {
            // Clicking an unselected row makes it the only selection; clicking inside a selection
            // keeps it whole.
            if (!item->isSelected()) {
                m_listView->clearSelection();
                item->setSelected(true);
            }
            // The row becomes current without touching the selection.
            m_listView->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            obj = TSetupObject::objectOf(item);
        } else {
            // An empty list area stands for the selected tree node's object.
            obj = SelectedObject();
        }
        // Read after the selection above may have changed.
        anySelected = !m_listView->selectedItems().isEmpty();
    }
    if (!obj)
        return nullptr;

    // The menu's parent is the given widget or the clicked view; the caller owns the menu through
    // the returned pointer.
    auto owned =
        std::make_unique<QMenu>(parent ? parent : (side == Side::Tree ? m_treeView : m_listView));
    QMenu* menu = owned.get();
    obj->BuildMenu(menu);
    if (!menu->isEmpty())
        menu->addSeparator();

    // Tag 1 marks the tree and 0 the list; the actions' triggered handlers read it back to choose
    // the side.
    const int tag = side == Side::Tree ? 1 : 0;
    struct Common {
        QAction* action;
        const char* key;
        const char* def;
        quint8 bit;
        void (TProjectTree::*run)(Side);
    };
    const Common common[] = {
        {m_actCut, "Cut", "剪切", SoOption::Cut, &TProjectTree::Cut},
        {m_actCopy, "Copy", "复制", SoOption::Copy, &TProjectTree::Copy},
        {m_actDelete, "Delete", "删除", SoOption::Delete, &TProjectTree::Delete},
    };
    // Window actions are reused by every menu, so their data and enabled state are rewritten each
    // time a menu is built.
    for (const Common& c : common) {
        QAction* action = c.action;
        if (!action) {
            // No window actions (a tree on its own): the menu carries its own.
            action = menu->addAction(
                m_data.GetText(QString::fromLatin1(c.key), QString::fromUtf8(c.def)));
            const auto run = c.run;
            connect(action, &QAction::triggered, this,
                    [this, run, side] { guarded([&] { (this->*run)(side); }); });
        } else {
            menu->addAction(action);
        }
        action->setData(tag);
        // On the tree each command follows the object's option bit; on the list it is enabled
        // whenever a row is selected, and the bits are checked per row when it runs.
        action->setEnabled(side == Side::Tree ? obj->HasOption(c.bit) : anySelected);
    }

    QAction* paste = menu->addAction(PasteText());
    paste->setObjectName(QStringLiteral("miPaste"));
    // Paste needs both the Paste option and the object's own CanPaste test.
    paste->setEnabled(obj->HasOption(SoOption::Paste) && obj->CanPaste());
    // The paste action belongs to the menu, so this connection ends when the menu is deleted.
    connect(paste, &QAction::triggered, this, [this, obj] { guarded([&] { pasteInto(obj); }); });
    return owned;
}

void TProjectTree::showContextMenu(Side side, const QPoint& pos) {
    QTreeWidget* view = side == Side::Tree ? m_treeView.data() : m_listView.data();
    if (!view)
        return;
    // Outside a menu the actions are always enabled: each object's own bits decide when they run.
    // The clean-up runs however the menu ends, so no error can leave them disabled.
    struct Cleanup {
        TProjectTree* tree;
        ~Cleanup() {
            for (QAction* a :
                 {tree->m_actCut.data(), tree->m_actCopy.data(), tree->m_actDelete.data()})
                if (a)
                    a->setEnabled(true);
        }
    } cleanup{this};
    // exec blocks until the menu closes; the menu is deleted when it leaves scope, and only then
    // does the clean-up re-enable the window actions.
    const std::unique_ptr<QMenu> menu = CreateContextMenu(side, pos);
    if (menu)
        menu->exec(view->viewport()->mapToGlobal(pos));
}

// --- Commands ----------------------------------------------------------------------------------

void TProjectTree::clipboardFrom(Side side, int operation) {
    // The document's clipboard list is emptied first, so a command with nothing allowed leaves it
    // empty.
    QStringList& entries = m_data.ClipboardEntries();
    entries.clear();
    // Cut needs the Cut option; any other operation needs the Copy option.
    const quint8 bit = operation == TClipboardEntry::Cut ? SoOption::Cut : SoOption::Copy;
    QList<TSetupObject*> objects;
    if (side == Side::List) {
        for (QTreeWidgetItem* item : SelectedListItems())
            objects.append(TSetupObject::objectOf(item));
    } else {
        objects.append(SelectedObject());
    }
    // Rows without an object and objects without the option are skipped without a message.
    for (TSetupObject* obj : objects)
        if (obj && obj->HasOption(bit))
            entries.append(TClipboardEntry::make(operation, obj->GetClipboardEntry()));
}

void TProjectTree::Cut(Side side) {
    clipboardFrom(side, TClipboardEntry::Cut);
}

void TProjectTree::Copy(Side side) {
    clipboardFrom(side, TClipboardEntry::Copy);
}

void TProjectTree::Delete(Side side) {
    const QString verb = StepCaption::action(m_data, "Delete", "删除");
    if (side == Side::Tree) {
        TSetupObject* obj = SelectedObject();
        // The deletion through the class's deleteItem is one undo step captioned by the object.
        if (obj && obj->HasOption(SoOption::Delete)) {
            TUndoScope step(&m_data.UndoStack(), StepCaption::of(m_data, verb, obj));
            obj->Class().deleteItem(m_data, obj->Id());
        }
        return;
    }
    if (!m_listView)
        return;
    // Backwards, so that the remaining positions stay valid while items disappear.
    QList<QTreeWidgetItem*> items;
    for (int i = m_listView->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_listView->topLevelItem(i);
        if (item->isSelected() && !IsUpOneLevel(item))
            items.append(item);
    }
    // One row gives a caption naming its object, several a caption with their count; all the
    // deletions share this one undo step.
    TUndoScope step(&m_data.UndoStack(),
                    items.size() == 1
                        ? StepCaption::of(m_data, verb, TSetupObject::objectOf(items.first()))
                        : StepCaption::ofCount(m_data, verb, int(items.size())));
    // One deleteItem can remove other rows too, a package its sub-packages' rows for example, so
    // each row must still be listed and selected before it is used.
    for (QTreeWidgetItem* item : items) {
        if (!m_listView || m_listView->indexOfTopLevelItem(item) < 0 || !item->isSelected())
            continue; // gone with an earlier deletion
        TSetupObject* obj = TSetupObject::objectOf(item);
        if (obj && obj->HasOption(SoOption::Delete))
            obj->Class().deleteItem(m_data, obj->Id());
    }
}

bool TProjectTree::CanPasteIntoSelected() const {
    TSetupObject* obj = SelectedObject();
    return obj && obj->HasOption(SoOption::Paste) && obj->CanPaste();
}

void TProjectTree::PasteIntoSelected() {
    // Does nothing when the selected object refuses the paste.
    if (CanPasteIntoSelected())
        pasteInto(SelectedObject());
}

void TProjectTree::pasteInto(TSetupObject* target) {
    TUndoScope step(
        &m_data.UndoStack(),
        StepCaption::of(m_data, StepCaption::action(m_data, "UndoPaste", "粘贴到"), target));
    // The paste reads the document's clipboard entries and forms one undo step captioned by the
    // target.
    target->Paste(nullptr);
}

void TProjectTree::SelectAllListItems() {
    if (m_listView)
        m_listView->selectAll();
}

// --- Double click and rename -------------------------------------------------------------------

void TProjectTree::TreeDoubleClicked() {
    if (TSetupObject* obj = SelectedObject())
        openProperties(obj);
}

void TProjectTree::openProperties(TSetupObject* obj) {
    TUndoScope step(
        &m_data.UndoStack(),
        StepCaption::of(m_data, StepCaption::action(m_data, "UndoProperties", "修改"), obj));
    obj->OpenProperties(nullptr);
}

void TProjectTree::ListDoubleClicked(QTreeWidgetItem* item) {
    TSetupObject* obj = TSetupObject::objectOf(item);
    if (!obj)
        return;
    // Objects that stand for a main tree node are opened by selecting that node; the others show
    // their properties.
    if (obj->NodeIsMainTreeNode())
        SelectNode(obj->Node());
    else
        openProperties(obj);
}

bool TProjectTree::CanRename(const QTreeWidget* view, const QTreeWidgetItem* item) const {
    TSetupObject* obj = TSetupObject::objectOf(item);
    if (!view || !obj || !obj->HasOption(SoOption::Rename))
        return false;
    // In the tree only the current element may be edited, in the list any row but the up-one-level
    // row, and in any other view none.
    if (view == m_treeView)
        return m_treeView->currentItem() == item;
    if (view == m_listView)
        return !IsUpOneLevel(item);
    return false;
}

QTreeWidgetItem* TProjectTree::firstElementOf(QTreeWidget* view, const TSetupObject* obj) {
    if (!view || !obj)
        return nullptr;
    // Returns the first element in tree order whose object is obj.
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (TSetupObject::objectOf(*it) == obj)
            return *it;
    return nullptr;
}

void TProjectTree::RenameFinished(QTreeWidget* view, QTreeWidgetItem* item, const QString& text) {
    TSetupObject* obj = TSetupObject::objectOf(item);
    if (!obj)
        return;
    // SetCaption shows the new text on the tree node and the list item of the object before it
    // writes the row; a refusal puts back what each of them showed.
    struct Shown {
        QTreeWidget* view;
        QString text;
    };
    QList<Shown> shown;
    // The texts both views show for the object are saved before the rename, so a refusal can put
    // them back.
    for (QTreeWidget* v : {m_treeView.data(), m_listView.data()})
        if (QTreeWidgetItem* element = firstElementOf(v, obj))
            shown.append({v, element->text(0)});
    const QString before = item->text(0);
    QString refusal;
    // The undo scope ends before the catch runs, so a refused rename closes its step before the
    // texts are restored.
    try {
        TUndoScope step(
            &m_data.UndoStack(),
            StepCaption::of(m_data, StepCaption::action(m_data, "UndoRename", "重命名"), obj));
        obj->SetCaption(text);
        // NodeRenamed is emitted only for edits made in the tree view.
        if (view == m_treeView)
            emit NodeRenamed(item);
        return;
    } catch (const EVexorError& e) {
        refusal = e.message();
    } catch (const std::exception& e) {
        // Messages of other standard exceptions are read in the local 8-bit encoding; exceptions
        // of any other type pass on.
        refusal = QString::fromLocal8Bit(e.what());
    }
    for (const Shown& s : shown)
        if (QTreeWidgetItem* element = firstElementOf(s.view, obj))
            element->setText(0, s.text);
    // The edited tree element takes the object's current caption; an edited list row takes the
    // text it had before editing.
    item->setText(0, view == m_treeView ? obj->GetCaption() : before);
    if (ErrorDisplay)
        ErrorDisplay(refusal);
}

// --- Drag and drop -----------------------------------------------------------------------------

bool TProjectTree::treeContains(const QTreeWidgetItem* item) const {
    if (!m_treeView || !item)
        return false;
    // Linear walk over every tree element, which tells whether a pointer is still in the tree.
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it)
        if (*it == item)
            return true;
    return false;
}

namespace {

// The class whose drop test applies to a dragged object: the nearest one that has its own.
const TSoClass* dropClassOf(const TSetupObject* obj) {
    // A class whose canDropOn is still TSetupObject's inherits no test; null, when no class in the
    // chain has its own, makes dropAllowed refuse.
    for (const TSoClass* c = &obj->Class(); c; c = c->base)
        if (c->canDropOn != TSetupObject::StaticClass().canDropOn)
            return c;
    return nullptr;
}

} // namespace

bool TProjectTree::dropAllowed(Side source, QTreeWidget* targetView, QTreeWidgetItem* target) {
    // The dragged objects are expected in the document's clipboard, put there by Cut in CanDrop or
    // Drop, so that CanPaste sees them.
    TSetupObject* targetObj = TSetupObject::objectOf(target);
    if (!targetObj || !targetView)
        return false;
    const bool accepts = targetObj->HasOption(SoOption::Paste) && targetObj->CanPaste();

    if (source == Side::List) {
        if (targetView == m_listView) {
            const QList<QTreeWidgetItem*> selected = SelectedListItems();
            TSetupObject* dragged =
                selected.isEmpty() ? nullptr : TSetupObject::objectOf(selected.first());
            // A command dropped on a command within the list is always allowed; Drop reorders them
            // instead of pasting.
            if (dragged && dragged->Class().objectType == SoType::Command &&
                targetObj->Class().objectType == SoType::Command)
                return true;
            // Otherwise the target must not be one of the dragged rows and must accept the paste.
            return !target->isSelected() && accepts;
        }
        // From the list to the tree, the target's acceptance alone decides.
        return targetView == m_treeView && accepts;
    }

    // From the tree: only onto tree nodes.
    if (targetView != m_treeView)
        return false;
    // The dragged tree node is the current node, since the tree allows only single selection.
    QTreeWidgetItem* draggedNode = m_treeView->currentItem();
    TSetupObject* dragged = TSetupObject::objectOf(draggedNode);
    // Dropping a node on its own parent would change nothing, so it is refused.
    if (!dragged || target == draggedNode->parent())
        return false;
    // The optionals node accepts any tree drag.
    if (targetObj->Is<TsoOptionals>())
        return true;
    const TSoClass* cls = dropClassOf(dragged);
    // The target must be of the dragged object's drop class and pass that class's test, which for
    // packages is TsoPackage::CanDropOn.
    return cls && targetObj->Is(*cls) && cls->canDropOn(dragged->Id(), targetObj);
}

bool TProjectTree::CanDrop(Side source, QTreeWidget* targetView, QTreeWidgetItem* target) {
    // The clipboard is saved, replaced by a cut of the dragged rows for the test, and restored on
    // both success and error, so a drag never changes what the user copied.
    QStringList& entries = m_data.ClipboardEntries();
    const QStringList saved = entries;
    Cut(source);
    bool allowed = false;
    try {
        allowed = dropAllowed(source, targetView, target);
    } catch (...) {
        entries = saved;
        throw;
    }
    entries = saved;
    return allowed;
}

bool TProjectTree::Drop(Side source, QTreeWidget* targetView, QTreeWidgetItem* target) {
    QStringList& entries = m_data.ClipboardEntries();
    const QStringList saved = entries;
    Cut(source);
    bool done = false;
    try {
        // The drop is one undo step captioned by the target object.
        TUndoScope step(&m_data.UndoStack(),
                        StepCaption::of(m_data, StepCaption::action(m_data, "UndoDrop", "拖放到"),
                                        TSetupObject::objectOf(target)));
        if (dropAllowed(source, targetView, target)) {
            // done is set before the paste, so an allowed drop counts as done even when the paste
            // changes nothing.
            done = true;
            TSetupObject* targetObj = TSetupObject::objectOf(target);
            if (source == Side::List && targetView == m_listView) {
                const QList<QTreeWidgetItem*> selected = SelectedListItems();
                TSetupObject* dragged =
                    selected.isEmpty() ? nullptr : TSetupObject::objectOf(selected.first());
                if (dragged && dragged->Class().objectType == SoType::Command &&
                    targetObj->Class().objectType == SoType::Command) {
                    // Command reordering goes through the ReorderCommands callback; without one
                    // the drop does nothing more.
                    if (ReorderCommands)
                        ReorderCommands(dragged, targetObj);
                } else {
                    targetObj->Paste(nullptr);
                    // After a paste onto a list row the list is refilled from the selected tree
                    // node's object.
                    if (TSetupObject* sel = SelectedObject())
                        sel->FillList(m_listView);
                }
            } else {
                targetObj->Paste(nullptr);
                // The target is selected afterwards only when it is still a tree element after the
                // paste.
                if (treeContains(target))
                    SelectNode(target);
            }
        }
    } catch (...) {
        entries = saved;
        throw;
    }
    entries = saved;
    return done;
}

bool TProjectTree::handleDragEvent(QTreeWidget* view, QEvent* event) {
    // The cast holds for the three event types this is called for, since the enter and move events
    // derive from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    Side side;
    // Drags from either view move nodes; any other source, another widget or application, is
    // handled as a file drop.
    if (drop->source() == m_treeView.data())
        side = Side::Tree;
    else if (drop->source() == m_listView.data())
        side = Side::List;
    else
        return handleFileDrop(view, drop);
    QTreeWidgetItem* target = view->itemAt(drop->position().toPoint());
    // A copy action keeps the source view from removing the dragged rows itself.
    drop->setDropAction(Qt::CopyAction);
    bool ok = false;
    try {
        // A Drop event performs the drop; enter and move events only ask whether it would be
        // allowed.
        if (event->type() == QEvent::Drop)
            ok = Drop(side, view, target);
        else
            ok = CanDrop(side, view, target);
    } catch (const EVexorError& e) {
        // Errors are shown and never leave the event filter; ok stays false, so the event is
        // ignored.
        if (ErrorDisplay)
            ErrorDisplay(e.message());
    } catch (const std::exception& e) {
        if (ErrorDisplay)
            ErrorDisplay(QString::fromLocal8Bit(e.what()));
    }
    if (event->type() == QEvent::DragEnter) {
        // Accept entering the view; each position is decided by the move events.
        drop->accept();
        return true;
    }
    if (ok)
        drop->accept();
    else
        drop->ignore();
    // The event is always consumed, so the views' own drag handling never runs.
    return true;
}

QStringList TProjectTree::LocalPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    // Only local-file URLs with a non-empty path are kept; a drag with none yields an empty list.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

TsoFolder* TProjectTree::FileDropTarget(QTreeWidget* targetView, QTreeWidgetItem* target) const {
    TSetupObject* obj = TSetupObject::objectOf(target);
    // The list's empty area (or its up-one-level row) stands for the folder it shows.
    if (targetView == m_listView && (!target || IsUpOneLevel(target)))
        obj = SelectedObject();
    // Only folder objects take files.
    if (!obj || !obj->Is<TsoFolder>())
        return nullptr;
    return static_cast<TsoFolder*>(obj);
}

bool TProjectTree::DropFiles(QTreeWidget* targetView, QTreeWidgetItem* target,
                             const QStringList& paths) {
    TsoFolder* folder = FileDropTarget(targetView, target);
    // Without a folder or without paths nothing happens and no undo step is made.
    if (!folder || paths.isEmpty())
        return false;
    // The import is one undo step captioned by the folder; its errors go to ErrorDisplay through
    // RunStep.
    RunStep(
        StepCaption::of(m_data, StepCaption::action(m_data, "UndoDropFiles", "拖入文件到"), folder),
        [folder, paths] { folder->ImportPaths(paths); });
    return true;
}

bool TProjectTree::handleFileDrop(QTreeWidget* view, QDropEvent* drop) {
    const QStringList paths = LocalPaths(drop->mimeData());
    QTreeWidgetItem* target = view->itemAt(drop->position().toPoint());
    if (paths.isEmpty() || !FileDropTarget(view, target)) {
        // Entering is accepted so that each position is asked; a refusal shows the no-drop
        // cursor.
        if (drop->type() == QEvent::DragEnter && !paths.isEmpty())
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    // Over a folder the drag is accepted as a copy; only the Drop event imports the files.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (drop->type() == QEvent::Drop)
        DropFiles(view, target, paths);
    return true;
}

bool TProjectTree::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only drag-enter, drag-move and drop events on the two viewports are handled here; everything
    // else goes to the default filter.
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        for (QTreeWidget* view : {m_treeView.data(), m_listView.data()})
            if (view && watched == view->viewport())
                return handleDragEvent(view, event);
    }
    return QObject::eventFilter(watched, event);
}

void TProjectTree::RunHandler(const std::function<void()>& action) {
    // A handler without a caption still gets its undo step and its deferred list refill.
    RunStep(QString(), action);
}

void TProjectTree::RunStep(const QString& caption, const std::function<void()>& action) {
    // What the handler changes is one undo step (nothing when it changes nothing).
    TUndoScope step(&m_data.UndoStack(), caption);
    const GuardedAction::ErrorSink show =
        ErrorDisplay ? GuardedAction::ErrorSink([this](const QString& m) { ErrorDisplay(m); })
                     : GuardedAction::ErrorSink();
    // The depth counts nested runs; RefillList called inside any of them only sets a flag, and the
    // outermost run refills once at its end, so two RefillList calls in one handler give one
    // refill.
    ++m_handlerDepth;
    GuardedAction::run(action, show);
    --m_handlerDepth;
    if (m_handlerDepth == 0 && m_refillPending) {
        m_refillPending = false;
        // The refill runs through the same error sink, so its errors are shown like the handler's.
        GuardedAction::run([this] { refillListNow(); }, show);
    }
}

void TProjectTree::RefillList() {
    if (m_handlerDepth > 0) {
        m_refillPending = true;
        return;
    }
    refillListNow();
}

void TProjectTree::refillListNow() {
    if (TSetupObject* selected = SelectedObject())
        selected->FillList(m_listView);
}

// --- Shared list items -------------------------------------------------------------------------

void TProjectTree::RegisterSharedListItem(TSetupObject* obj, QTreeWidgetItem* item) {
    // An object may register several rows; ObjectDestroyed finds all of them by the object.
    m_sharedItems.insert(obj, item);
}

void TProjectTree::ClearSharedListItems() {
    m_sharedItems.clear();
}

void TProjectTree::ObjectDestroyed(TSetupObject* obj) {
    // An object with no registered rows returns at once.
    const QList<QTreeWidgetItem*> items = m_sharedItems.values(obj);
    if (items.isEmpty())
        return;
    // The entries are removed before any row is deleted, so the map never holds deleted rows.
    m_sharedItems.remove(obj);
    for (QTreeWidgetItem* item : items) {
        // Compares pointers only: an item of an earlier fill may be gone already.
        if (m_listView && m_listView->indexOfTopLevelItem(item) >= 0 &&
            TSetupObject::objectOf(item) == obj)
            delete item;
    }
}
