/*
 * Applies the RunTimes rules. Reads go through IdsWhere and rowById rather than locate. Writes
 * append or locate a row and post it through PostOrCancel, so a refused post never leaves the
 * table in edit state. addRuntime checks hasKind first, which keeps each package to one runtime
 * per kind. deleteRuntime also removes the Optionals row of the same id through TPackageRules, and
 * it tells the listener only when the RunTimes row existed.
 */
#include "runtimerules.h"

#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "runtimeparams.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

TRuntimeRules::TRuntimeRules(TSetupData& data, TRulesListener* listener)
    : m_data(data), m_listener(listener) {}

QList<int> TRuntimeRules::runtimes(int packageId) const {
    return IdsWhere(m_data.RunTimes(), PackageId, packageId);
}

std::optional<TRuntimeValues> TRuntimeRules::runtime(int id) const {
    const TMemTable* table = m_data.RunTimes();
    const TRowRef row = table ? table->rowById(id) : TRowRef();
    if (!row)
        return std::nullopt;
    TRuntimeValues v;
    v.packageId = row.asInteger(PackageId);
    v.kind = row.asInteger(Type);
    v.params = row.asString(Params);
    v.subParams = row.asString(SubParams);
    return v;
}

bool TRuntimeRules::hasKind(int packageId, int kind) const {
    // One runtime(id) lookup for each of the package's runtime ids.
    for (int id : runtimes(packageId))
        if (const auto v = runtime(id); v && v->kind == kind)
            return true;
    return false;
}

int TRuntimeRules::addRuntime(int packageId, int kind) {
    TMemTable* table = m_data.RunTimes();
    // Kind must lie in 0 .. RuntimeKind::Count - 1; for example, kind 3 returns 0 and nothing is
    // appended.
    if (!table || kind < 0 || kind >= RuntimeKind::Count || hasKind(packageId, kind))
        return 0;
    table->append();
    table->setValue(PackageId, packageId);
    table->setValue(Type, kind);
    table->setValue(Params, RuntimeParams::defaults(kind));
    // The id is read from the pending row before posting; when the post throws, the error goes to
    // the caller and no id is returned.
    const int id = table->asInteger(Id);
    PostOrCancel(table);
    return id;
}

bool TRuntimeRules::setParams(int id, const QString& params, const QString& subParams) {
    TMemTable* table = m_data.RunTimes();
    // LocateId removes the table's filter first, so a row hidden by the tree's filter is still
    // found.
    if (!LocateId(table, id))
        return false;
    table->edit();
    table->setValue(Params, params);
    table->setValue(SubParams, subParams);
    PostOrCancel(table);
    return true;
}

void TRuntimeRules::deleteRuntime(int id) {
    TMemTable* table = m_data.RunTimes();
    // Existence is taken before the delete, since it decides the listener call afterwards.
    const bool existed = table && table->rowById(id);
    if (existed && LocateId(table, id))
        table->deleteRow();
    // Runs even without a RunTimes row, so a leftover Optionals row with that id is removed too.
    TPackageRules(m_data).deleteOptional(id);
    if (existed && m_listener)
        m_listener->rowRemoved(SoType::RunTime, id);
}

void TRuntimeRules::deleteRuntimes(int packageId) {
    // The id list is taken once before deleting, so removing rows during the loop skips none of
    // them.
    for (int id : runtimes(packageId))
        deleteRuntime(id);
}
