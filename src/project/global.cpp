/*
 * Implements TGlobal's folder lookup, GUID names, wildcard file sizes and the list of deletions
 * postponed to the next start. The pending list is a UTF-8 text file that two helpers read and
 * rewrite whole. deleteAtNextStart adds an absolute path to it, and runPendingDeletions removes
 * what it names and writes back only the entries that could not be removed.
 */
#include "global.h"

#include "platform/folders.h"
#include "platform/guid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

bool hasWildcards(QStringView name) {
    return name.contains(u'*') || name.contains(u'?');
}

// Windows wildcard matching of a whole file name: "*" any run, "?" one character, nothing else
// special (so "[" and "]" in names match themselves).
QRegularExpression wildcardPattern(QStringView pattern) {
    // Anchored at both ends so the whole name must match: "a?.txt" becomes \Aa.\.txt\z, which
    // matches "ab.txt" but not "xab.txt".
    QString rx = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QStringLiteral("\\z");
    // DotMatchesEverythingOption lets "*" and "?" match any character, line breaks included.
    return QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

QStringList readPendingList() {
    QFile file(TGlobal::pendingDeletionsFile());
    // A missing or unreadable list reads as an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString path = QString::fromUtf8(line);
        // Lines that are not absolute paths are dropped, such as the empty piece after the final
        // line break, and so are repeated paths.
        if (QDir::isAbsolutePath(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool writePendingList(const QStringList& paths) {
    const QString fileName = TGlobal::pendingDeletionsFile();
    // An empty list is stored as no file at all, and a file that is already absent counts as
    // success.
    if (paths.isEmpty())
        return !QFileInfo::exists(fileName) || QFile::remove(fileName);
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // QSaveFile puts the new list in place only on commit, so a failed write keeps the previous
    // list.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& path : paths)
        file.write(path.toUtf8() + '\n');
    // commit() does not notice a failing flush of the buffered bytes.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

TGlobal::TGlobal()
    : m_programFolder(PlatformFolders::programFolder()),
      m_systemFolder(PlatformFolders::systemFolder()), m_tempFolder(PlatformFolders::tempFolder()) {
}

QString TGlobal::NewUniqueName() {
    return PlatformGuid::newGuidHex();
}

qint64 TGlobal::GetFileSize(const QString& path) {
    if (path.isEmpty())
        return 0;
    const QFileInfo target(path);
    const QString name = target.fileName();
    // Without wildcards the size is that of the named regular file; a directory or a missing path
    // gives 0.
    if (!hasWildcards(name))
        return target.isFile() ? target.size() : 0;

    const QRegularExpression pattern = wildcardPattern(name);
    // Hidden and system files are included, and QDir::Name sorting decides which match counts as
    // first.
    const QFileInfoList entries =
        QDir(target.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (pattern.match(entry.fileName()).hasMatch())
            return entry.size();
    }
    return 0;
}

QString TGlobal::pendingDeletionsFile() {
    return PlatformFolders::userConfigFolder() + QStringLiteral("/PendingDeletions.txt");
}

bool TGlobal::deleteAtNextStart(const QString& path) {
    // One path a line: a path holding a line break cannot be listed.
    if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r'))
        return false;
    // The stored path is made absolute, since readPendingList drops any line that is not.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = readPendingList();
    if (!paths.contains(absolute))
        paths.append(absolute);
    return writePendingList(paths);
}

int TGlobal::runPendingDeletions() {
    const QStringList paths = readPendingList();
    if (paths.isEmpty())
        return 0;
    int deleted = 0;
    QStringList remaining;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // An entry that no longer exists is dropped from the list, but a dangling link still
        // counts as present so that it can be removed.
        if (!info.exists() && !info.isSymLink())
            continue;
        // Only files (or links) and empty folders: never a folder with content.
        const bool ok =
            (info.isDir() && !info.isSymLink()) ? QDir().rmdir(path) : QFile::remove(path);
        // A failed removal keeps the entry for the next run, for example rmdir on a folder that
        // still has content.
        if (ok)
            ++deleted;
        else
            remaining.append(path);
    }
    writePendingList(remaining);
    return deleted;
}
