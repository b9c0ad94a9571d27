#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TFolderRules;

// Which files of a directory tree go into a folder.
struct TDirectoryImportOptions {
    QString directory;
    bool includeSubFolders = true;
    // true: only files whose extension is in the list; false: all files except those.
    bool includeList = false;
    // Extensions such as ".TXT"; letter case and a missing leading dot do not matter.
    QStringList extensions;
};

// Imports a directory tree into a folder of the project: each subdirectory becomes the
// subfolder of the same name (an existing one is reused), each regular file a Files row. Files
// the folder already has (same path, exact comparison) and files whose row cannot be posted
// are skipped. Symbolic links are followed, but every directory is read at most once, so link
// cycles cannot make the import run forever; devices, pipes and sockets are never read.
class TDirectoryImport {
public:
    explicit TDirectoryImport(TFolderRules& rules);

    // Imports `options.directory` into folder `folderId`; returns the number of files added.
    // SourceFolderNotExist when the directory does not exist.
    int importInto(int folderId, const TDirectoryImportOptions& options);

    // The smart import command: into the folder itself, or into its subfolder named after the
    // last component of the directory (reused when it exists). Returns the folder imported into.
    int smartImport(int folderId, const TDirectoryImportOptions& options, bool intoNewFolder);

    // Files added by the last import.
    int filesAdded() const { return m_added; }
    // Paths dropped from a file manager: each directory is imported (all files, with its
    // subdirectories) into a subfolder of its name, as smartImport into a new folder does; the
    // regular files (symbolic links followed) are added as the add-files command adds them;
    // anything else (sockets, devices, missing paths) is skipped. filesAdded() counts all.
    int importPaths(int folderId, const QStringList& paths);

    // The last non-empty component of a path, ignoring trailing "/"; empty for the root.
    static QString lastPathComponent(const QString& path);
    // ".TXT" for "txt", " .txt ", ".Txt"; empty for blank text.
    static QString normalizedExtension(const QString& extension);
    // The upper-cased extension of a file name from its last dot on (".GZ" for "a.tar.gz");
    // empty when the name has no dot.
    static QString fileExtension(const QString& fileName);

private:
    void importDirectory(const QString& path, int folderId);
    bool takes(const QString& fileName) const;

    TFolderRules& m_rules;
    bool m_includeSubFolders = true;
    bool m_includeList = false;
    QSet<QString> m_extensions;
    QSet<QString> m_visited;
    int m_added = 0;
};
