/*
 * Applies command-list edits to the project's Commands table. There is one row per command, keyed
 * by package, stage (ExecuteType) and a Sequence counted from 1 within that stage. Reads go
 * through rowsWhere and rowById; writes locate or append the row, set values and finish with
 * PostOrCancel. moveCommand deletes the row and appends it again under its old id, copyCommand
 * appends the values it read, and addFileCommand turns a Files row into command values. Deleting
 * also tells the listener and removes the command's Optionals row through TPackageRules.
 */
#include "commandrules.h"

#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "pathtext.h"
#include "rowlocate.h"
#include "ruleslistener.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

namespace {

// Field list of the stage key; it is queried with a {packageId, stage} value pair.
const QString kStageFields = PackageId + QLatin1Char(';') + ExecuteType;

} // namespace

TCommandRules::TCommandRules(TSetupData& data, TRulesListener* listener)
    : m_data(data), m_listener(listener) {}

QList<int> TCommandRules::stageCommands(int packageId, int stage) const {
    QList<int> ids;
    if (const TMemTable* commands = m_data.Commands())
        for (const TRowRef& row : commands->rowsWhere(kStageFields, {packageId, stage}))
            ids.append(row.asInteger(Id));
    return ids;
}

std::optional<TCommandRow> TCommandRules::command(int id) const {
    const TMemTable* commands = m_data.Commands();
    const TRowRef row = commands ? commands->rowById(id) : TRowRef();
    if (!row)
        return std::nullopt;
    TCommandRow c;
    c.id = id;
    c.packageId = row.asInteger(PackageId);
    c.stage = row.asInteger(ExecuteType);
    c.sequence = row.asInteger(Sequence);
    c.values.targetId = row.asInteger(TargetId);
    c.values.type = row.asInteger(Type);
    c.values.url = row.asString(Url);
    c.values.hidden = row.asBoolean(Hidden);
    c.values.params = row.asString(Params);
    return c;
}

int TCommandRules::appendCommand(int packageId, int stage, const TCommandValues& v, int id) {
    TMemTable* commands = m_data.Commands();
    if (!commands)
        return 0;
    // A stage that already holds 3 commands gives the new row sequence 4.
    const int count = int(commands->rowsWhere(kStageFields, {packageId, stage}).size());
    commands->append();
    // When left alone, the Id is whatever append gives the row. moveCommand passes the old id so
    // the command keeps it.
    if (id != -1)
        commands->setValue(Id, id);
    commands->setValue(Sequence, count + 1);
    commands->setValue(PackageId, packageId);
    commands->setValue(TargetId, v.targetId);
    commands->setValue(Type, v.type);
    commands->setValue(Params, v.params);
    commands->setValue(Hidden, v.hidden);
    commands->setValue(ExecuteType, stage);
    commands->setValue(Url, v.url);
    // Read before posting, while the new row is still the current one.
    const int newId = commands->asInteger(Id);
    PostOrCancel(commands);
    return newId;
}

bool TCommandRules::updateCommand(int id, const TCommandValues& v) {
    TMemTable* commands = m_data.Commands();
    if (!LocateId(commands, id))
        return false;
    commands->edit();
    commands->setValue(TargetId, v.targetId);
    commands->setValue(Type, v.type);
    commands->setValue(Params, v.params);
    commands->setValue(Hidden, v.hidden);
    commands->setValue(Url, v.url);
    PostOrCancel(commands);
    return true;
}

void TCommandRules::deleteCommand(int id) {
    if (LocateId(m_data.Commands(), id))
        m_data.Commands()->deleteRow();
    // The listener call and the Optionals cleanup run even when no Commands row was found.
    if (m_listener)
        m_listener->rowRemoved(SoType::Command, id);
    TPackageRules(m_data).deleteOptional(id);
}

