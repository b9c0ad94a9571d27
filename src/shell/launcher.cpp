#include "launcher.h"

#include "platform/shell.h"

namespace Launcher {

namespace {
Responder& responder() {
    static Responder r;
    return r;
}
} // namespace

void OpenFolder(const QString& path) {
    if (responder())
        return responder()(Kind::OpenFolder, path);
    PlatformShell::openFolder(path);
}

void RunProgram(const QString& path) {
    if (responder())
        return responder()(Kind::RunProgram, path);
    PlatformShell::openFile(path);
}

void SetResponder(Responder r) {
    responder() = std::move(r);
}

} // namespace Launcher
