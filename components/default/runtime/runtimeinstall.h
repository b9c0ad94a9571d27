#pragma once

// The runtimes of a setup on the target machine (docs/runtimes.md): BDE aliases created through
// the BDE's own interface (by the 32-bit helper, bdehelper.h), and MDAC checked against the
// installed version and installed with the carried installer. Both run after the files and keys of
// the install, so that a BDE or an installer carried by the same setup is in place.

#include "installlog.h"
#include "runtimeplan.h"

#include <string>
#include <vector>

// A runtime that cannot be installed; fails the install.
struct ERuntimeFailure {
    std::wstring message;
};

// An alias an install created: its log entry (kind BdeAlias), and whether the uninstall
// removes it.
struct TCreatedBdeAlias {
    TLogEntry entry;
    bool uninstall = false;
};

class TRuntimeInstall {
public:
    explicit TRuntimeInstall(TProgressLog& log) : m_log(log) {}

    void Take(const TPlanBdeAlias& alias) { m_aliases.push_back(alias); }
    void Take(const TPlanMdac& mdac) { m_mdac.push_back(mdac); }
    bool Empty() const { return m_aliases.empty() && m_mdac.empty(); }

    // Creates the aliases and installs MDAC where needed. `installFolder` is "<INSTALL>";
    // `codePage` decodes the alias texts. Throws ERuntimeFailure; `notice` hears what the user
    // must do (MDAC needed but not carried).
    void Finish(const std::wstring& installFolder, unsigned codePage,
                const std::function<void(const std::wstring&)>& notice);

    // The aliases this install created, in order: rollback deletes them all, the uninstall the
    // ones marked for it. Kept when Finish() fails part way.
    const std::vector<TCreatedBdeAlias>& CreatedAliases() const { return m_created; }

    // Deletes the BDE aliases among `entries` (kind BdeAlias) in one run of the helper; what
    // cannot be deleted is logged, and the caller goes on.
    static void RemoveAliases(const std::vector<TLogEntry>& entries, TProgressLog& log);

    // The version under HKEY_LOCAL_MACHINE\Software\Microsoft\DataAccess (FullInstallVer);
    // empty when MDAC is not installed.
    static std::string InstalledMdacVersion();

private:
    void createAliases(unsigned codePage);
    void installMdac(const TPlanMdac& mdac, const std::wstring& installFolder,
                     const std::function<void(const std::wstring&)>& notice);

    TProgressLog& m_log;
    std::vector<TPlanBdeAlias> m_aliases;
    std::vector<TPlanMdac> m_mdac;
    std::vector<TCreatedBdeAlias> m_created;
};
