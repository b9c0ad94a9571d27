/*
 * Declares the fields and indexes of each project table through TMemTable::setDefinitions, with
 * short helpers for integer, boolean, sized string and memo fields. A lookup field is given this
 * table's key field, the table pointer passed in, "id" as the field matched there, and the result
 * field read from that table. Tables with an index list also pick their current index with
 * setIndexName.
 */
#include "projecttables.h"

#include "memtable.h"

namespace ProjectTables {

namespace {
using F = TFieldDef;
// Each helper turns a Latin-1 name into a TFieldDef of its type; S also takes the string size.
const auto I = [](const char* n) { return F::integer(QString::fromLatin1(n)); };
const auto B = [](const char* n) { return F::boolean(QString::fromLatin1(n)); };
const auto S = [](const char* n, int size) { return F::string(QString::fromLatin1(n), size); };
const auto M = [](const char* n) { return F::memo(QString::fromLatin1(n)); };
// An integer lookup has size 0; both helpers match the key on the other table's "id" field.
F lookupInt(const char* n, const char* key, TMemTable* table, const char* result) {
    return F::lookupField(QString::fromLatin1(n), TFieldType::Integer, 0, QString::fromLatin1(key),
                          table, QStringLiteral("id"), QString::fromLatin1(result));
}
F lookupText(const char* n, int size, const char* key, TMemTable* table, const char* result) {
    return F::lookupField(QString::fromLatin1(n), TFieldType::String, size,
                          QString::fromLatin1(key), table, QStringLiteral("id"),
                          QString::fromLatin1(result));
}
} // namespace

void definePackage(TMemTable& t) {
    t.setDefinitions({I("id"), I("parent_id"), S("name", 30), B("visible"), B("default"),
                      B("Customizable"), B("Files"), B("Registrys"), B("Commands"), B("FileTypes"),
                      B("ODBC"), B("RunTimes"), B("MSDatabases"), B("MTS"), S("Language", 50)},
                     {{QStringLiteral("ix_id"), QStringLiteral("id"), false}});
    t.setIndexName(QStringLiteral("ix_id"));
}

// lk_option reads Name from the folderUnInstOption row whose id equals UninstallOption. Folders
// are ordered by id, and a second index covers parent_id and DisplayName.
void defineFolder(TMemTable& t, TMemTable* folderUnInstOption) {
    t.setDefinitions(
        {I("id"), I("Package_id"), I("Parent_id"), S("Name", 255), S("DisplayName", 255),
         I("UninstallOption"),
         lookupText("lk_option", 20, "UninstallOption", folderUnInstOption, "Name"), B("ReadOnly"),
         B("Hidden")},
        {{QStringLiteral("cdFolderIxid"), QStringLiteral("id"), false},
         {QStringLiteral("cdFolderIxParentName"), QStringLiteral("parent_id;DisplayName"), false}});
    t.setIndexName(QStringLiteral("cdFolderIxid"));
}

// lk_package_id follows folder_id to the folder's Package_id, so a file's package comes from its
// folder. The current index is on folder_id then file_name, and this is the only index here whose
// third value is true.
void defineFile(TMemTable& t, TMemTable* fileReplace, TMemTable* folders) {
    t.setDefinitions(
        {I("id"), I("folder_id"), S("file_name", 1000), B("visible"), B("readonly"), B("register"),
         B("Uninstall"), I("ReplaceOption"),
         lookupText("lk_ReplaceOption", 255, "ReplaceOption", fileReplace, "Name"),
         lookupInt("lk_package_id", "folder_id", folders, "Package_id")},
        {{QStringLiteral("cdFileIxFolderName"), QStringLiteral("folder_id;file_name"), true},
         {QStringLiteral("cdFileIxID"), QStringLiteral("id"), false}});
    t.setIndexName(QStringLiteral("cdFileIxFolderName"));
}

// The shortcut table has no index list, and like a file it takes its package through folder_id.
void defineShortCut(TMemTable& t, TMemTable* folders) {
    t.setDefinitions({I("id"), I("folder_id"), I("target_id"), S("DisplayName", 255),
                      I("Icon_file_id"), I("icon_index"), S("params", 255), S("URL", 255),
                      lookupInt("lk_package_id", "folder_id", folders, "Package_id")});
}

void defineRegistryKey(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), I("parent_id"), S("name", 255), B("isRoot"),
                      I("type"), S("DriverName", 256)});
}

void defineRegistryValue(TMemTable& t) {
    t.setDefinitions({I("id"), I("key_id"), I("type"), S("name", 255), S("Value", 10000)});
}

// lk_file_name shows the file_name of the file whose id is target_id. The current index orders
// commands by package_id, then ExecuteType, then sequence.
void defineCommands(TMemTable& t, TMemTable* files) {
    t.setDefinitions({I("id"), I("sequence"), I("package_id"), I("target_id"), I("type"),
                      I("ExecuteType"), S("Params", 255), B("hidden"),
                      lookupText("lk_file_name", 255, "target_id", files, "file_name"),
                      S("URL", 255)},
                     {{QStringLiteral("ix_sequence"),
                       QStringLiteral("package_id;ExecuteType;sequence"), false}});
    t.setIndexName(QStringLiteral("ix_sequence"));
}

void defineFileType(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), S("file_ext", 255), S("type_name", 255),
                      I("icon_file_id"), I("icon_index")});
}

// A file type command has no package field of its own; it reads package_id from its file type
// through file_type_id.
void defineFileTypeCommand(TMemTable& t, TMemTable* fileTypes) {
    t.setDefinitions({I("id"), I("file_type_id"), S("name", 255), S("caption", 255), I("file_id"),
                      S("param", 255), B("isDefault"),
                      lookupInt("lk_package_id", "file_type_id", fileTypes, "package_id")});
}

void defineSQLDB(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), S("name", 255), I("type"), M("script"),
                      S("sourcedb", 255), B("SelectDBPath"), S("DataFile", 255),
                      S("LogFile", 255)});
}

void defineMTSApp(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), S("Name", 255), S("Description", 255),
                      I("Authentication"), I("ShutdownAfter"), S("RunForever", 255),
                      S("SecurityEnabled", 255), S("Activation", 255), S("InstallFolder", 256)});
}

void defineMTSComponent(TMemTable& t) {
    t.setDefinitions({I("id"), I("application_id"), S("ProgID", 255), S("Transaction", 255),
                      S("Description", 255), S("SecurityEnabled", 255), S("DLL", 1024)});
}

void defineRunTimes(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), I("type"), M("Params"), M("SubParams")});
}

void defineOptionals(TMemTable& t) {
    t.setDefinitions({I("id"), I("package_id"), I("ObjectType")});
}

void defineSetups(TMemTable& t) {
    t.setDefinitions({I("id"), S("caption", 50), S("SetupFile", 1000), S("ClassName", 256)});
}

// The plain id/Name pair from which the Folder and File lookups read Name.
void defineNameLookup(TMemTable& t) {
    t.setDefinitions({I("id"), S("Name", 255)});
}

} // namespace ProjectTables
