#include "dialogrunner.h"

#include "gui/guiservices.h"

#include <QDialog>

namespace Editors {

void SetDialogResponder(DialogResponder r) {
    GuiServices::current().dialogResponder = std::move(r);
}

bool RunDialog(QDialog& dialog) {
    // A copy: the responder may replace itself.
    const DialogResponder responder = GuiServices::current().dialogResponder;
    if (!responder)
        return dialog.exec() == QDialog::Accepted;
    dialog.setResult(QDialog::Rejected);
    if (!responder(dialog))
        return false;
    // The dialog's own OK handler (TfmBasicDialog and TfmSmartImport have one).
    bool accepted = false;
    if (QMetaObject::invokeMethod(&dialog, "tryAccept", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, accepted)))
        return accepted;
    dialog.accept();
    return true;
}

} // namespace Editors
