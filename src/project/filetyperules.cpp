/*
 * Reads and edits a package's file types and their verbs on the FileTypes and FileTypeCommands
 * tables. Reads use rowOf (rowById) and IdsWhere, which return row references or id lists without
 * moving a cursor. Writes locate the row or append one, set every field through writeFileType or
 * writeVerb, and finish with PostOrCancel. Deleting a file type removes its verbs first, then its
 * row, then its Optionals entry through TPackageRules, and reports each removal to the optional
 * listener.
 */
#include "filetyperules.h"

#include "memtable.h"
#include "objecttypes.h"
#include "packagerules.h"
#include "rowids.h"
#include "rowlocate.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace TableField;

namespace {

void writeFileType(TMemTable& t, const TFileTypeValues& v) {
    t.setValue(FileExt, v.fileExt);
    t.setValue(TypeName, v.typeName);
    t.setValue(IconFileId, v.iconFileId);
    t.setValue(IconIndex, v.iconIndex);
}

void writeVerb(TMemTable& t, const TVerbValues& v) {
    t.setValue(Name, v.name);
    t.setValue(Caption, v.caption);
    t.setValue(FileId, v.fileId);
    t.setValue(Param, v.param);
    t.setValue(IsDefault, v.isDefault);
}

// A null table gives an empty row reference, so callers treat a missing table the same as a
// missing row.
TRowRef rowOf(const TMemTable* table, int id) {
    return table ? table->rowById(id) : TRowRef();
}

} // namespace

TFileTypeRules::TFileTypeRules(TSetupData& data, TFileTypeChangeListener* listener)
    : m_data(data), m_listener(listener) {}

QList<int> TFileTypeRules::fileTypes(int packageId) const {
    return IdsWhere(m_data.FileTypes(), PackageId, packageId);
}

QList<int> TFileTypeRules::verbs(int fileTypeId) const {
    return IdsWhere(m_data.FileTypeCommands(), FileTypeId, fileTypeId);
}

std::optional<TFileTypeValues> TFileTypeRules::fileType(int id) const {
    const TRowRef row = rowOf(m_data.FileTypes(), id);
    if (!row)
        return std::nullopt;
    TFileTypeValues v;
    v.fileExt = row.asString(FileExt);
    v.typeName = row.asString(TypeName);
    v.iconFileId = row.asInteger(IconFileId);
    v.iconIndex = row.asInteger(IconIndex);
    return v;
}

std::optional<TVerbValues> TFileTypeRules::verb(int id) const {
    const TRowRef row = rowOf(m_data.FileTypeCommands(), id);
    if (!row)
        return std::nullopt;
    TVerbValues v;
    v.name = row.asString(Name);
    v.caption = row.asString(Caption);
    v.fileId = row.asInteger(FileId);
    v.param = row.asString(Param);
    v.isDefault = row.asBoolean(IsDefault);
    return v;
}

int TFileTypeRules::fileTypePackage(int fileTypeId) const {
    const TRowRef row = rowOf(m_data.FileTypes(), fileTypeId);
    return row ? row.asInteger(PackageId) : 0;
}

int TFileTypeRules::verbPackage(int verbId) const {
    const TRowRef row = rowOf(m_data.FileTypeCommands(), verbId);
    return row ? row.asInteger(LookupPackageId) : 0;
}

int TFileTypeRules::addFileType(int packageId, const TFileTypeValues& values) {
    TMemTable* types = m_data.FileTypes();
    if (!types)
        return 0;
    types->append();
    types->setValue(PackageId, packageId);
    writeFileType(*types, values);
    // The id is read while the appended row is still the table's current record, before
    // PostOrCancel finishes it.
    const int id = types->asInteger(Id);
    PostOrCancel(types);
    return id;
}

bool TFileTypeRules::updateFileType(int id, const TFileTypeValues& values) {
    TMemTable* types = m_data.FileTypes();
    // LocateId puts the cursor on the row so that edit() acts on it; when the row is missing,
    // nothing is written and the result is false.
    if (!LocateId(types, id))
        return false;
    types->edit();
    writeFileType(*types, values);
    PostOrCancel(types);
    return true;
}

void TFileTypeRules::deleteFileType(int id) {
    if (!rowOf(m_data.FileTypes(), id))
        return;
    // verbs(id) collects the ids before any deletion, so removing verbs while looping is fine;
    // each one is reported through verbRemoved before the type row goes.
    for (int verbId : verbs(id))
        deleteVerb(verbId);
    // The rowOf check above left the cursor where it was, so the row must be located before
    // deleteRow acts on it.
    if (LocateId(m_data.FileTypes(), id))
        m_data.FileTypes()->deleteRow();
    // The file type's own id is passed, so the Optionals entry kept under that id is removed.
    TPackageRules(m_data).deleteOptional(id);
    if (m_listener)
        m_listener->rowRemoved(SoType::FileType, id);
}

void TFileTypeRules::deleteFileTypes(int packageId) {
    for (int id : fileTypes(packageId))
        deleteFileType(id);
}

TVerbValues TFileTypeRules::newVerbValues(const QString& openCaption) {
    TVerbValues v;
    v.name = QStringLiteral("Open");
    v.caption = openCaption;
    // -1 means no program, following TVerbValues.
    v.fileId = -1;
    v.param = QStringLiteral("%1");
    v.isDefault = false;
    return v;
}

int TFileTypeRules::addVerb(int fileTypeId, const TVerbValues& values) {
    TMemTable* verbs = m_data.FileTypeCommands();
    // The type is checked with rowOf so the FileTypes cursor stays put; a verb is never appended
    // under a missing type.
    if (!verbs || !rowOf(m_data.FileTypes(), fileTypeId))
        return 0;
    verbs->append();
    verbs->setValue(FileTypeId, fileTypeId);
    writeVerb(*verbs, values);
    const int id = verbs->asInteger(Id);
    PostOrCancel(verbs);
    return id;
}

bool TFileTypeRules::updateVerb(int id, const TVerbValues& values) {
    TMemTable* verbs = m_data.FileTypeCommands();
    if (!LocateId(verbs, id))
        return false;
    verbs->edit();
    writeVerb(*verbs, values);
    PostOrCancel(verbs);
    return true;
}

void TFileTypeRules::deleteVerb(int id) {
    // verbRemoved is sent even when no row was found.
    if (LocateId(m_data.FileTypeCommands(), id))
        m_data.FileTypeCommands()->deleteRow();
    if (m_listener)
        m_listener->verbRemoved(id);
}
