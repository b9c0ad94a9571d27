#pragma once

// The words of the container's text records: the kinds named by OBJECT_TYPE and the keys of
// the "KEY=value" lines. Plain C++: the record writers of this program and the setup runtime's
// reader and install plan both include this header. The records are described in
// docs/container.md.

namespace RecordKind {
inline constexpr char Folder[] = "FOLDER";
inline constexpr char File[] = "FILE";
inline constexpr char Shortcut[] = "SHORTCUT";
inline constexpr char Registry[] = "REGISTRY";
inline constexpr char Command[] = "COMMAND";
inline constexpr char BdeAlias[] = "BDEALIAS";
inline constexpr char Mdac[] = "MDAC";
inline constexpr char Database[] = "MSDB";
inline constexpr char MtsApp[] = "MTS_APP";
inline constexpr char MtsComponent[] = "MTS_COMPONENT";
inline constexpr char Script[] = "SCRIPT";
} // namespace RecordKind

namespace RecordKey {
// Every record
inline constexpr char ObjectType[] = "OBJECT_TYPE";
inline constexpr char PackageId[] = "PACKAGE_ID";
inline constexpr char Id[] = "ID";
// FOLDER (note the mixed case of its last two keys)
inline constexpr char Folder[] = "FOLDER";
inline constexpr char Option[] = "OPTION";
inline constexpr char FolderReadOnly[] = "ReadOnly";
inline constexpr char FolderHidden[] = "Hidden";
// FILE
inline constexpr char Destination[] = "DESTINATION";
inline constexpr char Visible[] = "VISIBLE";
inline constexpr char ReadOnly[] = "READONLY";
inline constexpr char Uninstall[] = "UNINSTALL";
inline constexpr char Register[] = "REGISTER";
inline constexpr char ReplaceOption[] = "REPLACE_OPTION";
inline constexpr char FileAge[] = "FILE_AGE";
// SHORTCUT (and TARGET, PARAMS of COMMAND)
inline constexpr char Target[] = "TARGET";
inline constexpr char FileName[] = "FILE_NAME";
inline constexpr char IconFile[] = "ICON_FILE";
inline constexpr char IconIndex[] = "ICON_INDEX";
inline constexpr char Params[] = "PARAMS";
// REGISTRY
inline constexpr char Root[] = "ROOT";
inline constexpr char Key[] = "KEY";
inline constexpr char Values[] = "VALUES";
// COMMAND
inline constexpr char Type[] = "TYPE";
inline constexpr char ExecuteType[] = "EXECUTE_TYPE";
inline constexpr char Hidden[] = "HIDDEN";
inline constexpr char Url[] = "URL";
// MSDB: "True" when a SCRIPT record follows
inline constexpr char DatabaseScript[] = "script";
// Lines of the package list (TAB-separated; ID and VISIBLE as above)
inline constexpr char ParentId[] = "PARENT_ID";
inline constexpr char Name[] = "NAME";
inline constexpr char Language[] = "LANGUAGE";
inline constexpr char Default[] = "DEFAULT";
inline constexpr char Customizable[] = "CUSTOMIZABLE";
// BDEALIAS (and PARAMS, UNINSTALL as above)
inline constexpr char AliasName[] = "ALIAS_NAME";
inline constexpr char DriveName[] = "DRIVE_NAME";
// MDAC
inline constexpr char AutoDetect[] = "AUTODETECT";
inline constexpr char Version[] = "VERSION";
inline constexpr char IncludeFile[] = "INCLUDEFILE";
} // namespace RecordKey

// The keys of the MSDB, MTS_APP and MTS_COMPONENT records, spelled as those records spell them
// (their case differs from the other records' keys and between the three).
namespace DatabaseKey {
inline constexpr char PackageId[] = "package_id";
inline constexpr char Id[] = "id";
inline constexpr char Name[] = "name";
inline constexpr char Type[] = "type";
inline constexpr char Source[] = "source";
inline constexpr char DataName[] = "DataName";
inline constexpr char LogName[] = "LogName";
inline constexpr char SelectDBPath[] = "SelectDBPath";
inline constexpr char DataFile[] = "DataFile";
inline constexpr char LogFile[] = "LogFile";
inline constexpr char Script[] = "script"; // = RecordKey::DatabaseScript
} // namespace DatabaseKey

namespace MtsKey {
inline constexpr char PackageId[] = "package_id";
inline constexpr char Id[] = "id";
inline constexpr char Name[] = "name";
inline constexpr char Description[] = "description";
inline constexpr char Authentication[] = "authentication";
inline constexpr char ShutdownAfter[] = "shutdownafter";
inline constexpr char RunForever[] = "runforever";
inline constexpr char AppSecurityEnabled[] = "SecurityEnabled";
inline constexpr char Activation[] = "Activation";
inline constexpr char Application[] = "APPLICATION";
inline constexpr char ProgId[] = "ProgID";
inline constexpr char Transaction[] = "transaction";
inline constexpr char ComponentSecurityEnabled[] = "securityenabled";
} // namespace MtsKey

// The type of a value in a REGISTRY record's VALUES: "<name>=<prefix>:<data>#13#10", the prefixes
// in the order of the editor's value type numbers (0 boolean ... 7 expandable string).
namespace RegistryValueType {
inline constexpr char Bool[] = "BOOL";
inline constexpr char Currency[] = "CURRENCY";
inline constexpr char DateTime[] = "DATETIME";
inline constexpr char Float[] = "FLOAT";
inline constexpr char Integer[] = "INTEGER";
inline constexpr char String[] = "STRING";
inline constexpr char Hex[] = "HEX";
inline constexpr char Expandable[] = "HEX2";
inline constexpr const char* ByEditorType[] = {Bool,    Currency, DateTime, Float,
                                               Integer, String,   Hex,      Expandable};
} // namespace RegistryValueType

// Boolean values as the records spell them.
namespace RecordValue {
inline constexpr char True[] = "True";
inline constexpr char False[] = "False";
} // namespace RecordValue
