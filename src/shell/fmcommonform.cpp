#include "fmcommonform.h"

#include "project/look/uiclient.h"
#include "project/look/uimaster.h"

TfmCommonForm::TfmCommonForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmCommonForm"));
    m_client = TUIClient::attach(this, TUIMaster::defaultMaster());
}
