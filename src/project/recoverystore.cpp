/*
 * Keeps this program's recovery copy and finds copies left behind by others, all in one folder,
 * with each copy's files named by an id made of the process id and a random 64-bit number. write
 * takes this program's lock once and then writes the project and info files. remove deletes those
 * files and releases the lock. orphans lists other ids whose info and project files both exist and
 * whose lock can be taken. It keeps each lock in m_orphanLocks until discard, or until the store
 * is destroyed.
 */
#include "recoverystore.h"

#include "base/errors.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// An info file larger than this is not read, and the orphan then takes the project file's
// modification time.
constexpr qint64 kInfoLimit = 64 * 1024;

// The process id in decimal, a dash, then the random number as 16 zero-padded hexadecimal digits;
// pid 4321 gives "4321-" followed by 16 digits.
QString newId() {
    return QStringLiteral("%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

TRecoveryStore::TRecoveryStore(const QString& folder)
    : m_folder(folder.isEmpty() ? PlatformFolders::userStateFolder() + QStringLiteral("/recovery")
                                : folder),
      m_id(newId()) {}

TRecoveryStore::~TRecoveryStore() = default;

QString TRecoveryStore::path(const QString& id, const char* suffix) const {
    return m_folder + QLatin1Char('/') + id + QLatin1String(suffix);
}

// Runs once: later calls return at once while m_lock holds the lock. tryLock(0) does not wait, so
// a lock that is already held throws at once.
void TRecoveryStore::ensureLocked() {
    if (m_lock)
        return;
    if (!QDir().mkpath(m_folder))
        throw EVexorError(QStringLiteral("Cannot create the folder %1").arg(m_folder));
    auto lock = std::make_unique<QLockFile>(path(m_id, ".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        throw EVexorError(QStringLiteral("Cannot lock %1").arg(path(m_id, ".lock")));
    m_lock = std::move(lock);
}

void TRecoveryStore::write(const QByteArray& project, const QString& originalPath,
                           const QDateTime& time) {
    ensureLocked();
    QString error;
    // The project file is written before the info file. orphans() lists an id only when its .info
    // file exists, so an id whose .info file has not been written yet is not offered.
    if (!AtomicFile::write(path(m_id, ".vpr"), project, &error))
        throw EVexorError(error);
    // The time is stored in UTC with milliseconds, in the format orphans() parses back.
    const QString info = QStringLiteral("Original=") + originalPath + QStringLiteral("\nTime=") +
                         time.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\n');
    if (!AtomicFile::write(path(m_id, ".info"), info.toUtf8(), &error))
        throw EVexorError(error);
}

bool TRecoveryStore::hasCopy() const {
    return QFileInfo::exists(path(m_id, ".vpr"));
}

void TRecoveryStore::remove() {
    QFile::remove(path(m_id, ".vpr"));
    QFile::remove(path(m_id, ".info"));
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

QList<TRecoveryStore::Orphan> TRecoveryStore::orphans() {
    QList<Orphan> found;
    const QDir dir(m_folder);
    const QStringList infos = dir.entryList({QStringLiteral("*.info")}, QDir::Files);
    for (const QString& name : infos) {
        // chopped(5) strips ".info". This program's own id and ids without a .vpr file are
        // skipped.
        const QString id = name.chopped(5);
        if (id == m_id || !QFileInfo::exists(path(id, ".vpr")))
            continue;
        auto lock = std::make_shared<QLockFile>(path(id, ".lock"));
        lock->setStaleLockTime(0);
        // Held by a running program: not an orphan. A lock of a program that is gone is stale
        // and taken over.
        if (!lock->tryLock(0))
            continue;
        Orphan orphan;
        orphan.id = id;
        orphan.projectFile = path(id, ".vpr");
        QFile file(path(id, ".info"));
        if (file.open(QIODevice::ReadOnly) && file.size() <= kInfoLimit) {
            // Lines other than Original= and Time= are ignored; without an Original= line,
            // originalPath stays empty.
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (line.startsWith(QLatin1String("Original=")))
                    orphan.originalPath = line.mid(9);
                else if (line.startsWith(QLatin1String("Time=")))
                    orphan.time = QDateTime::fromString(line.mid(5), Qt::ISODateWithMs);
            }
        }
        if (!orphan.time.isValid())
            orphan.time = QFileInfo(orphan.projectFile).lastModified();
        m_orphanLocks.insert(id, lock);
        found.append(orphan);
    }
    // Sorted newest first by the time from the info file or, failing that, by the file's
    // modification time.
    std::sort(found.begin(), found.end(),
              [](const Orphan& a, const Orphan& b) { return a.time > b.time; });
    return found;
}

QByteArray TRecoveryStore::read(const Orphan& orphan) const {
    QFile file(orphan.projectFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EVexorError(file.errorString() + QStringLiteral(": ") + orphan.projectFile);
    return file.readAll();
}

// Deletes the files first, then takes the lock out of the map and unlocks it, so the id is no
// longer held by this store.
void TRecoveryStore::discard(const Orphan& orphan) {
    QFile::remove(path(orphan.id, ".vpr"));
    QFile::remove(path(orphan.id, ".info"));
    // Unlocking removes the lock file.
    if (const std::shared_ptr<QLockFile> lock = m_orphanLocks.take(orphan.id))
        lock->unlock();
}
