/*
 * Applies the database rules to the SQLDBs table of TSetupData. Reads fetch a row with rowById and
 * copy its fields into a TDatabaseValues. Writes find the row with LocateId, open it with append
 * or edit, write the value fields through store, and finish with PostOrCancel. A missing table is
 * treated the same as a missing row. Deleting a database also clears the Optionals entry of the
 * same id through TPackageRules and then tells the listener.
 */
#include "databaserules.h"

#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

namespace {

// Writes at the current row, which the caller must already have put into append or edit state.
// PackageId and Id are not touched, so setDatabase keeps the row's package.
void store(TMemTable* table, const TDatabaseValues& v) {
    table->setValue(Name, v.name);
    table->setValue(Type, v.type);
    table->setValue(SourceDb, v.sourceDb);
    table->setValue(Script, v.script);
    table->setValue(SelectDBPath, v.selectDBPath);
    table->setValue(DataFile, v.dataFile);
    table->setValue(LogFile, v.logFile);
}

} // namespace

TDatabaseRules::TDatabaseRules(TSetupData& data, TRulesListener* listener)
    : m_data(data), m_listener(listener) {}

QList<int> TDatabaseRules::databases(int packageId) const {
    return IdsWhere(m_data.SQLDBs(), PackageId, packageId);
}

std::optional<TDatabaseValues> TDatabaseRules::database(int id) const {
    const TMemTable* table = m_data.SQLDBs();
    const TRowRef row = table ? table->rowById(id) : TRowRef();
    if (!row)
        return std::nullopt;
    TDatabaseValues v;
    v.name = row.asString(Name);
    v.type = row.asInteger(Type);
    v.sourceDb = row.asString(SourceDb);
    v.script = row.asString(Script);
    v.selectDBPath = row.asBoolean(SelectDBPath);
    v.dataFile = row.asString(DataFile);
    v.logFile = row.asString(LogFile);
    return v;
}

int TDatabaseRules::addDatabase(int packageId, const TDatabaseValues& values) {
    TMemTable* table = m_data.SQLDBs();
    if (!table)
        return 0;
    table->append();
    table->setValue(PackageId, packageId);
    store(table, values);
    // The id is read before posting; the afterInsert hook that the data module installs on cdSQLDB
    // has already filled it in during append.
    const int id = table->asInteger(Id);
    PostOrCancel(table);
    return id;
}

bool TDatabaseRules::setDatabase(int id, const TDatabaseValues& values) {
    TMemTable* table = m_data.SQLDBs();
    if (!LocateId(table, id))
        return false;
    table->edit();
    store(table, values);
    PostOrCancel(table);
    return true;
}

bool TDatabaseRules::rename(int id, const QString& name) {
    TMemTable* table = m_data.SQLDBs();
    if (!LocateId(table, id))
        return false;
    table->edit();
    table->setValue(Name, name);
    PostOrCancel(table);
    return true;
}

void TDatabaseRules::deleteDatabase(int id) {
    TMemTable* table = m_data.SQLDBs();
    // Whether the row existed is worked out before deleting it, because only then is the listener
    // told; deleteOptional runs either way.
    const bool existed = table && table->rowById(id);
    if (existed && LocateId(table, id))
        table->deleteRow();
    TPackageRules(m_data).deleteOptional(id);
    if (existed && m_listener)
        m_listener->rowRemoved(SoType::MSDatabase, id);
}

void TDatabaseRules::deleteDatabases(int packageId) {
    // databases() returns the id list by value, so deleting rows inside the loop does not disturb
    // the iteration.
    for (int id : databases(packageId))
        deleteDatabase(id);
}
