#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The BDE configuration of this machine as far as its registry shows it. On Linux the machine is
// the Wine prefix of docs/registry.md; the keys read are listed in docs/runtimes.md. Where there
// is no BDE every list is empty and every lookup fails; nothing is ever written.
class TBdeConfig {
public:
    // winePrefix: the WinePrefix setting; empty means $WINEPREFIX, else ~/.wine.
    explicit TBdeConfig(const QString& winePrefix = QString());

    // The registry key of the BDE and the value that names its folder.
    static QString engineKey();    // "Software\Borland\Database Engine"
    static QString driversKey();   // engineKey() + "\Settings\DRIVERS"
    static QString databasesKey(); // engineKey() + "\Settings\DATABASES"

    QString prefix() const { return m_prefix; }
    // Whether the BDE key exists.
    bool installed() const;
    // The BDE folder as the registry names it (DLLPath, one trailing "\" removed); nullopt when
    // the BDE key is missing.
    std::optional<QString> windowsFolder() const;

    // Driver names (sub-keys of the drivers key), sorted without regard to case.
    QStringList driverNames() const;
    // A driver's default alias parameters: the values of its "DB OPEN" key as name=value lines
    // separated by CR LF (integers in decimal); empty when there are none.
    QString driverDefaults(const QString& driver) const;

    // Alias names of the persistent configuration (sub-keys of the databases key).
    QStringList aliasNames() const;
    // An alias's driver ("DB INFO" value TYPE) and parameters ("DB OPEN" values as lines).
    QString aliasDriver(const QString& alias) const;
    QString aliasParams(const QString& alias) const;

private:
    QString valueLines(const QString& keyPath) const;

    QString m_prefix;
};
