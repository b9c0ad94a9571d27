#pragma once

#include "base/textlookup.h"
#include "destinationpaths.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TContainerWriter;
class TMemTable;
class TRowRef;
class TSetupData;

// Values of one FILE record.
struct TFileRecord {
    int PackageId = 0;
    int Id = 0;
    QString Destination;
    bool Visible = false;
    bool ReadOnly = false;
    bool Uninstall = false;
    bool Register = false;
    int ReplaceOption = 0;
    qint32 FileAge = -1; // MS-DOS date-time, -1 when the source file is missing
};

// Values of one SHORTCUT record.
struct TShortcutRecord {
    int Id = 0;
    int PackageId = 0;
    QString Target;
    QString FileName;
    QString IconFile;
    int IconIndex = 0;
    QString Params;
};

// The record texts of the setup container and the writers of the project records (package
// list, folder list, summary, auxiliary text) and of the folder, file and shortcut groups.
// Every object written is first reported (which may raise ECompileCancel). Source paths that
// are relative are taken from the project folder. See docs/container.md.
class TRecordWriter {
public:
    // The progress report: status text and the step to add after reporting.
    using TReport = std::function<void(const QString& status, int step)>;

    // Files of this size or more cannot be carried (the length field has 32 bits).
    static constexpr qint64 kMaxFileSize = qint64(1) << 32;

    TRecordWriter(TSetupData& data, TContainerWriter& out, TReport report,
                  QString projectFolder = {});

    const TDestinationPaths& Paths() const { return m_paths; }
    // A relative file_name is resolved against the project folder; absolute paths stay.
    QString SourcePath(const QString& fileName) const;

    // --- Texts -----------------------------------------------------------------------------
    static QString FolderRecordText(int packageId, int id, const QString& folder, int option,
                                    bool readOnly, bool hidden);
    static QString FileRecordText(const TFileRecord& r);
    static QString ShortcutRecordText(const TShortcutRecord& r);
    QString PackageListText() const;
    QString FolderListText() const;
    QString SummaryText() const;
    // Local time as MS-DOS date-time: date in the high 16 bits, time (2-second steps) in the
    // low 16 bits. Times before 1980 or after 2107 are clamped to that range.
    static qint32 MsDosDateTime(const QDateTime& time);
    // The file's last-write time as MS-DOS date-time; -1 when there is no such file.
    static qint32 FileAge(const QString& path);

    // --- Writers ---------------------------------------------------------------------------
    void WritePackageList();
    void WriteFolderList();
    void WriteSummary();
    void WriteAuxText();
    // The FILE record, then the file content. A file of 4 GiB or more is refused before
    // anything is written; a file that cannot be opened fails after the record text.
    void WriteFileRecord(int packageId, int id, const QString& destination,
                         const QString& sourcePath, bool visible, bool readOnly, bool registerFile,
                         bool uninstall, int replaceOption);
    // WriteFileRecord with the destination of a project file: "<TEMP>\" + the file name for a
    // folder id of 0 or less, else the folder's path + "\" + the file name.
    void PlaceProjectFile(int packageId, int id, int folderId, const QString& sourcePath,
                          bool visible, bool readOnly, bool registerFile, bool uninstall,
                          int replaceOption);
    void WriteFolders();
    void WriteFiles();
    void WriteShortcuts();

    // An object as a message names it: the word for its kind (dictionary key and default, e.g.
    // "otFile", "文件"), a blank and its name.
    static QString ItemName(const TSetupData& data, const char* kindKey, const char* kindDefault,
                            const QString& name);

    // Calls `visit` on every row of `table` in the order of `indexName` (empty = order of
    // appending), whatever the table's filter, without moving its cursor. `visit` only reads.
    static void ForEachRow(const TMemTable* table, const QString& indexName,
                           const std::function<void(const TRowRef&)>& visit);

private:
    QString text(const QString& key, const char* def) const;

    TSetupData& m_data;
    TContainerWriter& m_out;
    TReport m_report;
    QString m_projectFolder;
    TTextLookup m_text;
    TDestinationPaths m_paths;
};
