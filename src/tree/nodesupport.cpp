/*
 * Resolves what a node's dialogs need: its parent window, or none without a view, and the editors
 * of its tree, or NodeEditors::none() without a tree. Also refills the list of the tree that
 * belongs to a setup document, if that document has a tree.
 */
#include "nodesupport.h"

#include "nodeeditors.h"
#include "projecttree.h"

#include <QTreeWidget>

namespace NodeSupport {

QWidget* dialogParent(const TSetupObject& obj) {
    QTreeWidget* view = obj.TreeView();
    return view ? view->window() : nullptr;
}

NodeEditors& editors(const TSetupObject& obj) {
    TProjectTree* tree = obj.Tree();
    return tree ? tree->Editors() : NodeEditors::none();
}

void refillSelected(TSetupData& data) {
    if (TProjectTree* tree = TProjectTree::of(data))
        tree->RefillList();
}

} // namespace NodeSupport
