#pragma once

// Finding Wine for the tests that run the Windows setup runtime, and waiting for a prefix's
// wineserver so that its hives are written.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

// wine64 (or wine) on PATH, else Debian's /usr/lib/wine/wine64; empty when there is none.
inline QString wine() {
    for (const char* name : {"wine64", "wine"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QFileInfo("/usr/lib/wine/wine64").isExecutable() ? QStringLiteral("/usr/lib/wine/wine64")
                                                            : QString();
}

// Runs `wineserver -w` for the prefix of `env`: returns once the prefix's server has ended.
inline bool waitForWineserver(const QProcessEnvironment& env) {
    QProcess server;
    server.setProcessEnvironment(env);
    const QString program = QFileInfo(wine()).dir().filePath("wineserver");
    server.start(QFileInfo(program).isExecutable() ? program : QString("wineserver"), {"-w"});
    return server.waitForFinished(120000);
}
