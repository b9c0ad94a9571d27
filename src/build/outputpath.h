#pragma once

#include <QString>

// Where a build writes: the project's output folder (`OutPutFolder`, written by the project in
// the Windows form "D:\Out\Product" or "/home/me/Vexor Output\Product") and the setup file it
// recorded (`BuildSetupFile`) as a path of this system. Used by the main window's builds, its
// test run and "open the output folder", and by `vexor-build`, so that they agree on the place.
//
// "\" separators become "/"; a relative path is taken from `baseFolder` (empty: the current
// directory); "." and ".." components, doubled and trailing separators are resolved. Blank text
// stays empty (no output path).
QString LocalOutputPath(const QString& projectPath, const QString& baseFolder = QString());
