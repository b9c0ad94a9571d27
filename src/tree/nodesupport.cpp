#include "nodesupport.h"

#include "projecttree.h"

#include <QTreeWidget>

namespace NodeSupport {

QWidget* dialogParent(const TSetupObject& obj) {
    QTreeWidget* view = obj.TreeView();
    return view ? view->window() : nullptr;
}

void refillSelected(TSetupData& data) {
    TProjectTree* tree = TProjectTree::of(data);
    if (!tree)
        return;
    if (TSetupObject* selected = tree->SelectedObject())
        selected->FillList(tree->ListView());
}

} // namespace NodeSupport
