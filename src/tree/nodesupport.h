#pragma once

// Small helpers that the node families share.

#include "setupobject.h"

class NodeEditors;
class QWidget;
class TSetupData;

namespace NodeSupport {

// The window that a node's dialogs belong to (none when the node has no view).
QWidget* dialogParent(const TSetupObject& obj);

// The property dialogs installed on the document's tree (NodeEditors::none() without a tree).
NodeEditors& editors(const TSetupObject& obj);

// Refills the list of the selected tree node (TProjectTree::RefillList: inside a handler, once
// the handler has returned). List-only objects may be destroyed by it: callers do nothing with
// them afterwards.
void refillSelected(TSetupData& data);

} // namespace NodeSupport
