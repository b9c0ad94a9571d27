/*
 * Serves as the listener that TRegistryRules calls while they change registry rows, and mirrors
 * each change onto the main tree's nodes and the list. Key nodes are looked up through an
 * id-to-node index built lazily on the first lookup, kept up to date on additions and removals,
 * and dropped for a rebuild after a full subtree attach. Each change checks whether it touched the
 * selected node; if so a flag is set, and the destructor refills the list once. Callers therefore
 * scope a sync around the rules' calls and must let it end before they rely on a refreshed list.
 */
#include "registrytreesync.h"

#include "nodesupport.h"
#include "project/objecttypes.h"
#include "projecttree.h"
#include "registrynodes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>

// Runs when the sync leaves its scope, so a caller that puts it in a block gets the refill before
// its next step.
TRegistryTreeSync::~TRegistryTreeSync() {
    if (!m_refill)
        return;
    // A destructor throws nothing: a list that cannot be filled stays as it is.
    try {
        NodeSupport::refillSelected(m_data);
    } catch (const std::exception&) {
    }
}

// A static search over the whole tree in iterator order, returning the first key node with that
// id; it does not use any index.
QTreeWidgetItem* TRegistryTreeSync::KeyNode(TSetupData& data, int keyId) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree || !tree->TreeView())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
        TSetupObject* obj = TSetupObject::objectOf(*it);
        if (obj && obj->Id() == keyId && obj->Is<TsoRegistryKey>())
            return *it;
    }
    return nullptr;
}

// Walks the subtree breadth-first, starting with the node itself.
void TRegistryTreeSync::RefreshKeyOptions(QTreeWidgetItem* node) {
    if (!node)
        return;
    QList<QTreeWidgetItem*> pending{node};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        TSetupObject* obj = TSetupObject::objectOf(item);
        // A data source root keeps what its own class gives it.
        if (obj && &obj->Class() == &TsoRegistryKey::StaticClass())
            static_cast<TsoRegistryKey*>(obj)->UpdateOptions();
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

// The first lookup builds the index from the whole tree; for a duplicated id only the first node
// in iterator order is kept. An unknown id gives null.
QTreeWidgetItem* TRegistryTreeSync::node(int keyId) {
    if (!m_indexed) {
        m_indexed = true;
        m_nodes.clear();
        TProjectTree* tree = TProjectTree::of(m_data);
        if (tree && tree->TreeView())
            for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
                TSetupObject* obj = TSetupObject::objectOf(*it);
                if (obj && obj->Is<TsoRegistryKey>() && !m_nodes.contains(obj->Id()))
                    m_nodes.insert(obj->Id(), *it);
            }
    }
    return m_nodes.value(keyId);
}

QTreeWidgetItem* TRegistryTreeSync::headingNode(int packageId) const {
    TProjectTree* tree = TProjectTree::of(m_data);
    if (!tree || !tree->TreeView())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree->TreeView()); *it; ++it) {
        TSetupObject* obj = TSetupObject::objectOf(*it);
        if (obj && obj->Id() == packageId && obj->Is<TsoRegistrys>())
            return *it;
    }
    return nullptr;
}

// Sets the refill flag only when the node is the current item; a null node never does.
void TRegistryTreeSync::touched(const QTreeWidgetItem* node) {
    TProjectTree* tree = TProjectTree::of(m_data);
    if (node && tree && tree->TreeView() && tree->TreeView()->currentItem() == node)
        m_refill = true;
}

// Matches the selected object by id, so it works even when the change has no node of its own.
void TRegistryTreeSync::touchedKey(int keyId) {
    TProjectTree* tree = TProjectTree::of(m_data);
    TSetupObject* selected = tree ? tree->SelectedObject() : nullptr;
    if (selected && selected->Is<TsoRegistryKey>() && selected->Id() == keyId)
        m_refill = true;
}

void TRegistryTreeSync::keyAdded(int packageId, int parentId, int keyId) {
    // Cleared first, so a parent that is not shown leaves lastAdded null.
    m_lastAdded = nullptr;
    // Parent id 0 marks a root key, which hangs under the package's Registry heading.
    QTreeWidgetItem* parent = parentId == 0 ? headingNode(packageId) : node(parentId);
    if (!parent)
        return;
    auto* item = new TSoItem(parent);
    auto* key = new TsoRegistryKey(m_data);
    key->SetId(keyId);
    item->setText(0, key->GetCaption());
    key->AttachNew(item); // a new key has no sub-keys yet
    // An index not yet built will find the node when it is built, so it is only updated here when
    // it already exists.
    if (m_indexed)
        m_nodes.insert(keyId, item);
    if (parentId != 0)
        parent->setExpanded(true);
    m_lastAdded = item;
    touched(parent);
}

// Handles four cases: both nodes shown, so the node is moved; only the old place shown, so it is
// removed; only the new place shown, so a full subtree is attached; neither shown, so nothing
// changes.
void TRegistryTreeSync::keyMoved(int keyId, int newParentId) {
    QTreeWidgetItem* moved = node(keyId);
    QTreeWidgetItem* target = node(newParentId);
    if (moved) {
        // The old parent is noted before the node is detached, while moved->parent() still returns
        // it.
        touched(moved->parent());
        if (target) {
            if (QTreeWidgetItem* parent = moved->parent())
                parent->removeChild(moved);
            target->addChild(moved);
            RefreshKeyOptions(moved);
        } else {
            removeNode(moved); // its new place is not shown
        }
    } else if (target) {
        auto* item = new TSoItem(target);
        auto* key = new TsoRegistryKey(m_data);
        key->SetId(keyId);
        item->setText(0, key->GetCaption());
        key->Attach(item);
        // Attach built sub-key nodes that the index does not hold, so it is rebuilt on the next
        // lookup.
        m_indexed = false;
    }
    touched(target);
}

void TRegistryTreeSync::valuesChanged(int keyId) {
    touchedKey(keyId);
}

// Only entries that still point at this exact item are dropped, so another node with the same id
// stays indexed.
void TRegistryTreeSync::forget(QTreeWidgetItem* node) {
    if (!m_indexed)
        return;
    QList<QTreeWidgetItem*> pending{node};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        if (TSetupObject* obj = TSetupObject::objectOf(item))
            if (m_nodes.value(obj->Id()) == item)
                m_nodes.remove(obj->Id());
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

void TRegistryTreeSync::removeNode(QTreeWidgetItem* doomed) {
    TProjectTree* tree = TProjectTree::of(m_data);
    // The index is cleared before the delete, so it never holds items that no longer exist.
    forget(doomed);
    // The list never shows an element that is going away: the selection moves to the parent.
    if (tree && tree->TreeView())
        for (QTreeWidgetItem* p = tree->TreeView()->currentItem(); p; p = p->parent())
            if (p == doomed) {
                if (doomed->parent())
                    tree->SelectNode(doomed->parent());
                break;
            }
    if (m_lastAdded == doomed)
        m_lastAdded = nullptr;
    delete doomed;
}

// A value loses only its list item; a key loses its list item and its tree node; rows of other
// types are ignored.
void TRegistryTreeSync::rowRemoved(int objectType, int id) {
    if (objectType == SoType::RegistryValue) {
        TSetupObject::RemoveListItem<TsoRegistryValue>(m_data, id);
        return;
    }
    if (objectType != SoType::RegistryKey)
        return;
    TSetupObject::RemoveListItem<TsoRegistryKey>(m_data, id);
    if (QTreeWidgetItem* doomed = node(id)) {
        touched(doomed->parent());
        removeNode(doomed);
    }
}