void TCommandRules::deleteCommandsHeading(int packageId) {
    const TMemTable* commands = m_data.Commands();
    QList<int> ids;
    // Ids are gathered first, so deleting does not disturb the rows being walked. Every stage of
    // the package is covered.
    if (commands)
        for (const TRowRef& row : commands->rowsWhere(PackageId, packageId))
            ids.append(row.asInteger(Id));
    for (int id : ids)
        deleteCommand(id);
    TPackageRules(m_data).clearHeadingFlag(packageId, Commands);
}

int TCommandRules::copyCommand(int id, int packageId, int stage) {
    const std::optional<TCommandRow> c = command(id);
    if (!c || c->packageId != packageId)
        return 0;
    return appendCommand(packageId, stage, c->values);
}

bool TCommandRules::moveCommand(int id, int packageId, int stage) {
    const std::optional<TCommandRow> c = command(id);
    if (!c || c->packageId != packageId || !LocateId(m_data.Commands(), id))
        return false;
    // This is a bare deleteRow, not deleteCommand, so the Optionals row and the listener are left
    // alone while the command lives on under the same id.
    m_data.Commands()->deleteRow();
    appendCommand(packageId, stage, c->values, id);
    return true;
}

bool TCommandRules::moveBefore(int id, int targetId) {
    const std::optional<TCommandRow> self = command(id);
    const std::optional<TCommandRow> target = command(targetId);
    if (!self || !target || target->packageId != self->packageId || target->stage != self->stage)
        return false;
    // For example, with sequences 1 to 5, moving 4 before 2 makes rows 2 and 3 into 3 and 4, and
    // this one takes 2. Moving 2 before 4 makes rows 3 and 4 into 2 and 3, and this one takes 4.
    const int from = self->sequence;
    const int to = target->sequence;
    if (to == from)
        return false;
    // The commands between the two places shift by one towards the place this one leaves.
    struct Shift {
        int id;
        int sequence;
    };
    QList<Shift> shifts;
    for (const TRowRef& row :
         m_data.Commands()->rowsWhere(kStageFields, {self->packageId, self->stage})) {
        const int s = row.asInteger(Sequence);
        if (to < from && s >= to && s < from)
            shifts.append({row.asInteger(Id), s + 1});
        else if (to > from && s > from && s <= to)
            shifts.append({row.asInteger(Id), s - 1});
    }
    TMemTable* commands = m_data.Commands();
    // Every new sequence was worked out before any write, so these edits cannot change what the
    // loop above read.
    for (const Shift& s : shifts) {
        if (s.id == id || !LocateId(commands, s.id))
            continue;
        commands->edit();
        commands->setValue(Sequence, s.sequence);
        PostOrCancel(commands);
    }
    if (LocateId(commands, id)) {
        commands->edit();
        commands->setValue(Sequence, to);
        PostOrCancel(commands);
    }
    return true;
}

int TCommandRules::actionForFile(const QString& fileName) {
    const QString name = PathText::fileNameOf(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Compares from the last dot: "setup.exe" and "a.tar.exe" give 1, while "SETUP.EXE" and
    // "readme" give 0.
    return dot >= 0 && name.mid(dot) == QLatin1String(".exe") ? 1 : 0;
}

int TCommandRules::addFileCommand(int fileId, int packageId, int stage) {
    const TMemTable* files = m_data.Files();
    const TRowRef file = files ? files->rowById(fileId) : TRowRef();
    if (!file)
        return 0;
    TCommandValues v;
    v.targetId = fileId;
    v.type = actionForFile(file.asString(FileName));
    return appendCommand(packageId, stage, v);
}

bool TCommandRules::acceptsEntry(int packageId, int objectType, int id) const {
    if (objectType == SoType::Command) {
        const std::optional<TCommandRow> c = command(id);
        return c && c->packageId == packageId;
    }
    if (objectType == SoType::File) {
        const TMemTable* files = m_data.Files();
        const TRowRef file = files ? files->rowById(id) : TRowRef();
        // A file counts as the package's through its LookupPackageId field.
        return file && file.asInteger(LookupPackageId) == packageId;
    }
    return false;
}
