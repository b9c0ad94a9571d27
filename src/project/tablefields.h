/*
 * Declares the field names of the project tables as constants, grouped by the table that uses
 * them, so code reaches each field through one spelling. Each is an inline QString, so every file
 * that includes this header shares the same object. A constant matches a stored field name
 * whatever its letter case. Changing a constant's text changes which stored field all of its users
 * read and write.
 */
#pragma once

#include <QString>

// Field names of the project tables (projecttables.cpp), one constant per name. Field names are
// compared without regard to letter case, so a name that two tables spell differently
// ("Package_id" in Folders, "package_id" elsewhere) has one constant; the definitions keep the
// spelling stored in project files.
namespace TableField {

// Shared by several tables.
inline const QString Id = QStringLiteral("id");
// Shortcut rules read this from the folder row of a shortcut to fill in the shortcut's package.
inline const QString PackageId = QStringLiteral("package_id");
inline const QString ParentId = QStringLiteral("parent_id");
inline const QString Name = QStringLiteral("name");
inline const QString Type = QStringLiteral("type");
inline const QString Visible = QStringLiteral("visible");
// A shortcut row's caption and the name in its dialog values both come from this field.
inline const QString DisplayName = QStringLiteral("DisplayName");
// On a shortcut row, this holds the id of its row in Folders.
inline const QString FolderId = QStringLiteral("folder_id");
// This field and the next four are written by updateShortcut exactly as they stand in the dialog
// values.
inline const QString TargetId = QStringLiteral("target_id");
inline const QString IconFileId = QStringLiteral("icon_file_id");
inline const QString IconIndex = QStringLiteral("icon_index");
inline const QString Params = QStringLiteral("params");
// Spelled in capitals here, yet it matches the stored field in any case, because field names
// compare without case.
inline const QString Url = QStringLiteral("URL");
inline const QString Hidden = QStringLiteral("hidden");
inline const QString ReadOnly = QStringLiteral("readonly");
inline const QString LookupPackageId = QStringLiteral("lk_package_id");
inline const QString Description = QStringLiteral("Description");
inline const QString SecurityEnabled = QStringLiteral("SecurityEnabled");

// Packages.
inline const QString Default = QStringLiteral("default");
inline const QString Customizable = QStringLiteral("Customizable");
inline const QString Files = QStringLiteral("Files");
// The text is the stored field name, spelling included, and must stay as it is for the field to be
// found.
inline const QString Registrys = QStringLiteral("Registrys");
inline const QString Commands = QStringLiteral("Commands");
inline const QString FileTypes = QStringLiteral("FileTypes");
inline const QString Odbc = QStringLiteral("ODBC");
inline const QString RunTimes = QStringLiteral("RunTimes");
inline const QString MSDatabases = QStringLiteral("MSDatabases");
inline const QString Mts = QStringLiteral("MTS");
inline const QString Language = QStringLiteral("Language");

// Folders.
inline const QString UninstallOption = QStringLiteral("UninstallOption");
inline const QString LookupOption = QStringLiteral("lk_option");

// Files.
inline const QString FileName = QStringLiteral("file_name");
inline const QString Register = QStringLiteral("register");
inline const QString Uninstall = QStringLiteral("Uninstall");
inline const QString ReplaceOption = QStringLiteral("ReplaceOption");
inline const QString LookupReplaceOption = QStringLiteral("lk_ReplaceOption");

// Registry keys and values.
inline const QString IsRoot = QStringLiteral("isRoot");
inline const QString DriverName = QStringLiteral("DriverName");
inline const QString KeyId = QStringLiteral("key_id");
inline const QString Value = QStringLiteral("Value");

// Commands.
inline const QString Sequence = QStringLiteral("sequence");
inline const QString ExecuteType = QStringLiteral("ExecuteType");
inline const QString LookupFileName = QStringLiteral("lk_file_name");

// File types and their verbs.
inline const QString FileExt = QStringLiteral("file_ext");
inline const QString TypeName = QStringLiteral("type_name");
inline const QString FileTypeId = QStringLiteral("file_type_id");
inline const QString Caption = QStringLiteral("caption");
inline const QString FileId = QStringLiteral("file_id");
inline const QString Param = QStringLiteral("param");
inline const QString IsDefault = QStringLiteral("isDefault");

// SQL Server databases.
inline const QString Script = QStringLiteral("script");
inline const QString SourceDb = QStringLiteral("sourcedb");
inline const QString SelectDBPath = QStringLiteral("SelectDBPath");
inline const QString DataFile = QStringLiteral("DataFile");
inline const QString LogFile = QStringLiteral("LogFile");

// COM+ applications and components.
inline const QString Authentication = QStringLiteral("Authentication");
inline const QString ShutdownAfter = QStringLiteral("ShutdownAfter");
inline const QString RunForever = QStringLiteral("RunForever");
inline const QString Activation = QStringLiteral("Activation");
inline const QString InstallFolder = QStringLiteral("InstallFolder");
inline const QString ApplicationId = QStringLiteral("application_id");
inline const QString ProgId = QStringLiteral("ProgID");
inline const QString Transaction = QStringLiteral("Transaction");
inline const QString Dll = QStringLiteral("DLL");

// Runtimes.
inline const QString SubParams = QStringLiteral("SubParams");

// Optionals.
inline const QString ObjectType = QStringLiteral("ObjectType");

// Setups (the setup components).
inline const QString SetupFile = QStringLiteral("SetupFile");
inline const QString ClassName = QStringLiteral("ClassName");

} // namespace TableField
