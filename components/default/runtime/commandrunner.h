#pragma once

// The Windows side of the setup's commands (docs/install.md "Commands"): carrying out a planned
// command, the files of the commands before installation in a private temporary folder, a
// library's DllRegisterServer and DllUnregisterServer, and telling the shell that file types
// changed. What runs when and what fails the install is decided by commandplan.h.

#include "commandplan.h"
#include "installlog.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A command whose failure fails the install (FailsTheInstall); the message is UTF-8.
class ECommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the library at `path` and calls its DllRegisterServer (DllUnregisterServer when
// `unregister`); it must return a success code. A 32-bit library, which this 64-bit program
// cannot load, is handed to the regsvr32 of the system's 32-bit folder instead. False with the
// reason.
bool RegisterServer(const std::wstring& path, bool unregister, std::wstring& error);

// Carries out one command and logs what it did. False with the reason when it could not do its
// work: an execute that cannot start, a register that fails, a file that cannot be deleted,
// processed or opened. The exit code of an executed program is logged, never a failure.
bool RunCommand(const TPlanCommand& command, TProgressLog& log, std::wstring& error);

// SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr), logged.
void NotifyFileTypesChanged(TProgressLog& log);

// The commands of one install, kept from their records until their stage.
class TSetupCommands {
public:
    TSetupCommands(TProgressLog& log, const TInstallPlanner& planner, unsigned codePage);
    ~TSetupCommands(); // the private temporary folder goes, whatever happened
    TSetupCommands(const TSetupCommands&) = delete;
    TSetupCommands& operator=(const TSetupCommands&) = delete;

    // A COMMAND record is planned and kept for its stage; a FILE record that carries the file of
    // the command before installation just read is written into the private temporary folder
    // (skipped when that command's package is not installed). True for both: the record is
    // used up. Throws ECommandFailure for a command it cannot plan or a file it cannot write.
    bool Take(const TContainerRecord& record, TContainerReader& reader);
    // The first call runs the commands before installation in order and removes their folder,
    // and returns true; later calls do nothing and return false.
    bool FinishBeforeInstall();
    // Runs the commands of a stage in order; `registered` hears of each library a register
    // command registered. Throws ECommandFailure for a failure that fails the install; other
    // failures are logged.
    void Run(TCommandStage stage,
             const std::function<void(const std::wstring&)>& registered = nullptr);
    // The chosen commands of a stage, in order.
    std::vector<TPlanCommand> Stage(TCommandStage stage) const { return m_schedule.Stage(stage); }

private:
    void extract(TPlanCommand& command, const TContainerRecord& record, TContainerReader& reader);
    void removeFolder();

    TProgressLog& m_log;
    const TInstallPlanner& m_planner;
    unsigned m_codePage;
    TCommandSchedule m_schedule;
    std::wstring m_folder; // the private temporary folder; made for the first file
    bool m_beforeInstallDone = false;
};

// Uninstall.exe: the before-uninstall commands of the install log, in their order. Failures are
// logged; the uninstall goes on.
void RunBeforeUninstall(const std::vector<TLogEntry>& entries, TProgressLog& log);
