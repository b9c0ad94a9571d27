#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDictionary;

// An INI file held in memory: "[Section]" lines and key=value lines. Section and key names are
// compared without regard to case; the order of sections, keys, comments and blank lines is kept
// when the file is written back. Keys and values are trimmed when read. The first occurrence of
// a section or key is the one that is read and written.
//
// Read: UTF-8 with a byte-order mark, or else the ANSI code page. Written: the ANSI code page
// with CR LF line ends; only when some text cannot be represented in the code page, UTF-8 with a
// byte-order mark (so that nothing is lost).
class TIniFile {
public:
    // Reads `fileName` when it exists; a missing file gives an empty INI file. Throws
    // EStreamError when the file exists but cannot be read. Messages come from `dictionary`
    // when one is given.
    explicit TIniFile(const QString& fileName, const TDictionary* dictionary = nullptr);

    const QString& fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal (optionally signed) or hexadecimal ("$1F", "0x1F") integer; `def` when the key is
    // missing or its value is not a number.
    int readInteger(const QString& section, const QString& key, int def) const;
    // Read as an integer: non-zero = true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Line breaks in names and values are replaced by blanks, so a value can never add lines.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);

    void deleteKey(const QString& section, const QString& key);
    // Removes the section (every occurrence) with all its lines.
    void eraseSection(const QString& section);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Key names of a section in file order (first occurrence of each).
    QStringList sectionKeys(const QString& section) const;
    QStringList sections() const;

    // True after a change that has not been saved.
    bool isModified() const { return m_modified; }

    // Writes the file atomically: a temporary file beside it is renamed over it only when it is
    // completely written, so a failure leaves the previous file untouched. Throws EStreamError
    // with the operating system's message on failure.
    void save();

    // The file's text as save() writes it (before encoding).
    QString text() const;

private:
    struct Line {
        QString key; // empty for a comment, blank or other line without "="
        QString value;
        QString raw; // the line as read, for lines without a key
        bool isKey() const { return !key.isEmpty(); }
    };
    struct Section {
        QString name;
        bool hasHeader = true; // false for the lines before the first section
        bool added = false;    // created by a write, not read from the file
        QList<Line> lines;
    };

    void parse(const QStringList& lines);
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static Line* findKey(Section& section, const QString& key);
    static const Line* findKey(const Section& section, const QString& key);

    QString m_fileName;
    const TDictionary* m_dictionary;
    QList<Section> m_sections;
    bool m_modified = false;
};
