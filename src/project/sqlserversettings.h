#pragma once

#include "platform/sqlserver.h"

#include <QString>

class TIniFile;

// The SQL Server of this machine as the settings name it (Config.ini section "SQLServer"): the
// connection without its password, and the folder that receives the backup of an exported
// database, as the server sees it and as this machine reads it (empty: the temporary folder;
// the same folder unless the server runs elsewhere). The password is never written.
struct TSqlServerSettings {
    TSqlConnection connection;
    QString serverBackupFolder;
    QString localBackupFolder;

    static QString section(); // "SQLServer"
    static TSqlServerSettings read(const TIniFile& config);
    void write(TIniFile& config) const;
};
