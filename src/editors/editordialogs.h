/*
 * Declares EditorDialogs, the final implementation of the tree's NodeEditors interface, with one
 * override per element the tree lets the user edit: packages, folders, files, the project,
 * shortcuts, commands, file types and verbs, registry values, data sources, the BDE and MDAC
 * runtimes, databases and MTS applications and components. Each override takes the parent widget
 * and the project's TSetupData, and most take a value struct or strings by reference for the
 * dialog to fill. Each override returns a bool.
 */
#pragma once

#include "tree/nodeeditors.h"

// The property dialogs of this layer behind the tree's NodeEditors interface. The main window
// installs one on its project tree.
class EditorDialogs final : public NodeEditors {
public:
    bool editPackage(QWidget* parent, TSetupData& data, const QString& caption) override;
    // No default arguments are declared here, so a call made on an EditorDialogs object itself
    // must pass both read-only flags.
    bool editFolder(QWidget* parent, TSetupData& data, const QString& caption, bool nameReadOnly,
                    bool optionReadOnly) override;
    bool editFile(QWidget* parent, TSetupData& data, const QString& caption) override;
    bool editProject(QWidget* parent, TSetupData& data, const QString& caption,
                     TProjectProperties& values) override;
    bool editShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values) override;
    bool editCommand(QWidget* parent, TSetupData& data, TCommandProperties& values) override;
    bool smartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options) override;
    bool editFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values) override;
    bool editVerb(QWidget* parent, TSetupData& data, TVerbProperties& values) override;
    bool editRegistryValue(QWidget* parent, TSetupData& data, TRegValue& value) override;
    bool chooseDataSource(QWidget* parent, TSetupData& data, TOdbcDataSource& source) override;
    bool editBdeRuntime(QWidget* parent, TSetupData& data, QString& params,
                        QString& subParams) override;
    bool editMdacRuntime(QWidget* parent, TSetupData& data, QString& params) override;
    bool editDatabase(QWidget* parent, TSetupData& data, TDatabaseValues& values) override;
    bool editMtsApplication(QWidget* parent, TSetupData& data, TMtsAppValues& values) override;
    bool editMtsComponent(QWidget* parent, TSetupData& data, TMtsComponentValues& values) override;
    bool chooseMtsApplication(QWidget* parent, TSetupData& data, const QStringList& names,
                              QString& chosen) override;
};
