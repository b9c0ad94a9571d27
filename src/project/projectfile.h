#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class TMemTable;
struct TStoredTable;
class TSetupData;

// Fills `target` (emptied first, keeping its own definitions) with the rows of `stored`: each
// row is appended (running the append defaults) and every field of `target` that `stored` also
// has, matched by name without regard to case, takes the stored value, null included.
void MergeTableSnapshot(TMemTable& target, const TStoredTable& stored);
void MergeTableSnapshot(TMemTable& target, const TMemTable& stored);

// Reader and writer of the project file (see docs/project-file.md).
class TProjectFile {
public:
    explicit TProjectFile(TSetupData& data) : m_data(data) {}

    void save(QIODevice& out);
    // Reads and checks the whole image before anything of the open project changes.
    void load(QIODevice& in);

    // Format version as a number: "051130" is 51130, "1.01" is 1.01. Throws EConvertError.
    static double versionNumber(const QString& text);
    // True when a file written with `text` as its format version can be read back whole: the
    // text is a number of at least 51130, so that the reader takes the auxiliary text section
    // that the writer always writes.
    static bool isWritableVersion(const QString& text);

private:
    TSetupData& m_data;
};
