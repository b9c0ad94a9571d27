#pragma once

#include "project/databaserules.h"
#include "project/mtsrules.h"
#include "project/odbcdatasources.h"
#include "project/registryrules.h"

#include <QString>
#include <QStringList>

class QWidget;
class TSetupData;

// The property dialogs as the project tree's nodes use them. The tree declares this interface;
// the editors layer implements it (src/editors/editordialogs.h) and the main window installs it
// on its project tree (TProjectTree::SetNodeEditors); tests install fakes. Without an installed
// one, every call reports Cancel.
//
// Every function creates its dialog for one use, shows it modally over `parent`, destroys it and
// returns true when the user confirmed it with OK (the dialog's own checks passed), false on
// Cancel.
//
// Row-bound dialogs (package, folder, file) edit the CURRENT row of their table directly:
//   1. the caller locates the row (filters removed) and puts it in edit mode with edit(), or
//      appends a fresh row with append() (the row stays current and in insert mode);
//   2. the caller calls the function; the dialog reads the row's values into its controls and,
//      on OK, writes them back with setValue() -- it NEVER posts or cancels;
//   3. on true the caller posts the row, on false it cancels the edit (or the appended row).
//
// Value dialogs (project, shortcut, command, smart import, file type, verb, registry value, data
// source) work on the struct passed in; on true the struct holds the confirmed values and the
// caller stores them (appending/editing and posting rows itself); on false the struct is left
// unchanged.

// The project parameters the project dialog shows. Load them from the parameters (Uninstall
// defaults to true, IsPatch to false, iconTarget/iconIndex to -1 when absent), call
// editProject, and on true store them back through TSetupData's setters.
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

// What the smart import dialog yields.
struct TSmartImportOptions {
    QString directory;          // source directory, trimmed, never empty after OK
    bool intoNewFolder = false; // import into a new subfolder named after the directory
    bool includeSubFolders = true;
    bool includeList = false; // true: import only `extensions`; false: leave them out
    QStringList extensions;   // upper case, each beginning with "." (duplicates possible)
};

// A file type: the extension as typed (a new one starts with "."), the descriptive name, and
// the icon picked from the package's files limited to `iconFilter` (the dialog requires a file).
struct TFileTypeProperties {
    int packageId = 1; // whose files the icon picker offers
    QString iconFilter = QStringLiteral(".exe;.dll;.ico");
    QString fileExt = QStringLiteral(".");
    QString typeName;
    int iconFileId = -1; // a Files row id, -1 none
    int iconIndex = -1;  // icon number inside that file, -1 none
};

// A verb of a file type.
struct TVerbProperties {
    int packageId = 1; // whose files the program picker offers
    QString name;      // the verb, e.g. "Open"
    QString caption;   // its display text
    int fileId = -1;   // the program's Files row id, -1 none
    QString param = QStringLiteral("%1");
    bool isDefault = false;
};

class NodeEditors {
public:
    virtual ~NodeEditors() = default;

    // --- Row-bound dialogs -------------------------------------------------------------------
    // Package dialog over the current row of data.Packages() (name, visible, default,
    // Customizable). `caption` replaces the default caption when not empty. OK refuses a blank
    // name (BlankNameError).
    virtual bool editPackage(QWidget* parent, TSetupData& data, const QString& caption) = 0;
    // Folder dialog over the current row of data.Folders() (DisplayName, UninstallOption by
    // name, ReadOnly, Hidden). The name box and the uninstall option box can be made read-only
    // (special top-level folders). OK stores the trimmed name and refuses an empty one
    // (BlankFolderNameError) and, unless the row's Name is "<CUSTOM>", one with / \ : * ? " < > |
    // (FolderNameContainsWrongChar).
    virtual bool editFolder(QWidget* parent, TSetupData& data, const QString& caption,
                            bool nameReadOnly, bool optionReadOnly) = 0;
    // File dialog over the current row of data.Files() (file_name, visible, readonly, register,
    // Uninstall, ReplaceOption by name). OK refuses an empty file_name (BlankFileNameError) and
    // one that another file of the same folder has (FileAlreadyInFolder). Copying the settings
    // to other selected files is the caller's business.
    virtual bool editFile(QWidget* parent, TSetupData& data, const QString& caption) = 0;

