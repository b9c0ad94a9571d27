#pragma once

#include <QString>

// What the project document needs of the project tree. The main window implements it over its
// tree and list widgets; without a window the document works on its own.
class TProjectView {
public:
    virtual ~TProjectView() = default;

    // Clears the tree, adds the project node and the optional items node (binding them builds
    // the package, group and folder nodes below) and selects the first node.
    virtual void rebuildTree() = 0;

    // Runs the tree's change handler for the selected node, so that the list shows its children.
    virtual void refreshSelection() = 0;

    // Each package caption followed by "\", top package first, for the package node with this
    // id; empty if the tree has no such node.
    virtual QString packagePath(int packageId) const = 0;

    // The tables were put back to an earlier or later state (undo, redo): rebuilds the tree and
    // selects again the node that was selected, or the nearest one that still exists.
    virtual void rowsRestored() { rebuildTree(); }
};
