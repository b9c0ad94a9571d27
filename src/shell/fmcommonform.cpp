/*
 * Creates the shared dialog base and binds the look's client to the default master.
 */
#include "fmcommonform.h"

#include "gui/uiclient.h"
#include "gui/uimaster.h"

TfmCommonForm::TfmCommonForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmCommonForm"));
    m_client = TUIClient::attach(this, TUIMaster::defaultMaster());
}
