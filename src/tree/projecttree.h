#pragma once

#include "project/projectview.h"

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>

class NodeEditors;
class QDropEvent;
class QMenu;
class QMimeData;
class TsoFolder;
class TSetupData;
class TSetupObject;

// The project tree and list of the main window. It is the document's view (TSetupData::View),
// holds the image lists, and implements the window-facing side of the node protocol: selection
// change fills the list, context menus, double clicks, in-place renames, delete / cut / copy /
// paste with the document's ClipboardEntries, and drag and drop between and inside the views.
//
// The main window creates one over its TreeView and ListView (both QTreeWidget; the list is
// report style: columns 名称/类型/数据, rootIsDecorated false, ExtendedSelection). The
// constructor wires itself to the widgets: currentItemChanged of the tree, double clicks,
// custom context menus, an item delegate that runs renames through the node objects, and
// event filters on both viewports that take over drag enter / move / drop. The window only:
//   - hands over its actCut / actCopy / actDelete (SetCommonActions); their data() is the
//     "tag": 1 when the menu came from the tree, 0 from the list. Their triggered handlers call
//     Cut / Copy / Delete with the side given by the tag (keyboard: the focused view);
//   - calls PasteIntoSelected for Ctrl+V, SelectAllListItems for Ctrl+A;
//   - listens to NodeSelected (title strip) and NodeRenamed.
//
// Clipboard entries: "OPER_TYPE=<0 cut|1 copy>;OBJECT_TYPE=<type>;ID=<id>" (clipboardentry.h).
class TProjectTree : public QObject, public TProjectView {
    Q_OBJECT

public:
    enum class Side { List = 0, Tree = 1 };

    // Registers itself as the document's view; the destructor unregisters it.
    TProjectTree(TSetupData& data, QTreeWidget* treeView, QTreeWidget* listView,
                 QObject* parent = nullptr);
    ~TProjectTree() override;

    // The tree of a document (its view when that is a TProjectTree), else null.
    static TProjectTree* of(const TSetupData& data);

    TSetupData& SetupData() const { return m_data; }
    QTreeWidget* TreeView() const { return m_treeView.data(); }
    QTreeWidget* ListView() const { return m_listView.data(); }

    // --- Images ----------------------------------------------------------------------------
    // The fixed shared images (commonimages.h). TempImages: the common images followed by icons
    // taken from files; the main list shows either list.
    const QList<QIcon>& CommonImages() const;
    const QList<QIcon>& TempImages() const { return m_tempImages; }
    // Replaces TempImages with a copy of CommonImages.
    void ResetTempImages();
    // Appends an icon to TempImages and returns its index.
    int AddTempImage(const QIcon& icon);
    // Makes TempImages (true) or CommonImages (false) the main list's small image list.
    void SetListUsesTempImages(bool useTemp);
    bool ListUsesTempImages() const { return m_listUsesTemp; }
    // The image list of a view: the list's current one for the main list, else CommonImages.
    const QList<QIcon>& ImagesOf(const QTreeWidget* view) const;
    // The same for any view: through the project tree that shows it, else CommonImages.
    static const QList<QIcon>& ImagesOfView(const QTreeWidget* view);

    // Index of the small shell icon of the file's type (by extension; the file need not exist),
    // added to TempImages; typeName receives the shell's type name (at most 80 characters).
    int FileTypeImage(const QString& fileName, QString* typeName = nullptr);
    // List image of a shortcut (icon index, target row id, icon file row id, URL).
    int ShortcutImage(int iconIndex, int targetId, int iconFileId, const QString& url);
    // Icon number `index` of an executable or icon file when it holds more icons; else null.
    static QIcon IconFromFile(const QString& fileName, int index);

    // --- TProjectView ------------------------------------------------------------------------
    void rebuildTree() override;
    void refreshSelection() override;
    void rowsRestored() override;
    QString packagePath(int packageId) const override;

    // --- Selection ---------------------------------------------------------------------------
    TSetupObject* SelectedObject() const;
    // Makes the node current and selected (fills the list).
    void SelectNode(QTreeWidgetItem* node);
    // The up-one-level row of the list (image 12).
    static bool IsUpOneLevel(const QTreeWidgetItem* item);
    // Selected list items in list order, without the up-one-level row.
    QList<QTreeWidgetItem*> SelectedListItems() const;

    // --- Context menu --------------------------------------------------------------------------
    // The window's cut, copy and delete actions: their triggered signal runs Cut / Copy / Delete
    // on the side given by their data() (the tag: 1 tree, 0 list). Context menus set the tag and
    // the enabled state for the menu's node; after a menu closes all three are enabled again.
    void SetCommonActions(QAction* cut, QAction* copy, QAction* del);
    // The menu for a right click at `pos` (viewport coordinates) of one side: the node's own
    // entries, a separator when not empty, the common actions and the paste entry. Null when no
    // menu is shown (the up-one-level row).
    std::unique_ptr<QMenu> CreateContextMenu(Side side, const QPoint& pos,
                                             QWidget* parent = nullptr);
    // The paste entry's text (key Paste).
    QString PasteText() const;