    // --- Value dialogs -----------------------------------------------------------------------
    // Project dialog. `caption` replaces the default caption when not empty. Text values come
    // back trimmed; OK refuses a blank product name (ProductNameNeeded).
    virtual bool editProject(QWidget* parent, TSetupData& data, const QString& caption,
                             TProjectProperties& values) = 0;
    // Shortcut dialog (caption "快捷方式"). OK refuses a blank name (BlankNameError). Changing
    // the target proposes a name and resets the icon to the default one.
    virtual bool editShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values) = 0;
    // Command dialog (caption "操作"). No OK check.
    virtual bool editCommand(QWidget* parent, TSetupData& data, TCommandProperties& values) = 0;
    // Smart import dialog (caption "智能导入"). OK refuses an empty directory.
    virtual bool smartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options) = 0;

    // Runtime dialogs over a runtime's texts (docs/runtimes.md): the BDE dialog edits the
    // parameter text and the alias table's text, the MDAC dialog the parameter text. On true
    // both hold what the dialog gives back. Where none is installed they report Cancel.
    virtual bool editBdeRuntime(QWidget*, TSetupData&, QString& /*params*/,
                                QString& /*subParams*/) {
        return false;
    }
    virtual bool editMdacRuntime(QWidget*, TSetupData&, QString& /*params*/) { return false; }

    // SQL Server database dialog (caption "MSSQL数据库") over the values; OK refuses a blank
    // name (BlankDatabaseName). Values come back trimmed (the script too).
    virtual bool editDatabase(QWidget*, TSetupData&, TDatabaseValues& /*values*/) { return false; }
    // COM+ application dialog (caption "COM+应用程序"); OK refuses a blank name.
    virtual bool editMtsApplication(QWidget*, TSetupData&, TMtsAppValues& /*values*/) {
        return false;
    }
    // COM+ component dialog (caption "COM+组件"); OK refuses a blank ProgID.
    virtual bool editMtsComponent(QWidget*, TSetupData&, TMtsComponentValues& /*values*/) {
        return false;
    }
    // Choice of one of `names` (the COM+ applications of this machine's catalog); OK needs one
    // chosen. On true `chosen` is its name.
    virtual bool chooseMtsApplication(QWidget*, TSetupData&, const QStringList& /*names*/,
                                      QString& /*chosen*/) {
        return false;
    }

    // File type dialog (caption "文件类型"). Values come back trimmed; OK refuses an empty
    // extension (InputFileExt) and a type without an icon file (SelectIcon).
    virtual bool editFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values) = 0;
    // Verb dialog (caption "文件操作"); the program picker offers the package's .exe files.
    // Texts come back trimmed; OK refuses an empty verb and an empty display text.
    virtual bool editVerb(QWidget* parent, TSetupData& data, TVerbProperties& values) = 0;
    // Registry value dialog (caption "<name> 属性"): name, type code 0 .. 7 and the value text
    // in the form of its type. The name comes back trimmed; OK refuses a blank one
    // (BlankNameError).
    virtual bool editRegistryValue(QWidget* parent, TSetupData& data, TRegValue& value) = 0;
    // Data source chooser (caption "导入数据源"): this machine's data sources, the user's before
    // the machine's; OK needs one chosen. On true `source` is the chosen entry.
    virtual bool chooseDataSource(QWidget* parent, TSetupData& data, TOdbcDataSource& source) = 0;

    // The editors used where none is installed: every call reports Cancel, none opens a dialog.
    static NodeEditors& none();
};
