#pragma once

#include <QString>

#include <memory>

class TdmMain;
class TSetupData;
class TUIMaster;

// The GUI side of the data module: the headless data module (tables, project document), the
// look master `UIMaster` bound to the document's dictionary (and made the default master), and
// the dictionary lookups of the platform services and message boxes.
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

    // Reads the settings and loads their language file (or the default one). Throws on a
    // settings file that cannot be read or a broken language file.
    void LoadSettings();

private:
    std::unique_ptr<TdmMain> m_dmMain;
    std::unique_ptr<TUIMaster> m_uiMaster;
};
