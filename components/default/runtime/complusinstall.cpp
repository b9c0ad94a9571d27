/*
 * Puts a setup's COM+ applications into the machine's COM admin catalog and removes them again.
 * TComPlusInstall passes every record to a TComPlusCollector. Finish opens the catalog, refuses
 * any application whose name is already listed, and creates the applications with their
 * components. Each created application is kept as a ComPlusApp log entry in m_created, so that
 * RemoveApplications can undo it later from the log. Check is a dry run before any change: it
 * gives one reason per COM+ record, built from catalog, planning and name-clash errors.
 */
#include "complusinstall.h"

#include "comadmincatalog.h"
#include "recordvocabulary.h"
#include "wintext.h"

#include <objbase.h>

namespace {

bool isComPlus(const TContainerRecord& record) {
    return record.kind == TRecordKind::MtsApp || record.kind == TRecordKind::MtsComponent;
}

// Names are compared through SameComPlusName after conversion to UTF-16.
bool listed(const std::vector<TComPlusListed>& apps, const std::u16string& name) {
    for (const TComPlusListed& a : apps)
        if (SameComPlusName(Utf16(a.name), name))
            return true;
    return false;
}

const char* const ExistsReason = "an application of this name is in the COM+ catalog already; "
                                 "this setup does not change an application it did not create";

} // namespace

TComPlusInstall::TComPlusInstall(TProgressLog& log, TAnsiDecoder decode,
                                 TComPlusCollector::TFilePath filePath,
                                 TComPlusCollector::TChosen chosen)
    : m_log(log), m_collector(std::move(decode), std::move(filePath), std::move(chosen)) {}

// Without any COM+ record the catalog is never opened. Every record goes through the collector, so
// the records that follow see its state. A catalog that cannot be opened or listed sets the same
// reason on every COM+ record, overriding planning errors. The name check uses the application the
// collector just took from this MtsApp record.
std::vector<std::string> TComPlusInstall::Check(const std::vector<TContainerRecord>& records,
                                                const TAnsiDecoder& decode) {
    std::vector<std::string> reasons;
    bool any = false;
    for (const TContainerRecord& r : records)
        any = any || isComPlus(r);
    if (!any)
        return reasons;
    TComAdminCatalog catalog;
    std::wstring error;
    std::vector<TComPlusListed> existing;
    if (catalog.Open(error)) {
        try {
            existing = catalog.Applications();
        } catch (const EComAdminError& e) {
            error = e.message;
        }
    } else {
        error =
            L"this machine has no COM+ catalog (" + std::wstring(ComAdminProgId) + L"): " + error;
    }
    // Here a file's path is just its decoded Destination value, because no file is written during
    // the check.
    TComPlusCollector collector(decode, [&decode](const TContainerRecord& file) {
        return decode(file.Value(RecordKey::Destination));
    });
    for (const TContainerRecord& r : records) {
        std::string reason;
        try {
            collector.Take(r);
            if (r.kind == TRecordKind::MtsApp && error.empty() &&
                listed(existing, collector.Applications().back().name))
                reason = ExistsReason;
        } catch (const TPlanError& e) {
            reason = e.message;
        }
        if (!error.empty())
            reason = ToUtf8(error);
        if (isComPlus(r))
            reasons.push_back(reason);
    }
    return reasons;
}

// The catalog is listed once, before the first creation. An application goes into m_created right
// after CreateApplication returns, so if a later component or application fails, the rollback
// still knows about it. `step` is told the name before each creation. EComAdminError is rethrown
// as EComPlusFailure.
void TComPlusInstall::Finish(const std::function<void(const std::wstring&)>& step) {
    const std::vector<TPlanComPlusApp>& apps = m_collector.Applications();
    if (apps.empty())
        return;
    TComAdminCatalog catalog;
    std::wstring error;
    if (!catalog.Open(error))
        throw EComPlusFailure{L"the COM+ application \"" + Wide(apps.front().name) +
                              L"\" cannot be created: this machine has no COM+ catalog (" +
                              ComAdminProgId + L"): " + error};
    try {
        const std::vector<TComPlusListed> existing = catalog.Applications();
        for (const TPlanComPlusApp& app : apps) {
            if (listed(existing, app.name))
                throw EComPlusFailure{L"the COM+ application \"" + Wide(app.name) +
                                      L"\" cannot be created: " + FromUtf8(ExistsReason)};
            if (step)
                step(L"COM+ " + Wide(app.name));
            const std::wstring key = catalog.CreateApplication(app);
            TLogEntry entry;
            entry.kind = TLogKind::ComPlusApp;
            entry.path = key;
            entry.name = Wide(app.name);
            m_created.push_back(entry);
            m_log.Line(L"COM+ application created: " + entry.name + L" " + key);
            for (const TPlanComPlusComponent& c : app.components) {
                if (step)
                    step(L"COM+ " + Wide(app.name) + L": " + Wide(c.progId));
                catalog.InstallComponent(app, key, c);
                m_log.Line(L"COM+ component installed: " + Wide(c.progId) + L" from " +
                           Wide(c.dll));
            }
        }
    } catch (const EComAdminError& e) {
        throw EComPlusFailure{e.message};
    }
}

// Applications are removed in reverse order of creation. If the catalog cannot be opened, each
// application gets its own log line. A RemoveApplication result of false means the application is
// gone already. A failure is logged, and the loop goes on.
void TComPlusInstall::RemoveApplications(const std::vector<TLogEntry>& entries, TProgressLog& log) {
    std::vector<const TLogEntry*> apps;
    for (const TLogEntry& e : entries)
        if (e.kind == TLogKind::ComPlusApp)
            apps.push_back(&e);
    if (apps.empty())
        return;
    // The uninstaller has not initialised COM on its thread; the install has.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        // The catalog lives in its own block, so it is destroyed before CoUninitialize.
        TComAdminCatalog catalog;
        std::wstring error;
        if (!catalog.Open(error)) {
            for (const TLogEntry* e : apps)
                log.Line(L"Cannot remove the COM+ application \"" + e->name +
                         L"\": this machine has no COM+ catalog: " + error);
        } else {
            // The last created first.
            for (auto it = apps.rbegin(); it != apps.rend(); ++it) {
                const TLogEntry& e = **it;
                try {
                    if (catalog.RemoveApplication(e.path, e.name))
                        log.Line(L"COM+ application removed: " + e.name);
                    else
                        log.Line(L"COM+ application \"" + e.name +
                                 L"\" is not in the catalog any more");
                } catch (const EComAdminError& x) {
                    log.Line(x.message); // "Cannot remove the COM+ application ..."
                }
            }
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
}
