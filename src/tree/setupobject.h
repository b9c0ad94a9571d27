#pragma once

#include "project/objecttypes.h"

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QTreeWidget;
class TSetupData;
class TSetupObject;
class TProjectTree;

// Options bits of a node: what the user may do with it.
namespace SoOption {
constexpr quint8 Cut = 1;     // cut action enabled; the tree lets the node be dragged
constexpr quint8 Copy = 2;    // copy action enabled
constexpr quint8 Delete = 4;  // delete action enabled; list deletion skips items without it
constexpr quint8 Rename = 8;  // in-place editing of the tree node / list item
constexpr quint8 Paste = 16;  // may receive a paste or a drop (together with CanPaste)
constexpr quint8 Dialog = 32; // the property dialog may change the node
} // namespace SoOption

// Item data roles used on every view element (column 0).
namespace SoRole {
constexpr int Object = Qt::UserRole;            // void* -> TSetupObject (may be null)
constexpr int ImageIndex = Qt::UserRole + 1;    // int, index into the view's image list
constexpr int SelectedIndex = Qt::UserRole + 2; // int, image shown while selected
} // namespace SoRole

// ---------------------------------------------------------------------------------------------
// Class records. A class operation is called on a class, without an instance: every node class
// has one static record (TSoClass) holding its name, its base class record, its object type and
// pointers to its static class operations. The record of an object is `obj->Class()`, the
// record of a class `TsoFolder::StaticClass()`, the record of an object type
// `TSoClass::ofObjectType(10)` (nodeclasses.cpp lists the classes that have one).
struct TSoClass {
    using DeleteFn = void (*)(TSetupData& data, int id);
    using CopyFn = void (*)(TSetupData& data, int id, TSetupObject* target);
    using DropFn = bool (*)(int draggedId, TSetupObject* target);
    using CreateFn = TSetupObject* (*)(TSetupData& data);

    const char* name;
    const TSoClass* base; // null for TSetupObject
    int objectType;       // SoType::None when the class has no object type
    DeleteFn deleteItem;  // DeleteItem
    CopyFn copyItem;      // CopyItem
    CopyFn moveItem;      // MoveItem
    DropFn canDropOn;     // CanDropOn (the tree's drop test)
    CreateFn create;      // null for abstract classes

    // True when this class is `other` or derives from it.
    bool inherits(const TSoClass& other) const;
    // The record of the class with this object type; null for unknown numbers.
    static const TSoClass* ofObjectType(int objectType);
};

// Declares the class record of a node class. Put it first in the class body (it opens a public
// section). The class operations taken are the nearest ones in the class or its bases, so a class
// that does not declare its own DeleteItem uses its base's, as virtual class methods would.
// Concrete classes need a constructor (TSetupData&, const QString& = {}).
#define VEXOR_SO_RECORD(Cls, BaseCls, ObjectType, CreateFn)                                        \
public:                                                                                            \
    static const TSoClass& StaticClass() {                                                         \
        static const TSoClass record{                                                              \
            #Cls,           &BaseCls::StaticClass(), ObjectType,      &Cls::DeleteItem,            \
            &Cls::CopyItem, &Cls::MoveItem,          &Cls::CanDropOn, CreateFn};                   \
        return record;                                                                             \
    }                                                                                              \
    const TSoClass& Class() const override {                                                       \
        return StaticClass();                                                                      \
    }

#define VEXOR_SETUP_OBJECT(Cls, BaseCls, ObjectType)                                               \
    VEXOR_SO_RECORD(Cls, BaseCls, ObjectType,                                                      \
                    [](TSetupData& d) -> TSetupObject* { return new Cls(d); })
#define VEXOR_ABSTRACT_SETUP_OBJECT(Cls, BaseCls)                                                  \
    VEXOR_SO_RECORD(Cls, BaseCls, SoType::None, nullptr)

// ---------------------------------------------------------------------------------------------
// A view element: a node of the main tree, an item of the main list (a report-style
// QTreeWidget, top-level items only, columns 名称/类型/数据) or a node of a picker tree. Every
// element that is bound to a node object must be a TSoItem: the item owns the object bound to it
// (the object whose Node is this item) and frees it when the item is deleted (by delete, by
// deleting an ancestor or by clearing the widget). A list item that only shows a tree node's
// object (Node is the tree node) does not own it.
class TSoItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    explicit TSoItem(QTreeWidget* view) : QTreeWidgetItem(view, Type) { init(); }
    TSoItem(QTreeWidget* view, QTreeWidgetItem* after) : QTreeWidgetItem(view, after, Type) {
        init();
    }
    explicit TSoItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent, Type) { init(); }
    TSoItem(QTreeWidgetItem* parent, QTreeWidgetItem* after)
        : QTreeWidgetItem(parent, after, Type) {
        init();
    }
    ~TSoItem() override;

    // Image indexes into the image list of the item's view (the common images; for the main
    // list the list's current small image list, common or temporary images). Set them after the
    // item has been inserted into its view. Index -1 (or an index outside the list) shows none.
    void setImageIndex(int index);
    void setSelectedIndex(int index);
    void setImages(int index, int selectedIndex);
    int imageIndex() const;
    int selectedIndex() const;
    // Looks the icons up again (after the view's image list changed).
    void refreshIcon();

