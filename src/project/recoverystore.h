#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// Recovery copies of projects with unsaved changes, in the per-user state folder
// ($XDG_STATE_HOME/vexor/recovery), never beside the user's file. Each running program has its
// own copy, named by an id of its own and guarded by a lock file it holds while it runs, so two
// programs editing the same project never share one. A copy whose lock is no longer held (the
// program crashed or was killed) is left behind for the next start to offer.
//
// A copy is three files: <id>.vpr (the project as saved), <id>.info (the original path and the
// time of the copy, as "Original=" and "Time=" lines in UTF-8) and <id>.lock.
class TRecoveryStore {
public:
    // A copy left behind by a program that is gone.
    struct Orphan {
        QString id;
        QString originalPath; // empty for a project never saved
        QDateTime time;
        QString projectFile;
    };

    // `folder`: where the copies live (empty: the state folder's "recovery").
    explicit TRecoveryStore(const QString& folder = {});
    ~TRecoveryStore();
    TRecoveryStore(const TRecoveryStore&) = delete;
    TRecoveryStore& operator=(const TRecoveryStore&) = delete;

    QString folder() const { return m_folder; }
    QString id() const { return m_id; }

    // Writes this program's copy (each file atomically). Throws EVexorError on failure.
    void write(const QByteArray& project, const QString& originalPath, const QDateTime& time);
    // Removes this program's copy (a clean close, or the changes were saved).
    void remove();
    bool hasCopy() const;

    // The copies of programs that are gone, newest first. Their locks are taken, so that
    // another program starting now does not offer them too; take or discard each.
    QList<Orphan> orphans();
    // The project bytes of an orphan; throws EVexorError when they cannot be read.
    QByteArray read(const Orphan& orphan) const;
    // Removes an orphan's files.
    void discard(const Orphan& orphan);

private:
    QString path(const QString& id, const char* suffix) const;
    void ensureLocked();

    QString m_folder;
    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    QHash<QString, std::shared_ptr<QLockFile>> m_orphanLocks;
};
