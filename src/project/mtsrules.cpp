/*
 * Reads and edits a project's COM+ application and component rows in TSetupData's MTSApplications
 * and MTSComponents tables. Reads go through rowById and row lists, which move no cursor. Writes
 * first put the table's cursor on a row, by append or LocateId, then fill the edit buffer through
 * storeApp or storeComponent, then hand the table to PostOrCancel. Deletes cascade from a package
 * to its applications and from an application to its components, and the listener is told of each
 * removed row after its delete.
 */
#include "mtsrules.h"

#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

namespace {

// Writes into the edit buffer, so the table must already be appending or editing; each caller
// arranges that before calling. PackageId is left to the caller.
void storeApp(TMemTable* t, const TMtsAppValues& v) {
    t->setValue(Name, v.name);
    t->setValue(Description, v.description);
    t->setValue(Authentication, v.authentication);
    t->setValue(ShutdownAfter, v.shutdownAfter);
    t->setValue(RunForever, v.runForever);
    t->setValue(SecurityEnabled, v.securityEnabled);
    t->setValue(Activation, v.activation);
    t->setValue(InstallFolder, v.installFolder);
}

// Follows the same rule as storeApp. ApplicationId is set only by addComponent, so setComponent
// leaves it as it was.
void storeComponent(TMemTable* t, const TMtsComponentValues& v) {
    t->setValue(ProgId, v.progId);
    t->setValue(Transaction, v.transaction);
    t->setValue(Description, v.description);
    t->setValue(SecurityEnabled, v.securityEnabled);
}

} // namespace

TMtsRules::TMtsRules(TSetupData& data, TRulesListener* listener)
    : m_data(data), m_listener(listener) {}

QList<int> TMtsRules::applications(int packageId) const {
    return IdsWhere(m_data.MTSApplications(), PackageId, packageId);
}

std::optional<TMtsAppValues> TMtsRules::application(int id) const {
    const TMemTable* table = m_data.MTSApplications();
    // A null table gives a null handle, so a missing table and an unknown id both end in nullopt.
    // rowById ignores the active filter.
    const TRowRef row = table ? table->rowById(id) : TRowRef();
    if (!row)
        return std::nullopt;
    TMtsAppValues v;
    v.name = row.asString(Name);
    v.description = row.asString(Description);
    v.authentication = row.asInteger(Authentication);
    v.shutdownAfter = row.asInteger(ShutdownAfter);
    v.runForever = row.asString(RunForever);
    v.securityEnabled = row.asString(SecurityEnabled);
    v.activation = row.asString(Activation);
    v.installFolder = row.asString(InstallFolder);
    return v;
}

QList<int> TMtsRules::components(int applicationId) const {
    return IdsWhere(m_data.MTSComponents(), ApplicationId, applicationId);
}

std::optional<TMtsComponentValues> TMtsRules::component(int id) const {
    const TMemTable* table = m_data.MTSComponents();
    const TRowRef row = table ? table->rowById(id) : TRowRef();
    if (!row)
        return std::nullopt;
    TMtsComponentValues v;
    v.progId = row.asString(ProgId);
    v.transaction = row.asString(Transaction);
    v.description = row.asString(Description);
    v.securityEnabled = row.asString(SecurityEnabled);
    return v;
}

int TMtsRules::addApplication(int packageId, const TMtsAppValues& values) {
    TMemTable* table = m_data.MTSApplications();
    if (!table)
        return 0;
    // append() posts any pending row first. Id is read from the edit buffer before PostOrCancel,
    // so the returned value is the one the row held while it was being inserted.
    table->append();
    table->setValue(PackageId, packageId);
    storeApp(table, values);
    const int id = table->asInteger(Id);
    PostOrCancel(table);
    return id;
}

int TMtsRules::addComponent(int applicationId, const TMtsComponentValues& values) {
    TMemTable* table = m_data.MTSComponents();
    if (!table)
        return 0;
    table->append();
    table->setValue(ApplicationId, applicationId);
    storeComponent(table, values);
    const int id = table->asInteger(Id);
    PostOrCancel(table);
    return id;
}

bool TMtsRules::setApplication(int id, const TMtsAppValues& values) {
    TMemTable* table = m_data.MTSApplications();
    // When LocateId reports false, this returns false without editing; otherwise edit() works on
    // the row LocateId reached.
    if (!LocateId(table, id))
        return false;
    table->edit();
    storeApp(table, values);
    PostOrCancel(table);
    return true;
}

bool TMtsRules::setComponent(int id, const TMtsComponentValues& values) {
    TMemTable* table = m_data.MTSComponents();
    if (!LocateId(table, id))
        return false;
    table->edit();
    storeComponent(table, values);
    PostOrCancel(table);
    return true;
}

bool TMtsRules::renameApplication(int id, const QString& name) {
    TMemTable* table = m_data.MTSApplications();
    if (!LocateId(table, id))
        return false;
    table->edit();
    table->setValue(Name, name);
    PostOrCancel(table);
    return true;
}

void TMtsRules::deleteComponent(int id) {
    TMemTable* table = m_data.MTSComponents();
    // existed is checked through rowById, which does not move the cursor. It alone decides whether
    // the listener is told, even when LocateId does not reach the row.
    const bool existed = table && table->rowById(id);
    if (existed && LocateId(table, id))
        table->deleteRow();
    if (existed && m_listener)
        m_listener->rowRemoved(SoType::None, id);
}

void TMtsRules::deleteApplication(int id) {
    TMemTable* table = m_data.MTSApplications();
    if (!table || !table->rowById(id))
        return;
    // components() builds its list before the loop, so deleting rows does not disturb the
    // iteration. Each component is reported to the listener as it goes.
    for (int component : components(id))
        deleteComponent(component);
    if (LocateId(table, id))
        table->deleteRow();
    // The Optionals row shares the application's id. It is removed after the application row and
    // before the listener is told.
    TPackageRules(m_data).deleteOptional(id);
    if (m_listener)
        m_listener->rowRemoved(SoType::MTSApp, id);
}

void TMtsRules::deleteApplications(int packageId) {
    // The id list is taken before any delete. deleteApplication returns early for an id whose row
    // is already gone.
    for (int id : applications(packageId))
        deleteApplication(id);
}
