#include "guimodule.h"

#include "messages.h"

#include "platform/folders.h"
#include "platform/shell.h"
#include "project/dmmain.h"
#include "project/look/uimaster.h"
#include "project/setupdata.h"

TGuiModule::TGuiModule(const QString& programFolder) {
    if (!programFolder.isEmpty())
        PlatformFolders::setProgramFolder(programFolder);
    m_uiMaster = std::make_unique<TUIMaster>();
    m_dmMain = std::make_unique<TdmMain>();
    TSetupData& data = m_dmMain->SetupData();
    data.Settings().setProgramFolder(PlatformFolders::programFolder());
    m_uiMaster->setSetupData(&data);
    TUIMaster::setDefaultMaster(m_uiMaster.get());

    const auto lookup = [&data](const QString& key, const QString& def) {
        return data.GetText(key, def);
    };
    PlatformShell::setTextLookup(lookup);
    Messages::SetTextLookup(lookup);
}

TGuiModule::~TGuiModule() {
    PlatformShell::setTextLookup({});
    Messages::SetTextLookup({});
    if (TUIMaster::defaultMaster() == m_uiMaster.get())
        TUIMaster::setDefaultMaster(nullptr);
    m_uiMaster->setSetupData(nullptr);
}

TSetupData& TGuiModule::SetupData() {
    return m_dmMain->SetupData();
}

void TGuiModule::LoadSettings() {
    SetupData().LoadSettings();
}
