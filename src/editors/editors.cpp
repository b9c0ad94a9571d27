/*
 * Runs each item editor as a dialog built on the stack, seeded from the caller's values and shown
 * through RunDialog. Row-bound dialogs (package, folder, file) go through runBound, which loads
 * their controls from the current row of the setup data; these functions copy nothing back
 * themselves. Value dialogs are seeded with setters, and only when RunDialog returns true are the
 * getters copied back into the caller's struct or references. On Cancel or a refused OK, the
 * caller's values stay as they were. SmartImport and ChooseDataSource take no input and only write
 * their out-parameter on success.
 */
#include "editors.h"

#include "dialogrunner.h"
#include "fmcommand.h"
#include "fmfile.h"
#include "fmfiletype.h"
#include "fmfiletypecommand.h"
#include "fmfolder.h"
#include "fmiconpicker.h"
#include "fmimportdatasource.h"
#include "fmpackage.h"
#include "fmproject.h"
#include "fmregistryvalue.h"
#include "fmshortcut.h"
#include "fmsmartimport.h"
#include "framefilepicker.h"
#include "frameiconpicker.h"
#include "project/setupdata.h"

namespace Editors {

namespace {

// Shows a row-bound dialog whose controls were read from the current row.
bool runBound(TfmBasicDialog& dialog, const QString& caption) {
    // An empty caption leaves the title that the dialog's constructor set.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // Loading happens after the title and before the dialog runs, so the controls show the current
    // row when it appears.
    dialog.loadFromDataSource();
    return RunDialog(dialog);
}

// Sets up a picker for `targetId` and, for a text target, shows `url` in the target box.
void setPickerTarget(TFrameFilePicker* picker, bool allowFolders, int targetId,
                     const QString& url) {
    picker->SetAllowFolders(allowFolders);
    picker->SetTarget(targetId);
    // The url is applied only when the picker reports the text target (-2) after SetTarget. For a
    // file target, values.url is not shown, and the callers read TargetText() back regardless.
    if (picker->GetTarget() == -2)
        picker->SetTargetText(url);
}

} // namespace

bool EditPackage(QWidget* parent, TSetupData& data, const QString& caption) {
    TfmPackage dialog(data, parent);
    return runBound(dialog, caption);
}

bool EditFolder(QWidget* parent, TSetupData& data, const QString& caption, bool nameReadOnly,
                bool optionReadOnly) {
    TfmFolder dialog(data, parent);
    dialog.SetNameReadOnly(nameReadOnly);
    dialog.SetOptionReadOnly(optionReadOnly);
    return runBound(dialog, caption);
}

bool EditFile(QWidget* parent, TSetupData& data, const QString& caption) {
    TfmFile dialog(data, parent);
    return runBound(dialog, caption);
}

bool EditProject(QWidget* parent, TSetupData& data, const QString& caption,
                 TProjectProperties& values) {
    TfmProject dialog(data, parent);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // The whole struct is handed over before running and replaced as a whole only on OK, so a
    // cancelled edit leaves `values` untouched.
    dialog.SetProperties(values);
    if (!RunDialog(dialog))
        return false;
    values = dialog.Properties();
    return true;
}

bool EditShortCut(QWidget* parent, TSetupData& data, TShortcutProperties& values) {
    TfmShortCut dialog(data, parent);
    // The package id is set before the picker target. The dialog's SetPackageId also passes it on
    // to the picker.
    dialog.SetPackageId(values.packageId);
    setPickerTarget(dialog.FrameFilePicker(), values.allowFolders, values.targetId, values.url);
    dialog.SetIconFileId(values.iconFileId);
    dialog.SetIconIndex(values.iconIndex);
    dialog.SetShortcutName(values.name);
    dialog.SetParams(values.params);
    if (!RunDialog(dialog))
        return false;
    // Both the target id and the target text are copied back whatever kind of target was picked,
    // so the caller sees the picker's final state.
    values.targetId = dialog.FrameFilePicker()->GetTarget();
    values.url = dialog.FrameFilePicker()->TargetText();
    values.name = dialog.ShortcutName();
    values.params = dialog.Params();
    values.iconFileId = dialog.IconFileId();
    values.iconIndex = dialog.IconIndex();
    return true;
}

bool EditCommand(QWidget* parent, TSetupData& data, TCommandProperties& values) {
    TfmCommand dialog(data, parent);
    dialog.SetPackageId(values.packageId);
    // The command dialog reuses the shortcut's picker setup. The action is seeded as an index,
    // which the dialog clears when out of range.
    setPickerTarget(dialog.FrameFilePicker(), values.allowFolders, values.targetId, values.url);
    dialog.SetAction(values.action);
    dialog.SetParams(values.params);
    dialog.SetHidden(values.hidden);
    if (!RunDialog(dialog))
        return false;
    values.targetId = dialog.FrameFilePicker()->GetTarget();
    values.url = dialog.FrameFilePicker()->TargetText();
    values.action = dialog.Action();
    values.params = dialog.Params();
    values.hidden = dialog.Hidden();
    return true;
}

bool PickIcon(QWidget* parent, TSetupData& data, int packageId, int& iconFileId, int& iconIndex) {
    TfmIconPicker dialog(data, parent);
    dialog.FrameIconPicker()->SetPackageId(packageId);
    // An index of -1 ticks the default-icon box. For example, iconIndex -1 in gives a ticked box,
    // and if it stays ticked, iconIndex comes back -1 while iconFileId still takes the picker's
    // target.
    dialog.SetUseDefault(iconIndex == -1);
    dialog.FrameIconPicker()->SetTarget(iconFileId);
    dialog.FrameIconPicker()->SetIconIndex(iconIndex);
    if (!RunDialog(dialog))
        return false;
    iconFileId = dialog.FrameIconPicker()->GetTarget();
    iconIndex = dialog.UseDefault() ? -1 : dialog.FrameIconPicker()->GetIconIndex();
    return true;
}

bool SmartImport(QWidget* parent, TSetupData& data, TSmartImportOptions& options) {
    TfmSmartImport dialog(data, parent);
    // Nothing from `options` is shown in the dialog; the struct is output only.
    if (!RunDialog(dialog))
        return false;
    options.directory = dialog.Directory();
    options.intoNewFolder = dialog.IntoNewFolder();
    options.includeSubFolders = dialog.IncludeSubFolders();
    options.includeList = dialog.IncludeList();
    options.extensions = dialog.Extensions();
    return true;
}

bool EditFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values) {
    TfmFileType dialog(data, parent);
    dialog.SetFileExt(values.fileExt);
    dialog.SetTypeName(values.typeName);
    // The picker pointer is kept and read after the run; this is valid because the dialog, which
    // owns it, lives until the function returns.
    TFrameIconPicker* picker = dialog.FrameIconPicker();
    picker->SetExtensions(values.iconFilter);
    picker->SetPackageId(values.packageId);
    picker->SetTarget(values.iconFileId);
    picker->SetIconIndex(values.iconIndex);
    if (!RunDialog(dialog))
        return false;
    values.fileExt = dialog.FileExt();
    values.typeName = dialog.TypeName();
    values.iconFileId = picker->GetTarget();
    values.iconIndex = picker->GetIconIndex();
    return true;
}

