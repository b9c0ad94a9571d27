#pragma once

#include "editors.h"

class QDialog;

namespace Editors {

// Runs a loaded dialog: modally, or through the responder installed by SetDialogResponder.
// True when the dialog ended with the OK result.
bool RunDialog(QDialog& dialog);

} // namespace Editors
