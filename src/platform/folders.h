#pragma once

#include <QString>

// Well-known folders of the authoring machine, each without a trailing separator.
namespace PlatformFolders {

// Folder of the running program's file. Tests may override it.
QString programFolder();
void setProgramFolder(const QString& folder);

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
