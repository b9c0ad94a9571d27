#pragma once

// A Wine prefix written by hand for the runtime packaging and the BDE dialogs: a machine hive
// (system.reg), dosdevices/c: and files below drive_c. No real BDE or SQL Server client is
// involved: the "libraries" are a few bytes naming themselves.

#include "platform/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace RuntimeFixture {

inline const QString kBdeFolder =
    QStringLiteral("C:\\Program Files\\Common Files\\Borland Shared\\BDE");

class Prefix {
public:
    Prefix() {
        m_path = m_dir.path() + QStringLiteral("/prefix");
        QDir().mkpath(m_path + QStringLiteral("/drive_c/windows/system32"));
        QDir().mkpath(m_path + QStringLiteral("/dosdevices"));
        QFile::link(QStringLiteral("../drive_c"), m_path + QStringLiteral("/dosdevices/c:"));
        TRegistry::clearCache();
    }
    bool isValid() const { return m_dir.isValid(); }
    const QString& path() const { return m_path; }

    // The Linux path of "C:\..." below drive_c (separators turned, case kept).
    QString drivePath(const QString& windowsPath) const {
        QString rest = windowsPath.mid(3);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return m_path + QStringLiteral("/drive_c/") + rest;
    }
    // Writes a file below drive_c whose content names it.
    QString addFile(const QString& windowsPath) {
        const QString p = drivePath(windowsPath);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("bytes of " + windowsPath.toUtf8());
        return p;
    }
    void addSystemFiles(const QStringList& names) {
        for (const QString& n : names)
            addFile(QStringLiteral("C:\\windows\\system32\\") + n);
    }
    // system.reg from key blocks ("[Key\\\\Path]" lines and values in hive syntax).
    void writeMachineHive(const QString& body) {
        QFile f(m_path + QStringLiteral("/system.reg"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n" +
                    body.toUtf8());
        f.close();
        TRegistry::clearCache();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A BDE configuration: folder and DLLPath (with a trailing "\"), three drivers (PARADOX whose
// library is in the small set, INTRBASE with a DLL32 of its own, DBASE), each driver key with an
// INIT and a DB OPEN sub-key (a string, a number, an expandable string and binary data), and two
// aliases in the persistent configuration.
inline QString bdeHive() {
    return QStringLiteral(
        "[Software\\\\Borland\\\\Database Engine] 1\n"
        "\"DLLPath\"=\"C:\\\\Program Files\\\\Common Files\\\\Borland Shared\\\\BDE\\\\\"\n"
        "\"CONFIGFILE01\"=\"C:\\\\Program Files\\\\Common Files\\\\Borland "
        "Shared\\\\BDE\\\\IDAPI32.CFG\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DRIVERS\\\\PARADOX\\\\INIT] 1\n"
        "\"DLL\"=\"IDPDX32.DLL\"\n"
        "\"TYPE\"=\"FILE\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DRIVERS\\\\PARADOX\\\\DB OPEN] 1\n"
        "\"PATH\"=\"\"\n"
        "\"LEVEL\"=dword:00000007\n"
        "\"BLOB\"=hex:01,02\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DRIVERS\\\\INTRBASE\\\\INIT] 1\n"
        "\"DLL32\"=\"C:\\\\Program Files\\\\Common Files\\\\Borland "
        "Shared\\\\BDE\\\\sqlint32.dll\"\n"
        "\"VERSION\"=\"4.0\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DRIVERS\\\\INTRBASE\\\\DB OPEN] 1\n"
        "\"SERVER NAME\"=str(2):\"%SERVER%\\\\db.gdb\"\n"
        "\"USER NAME\"=\"SYSDBA\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DRIVERS\\\\DBASE\\\\INIT] 1\n"
        "\"DLL32\"=\"IDDBAS32.DLL\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DATABASES\\\\DBDEMOS\\\\DB INFO] "
        "1\n"
        "\"TYPE\"=\"STANDARD\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DATABASES\\\\DBDEMOS\\\\DB OPEN] "
        "1\n"
        "\"PATH\"=\"C:\\\\Data\"\n"
        "\"DEFAULT DRIVER\"=\"PARADOX\"\n\n"
        "[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\DATABASES\\\\IBLocal\\\\DB INFO] "
        "1\n"
        "\"TYPE\"=\"INTRBASE\"\n\n");
}

// The BDE folder's files: the small set, the InterBase library, a configuration file (which a
// full BDE leaves behind) and one more library.
inline void addBdeFiles(Prefix& p, const QStringList& smallSet) {
    for (const QString& n : smallSet)
        p.addFile(kBdeFolder + QLatin1Char('\\') + n);
    for (const char* n : {"sqlint32.dll", "IDAPI32.CFG", "extra.dll"})
        p.addFile(kBdeFolder + QLatin1Char('\\') + QString::fromLatin1(n));
}

} // namespace RuntimeFixture
