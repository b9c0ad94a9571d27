#pragma once

#include <QString>

#include <functional>

class QWidget;
class TSetupData;

// The property dialogs of file types and verbs as the file type nodes use them. The nodes only
// prepare the values and store what comes back; the dialogs themselves are installed here by
// whoever provides them (SetFileTypeEditor / SetVerbEditor). Until one is installed the
// corresponding Edit function opens nothing and reports Cancel (false), and the menu entries
// that would open it are disabled.
//
// Both are value dialogs: they work on the struct passed in; on true the struct holds the
// confirmed values and the node stores them, on false the node stores nothing.
namespace FileTypeEditors {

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

using FileTypeEditor =
    std::function<bool(QWidget* parent, TSetupData& data, TFileTypeProperties& values)>;
using VerbEditor = std::function<bool(QWidget* parent, TSetupData& data, TVerbProperties& values)>;

// Installs the dialogs (an empty function removes them again).
void SetFileTypeEditor(FileTypeEditor editor);
void SetVerbEditor(VerbEditor editor);

// Whether a dialog is installed. The menu entries that would open a missing one are disabled,
// so that no command silently does nothing.
bool HasFileTypeEditor();
bool HasVerbEditor();

// Runs the installed dialog; false (nothing changed) when none is installed or on Cancel.
bool EditFileType(QWidget* parent, TSetupData& data, TFileTypeProperties& values);
bool EditVerb(QWidget* parent, TSetupData& data, TVerbProperties& values);

} // namespace FileTypeEditors
