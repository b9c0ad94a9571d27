/*
 * POSIX side of placing and starting the update program: folder() proves the program folder
 * writable by creating an auto-removed temporary file there, isRunning() tries a write open
 * without truncation, and start() hands this process's id to the new program.
 */
#include "updatetarget.h"

#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateTarget {

QString folder(const QString& programFolder, const QString& fallback) {
    if (!programFolder.isEmpty()) {
        QTemporaryFile probe(programFolder + QStringLiteral("/.vexor-probe.XXXXXX"));
        if (probe.open())
            return programFolder;
    }
    QDir().mkpath(fallback);
    return fallback;
}

bool isRunning(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Opening for writing without truncating changes nothing; a running program refuses it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // Only ETXTBSY counts as running; a missing file or a refused permission both answer false.
    return errno == ETXTBSY;
}

QString waitArgument() {
    return QStringLiteral("/w:") + QString::number(QCoreApplication::applicationPid());
}

void start(const QString& path) {
    PlatformShell::startProgram(path, {waitArgument()});
}

} // namespace UpdateTarget
