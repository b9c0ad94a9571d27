#pragma once

#include "gui/guiservices.h"
#include "tree/nodeeditors.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class TSetupData;

// The item editors, one function per dialog. The project tree reaches them through the
// NodeEditors interface (src/tree/nodeeditors.h), which EditorDialogs (editordialogs.h)
// implements with these functions; that header also explains the row-bound and value dialogs
// and the value structs.
namespace Editors {

using ::TCommandProperties;
using ::TFileTypeProperties;
using ::TProjectProperties;
using ::TShortcutProperties;
using ::TSmartImportOptions;
using ::TVerbProperties;

// --- Row-bound dialogs ---------------------------------------------------------------------

// Package dialog over the current row of data.Packages() (name, visible, default,
// Customizable). OK refuses a blank name (BlankNameError).
bool EditPackage(QWidget* parent, TSetupData& data, const QString& caption);

// Folder dialog over the current row of data.Folders() (DisplayName, UninstallOption by name,
// ReadOnly, Hidden). The name box and the uninstall option box can be made read-only (special
// top-level folders). OK stores the trimmed name and refuses an empty one
// (BlankFolderNameError) and, unless the row's Name is "<CUSTOM>", one with / \ : * ? " < > |
// (FolderNameContainsWrongChar).
bool EditFolder(QWidget* parent, TSetupData& data, const QString& caption,
                bool nameReadOnly = false, bool optionReadOnly = false);

// File dialog over the current row of data.Files() (file_name, visible, readonly, register,
// Uninstall, ReplaceOption by name). OK refuses an empty file_name (BlankFileNameError) and
// one that another file of the same folder has (FileAlreadyInFolder).
// Copying the settings to other selected files is the caller's business.
bool EditFile(QWidget* parent, TSetupData& data, const QString& caption);

// --- Value dialogs -------------------------------------------------------------------------

// Project dialog. `caption` replaces the default caption when not empty. Text values come back
// trimmed; OK refuses a blank product name (ProductNameNeeded).
bool EditProject(QWidget* parent, TSetupData& data, const QString& caption,
                 TProjectProperties& values);

// Shortcut dialog (caption "快捷方式"). OK refuses a blank name (BlankNameError). Changing the
// target proposes a name and resets the icon to the default one.
bool EditShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values);

// Command dialog (caption "操作"). No OK check.
bool EditCommand(QWidget* parent, TSetupData& data, TCommandProperties& values);

// Icon dialog: pick an icon of an .exe/.dll/.ico file of the package, or the default icon.
// In: iconFileId/iconIndex current values (-1 index ticks the default box). On true:
// iconFileId = the picked file id, iconIndex = -1 for the default icon, else the icon number.
bool PickIcon(QWidget* parent, TSetupData& data, int packageId, int& iconFileId, int& iconIndex);

// Smart import dialog (caption "智能导入"). OK refuses an empty directory. `options` only
// receives values on true.
bool SmartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options);

// File type dialog (caption "文件类型"): extension, type name, an icon of a package file
// limited to values.iconFilter. Values come back trimmed; OK refuses an empty extension
// (InputFileExt) and no icon file (SelectIcon).
bool EditFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values);

// Verb dialog (caption "文件操作"): verb, display text, the program (an .exe file of the
// package, optional), parameter, default flag. Texts come back trimmed; OK refuses an empty
// verb (InputVerb) and an empty display text (InputVerbCaption).
bool EditVerb(QWidget* parent, TSetupData& data, TVerbProperties& values);

// Registry value dialog: name, type 0 .. 7 and the value text in the form of its type. The name
// comes back trimmed; OK refuses a blank one (BlankNameError). A stored number or date that
// does not parse makes it fail with EConvertError before it is shown.
bool EditRegistryValue(QWidget* parent, TSetupData& data, TRegValue& value);

// Data source chooser (caption "导入数据源"): this machine's data sources; OK needs one chosen.
bool ChooseDataSource(QWidget* parent, TSetupData& data, TOdbcDataSource& source);

// --- For tests of the callers ---------------------------------------------------------------

// When set, the functions above do not run the dialog modally: after loading it they call the
// responder with the (not shown) dialog. The responder may change controls and returns true to
// press OK; the function then returns true only when the dialog's OK checks accept (a refusal
// is reported through the dialogs' error display and counts as Cancel). Set an empty function
// to restore modal dialogs. Sets GuiServices::current().dialogResponder.
using DialogResponder = GuiServices::DialogResponder;
void SetDialogResponder(DialogResponder responder);

} // namespace Editors
