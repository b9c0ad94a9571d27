#include "dialogrunner.h"

#include "basicdialog.h"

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
    if (auto* basic = qobject_cast<TfmBasicDialog*>(&dialog))
        return basic->tryAccept();
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
}

} // namespace Editors
