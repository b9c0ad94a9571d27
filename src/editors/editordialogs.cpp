#include "editordialogs.h"

#include "editors.h"
#include "fmbdeproperty.h"
#include "fmmdacproperty.h"
#include "fmmsdb.h"
#include "fmmtsapp.h"
#include "fmmtsappimport.h"
#include "fmmtscomponent.h"
#include "sqlserverprompt.h"

bool EditorDialogs::editPackage(QWidget* parent, TSetupData& data, const QString& caption) {
    return Editors::EditPackage(parent, data, caption);
}

bool EditorDialogs::editFolder(QWidget* parent, TSetupData& data, const QString& caption,
                               bool nameReadOnly, bool optionReadOnly) {
    return Editors::EditFolder(parent, data, caption, nameReadOnly, optionReadOnly);
}

bool EditorDialogs::editFile(QWidget* parent, TSetupData& data, const QString& caption) {
    return Editors::EditFile(parent, data, caption);
}

bool EditorDialogs::editProject(QWidget* parent, TSetupData& data, const QString& caption,
                                TProjectProperties& values) {
    return Editors::EditProject(parent, data, caption, values);
}

bool EditorDialogs::editShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values) {
    return Editors::EditShortCut(parent, data, values);
}

bool EditorDialogs::editCommand(QWidget* parent, TSetupData& data, TCommandProperties& values) {
    return Editors::EditCommand(parent, data, values);
}

bool EditorDialogs::smartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options) {
    return Editors::SmartImport(parent, data, options);
}

bool EditorDialogs::editFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values) {
    return Editors::EditFileType(parent, data, values);
}

bool EditorDialogs::editVerb(QWidget* parent, TSetupData& data, TVerbProperties& values) {
    return Editors::EditVerb(parent, data, values);
}

bool EditorDialogs::editRegistryValue(QWidget* parent, TSetupData& data, TRegValue& value) {
    return Editors::EditRegistryValue(parent, data, value);
}

bool EditorDialogs::chooseDataSource(QWidget* parent, TSetupData& data, TOdbcDataSource& source) {
    return Editors::ChooseDataSource(parent, data, source);
}

bool EditorDialogs::editBdeRuntime(QWidget* parent, TSetupData& data, QString& params,
                                   QString& subParams) {
    return TfmBDEProperty::EditRuntime(parent, data, params, subParams);
}

bool EditorDialogs::editMdacRuntime(QWidget* parent, TSetupData& data, QString& params) {
    return TfmMDACProperty::EditRuntime(parent, data, params);
}

bool EditorDialogs::editDatabase(QWidget* parent, TSetupData& data, TDatabaseValues& values) {
    return TfmMSDB::Edit(parent, data, SqlServerPrompt::factory(parent, data), values);
}

bool EditorDialogs::editMtsApplication(QWidget* parent, TSetupData& data, TMtsAppValues& values) {
    return TfmMTSApp::Edit(parent, data, values);
}

bool EditorDialogs::editMtsComponent(QWidget* parent, TSetupData& data,
                                     TMtsComponentValues& values) {
    return TfmMTSComponent::Edit(parent, data, values);
}

bool EditorDialogs::chooseMtsApplication(QWidget* parent, TSetupData& data,
                                         const QStringList& names, QString& chosen) {
    return TfmMTSAppImport::Choose(parent, data, names, chosen);
}
