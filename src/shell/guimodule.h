#pragma once

#include "gui/guiservices.h"

#include <QString>

#include <memory>

class TdmMain;
class TSetupData;
class TUIMaster;

// The GUI side of the data module: the headless data module (tables, project document), the
// look master `UIMaster` bound to the document's dictionary (and made the default master), and
// the dictionary lookups of the platform services and message boxes, and the program's services
// object (GuiServices: message boxes, file dialogs, dialogs, ...), current while the module
// lives. It starts as a copy of the services current before, so hooks a test set earlier stay.
class TGuiModule {
public:
    // `programFolder`: where Vexor.ini, Config.ini (when writable) and Languages/ are; empty =
    // the folder of the running program.
    explicit TGuiModule(const QString& programFolder = {});
    ~TGuiModule();
    TGuiModule(const TGuiModule&) = delete;
    TGuiModule& operator=(const TGuiModule&) = delete;

    TdmMain& dmMain() { return *m_dmMain; }
    TSetupData& SetupData();
    TUIMaster& UIMaster() { return *m_uiMaster; }
    GuiServices& Services() { return m_services; }

    // Reads the settings and loads their language file (or the default one). Throws on a
    // settings file that cannot be read or a broken language file.
    void LoadSettings();

private:
    GuiServices m_services;
    GuiServices::Install m_installServices;
    std::unique_ptr<TdmMain> m_dmMain;
    std::unique_ptr<TUIMaster> m_uiMaster;
};
