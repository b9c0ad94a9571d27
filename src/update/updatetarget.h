#pragma once

#include <QString>

// Where the downloaded update program goes and how it is started.
namespace UpdateTarget {

// File name of the update program.
inline constexpr char kFileName[] = "vexor-update";

// The program folder when a file can be created in it, else `fallback` (created when missing;
// the user data folder in the program).
QString folder(const QString& programFolder, const QString& fallback);

// True when the file is a program that is running now (an earlier update program still at
// work): it cannot be opened for writing.
bool isRunning(const QString& path);

// The argument the update program is started with: "/w:" and this process's id in decimal, so
// that it waits for the tool to end before replacing it.
QString waitArgument();

// Starts the update program detached with waitArgument() as its single argument. Throws
// EVexorError when it cannot be started.
void start(const QString& path);

} // namespace UpdateTarget
