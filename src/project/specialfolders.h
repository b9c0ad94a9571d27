#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Path macros: names in angle brackets that stand for well-known folders of the end user's
// machine. The authoring tool stores and shows them but never expands them; the setup program
// does that at install time. Macros are compared as plain text (exact comparison).

// Number of special folders; they are numbered 1 .. SpecialFolderCount. The number is the
// position in the special folder menu and the index of the key "SpecialFolderNames" + number.
inline constexpr int SpecialFolderCount = 20;

// Numbers of the special folders that other code refers to by name.
inline constexpr int sfInstall = 1;
inline constexpr int sfSystem = 4;
inline constexpr int sfProgramFiles = 12;
inline constexpr int sfCustom = 20;

inline constexpr QStringView MacroInstall = u"<INSTALL>";
inline constexpr QStringView MacroSystem = u"<SYSTEM>";
inline constexpr QStringView MacroProgramFiles = u"<PROGRAM_FILES>";
inline constexpr QStringView MacroCustom = u"<CUSTOM>";
// The uninstaller (the build turns it into "<INSTALL>\Uninstall.exe").
inline constexpr QStringView MacroUninstall = u"<UNINSTALL>";
// The folder from which the setup program is run.
inline constexpr QStringView MacroSetupSource = u"<SETUP_SOURCE>";
// Replaced by the product name in default texts before they are stored.
inline constexpr QStringView MacroProductName = u"<PRODUCT_NAME>";

// Macro text of special folder `number` (1 .. 20), e.g. "<INSTALL>"; empty when out of range.
QString specialFolderMacro(int number);

// Built-in display name of special folder `number` (1 .. 20); empty when out of range.
QString specialFolderDefaultName(int number);

// Number (1 .. 20) of the special folder whose macro is exactly `macro`; 0 when none is.
int specialFolderNumber(QStringView macro);

// The targets the file picker offers when no folder of the project is chosen, in order:
// "<UNINSTALL>", the macros 1 .. 19, "<SETUP_SOURCE>".
QStringList filePickerTargets();

// `value` with every occurrence of `systemFolder` (compared without regard to case) replaced by
// "<SYSTEM>". An empty system folder leaves the value unchanged.
QString foldSystemFolder(QString value, const QString& systemFolder);
