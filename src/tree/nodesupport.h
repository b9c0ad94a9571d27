#pragma once

// Small helpers that the node families share.

#include "setupobject.h"

class QWidget;
class TSetupData;

namespace NodeSupport {

// The window that a node's dialogs belong to (none when the node has no view).
QWidget* dialogParent(const TSetupObject& obj);

// Refills the list of the selected tree node. List-only objects may be destroyed by it: callers
// do nothing with them afterwards.
void refillSelected(TSetupData& data);

} // namespace NodeSupport
