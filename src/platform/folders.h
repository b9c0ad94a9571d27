#pragma once

#include <QString>

// Well-known folders of the authoring machine, each without a trailing separator.
namespace PlatformFolders {

// The program folder: the folder of the running program's file (build tree, portable copy);
// in the installed layout (docs/installation.md: the executables in <prefix>/bin without a
// Vexor.ini beside them) the program's data folder <prefix>/share/vexor. Tests may override it.
QString programFolder();
void setProgramFolder(const QString& folder);

// The program folder of the installed layout, found from the running program's file; empty when
// the program runs from a folder of its own.
QString installedProgramFolder();
// True when `folder` is the installed layout's program folder, under which the program writes
// nothing (settings go to the user configuration folder).
bool isInstalledProgramFolder(const QString& folder);

// The Windows system folder as text, for folding paths into the system folder macro.
QString systemFolder();

// The user's temporary folder.
QString tempFolder();

// Per-user configuration folder of the program ($XDG_CONFIG_HOME/vexor).
QString userConfigFolder();

// Per-user data folder of the program ($XDG_DATA_HOME/vexor).
QString userDataFolder();

// Per-user state folder of the program ($XDG_STATE_HOME/vexor): what is worth keeping across
// runs but is not the user's data, such as recovery copies.
QString userStateFolder();

} // namespace PlatformFolders
