// Server program of the default setup component: answers one operation per run over
// stdin/stdout (see serveroperations.h and docs/setup-components.md).
#include "platform/componentprotocol.h"
#include "serveroperations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Only the dialog operations need a display.
    std::unique_ptr<QCoreApplication> app;
    if (NeedsWidgets(arguments))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    QByteArray input;
    if (!arguments.isEmpty() && arguments.first() != QLatin1String(ComponentProtocol::Caption)) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            input = in.readAll();
    }

    const TServerResult result = RunServerOperation(arguments, input);
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly)) {
        out.write(result.output);
        out.flush();
    }
    if (!result.error.isEmpty()) {
        QFile err;
        if (err.open(stderr, QIODevice::WriteOnly)) {
            err.write(result.error.toUtf8() + '\n');
            err.flush();
        }
    }
    return result.exitCode;
}
