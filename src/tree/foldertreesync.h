#pragma once

#include "project/folderrules.h"

#include <QHash>

class QTreeWidgetItem;
struct TSoClass;
class TSetupData;

// Keeps the main tree and list in step with what the folder rules change: new subfolders get a
// tree node under their parent's node, moved folders take their node along, and deleted rows
// lose their list item and tree node. Without a project tree on the document it does nothing.
class TFolderTreeSync : public TFolderChangeListener {
public:
    explicit TFolderTreeSync(TSetupData& data) : m_data(data) {}

    void folderAdded(int parentId, int folderId) override;
    void folderMoved(int folderId, int newParentId) override;
    void rowRemoved(int objectType, int id) override;

    // The main tree's node of the folder with this id; null when there is none.
    static QTreeWidgetItem* FolderNode(TSetupData& data, int folderId);
    // Adds the node of folder `folderId` as the last child of `parentNode` and binds a new
    // folder object to it (which builds its subfolders).
    static QTreeWidgetItem* AddFolderNode(TSetupData& data, QTreeWidgetItem* parentNode,
                                          int folderId, const QString& caption);

    // Removes the first main-tree node whose object is of class `cls` with this id, like
    // TSetupObject::RemoveTreeNode; when the selected node is that node or inside it, the
    // node's parent is selected first, so the list never shows an element that is going away.
    static void RemoveTreeNode(TSetupData& data, const TSoClass& cls, int id);

private:
    QTreeWidgetItem* node(int folderId);

    TSetupData& m_data;
    QHash<int, QTreeWidgetItem*> m_known; // nodes made or found since the last removal
};
