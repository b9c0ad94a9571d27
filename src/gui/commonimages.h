#pragma once

#include <QIcon>
#include <QList>

// The shared images of the project tree and list, by fixed index:
//  0 generic item          1 project root            2 folder-like node, selected
//  3 folder-like node      4 files heading           5 registry heading
//  6 commands heading      7 file types heading      8 ODBC heading
//  9 runtimes heading     10 SQL Server heading     11 COM+ heading
// 12 up one level         13 shortcut to a folder   14 shortcut to a mail address
// 15 shortcut to text     16 registry value         17 command: open
// 18 command: execute     19 command: delete        20 command: text processing
// 21 file type verb       22 SQL Server database    23 COM+ component
// 24 COM+ application     25 runtime                30 file type
// 32 optional items root  34 command: register component
// Indexes 26 to 29, 31 and 33 are empty. Without a QApplication every icon is null.
namespace CommonImages {

constexpr int Count = 35;

constexpr int Generic = 0;
constexpr int Project = 1;
constexpr int FolderSelected = 2;
constexpr int Folder = 3;
constexpr int FilesHeading = 4;
constexpr int RegistryHeading = 5;
constexpr int CommandsHeading = 6;
constexpr int FileTypesHeading = 7;
constexpr int ODBCHeading = 8;
constexpr int RunTimesHeading = 9;
constexpr int MSDatabasesHeading = 10;
constexpr int MTSHeading = 11;
constexpr int UpOneLevel = 12;
constexpr int ShortcutFolder = 13;
constexpr int ShortcutMail = 14;
constexpr int ShortcutText = 15;
constexpr int RegistryValue = 16;
constexpr int CommandOpen = 17;
constexpr int CommandExecute = 18;
constexpr int CommandDelete = 19;
constexpr int CommandText = 20;
constexpr int FileTypeVerb = 21;
constexpr int MSDatabase = 22;
constexpr int MTSComponent = 23;
constexpr int MTSApp = 24;
constexpr int RunTime = 25;
constexpr int FileType = 30;
constexpr int Optionals = 32;
constexpr int CommandRegister = 34;

// The list, built once a QApplication exists.
const QList<QIcon>& images();
// `normal`, showing `selected` in the selected state (each size of `normal`); `normal` itself
// when it is null or the two are the same image.
QIcon withSelected(const QIcon& normal, const QIcon& selected);
// Image of a command by its type (0 open, 1 execute, 2 delete, 3 register, 4 text; else 17).
int commandImage(int commandType);

} // namespace CommonImages
