#pragma once

#include "ruleslistener.h"

#include <QList>
#include <QString>

#include <optional>

class TSetupData;

// An SQLDBs row's values as the database dialog edits them.
struct TDatabaseValues {
    QString name;
    int type = 1; // 1 create, 2 use an existing one, 3 carry one exported from this machine
    QString sourceDb;
    QString script;
    bool selectDBPath = false;
    QString dataFile;
    QString logFile;
};

// The rules of a package's SQL Server databases on the SQLDBs table. Reads never move the
// table's cursor; an operation on a row that no longer exists does nothing. Deleted databases
// are told to the listener as rowRemoved(SoType::MSDatabase, id).
class TDatabaseRules {
public:
    explicit TDatabaseRules(TSetupData& data, TRulesListener* listener = nullptr);

    // The package's databases, in table order.
    QList<int> databases(int packageId) const;
    std::optional<TDatabaseValues> database(int id) const;

    // Appends a database of the package; returns its id (0 without a table).
    int addDatabase(int packageId, const TDatabaseValues& values);
    // Stores the seven values; false when the row is missing.
    bool setDatabase(int id, const TDatabaseValues& values);
    // Renames the database; false when the row is missing.
    bool rename(int id, const QString& name);
    // The row, then the Optionals row with the same id.
    void deleteDatabase(int id);
    // Every database of the package.
    void deleteDatabases(int packageId);

private:
    TSetupData& m_data;
    TRulesListener* m_listener;
};
