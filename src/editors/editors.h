#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;
class TSetupData;

// The item editors as the project tree uses them. Every function creates its dialog for one use,
// shows it modally over `parent`, destroys it and returns true when the user confirmed it with
// OK (the dialog's own checks passed), false on Cancel.
//
// Row-bound dialogs (package, folder, file) edit the CURRENT row of their table directly:
//   1. the caller locates the row (filters removed) and puts it in edit mode with edit(), or
//      appends a fresh row with append() (the row stays current and in insert mode);
//   2. the caller calls the function; the dialog reads the row's values into its controls and,
//      on OK, writes them back with setValue() -- it NEVER posts or cancels;
//   3. on true the caller posts the row, on false it cancels the edit (or the appended row).
//
// Value dialogs (project, shortcut, command, icon, smart import) work on a copy of the values
// in the struct passed in; on true the struct holds the confirmed values and the caller stores
// them (appending/editing and posting rows itself); on false the struct is left unchanged.
namespace Editors {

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

// The project parameters the project dialog shows. Load them from the parameters (Uninstall
// defaults to true, IsPatch to false, iconTarget/iconIndex to -1 when absent), call
// EditProject, and on true store them back through TSetupData's setters.
struct TProjectProperties {
    QString companyName;
    QString productName;
    QString version;
    QString publisher;
    QString helpLink;
    QString contact;
    QString support;
    QString readme;
    QString update;
    QString comments;
    QString installPath;
    QString projectId;
    bool uninstall = true;
    bool isPatch = false;
    int iconTarget = -1; // ICON_TARGET: a Files row id, or -1
    int iconIndex = -1;  // ICON_INDEX: -1 for the default icon
};

// Project dialog. `caption` replaces the default caption when not empty. Text values come back
// trimmed; OK refuses a blank product name (ProductNameNeeded).
bool EditProject(QWidget* parent, TSetupData& data, const QString& caption,
                 TProjectProperties& values);

// Target convention of the shortcut and command pickers:
//   targetId -1: no target; -2: a text target (url holds the text, e.g. "<UNINSTALL>" or an
//   internet address); otherwise the id of a Files row (or, with allowFolders, a Folders row).
// `url` always comes back as the text of the dialog's target box, whatever kind was picked.
// On input, `url` is put into the target box when targetId is -2.

// A shortcut's values. For a new shortcut pass targetId -1, iconFileId -1, iconIndex -1 and
// an empty name; then append the ShortCuts row yourself (folder_id, DisplayName=name,
// target_id=targetId, Icon_file_id, icon_index, params, URL=url) and post it.
struct TShortcutProperties {
    int packageId = 1;
    bool allowFolders = true;
    int targetId = -1;
    QString url;
    QString name;   // DisplayName (returned trimmed)
    QString params; // params (returned trimmed)
    int iconFileId = -1;
    int iconIndex = -1;
};

// Shortcut dialog (caption "快捷方式"). OK refuses a blank name (BlankNameError). Changing the
// target proposes a name and resets the icon to the default one.
bool EditShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values);

// A command's values: action is the command type 0 .. 4 (index of the action list).
struct TCommandProperties {
    int packageId = 1;
    bool allowFolders = false;
    int targetId = -1;
    QString url;
    int action = 0;
    QString params; // returned trimmed
    bool hidden = false;
};

// Command dialog (caption "操作"). No OK check.
bool EditCommand(QWidget* parent, TSetupData& data, TCommandProperties& values);

// Icon dialog: pick an icon of an .exe/.dll/.ico file of the package, or the default icon.
// In: iconFileId/iconIndex current values (-1 index ticks the default box). On true:
// iconFileId = the picked file id, iconIndex = -1 for the default icon, else the icon number.
bool PickIcon(QWidget* parent, TSetupData& data, int packageId, int& iconFileId, int& iconIndex);

// What the smart import dialog yields.
struct TSmartImportOptions {
    QString directory;          // source directory, trimmed, never empty after OK
    bool intoNewFolder = false; // import into a new subfolder named after the directory
    bool includeSubFolders = true;
    bool includeList = false; // true: import only `extensions`; false: leave them out
    QStringList extensions;   // upper case, each beginning with "." (duplicates possible)
};

// Smart import dialog (caption "智能导入"). OK refuses an empty directory. `options` only
// receives values on true.
bool SmartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options);

// --- For tests of the callers ---------------------------------------------------------------

// When set, the functions above do not run the dialog modally: after loading it they call the
// responder with the (not shown) dialog. The responder may change controls and returns true to
// press OK; the function then returns true only when the dialog's OK checks accept (a refusal
// is reported through the dialogs' error display and counts as Cancel). Set an empty function
// to restore modal dialogs.
using DialogResponder = std::function<bool(QDialog& dialog)>;
void SetDialogResponder(DialogResponder responder);

} // namespace Editors
