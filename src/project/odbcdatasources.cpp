/*
 * Reads the ODBC data source lists from a registry opened through the stored prefix, and copies
 * chosen sources into a package's registry rules. list and driverOf read the list key below the
 * root that rootOf picks for an origin. importInto finds or adds the source's key under a data
 * source root and has TRegistryCopy copy the machine's settings key below it. importAnswers turns
 * the wizard's name=kind lines into sources and runs importInto for each. Every reading method
 * opens its own TRegistry, so no registry state is kept between calls.
 */
#include "odbcdatasources.h"

#include "base/errors.h"
#include "platform/folders.h"
#include "registrycopy.h"
#include "registryrules.h"
#include "setupdata.h"

QString TOdbcDataSources::listKey() {
    return QStringLiteral("Software\\ODBC\\ODBC.INI\\ODBC Data Sources");
}

QString TOdbcDataSources::sourceKey(const QString& name) {
    return QStringLiteral("Software\\ODBC\\ODBC.INI\\") + name;
}

// User maps to HKEY_CURRENT_USER; System, None and any other value map to HKEY_LOCAL_MACHINE.
TRegistryRoot TOdbcDataSources::rootOf(int origin) {
    return origin == TOdbcDataSource::User ? TRegistryRoot::CurrentUser
                                           : TRegistryRoot::LocalMachine;
}

TOdbcDataSources::TOdbcDataSources(QString winePrefix, QString systemFolder)
    : m_prefix(std::move(winePrefix)), m_systemFolder(std::move(systemFolder)) {}

TOdbcDataSources::TOdbcDataSources(const TSetupData& data)
    : TOdbcDataSources(data.Settings().winePrefix(), PlatformFolders::systemFolder()) {}

QString TOdbcDataSources::prefix() const {
    return TRegistry::resolvePrefix(m_prefix);
}

bool TOdbcDataSources::registryFound() const {
    return TRegistry(m_prefix).hasHives();
}

QList<TOdbcDataSource> TOdbcDataSources::list() const {
    QList<TOdbcDataSource> sources;
    TRegistry registry(m_prefix);
    // User comes before System, which fixes the order of the returned list; a root whose list key
    // cannot be opened adds nothing.
    for (int origin : {int(TOdbcDataSource::User), int(TOdbcDataSource::System)}) {
        if (!registry.OpenKey(rootOf(origin), listKey()))
            continue;
        for (const QString& name : registry.GetValueNames()) {
            if (name.isEmpty())
                continue; // the key's default value names no data source
            TOdbcDataSource s;
            s.name = name;
            // The value's data is the driver name: a value "Sales" with data "SQL Server" gives a
            // source named Sales with driver "SQL Server".
            s.driver = registry.ReadString(name);
            s.origin = origin;
            sources.append(s);
        }
    }
    return sources;
}

QString TOdbcDataSources::driverOf(const QString& name, int origin) const {
    TRegistry registry(m_prefix);
    // An empty name is refused before reading, since it would address the key's default value,
    // which names no data source.
    if (name.isEmpty() || !registry.OpenKey(rootOf(origin), listKey()))
        return {};
    return registry.ReadString(name);
}

int TOdbcDataSources::importInto(TRegistryRules& rules, int rootKeyId,
                                 const TOdbcDataSource& source) const {
    // The returned id is both the parent of the copied settings and the method's result.
    const int key = rules.findOrAddSubKey(rootKeyId, source.name, source.driver);
    TRegistryCopy(rules, m_prefix, m_systemFolder)
        .copyInto(key, rootOf(source.origin), sourceKey(source.name));
    return key;
}

void TOdbcDataSources::importAnswers(TRegistryRules& rules, int packageId,
                                     const QStringList& lines) const {
    const int userRoot = rules.dataSourceRoot(packageId, TRegistryRules::UserSourcesParent);
    const int systemRoot = rules.dataSourceRoot(packageId, TRegistryRules::SystemSourcesParent);
    // Both roots are checked before any line is read, so a missing root throws before anything is
    // imported.
    if (!userRoot || !systemRoot)
        throw EVexorError(rules.data().GetText(QStringLiteral("ODBCRootNotFound"),
                                               QStringLiteral(u"找不到ODBC根目录")));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        TOdbcDataSource source;
        // "Sales=1" gives name Sales with origin User. "Sales=2", "Sales=" and "Sales" without '='
        // all give origin System. "=1" has an empty name and is skipped.
        source.name = eq < 0 ? line : line.left(eq);
        if (source.name.isEmpty())
            continue;
        source.origin = (eq >= 0 && line.mid(eq + 1) == QLatin1String("1"))
                            ? TOdbcDataSource::User
                            : TOdbcDataSource::System;
        // The driver comes from the list of the chosen origin only, so a name listed only under
        // the other root gets an empty driver.
        source.driver = driverOf(source.name, source.origin);
        importInto(rules, source.origin == TOdbcDataSource::User ? userRoot : systemRoot, source);
    }
}
