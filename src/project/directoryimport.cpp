/*
 * Imports directory trees into project folders through TFolderRules. importInto checks the source,
 * stores the filter settings, and resets the visited set and the counter in members.
 * importDirectory then walks the tree recursively, asking takes about each file. Those members
 * hold the state of one run and are shared by the three methods, so importPaths reads m_added
 * after each smartImport call.
 */
#include "directoryimport.h"

#include "base/errors.h"
#include "folderrules.h"
#include "setupdata.h"

#include <QDir>
#include <QFileInfo>

TDirectoryImport::TDirectoryImport(TFolderRules& rules) : m_rules(rules) {}

QString TDirectoryImport::lastPathComponent(const QString& path) {
    // Splitting on "/" and dropping empty parts gives "b" for "/a/b/" and nothing for "/".
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString TDirectoryImport::normalizedExtension(const QString& extension) {
    QString e = extension.trimmed().toUpper();
    if (e.isEmpty())
        return e;
    if (!e.startsWith(QLatin1Char('.')))
        e.prepend(QLatin1Char('.'));
    return e;
}

QString TDirectoryImport::fileExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot gives empty text, which normalizedExtension never stores, so such files
    // are never listed: an include list skips them and an exclude list keeps them. ".bashrc"
    // yields ".BASHRC".
    return dot < 0 ? QString() : fileName.mid(dot).toUpper();
}

bool TDirectoryImport::takes(const QString& fileName) const {
    const bool listed = m_extensions.contains(fileExtension(fileName));
    // With no extensions, an exclude list takes every file and an include list takes none.
    return m_includeList ? listed : !listed;
}

int TDirectoryImport::importInto(int folderId, const TDirectoryImportOptions& options) {
    const QFileInfo source(options.directory);
    // Blank text is rejected explicitly, as well as any path that is not a directory.
    if (options.directory.trimmed().isEmpty() || !source.isDir()) {
        QString message = m_rules.data().GetText(QStringLiteral("SourceFolderNotExist"),
                                                 QString::fromUtf8("源目录不存在: <FOLDER>"));
        message.replace(QLatin1String("<FOLDER>"), options.directory);
        throw EVexorError(message);
    }
    m_includeSubFolders = options.includeSubFolders;
    m_includeList = options.includeList;
    m_extensions.clear();
    for (const QString& e : options.extensions) {
        const QString n = normalizedExtension(e);
        if (!n.isEmpty())
            m_extensions.insert(n);
    }
    m_visited.clear();
    // The start directory counts as visited, so a link inside it that points back to it is not
    // read.
    m_visited.insert(source.canonicalFilePath());
    m_added = 0;
    // The path is made absolute so that the paths built in importDirectory and passed to addFile
    // are absolute.
    importDirectory(QDir(options.directory).absolutePath(), folderId);
    return m_added;
}

int TDirectoryImport::smartImport(int folderId, const TDirectoryImportOptions& options,
                                  bool intoNewFolder) {
    int target = folderId;
    if (intoNewFolder) {
        // Lets importInto raise the error before any subfolder is created.
        if (!QFileInfo(options.directory).isDir())
            return importInto(folderId, options); // raises SourceFolderNotExist
        QString name = lastPathComponent(QDir(options.directory).absolutePath());
        if (name.isEmpty()) // the file system root has no name of its own
            name = m_rules.newFolderName(folderId);
        target = m_rules.addSubfolder(folderId, name, 0);
    }
    importInto(target, options);
    return target;
}

int TDirectoryImport::importPaths(int folderId, const QStringList& paths) {
    QStringList files;
    int added = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Imports all files with subdirectories, as an exclude list with no extensions.
            smartImport(folderId, {path, true, false, {}}, true);
            // smartImport discards importInto's count, so the count is taken from m_added.
            added += m_added;
        } else if (info.isFile()) {
            files.append(info.absoluteFilePath());
        }
    }
    if (!files.isEmpty())
        added += m_rules.addFiles(folderId, files);
    // Overwritten so that filesAdded() reports the sum for directories and loose files.
    m_added = added;
    return added;
}

void TDirectoryImport::importDirectory(const QString& path, int folderId) {
    const QDir dir(path);
    // Hidden and system entries are included; name order sets the order in which rows and
    // subfolders are added.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString full = dir.filePath(name);
        if (entry.isDir()) {
            if (!m_includeSubFolders)
                continue;
            // A link back to a directory already read (a cycle, or a second way to the same
            // directory) is not read again.
            const QString canonical = entry.canonicalFilePath();
            // An empty canonical path means the link target does not resolve.
            if (canonical.isEmpty() || m_visited.contains(canonical))
                continue;
            // Marked before recursing so that links below it pointing back to it are skipped.
            m_visited.insert(canonical);
            const int sub = m_rules.addSubfolder(folderId, name, 0);
            importDirectory(full, sub);
        } else if (entry.isFile()) {
            if (!takes(name))
                continue;
            // Only files that addFile reports as added are counted.
            if (m_rules.addFile(folderId, full, false))
                ++m_added;
        }
        // Anything else (broken links, devices, pipes, sockets) is not a file to install.
    }
}
