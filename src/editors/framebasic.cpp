#include "framebasic.h"

#include "gui/uiclient.h"
#include "gui/uimaster.h"

TFrameBasic::TFrameBasic(QWidget* parent) : QFrame(parent) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    // The first application waits for the first polish, when the most derived class is known.
    TUIClient::attach(this, TUIMaster::defaultMaster());
}
