#pragma once

#include "project/registryrules.h"

#include <QHash>

class QTreeWidgetItem;
class TSetupData;

// Keeps the main tree and list in step with what the registry rules change: new keys get a node
// under their parent key's node (a new root key under its package's Registry heading), moved
// keys take their node along, deleted keys and values lose their node and list item. The list
// of the selected node is refilled once, when the sync goes, if a change touched what it shows.
// Without a project tree on the document it does nothing.
class TRegistryTreeSync : public TRegistryChangeListener {
public:
    explicit TRegistryTreeSync(TSetupData& data) : m_data(data) {}
    ~TRegistryTreeSync() override;
    TRegistryTreeSync(const TRegistryTreeSync&) = delete;
    TRegistryTreeSync& operator=(const TRegistryTreeSync&) = delete;

    void keyAdded(int packageId, int parentId, int keyId) override;
    void keyMoved(int keyId, int newParentId) override;
    void valuesChanged(int keyId) override;
    void rowRemoved(int objectType, int id) override;

    // The node made by the last keyAdded; null when none was made.
    QTreeWidgetItem* lastAdded() const { return m_lastAdded; }

    // The main tree's node of the key (a data source root too); null when none.
    static QTreeWidgetItem* KeyNode(TSetupData& data, int keyId);
    // Options and images of the key nodes of a subtree, after it moved (into or out of the
    // data sources).
    static void RefreshKeyOptions(QTreeWidgetItem* node);

private:
    QTreeWidgetItem* node(int keyId);
    QTreeWidgetItem* headingNode(int packageId) const;
    // Notes that the children or values shown for `node` / key `keyId` changed.
    void touched(const QTreeWidgetItem* node);
    void touchedKey(int keyId);
    void forget(QTreeWidgetItem* node);
    void removeNode(QTreeWidgetItem* node);

    TSetupData& m_data;
    QHash<int, QTreeWidgetItem*> m_nodes; // every key node by id, once m_indexed
    bool m_indexed = false;
    bool m_refill = false;
    QTreeWidgetItem* m_lastAdded = nullptr;
};
