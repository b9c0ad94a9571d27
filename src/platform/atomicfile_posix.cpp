/*
 * Writes the bytes to a uniquely named temporary file beside the target, flushes it to disk, then
 * renames it over the target; on any failure the temporary file is deleted and the system message
 * reported.
 */
#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    mode_t mode = 0644;
    struct stat st {};
    // An existing target's permission bits carry over; a new file gets 0644 before the umask.
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;

    QByteArray temp;
    int fd = -1;
    // Names join process id and attempt, e.g. "a.txt.tmp4711_0"; with O_EXCL an existing name
    // gives EEXIST and the next attempt, any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + QByteArray::number(::getpid()) + "_" + QByteArray::number(attempt);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }

    int failure = 0;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        if (n == 0) {
            failure = EIO;
            break;
        }
        p += n;
        left -= n;
    }
    // Only the first error is kept; close runs even after a write or fsync failure.
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temp.constData(), target.constData()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temp.constData());
        if (error)
            *error = systemError(failure);
        return false;
    }
    return true;
}

} // namespace AtomicFile
