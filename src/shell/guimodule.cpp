/*
 * Builds the GUI side around the data module: it sets the program folder, creates the data module
 * and the look master, binds the master to the setup data and makes it the default, and sends the
 * platform shell's and the message boxes' text lookups to the dictionary. The destructor undoes
 * these global hooks. m_installServices is built from m_services, so m_services must stay declared
 * before it.
 */
#include "guimodule.h"

#include "messages.h"

#include "gui/uimaster.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "project/dmmain.h"
#include "project/setupdata.h"

#include <QApplication>

TGuiModule::TGuiModule(const QString& programFolder)
    : m_services(GuiServices::current()), m_installServices(m_services) {
    // An empty folder leaves the platform's program folder as it is.
    if (!programFolder.isEmpty())
        PlatformFolders::setProgramFolder(programFolder);
    m_uiMaster = std::make_unique<TUIMaster>();
    m_dmMain = std::make_unique<TdmMain>();
    TSetupData& data = m_dmMain->SetupData();
    // The settings take the folder back from PlatformFolders, so both name the same folder whether
    // it was given here or not.
    data.Settings().setProgramFolder(PlatformFolders::programFolder());
    m_uiMaster->setSetupData(&data);
    TUIMaster::setDefaultMaster(m_uiMaster.get());
    // Message boxes and file dialogs, which have no client, use the forms' font too. The
    // master's own handler is connected first, so its font is already the new one.
    QObject::connect(&data, &TSetupData::OnDictionaryLoaded, m_uiMaster.get(), [this] {
        // Under a bare QCoreApplication the cast gives null and no application font is set.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setFont(m_uiMaster->font());
    });

    // The lookup holds `data` by reference, which lives only as long as m_dmMain; this is why the
    // destructor clears the shell's copy.
    const auto lookup = [&data](const QString& key, const QString& def) {
        return data.GetText(key, def);
    };
    PlatformShell::setTextLookup(lookup);
    m_services.messageText = lookup;
}

TGuiModule::~TGuiModule() {
    PlatformShell::setTextLookup({});
    // Another module may have become the default since; only this module's own master is dropped.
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
