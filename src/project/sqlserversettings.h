#pragma once

#include "platform/sqlserver.h"

#include <QString>

class TIniFile;
class TSettings;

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
    // The values for the Config.ini of `settings`: those changed in this run of the program
    // (setCurrent), else the file's (the defaults when it cannot be read).
    static TSqlServerSettings load(const TSettings& settings);
    // Keeps the values for that Config.ini; TSettings::save() writes them with the other
    // settings.
    static void setCurrent(const TSettings& settings, const TSqlServerSettings& values);
    // Writes the values kept for that Config.ini into `config`, if any were set.
    static void writeCurrent(const TSettings& settings, TIniFile& config);
};
