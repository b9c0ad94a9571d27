/*
 * Keeps the installed file type and verb dialogs in two function-local statics and runs them on a
 * working copy of the caller's values. The setters replace the stored function. The Edit functions
 * write the copy back only when the dialog returns true, so Cancel leaves the caller's struct
 * untouched.
 */
#include "filetypeeditors.h"

namespace FileTypeEditors {

namespace {

// A function-local static is built on first use, so a setter called during another file's static
// initialisation still finds a constructed editor.
FileTypeEditor& fileTypeEditor() {
    static FileTypeEditor editor;
    return editor;
}

VerbEditor& verbEditor() {
    static VerbEditor editor;
    return editor;
}

} // namespace

void SetFileTypeEditor(FileTypeEditor editor) {
    fileTypeEditor() = std::move(editor);
}

void SetVerbEditor(VerbEditor editor) {
    verbEditor() = std::move(editor);
}

bool HasFileTypeEditor() {
    return bool(fileTypeEditor());
}

bool HasVerbEditor() {
    return bool(verbEditor());
}

bool EditFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values) {
    const FileTypeEditor editor = fileTypeEditor(); // a copy: the editor may replace itself
    if (!editor)
        return false;
    TFileTypeProperties edited = values;
    if (!editor(parent, data, edited))
        return false;
    values = edited;
    return true;
}

bool EditVerb(QWidget* parent, TSetupData& data, TVerbProperties& values) {
    // Copied for the same reason as in EditFileType.
    const VerbEditor editor = verbEditor();
    if (!editor)
        return false;
    // The dialog works on this copy; values changes only after it reports OK.
    TVerbProperties edited = values;
    if (!editor(parent, data, edited))
        return false;
    values = edited;
    return true;
}

} // namespace FileTypeEditors
