#pragma once

#include "platform/registry.h"

#include <QList>
#include <QString>
#include <QStringList>

class TRegistryRules;
class TSetupData;

// A data source of this machine, as the data source chooser offers it.
struct TOdbcDataSource {
    enum Origin { None = 0, User = 1, System = 2 };
    QString name;
    QString driver;
    int origin = None;
};

// The ODBC data sources of this machine (on Linux the Wine prefix's registry) and their import
// into a package's data source roots.
class TOdbcDataSources {
public:
    // Where a machine lists its data sources (name = driver), below HKEY_CURRENT_USER for the
    // user's and HKEY_LOCAL_MACHINE for the machine's.
    static QString listKey();
    // Where a data source's settings are: "Software\ODBC\ODBC.INI\" + name.
    static QString sourceKey(const QString& name);
    static TRegistryRoot rootOf(int origin);

    // `winePrefix`: as for TRegistry (empty: $WINEPREFIX, else ~/.wine); `systemFolder`: the
    // Windows system folder as text, folded into "<SYSTEM>" on import.
    TOdbcDataSources(QString winePrefix, QString systemFolder);
    // This machine as the document's settings name it (WinePrefix) and its system folder.
    explicit TOdbcDataSources(const TSetupData& data);

    // The prefix folder the data sources are read from.
    QString prefix() const;
    // Whether that prefix has a registry at all (hive files).
    bool registryFound() const;

    // The user's data sources (origin User), then the machine's (origin System), each in the
    // order of their list; empty where a list cannot be opened.
    QList<TOdbcDataSource> list() const;
    // The driver of a data source named in the list of `origin`; empty when it is not listed.
    QString driverOf(const QString& name, int origin) const;

    // The data source as a key below the data source root `rootKeyId` (found or added, the
    // driver stored when the key is new), with the machine's settings of the source copied
    // below it from the root of its origin. Returns the data source's key id.
    int importInto(TRegistryRules& rules, int rootKeyId, const TOdbcDataSource& source) const;

    // The new project's ODBC answers: lines name=kind, kind "1" a user data source, anything
    // else a system one, each imported below the package's root of its kind with the driver the
    // machine lists for it. ODBCRootNotFound when the package lacks either root.
    void importAnswers(TRegistryRules& rules, int packageId, const QStringList& lines) const;

private:
    QString m_prefix;
    QString m_systemFolder;
};
