#pragma once

#include "base/textlookup.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// Shell services: the icon and type name of a file by its extension, the shortcut overlay,
// opening files, folders, web pages and mail addresses with their associated programs, and
// starting programs. Icons and names come from the MIME database and the icon theme, cached per
// extension; a Windows program is started through `wine` when it is installed.
namespace PlatformShell {

// Dictionary lookup for the messages of this service (key, built-in default) -> text. The
// program installs the language dictionary's lookup at start-up; without one the built-in
// defaults are used.
void setTextLookup(TTextLookup lookup);

// Longest type name returned by fileTypeName.
constexpr int kMaxTypeNameLength = 80;

// The icon of the file's type, looked up by the extension alone (the file need not exist);
// a generic file icon when the type or its theme icon is unknown. Icons need a QGuiApplication:
// without one these functions return null icons.
QIcon fileTypeIcon(const QString& fileName);
// The type name of the file by its extension, at most kMaxTypeNameLength characters.
QString fileTypeName(const QString& fileName);
// The icon used for files of unknown type.
QIcon genericFileIcon();
// Forgets the cached icons and names (after a change of icon theme or language).
void clearCache();

// The picture with a shortcut arrow drawn over its lower left corner. Needs no GUI application.
QImage withShortcutOverlay(const QImage& image);
// Every size of the icon (at least 16 and 32 pixels) with the shortcut arrow (null without a
// QGuiApplication).
QIcon withShortcutOverlay(const QIcon& icon);

// Opening with the associated program. A local file or folder must exist; a Windows program
// (.exe, .com) is started instead of opened. Failures throw EVexorError with a message.
void openFile(const QString& path);
void openFolder(const QString& path);
void openUrl(const QString& url);      // http, https, ftp, file
void openMail(const QString& address); // a bare address or a "mailto:" URL

// True for file names whose extension marks a Windows program (.exe, .com).
bool isWindowsProgram(const QString& fileName);
// The `wine` program when one is installed (on PATH, else in one of the wine folders), else empty.
QString wineProgram();
// Folders looked in for wine64/wine after PATH; default /usr/lib/wine (Debian's wine64 package
// puts its loader there, outside PATH).
void setWineFolders(const QStringList& folders);

// Starts a program detached from this one, the arguments passed as a list (never through a
// shell). A Windows program runs through `wine`; without wine it is refused. Returns the
// process id. Failures throw EVexorError with a message.
qint64 startProgram(const QString& program, const QStringList& arguments = {},
                    const QString& workingDirectory = {});

} // namespace PlatformShell