    // --- Commands ----------------------------------------------------------------------------
    void Cut(Side side);
    void Copy(Side side);
    void Delete(Side side);
    // These operations throw the node objects' errors (EVexorError) to the caller; the handlers
    // that the tree connects to widget signals and to the common actions show them through
    // ErrorDisplay instead.
    // Paste into the selected tree node if it accepts the clipboard (Ctrl+V).
    bool CanPasteIntoSelected() const;
    void PasteIntoSelected();
    void SelectAllListItems();

    // --- Double click and rename -------------------------------------------------------------
    void TreeDoubleClicked();
    void ListDoubleClicked(QTreeWidgetItem* item);
    // Whether the element may be edited in place now.
    bool CanRename(const QTreeWidget* view, const QTreeWidgetItem* item) const;
    // End of an in-place edit: runs the object's SetCaption. A refusal restores what the tree
    // node and the list item of the object showed before (the edited tree node its GetCaption)
    // and shows the error's message through ErrorDisplay.
    void RenameFinished(QTreeWidget* view, QTreeWidgetItem* item, const QString& text);

    // --- Drag and drop -----------------------------------------------------------------------
    // Whether the selection of `source` may be dropped on `target` of `targetView`, and the drop
    // itself. Both keep ClipboardEntries as they were.
    bool CanDrop(Side source, QTreeWidget* targetView, QTreeWidgetItem* target);
    bool Drop(Side source, QTreeWidget* targetView, QTreeWidgetItem* target);

    // Files and folders from a file manager: the local paths of the dragged URLs, the folder a
    // drop on `target` of `targetView` adds them to (null: the place takes no files), and the
    // drop itself as one undo step (false when refused).
    static QStringList LocalPaths(const QMimeData* mime);
    TsoFolder* FileDropTarget(QTreeWidget* targetView, QTreeWidgetItem* target) const;
    bool DropFiles(QTreeWidget* targetView, QTreeWidgetItem* target, const QStringList& paths);

    // Shows an error message (application title, error icon). Replaceable (tests).
    std::function<void(const QString& message)> ErrorDisplay;
    // Dropping a command on another command of the list reorders the commands; the commands
    // heading's classes install this.
    std::function<void(TSetupObject* dragged, TSetupObject* target)> ReorderCommands;

    // The property dialogs of the nodes (installed by the main window, fakes in tests; not
    // owned). Without one, NodeEditors::none(): no dialog opens and every edit reports Cancel.
    void SetNodeEditors(NodeEditors* editors) { m_nodeEditors = editors; }
    NodeEditors& Editors() const;

    // --- Handlers ----------------------------------------------------------------------------
    // Runs a handler of a widget signal or menu entry: an error (EVexorError or any standard
    // exception) is shown through ErrorDisplay (logged without one), never thrown into Qt. List
    // refills asked for while it runs (RefillList) happen once it has returned, so that a
    // handler never frees its own object while running. Handlers nest.
    void RunHandler(const std::function<void()>& action);
    // The same, with the caption of the undo step the handler makes (the first caption given
    // by nested handlers and steps names the step).
    void RunStep(const QString& caption, const std::function<void()>& action);
    // Fills the list again from the selected tree node: at once outside a handler, else when
    // the outermost handler has returned.
    void RefillList();

    // --- For node objects --------------------------------------------------------------------
    // A list item that shows (does not own) `obj`; it is removed when `obj` is destroyed.
    void RegisterSharedListItem(TSetupObject* obj, QTreeWidgetItem* item);
    void ClearSharedListItems();
    void ObjectDestroyed(TSetupObject* obj);

signals:
    // The selected tree node changed and the list was filled.
    void NodeSelected(QTreeWidgetItem* node);
    // A tree node's in-place rename was accepted.
    void NodeRenamed(QTreeWidgetItem* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& action) { RunHandler(action); }
    void refillListNow();
    void pasteInto(TSetupObject* target);
    void openProperties(TSetupObject* obj);
    void onCurrentChanged(QTreeWidgetItem* current);
    void showContextMenu(Side side, const QPoint& pos);
    void clipboardFrom(Side side, int operation);
    bool dropAllowed(Side source, QTreeWidget* targetView, QTreeWidgetItem* target);
    bool treeContains(const QTreeWidgetItem* item) const;
    // The first element of the view (in order) bound to the object; null when none.
    static QTreeWidgetItem* firstElementOf(QTreeWidget* view, const TSetupObject* obj);
    bool handleDragEvent(QTreeWidget* view, QEvent* event);
    bool handleFileDrop(QTreeWidget* view, QDropEvent* drop);
    void updateListIcons();

    TSetupData& m_data;
    QPointer<QTreeWidget> m_treeView;
    QPointer<QTreeWidget> m_listView;
    QList<QIcon> m_tempImages;
    QHash<QString, int> m_typeImages;     // extension -> TempImages index
    QHash<QString, int> m_shortcutImages; // extension -> TempImages index (with overlay)
    bool m_listUsesTemp = false;
    QMultiHash<const TSetupObject*, QTreeWidgetItem*> m_sharedItems;
    QPointer<QAction> m_actCut;
    QPointer<QAction> m_actCopy;
    QPointer<QAction> m_actDelete;
    NodeEditors* m_nodeEditors = nullptr;
    int m_handlerDepth = 0;
    bool m_refillPending = false;
};
