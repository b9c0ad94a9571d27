/*
 * Answers BDE queries from HKEY_LOCAL_MACHINE of the resolved Wine prefix, opening a fresh
 * TRegistry for each query, so this class caches nothing and writes nothing. Driver and alias
 * lists are sub-key names, and parameter keys are flattened into CR LF separated name=value lines
 * by valueLines.
 */
#include "bdeconfig.h"

#include "registry.h"

TBdeConfig::TBdeConfig(const QString& winePrefix)
    : m_prefix(TRegistry::resolvePrefix(winePrefix)) {}

QString TBdeConfig::engineKey() {
    return QStringLiteral("Software\\Borland\\Database Engine");
}

QString TBdeConfig::driversKey() {
    return engineKey() + QStringLiteral("\\Settings\\DRIVERS");
}

QString TBdeConfig::databasesKey() {
    return engineKey() + QStringLiteral("\\Settings\\DATABASES");
}

bool TBdeConfig::installed() const {
    return TRegistry(m_prefix).KeyExists(TRegistryRoot::LocalMachine, engineKey());
}

std::optional<QString> TBdeConfig::windowsFolder() const {
    TRegistry reg(m_prefix);
    if (!reg.OpenKey(TRegistryRoot::LocalMachine, engineKey()))
        return std::nullopt;
    QString folder = reg.ReadString(QStringLiteral("DLLPath"));
    // Only one trailing backslash goes: "C:\BDE\\" becomes "C:\BDE\". An existing key without
    // DLLPath gives an empty string, not nullopt.
    if (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

namespace {

QStringList subKeys(const QString& prefix, const QString& path) {
    TRegistry reg(prefix);
    if (!reg.OpenKey(TRegistryRoot::LocalMachine, path))
        return {};
    return reg.GetKeyNames();
}

} // namespace

QStringList TBdeConfig::driverNames() const {
    return subKeys(m_prefix, driversKey());
}

QString TBdeConfig::valueLines(const QString& keyPath) const {
    TRegistry reg(m_prefix);
    if (!reg.OpenKey(TRegistryRoot::LocalMachine, keyPath))
        return {};
    QStringList lines;
    for (const QString& name : reg.GetValueNames()) {
        // The default value, whose name is empty, is left out of the lines.
        if (name.isEmpty())
            continue;
        const std::optional<TRegistryValue> v = reg.ReadValue(name);
        if (!v)
            continue;
        // String kinds give their text and DWord values print signed, so 0xFFFFFFFF becomes "-1";
        // any other kind is dropped.
        if (v->type == RegKind::String || v->type == RegKind::ExpandString)
            lines << name + QLatin1Char('=') + v->text();
        else if (const auto n = v->dword())
            lines << name + QLatin1Char('=') + QString::number(qint32(*n));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TBdeConfig::driverDefaults(const QString& driver) const {
    // A blank driver name returns empty without reading the registry.
    if (driver.trimmed().isEmpty())
        return {};
    return valueLines(driversKey() + QLatin1Char('\\') + driver + QStringLiteral("\\DB OPEN"));
}

QStringList TBdeConfig::aliasNames() const {
    return subKeys(m_prefix, databasesKey());
}

QString TBdeConfig::aliasDriver(const QString& alias) const {
    TRegistry reg(m_prefix);
    // A blank alias returns empty before the key is opened.
    if (alias.trimmed().isEmpty() ||
        !reg.OpenKey(TRegistryRoot::LocalMachine,
                     databasesKey() + QLatin1Char('\\') + alias + QStringLiteral("\\DB INFO")))
        return {};
    return reg.ReadString(QStringLiteral("TYPE"));
}

QString TBdeConfig::aliasParams(const QString& alias) const {
    if (alias.trimmed().isEmpty())
        return {};
    return valueLines(databasesKey() + QLatin1Char('\\') + alias + QStringLiteral("\\DB OPEN"));
}
