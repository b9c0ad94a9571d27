#pragma once

#include <QString>

// Services of the data module's `Global` component: the program, system and temporary folders,
// unique names, file sizes, and deletions postponed to the next start of the program.
class TGlobal {
public:
    // Determines the folders (each without a trailing separator) from the platform.
    TGlobal();

    // Folder of the running program's file: base of Config.ini, Vexor.ini, Languages/.
    const QString& programFolder() const { return m_programFolder; }
    // The Windows system folder as text (for folding into "<SYSTEM>").
    const QString& systemFolder() const { return m_systemFolder; }
    // The user's temporary folder.
    const QString& tempFolder() const { return m_tempFolder; }

    // A new GUID as its 32 hexadecimal digits (0-9, A-F), without braces and dashes.
    static QString NewUniqueName();

    // Size in bytes of the first file matching `path`, whose file name part may hold the
    // wildcards "*" and "?" (matching is case-sensitive, files are taken in name order);
    // 0 when no file matches.
    static qint64 GetFileSize(const QString& path);

    // "Delete at the next restart": `path` (a file or an empty folder) is added to the list of
    // pending deletions, which the next start of the program carries out. Returns false when the
    // list could not be written.
    static bool deleteAtNextStart(const QString& path);

    // Deletes what the list of pending deletions names and rewrites the list with the entries
    // that still exist and could not be deleted. Returns the number of entries deleted.
    static int runPendingDeletions();

    // The list of pending deletions: "PendingDeletions.txt" in the user configuration folder,
    // UTF-8, one absolute path a line.
    static QString pendingDeletionsFile();

private:
    QString m_programFolder;
    QString m_systemFolder;
    QString m_tempFolder;
};
