/*
 * Each launch first asks the current services for a responder: when one is set it gets the kind
 * and the path and nothing starts, otherwise the platform shell opens the path.
 */
#include "launcher.h"

#include "gui/guiservices.h"
#include "platform/shell.h"

namespace Launcher {

void OpenFolder(const QString& path) {
    if (const Responder responder = GuiServices::current().launchResponder)
        return responder(Kind::OpenFolder, path);
    PlatformShell::openFolder(path);
}

void RunProgram(const QString& path) {
    if (const Responder responder = GuiServices::current().launchResponder)
        return responder(Kind::RunProgram, path);
    PlatformShell::openFile(path);
}

void SetResponder(Responder r) {
    GuiServices::current().launchResponder = std::move(r);
}

} // namespace Launcher
