// The `vexor-build` program: builds a setup project without a window.

#include "cli/commandlinebuild.h"

#include "platform/terminal.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    PlatformTerminal::catchInterrupt();

    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    TCommandLineBuild build(app.arguments().mid(1), &out, &err,
                            PlatformTerminal::isTerminal(stdout),
                            PlatformTerminal::columns(stdout));
    return build.run();
}
