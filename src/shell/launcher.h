#pragma once

#include "gui/guiservices.h"

#include <QString>

#include <functional>

// What the window starts outside the program: the output folder after a build and the built
// setup program of a test run (one place, so that tests can answer instead).
namespace Launcher {

// Opens the folder in the file browser. Throws EVexorError when it cannot be opened.
void OpenFolder(const QString& path);
// Starts the program (a Windows program through wine). Throws EVexorError on failure.
void RunProgram(const QString& path);

using Kind = GuiServices::LaunchKind;
// When set, nothing is started: the responder gets the kind and the path. An empty function
// restores the real services. Sets GuiServices::current().launchResponder.
using Responder = GuiServices::LaunchResponder;
void SetResponder(Responder responder);

} // namespace Launcher
