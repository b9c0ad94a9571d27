// The `vexor` program: the setup project editor.

#include "shell/application.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/messages.h"
#include "shell/programswitches.h"

#include "project/global.h"
#include "project/setupdata.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    // --help and --version answer on the terminal, with or without a display.
    if (const std::optional<int> code = ProgramSwitches::run(argc, argv))
        return *code;
    if (!TApplication::DisplayAvailable()) {
        std::fprintf(stderr,
                     "vexor: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Vexor Installer is a desktop program; start it in a graphical session,\n"
                     "or set QT_QPA_PLATFORM (for example QT_QPA_PLATFORM=offscreen).\n");
        return 0;
    }
    TApplication app(argc, argv);
    TGlobal::runPendingDeletions();

    TGuiModule module;
    Messages::RunCommand(nullptr, [&] { module.LoadSettings(); });

    TfmMain window(module.SetupData(), &module.UIMaster());
    // A project named on the command line: all arguments joined with blanks.
    const QString projectFile = TApplication::ProjectArgument(app.arguments());
    if (!projectFile.isEmpty())
        Messages::RunCommand(&window, [&] { window.OpenProjectFile(projectFile); });
    window.show();
    Messages::RunCommand(&window, [&] { window.OfferRecovery(); });
    return app.exec();
}