private:
    // Editable in place: whether an edit may start is the node object's decision.
    void init() { setFlags(flags() | Qt::ItemIsEditable); }
};

// ---------------------------------------------------------------------------------------------
// A node object: what one element of the tree or list stands for. It knows its table row (Id)
// and implements everything the user can do with the element.
//
// How a node class plugs in (example: a folder):
//   class TsoFolder : public TSetupObject {
//       VEXOR_SETUP_OBJECT(TsoFolder, TSetupObject, SoType::Folder)
//       explicit TsoFolder(TSetupData& data, const QString& text = {});
//       QString GetCaption() override;          // name of the row, re-located by Id
//       void SetCaption(const QString&) override; // base first, then write the row; may throw
//       void Attach(QTreeWidgetItem* node) override; // base first, then images, Options,
//                                                     // and the child TSoItems + objects
//       static void DeleteItem(TSetupData&, int id);  // rows (children first) + view elements
//       static void CopyItem(TSetupData&, int id, TSetupObject* target);
//       static void MoveItem(TSetupData&, int id, TSetupObject* target);
//       static bool CanDropOn(int draggedId, TSetupObject* target);
//       ...
//   };
// A child is created in Attach as:
//   auto* item = new TSoItem(Node());  item->setText(0, caption);
//   auto* child = new TsoFolder(SetupData());  child->SetId(id);  child->Attach(item);
// The object type's class must be listed in TSoClass::ofObjectType (nodeclasses.cpp).
// Menus: BuildMenu calls the base (clears the menu), then adds QActions whose triggered signal
// is connected to this object's operations (e.g. [this] { OpenProperties(nullptr); }); the
// menu lives only while it is shown, the object outlives it.
// Rename refusal: SetCaption throws EVexorError (src/base/errors.h) with the message before
// writing the row; the tree puts the old caption back.
class TSetupObject {
public:
    // Create: stores the document; calls Initialize(text) when text is not empty.
    explicit TSetupObject(TSetupData& data, const QString& text = {});
    virtual ~TSetupObject();
    TSetupObject(const TSetupObject&) = delete;
    TSetupObject& operator=(const TSetupObject&) = delete;

    static const TSoClass& StaticClass();
    virtual const TSoClass& Class() const { return StaticClass(); }
    bool Is(const TSoClass& cls) const { return Class().inherits(cls); }
    template <class T> bool Is() const { return Is(T::StaticClass()); }

    // --- Fields ---------------------------------------------------------------------------
    TSetupData& SetupData() const { return m_setupData; }
    qint32 Id() const { return m_id; }
    quint8 Options() const { return m_options; }
    bool HasOption(quint8 bit) const { return (m_options & bit) != 0; }
    QTreeWidgetItem* Node() const { return m_node; }
    void SetOptions(quint8 options) { m_options = options; }

