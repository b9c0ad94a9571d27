#include "dialogrunner.h"

#include <QDialog>

namespace Editors {

namespace {
DialogResponder& responder() {
    static DialogResponder instance;
    return instance;
}
} // namespace

void SetDialogResponder(DialogResponder r) {
    responder() = std::move(r);
}

bool RunDialog(QDialog& dialog) {
    if (!responder())
        return dialog.exec() == QDialog::Accepted;
    dialog.setResult(QDialog::Rejected);
    if (!responder()(dialog))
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
