/*
 * Reads and writes the SQL Server settings in the "SQLServer" section of an ini file. It also
 * keeps a process-wide table of values set during this run, keyed by config file name and guarded
 * by one mutex. load looks in that table before reading the file, setCurrent fills it, and
 * writeCurrent copies an entry into a config that is being written. So values chosen in this run
 * take the place of the file's until the program ends.
 */
#include "sqlserversettings.h"

#include "base/errors.h"
#include "inifile.h"
#include "settings.h"

#include <QHash>
#include <QMutex>

QString TSqlServerSettings::section() {
    return QStringLiteral("SQLServer");
}

TSqlServerSettings TSqlServerSettings::read(const TIniFile& config) {
    const QString s = section();
    TSqlServerSettings v;
    TSqlConnection& c = v.connection;
    // Each read falls back to the value already in the freshly built TSqlConnection, so a missing
    // key keeps that default.
    c.driver = config.readString(s, QStringLiteral("Driver"), c.driver);
    c.server = config.readString(s, QStringLiteral("Server"), c.server);
    const int port = config.readInteger(s, QStringLiteral("Port"), c.port);
    // A port outside 1 .. 65535, zero and negative values included, becomes 1433 rather than the
    // connection's default. For example, 70000 reads as 1433.
    c.port = (port > 0 && port < 65536) ? port : 1433;
    // Any stored number other than SystemLogin, unknown values included, reads as SqlLogin.
    c.login = config.readInteger(s, QStringLiteral("Login"), c.login) == TSqlConnection::SystemLogin
                  ? TSqlConnection::SystemLogin
                  : TSqlConnection::SqlLogin;
    c.user = config.readString(s, QStringLiteral("User"), c.user);
    v.serverBackupFolder = config.readString(s, QStringLiteral("ServerBackupFolder"), QString());
    v.localBackupFolder = config.readString(s, QStringLiteral("LocalBackupFolder"), QString());
    return v;
}

void TSqlServerSettings::write(TIniFile& config) const {
    const QString s = section();
    config.writeString(s, QStringLiteral("Driver"), connection.driver);
    config.writeString(s, QStringLiteral("Server"), connection.server);
    config.writeInteger(s, QStringLiteral("Port"), connection.port);
    config.writeInteger(s, QStringLiteral("Login"), connection.login);
    config.writeString(s, QStringLiteral("User"), connection.user);
    config.writeString(s, QStringLiteral("ServerBackupFolder"), serverBackupFolder);
    config.writeString(s, QStringLiteral("LocalBackupFolder"), localBackupFolder);
}

namespace {

// Function-local statics are built on first use, so the lock and the table exist before any caller
// reaches them, whatever the order of static initialisation.
QMutex& currentLock() {
    static QMutex lock;
    return lock;
}

QHash<QString, TSqlServerSettings>& currentValues() {
    static QHash<QString, TSqlServerSettings> values;
    return values;
}

} // namespace

TSqlServerSettings TSqlServerSettings::load(const TSettings& settings) {
    const QString file = settings.configFileName();
    {
        // The lock is held only inside this block, so the file read below runs without it.
        QMutexLocker l(&currentLock());
        const auto it = currentValues().constFind(file);
        if (it != currentValues().constEnd())
            return *it;
    }
    try {
        return read(TIniFile(file));
    } catch (const EStreamError&) {
        return {};
    }
}

void TSqlServerSettings::setCurrent(const TSettings& settings, const TSqlServerSettings& values) {
    QMutexLocker l(&currentLock());
    currentValues().insert(settings.configFileName(), values);
}

void TSqlServerSettings::writeCurrent(const TSettings& settings, TIniFile& config) {
    QMutexLocker l(&currentLock());
    const auto it = currentValues().constFind(settings.configFileName());
    if (it != currentValues().constEnd())
        it->write(config);
}