    // --- The 17 operations, in slot order --------------------------------------------------
    // 0: caption from the row or the dictionary. Base: empty.
    virtual QString GetCaption();
    // 1: shows the caption on the first main-tree node and the first main-list item bound to
    // this object. Overrides call the base, then write the row (throw EVexorError to refuse).
    virtual void SetCaption(const QString& caption);
    // Bytes the caption's field holds in the ANSI code page, for the in-place rename editor;
    // 0 when the caption is not stored in a String(n) field.
    virtual int CaptionLimit() { return 0; }
    // 2: stores the element and makes the element's data point back to this object. Overrides
    // call the base, then set images and Options and build the children.
    virtual void Attach(QTreeWidgetItem* node);
    // 3: stores the row id.
    virtual void SetId(qint32 id) { m_id = id; }
    // 4: class operation: removes the first main-list item whose object is of class T (or a
    // descendant) with this Id. 5: the same for the main tree (the subtree goes with it).
    static void RemoveListItem(const TSoClass& cls, TSetupData& data, int id);
    static void RemoveTreeNode(const TSoClass& cls, TSetupData& data, int id);
    template <class T> static void RemoveListItem(TSetupData& data, int id) {
        RemoveListItem(T::StaticClass(), data, id);
    }
    template <class T> static void RemoveTreeNode(TSetupData& data, int id) {
        RemoveTreeNode(T::StaticClass(), data, id);
    }
    // 6, 7, 8: class operations. Base: nothing.
    static void DeleteItem(TSetupData& data, int id);
    static void CopyItem(TSetupData& data, int id, TSetupObject* target);
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    // 9: property dialog. The sender is ignored. Base: nothing.
    virtual void OpenProperties(QObject* sender = nullptr);
    // 10: "OBJECT_TYPE=<type>;ID=<id>" for classes with an object type. Base: empty.
    virtual QString GetClipboardEntry();
    // 11: Base: nothing.
    virtual void Initialize(const QString& text);
    // 12: Base: removes every entry of the menu.
    virtual void BuildMenu(QMenu* menu);
    // 13: Base: fills the main list with the up-one-level row and the children of this
    // object's tree node (shared objects, not attached).
    virtual void FillList(QTreeWidget* listView);
    // 15: whether ClipboardEntries holds an entry this node accepts. Base: false.
    virtual bool CanPaste();
    // 16: moves / copies the accepted entries here. The sender is ignored. Base: nothing.
    virtual void Paste(QObject* sender = nullptr);

    // Drop test used by the tree (see TSoClass::canDropOn). Base: false.
    static bool CanDropOn(int draggedId, TSetupObject* target);

    // --- Helpers for node classes ---------------------------------------------------------
    // The object bound to an element (null for none, e.g. a plain item).
    static TSetupObject* objectOf(const QTreeWidgetItem* item);
    // The document's tree (null without a window) and its views.
    TProjectTree* Tree() const;
    QTreeWidget* TreeView() const;
    QTreeWidget* ListView() const;
    // Node is an item of the main list / a node of the main tree.
    bool NodeIsListItem() const;
    bool NodeIsMainTreeNode() const;
    // Node is the selected node of the main tree.
    bool NodeIsSelected() const;
    // The object of the parent tree node (null for a top-level node or a list item).
    TSetupObject* ParentObject() const;
    // The dictionary text for key, else the built-in default.
    QString GetText(const QString& key, const QString& def) const;
    // FillList of this object when its tree node is the selected node of the main tree.
    void RefreshListIfSelected();
    // Runs a user command (a menu entry's handler): an error it throws (EVexorError or any
    // standard exception) is shown through the document tree's ErrorDisplay instead of leaving
    // the event loop. A list refill the command asks for (RefreshListIfSelected,
    // NodeSupport::refillSelected) runs after the command has returned, so that the command
    // never frees its own object while running (a refill frees list-only objects); the static
    // form touches no node object afterwards.
    void RunGuarded(const std::function<void()>& action) const;
    static void RunGuarded(TSetupData& data, const std::function<void()>& action);
    // The same as one undo step named `stepCaption`.
    static void RunGuarded(TSetupData& data, const QString& stepCaption,
                           const std::function<void()>& action);
    // Adds an entry named `objectName` to `menu` (the node's menu or one of its submenus) whose
    // click runs `action` guarded, so that no error leaves the menu's event loop. `image` is an
    // index of the common images (-1: no icon). Every entry of a node's menu is made by it.
    QAction* AddMenuEntry(QMenu* menu, const QString& objectName, const QString& text,
                          const std::function<void()>& action, int image = -1) const;
    // Adds a submenu named `objectName` to `menu` (owned by it) before `before` (null: at the
    // end), with common image `image` (-1: none).
    static QMenu* AddSubmenu(QMenu* menu, const QString& objectName, const QString& text,
                             int image = -1, QAction* before = nullptr);
    // The standard "OBJECT_TYPE=<type>;ID=<id>" text of this object.
    QString StandardClipboardEntry() const;

private:
    friend class TSoItem;
    TSetupData& m_setupData;
    qint32 m_id = 0;
    quint8 m_options = 0;
    QTreeWidgetItem* m_node = nullptr;
};

// A fixed heading inside a package (files, registry, commands, ...). Its Id is the package id.
class TSoGroup : public TSetupObject {
    VEXOR_ABSTRACT_SETUP_OBJECT(TSoGroup, TSetupObject)
    using TSetupObject::TSetupObject;
    QString GetCaption() override { return {}; }
    // Tag of the heading as used by the package's add menu: 1 files, 2 registry, 3 commands,
    // 4 file types, 5 ODBC, 6 runtimes, 7 SQL Server databases, 8 COM+; 0 for none.
    virtual int HeadingKind() const { return 0; }
};
