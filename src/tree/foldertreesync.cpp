/*
 * Mirrors the folder rules' changes onto the main project tree. The listener callbacks find folder
 * nodes through node(), which caches them by folder id in m_known. The cache is emptied on every
 * move and every row removal, and both of those paths search the tree afresh. The static helpers
 * do the work: FolderNode finds a folder's node by walking the whole tree, AddFolderNode binds a
 * new TsoFolder to a new child node, and RemoveTreeNode deletes a node after moving the selection
 * off it.
 */
#include "foldertreesync.h"

#include "filenodes.h"
#include "foldernodes.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Depth-first walk over every item; the first node whose object is a TsoFolder with this id wins.
// The cost grows with the tree's size, which is why node() caches the result.
QTreeWidgetItem* TFolderTreeSync::FolderNode(TSetupData& data, int folderId) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree || !tree->TreeView())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
        TSetupObject* obj = TSetupObject::objectOf(*it);
        if (obj && obj->Id() == folderId && obj->Is<TsoFolder>())
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* TFolderTreeSync::AddFolderNode(TSetupData& data, QTreeWidgetItem* parentNode,
                                                int folderId, const QString& caption) {
    // Constructing the item with parentNode appends it as the parent's last child.
    auto* item = new TSoItem(parentNode);
    item->setText(0, caption);
    auto* folder = new TsoFolder(data);
    folder->SetId(folderId);
    folder->Attach(item);
    return item;
}

void TFolderTreeSync::RemoveTreeNode(TSetupData& data, const TSoClass& cls, int id) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree || !tree->TreeView())
        return;
    QTreeWidgetItem* doomed = nullptr;
    // The `!doomed` condition stops the walk at the first match.
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it && !doomed; ++it) {
        TSetupObject* obj = TSetupObject::objectOf(*it);
        if (obj && obj->Id() == id && obj->Is(cls))
            doomed = *it;
    }
    if (!doomed)
        return;
    // Climbs from the selection through its ancestors. If the doomed node is the selection or
    // contains it, its parent is selected first. A top-level node has no parent, so the selection
    // stays where it is.
    for (QTreeWidgetItem* p = tree->TreeView()->currentItem(); p; p = p->parent())
        if (p == doomed) {
            if (doomed->parent())
                tree->SelectNode(doomed->parent());
            break;
        }
    delete doomed;
}

// A hit skips the tree walk. A miss is cached only when a node is found, so a folder that isn't
// shown is searched for again on each call.
QTreeWidgetItem* TFolderTreeSync::node(int folderId) {
    const auto found = m_known.constFind(folderId);
    if (found != m_known.constEnd())
        return found.value();
    QTreeWidgetItem* item = FolderNode(m_data, folderId);
    if (item)
        m_known.insert(folderId, item);
    return item;
}

void TFolderTreeSync::folderAdded(int parentId, int folderId) {
    QTreeWidgetItem* parent = node(parentId);
    if (!parent)
        return;
    // Guards against a second node for the same folder, for example when the parent's Attach
    // already built it from the table.
    for (int i = 0; i < parent->childCount(); ++i) {
        TSetupObject* obj = TSetupObject::objectOf(parent->child(i));
        if (obj && obj->Id() == folderId)
            return;
    }
    // The caption is read from the Folders table's current row right after this call, so this call
    // is relied on to place the table on the folder's row.
    TFolderRules rules(m_data);
    rules.folderExists(folderId);
    const QString caption = m_data.Folders()->asString(TableField::DisplayName);
    m_known.insert(folderId, AddFolderNode(m_data, parent, folderId, caption));
    parent->setExpanded(true);
}

void TFolderTreeSync::folderMoved(int folderId, int newParentId) {
    m_known.clear();
    QTreeWidgetItem* moved = FolderNode(m_data, folderId);
    QTreeWidgetItem* target = FolderNode(m_data, newParentId);
    // Both nodes shown: the node moves with its whole subtree. Only the folder shown: its node
    // goes. Only the new parent shown: a node is built if the row exists. Neither shown: nothing
    // happens.
    if (moved && target) {
        if (QTreeWidgetItem* parent = moved->parent())
            parent->removeChild(moved);
        target->addChild(moved);
    } else if (moved) {
        RemoveTreeNode(m_data, TsoFolder::StaticClass(), folderId); // its new place is not shown
    } else if (target) {
        TFolderRules rules(m_data);
        if (rules.folderExists(folderId))
            AddFolderNode(m_data, target, folderId,
                          m_data.Folders()->asString(TableField::DisplayName));
    }
}

void TFolderTreeSync::rowRemoved(int objectType, int id) {
    m_known.clear();
    switch (objectType) {
    // Folders have a tree node and a list item. Files and shortcuts only appear in the list.
    case SoType::Folder:
        TSetupObject::RemoveListItem<TsoFolder>(m_data, id);
        RemoveTreeNode(m_data, TsoFolder::StaticClass(), id);
        break;
    case SoType::File:
        TSetupObject::RemoveListItem<TsoFile>(m_data, id);
        break;
    case SoType::ShortCut:
        TSetupObject::RemoveListItem<TsoShortCut>(m_data, id);
        break;
    default:
        // Other types are resolved through their class; a type with no class is ignored.
        if (const TSoClass* cls = TSoClass::ofObjectType(objectType))
            TSetupObject::RemoveListItem(*cls, m_data, id);
        break;
    }
}
