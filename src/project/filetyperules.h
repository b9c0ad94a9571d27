#pragma once

#include "ruleslistener.h"

#include <QList>
#include <QString>

#include <optional>

class TSetupData;

// A file type row's values as the file type dialog edits them.
struct TFileTypeValues {
    QString fileExt = QStringLiteral(".");
    QString typeName;
    int iconFileId = -1; // a Files row id, -1 none
    int iconIndex = -1;  // icon number inside that file, -1 none
};

// A verb row's values as the verb dialog edits them.
struct TVerbValues {
    QString name;    // the verb, e.g. "Open"
    QString caption; // its display text
    int fileId = -1; // the program's Files row id, -1 none
    QString param = QStringLiteral("%1");
    bool isDefault = false;
};

// Besides deleted file types (rowRemoved(FileType)), the file type rules tell about deleted
// verbs, which have no object type of their own.
class TFileTypeChangeListener : public TRulesListener {
public:
    virtual void verbRemoved(int verbId) = 0;
};

// The rules of a package's file types and their verbs on the FileTypes and FileTypeCommands
// tables. Reads never move a table's cursor; rows that no longer exist make an operation do
// nothing.
class TFileTypeRules {
public:
    explicit TFileTypeRules(TSetupData& data, TFileTypeChangeListener* listener = nullptr);

    // The package's file types / the type's verbs, in table order.
    QList<int> fileTypes(int packageId) const;
    QList<int> verbs(int fileTypeId) const;

    std::optional<TFileTypeValues> fileType(int id) const;
    std::optional<TVerbValues> verb(int id) const;
    // The package of a file type or of a verb's file type; 0 when the row is missing.
    int fileTypePackage(int fileTypeId) const;
    int verbPackage(int verbId) const;

    // Appends a file type to the package; returns its id (0 without a FileTypes table).
    int addFileType(int packageId, const TFileTypeValues& values);
    bool updateFileType(int id, const TFileTypeValues& values);
    // The type's verbs (listener: verbRemoved each), the row and its Optionals row (listener:
    // rowRemoved(FileType)). Nothing when the row is missing.
    void deleteFileType(int id);
    // Every file type of the package; the package's FileTypes flag stays.
    void deleteFileTypes(int packageId);

    // A verb's default values for the new-verb dialog: "Open", the caption `openCaption`, no
    // program, "%1", not the default verb.
    static TVerbValues newVerbValues(const QString& openCaption);
    // Appends a verb to the file type; returns its id, 0 when the type does not exist.
    int addVerb(int fileTypeId, const TVerbValues& values);
    bool updateVerb(int id, const TVerbValues& values);
    // The verb row (listener: verbRemoved).
    void deleteVerb(int id);

private:
    TSetupData& m_data;
    TFileTypeChangeListener* m_listener;
};