bool EditVerb(QWidget* parent, TSetupData& data, TVerbProperties& values) {
    TfmFileTypeCommand dialog(data, parent);
    dialog.SetVerb(values.name);
    dialog.SetCaption(values.caption);
    dialog.SetParam(values.param);
    dialog.SetDefault(values.isDefault);
    dialog.FrameFilePicker()->SetPackageId(values.packageId);
    dialog.FrameFilePicker()->SetTarget(values.fileId);
    if (!RunDialog(dialog))
        return false;
    values.name = dialog.Verb();
    values.caption = dialog.Caption();
    values.param = dialog.Param();
    values.isDefault = dialog.IsDefault();
    const int file = dialog.FrameFilePicker()->GetTarget();
    // Any negative picker target becomes -1, which marks a verb without a program. For example, a
    // target of -2 gives fileId -1.
    values.fileId = file >= 0 ? file : -1;
    return true;
}

bool EditRegistryValue(QWidget* parent, TSetupData& data, TRegValue& value) {
    TfmRegistryValue dialog(data, parent);
    dialog.SetValueName(value.name);
    dialog.SetValueType(value.type);
    dialog.SetValue(value.value);
    if (!RunDialog(dialog))
        return false;
    value.name = dialog.ValueName();
    value.type = dialog.ValueType();
    value.value = dialog.Value();
    return true;
}

bool ChooseDataSource(QWidget* parent, TSetupData& data, TOdbcDataSource& source) {
    TfmImportDataSource dialog(data, parent);
    if (!RunDialog(dialog))
        return false;
    // The chosen source replaces `source` only on OK.
    source = dialog.Selected();
    return true;
}

} // namespace Editors
