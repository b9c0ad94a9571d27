#pragma once

// COM+ applications of a setup on the target machine (docs/install.md): checked against the
// target's COM+ admin catalog before anything is changed, created with their components once the
// files are in place (each component's DLL written and registered), removed again by rollback and
// by the uninstall. Windows only.

#include "complusplan.h"
#include "installlog.h"

#include <functional>
#include <string>
#include <vector>

// A COM+ application or component that cannot be installed; fails the install.
struct EComPlusFailure {
    std::wstring message;
};

class TComPlusInstall {
public:
    TComPlusInstall(TProgressLog& log, TAnsiDecoder decode, TComPlusCollector::TFilePath filePath,
                    TComPlusCollector::TChosen chosen);

    // Every record of the install, in stream order (see TComPlusCollector::Take).
    bool Take(const TContainerRecord& record) { return m_collector.Take(record); }

    // Creates the applications and installs their components; `step` hears each one's name (the
    // progress page shows it). Throws EComPlusFailure; the applications created before stay in
    // Created().
    void Finish(const std::function<void(const std::wstring&)>& step = {});

    // The applications this install created (log entries of kind ComPlusApp), in order.
    const std::vector<TLogEntry>& Created() const { return m_created; }

    // Removes the applications among `entries` (kind ComPlusApp); what cannot be removed is
    // logged, and the caller goes on.
    static void RemoveApplications(const std::vector<TLogEntry>& entries, TProgressLog& log);

    // Before anything is changed: `records` are ScanContainer's comPlusRecords. For each MTS_APP
    // and MTS_COMPONENT record among them, in order, why it cannot be installed on this machine
    // (UTF-8), or an empty text when it can: no catalog, a record that cannot be used, an
    // application of that name in the catalog already.
    static std::vector<std::string> Check(const std::vector<TContainerRecord>& records,
                                          const TAnsiDecoder& decode);

private:
    TProgressLog& m_log;
    TComPlusCollector m_collector;
    std::vector<TLogEntry> m_created;
};
