#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TRegistryRules;
class TSetupData;

// An entry of a .reg file that the project cannot hold and the import left out.
struct TRegFileSkipped {
    enum Reason {
        Form,     // a data form without a value type of its own: hex(7), hex(b), hex(0), ...
        Deletion, // "[-KEY]" or "NAME"=- : the file deletes a key or value
        TooLong   // the value's text does not fit the Value field
    };
    int line = 0;
    QString key;  // the key as the file names it, e.g. HKEY_CURRENT_USER\Software\A
    QString name; // the value's name ("(Default)" for @); empty for a key deletion
    Reason reason = Form;
    QString form; // for Form: the data form as written, in lower case, e.g. "hex(7)"
};

// What an import did, also after it stopped at a malformed line.
struct TRegFileImportResult {
    int keys = 0;   // key lines below a root that were imported
    int values = 0; // value rows added
    QList<TRegFileSkipped> skipped;
};

// The import of a .reg file into a package's registry keys and values (the tables alone; the
// rules' listener keeps a view in step). The file is "REGEDIT4" text in the ANSI code page, or
// "Windows Registry Editor Version 5.00" text in UTF-16LE when it starts with the bytes FF FE.
//
// - "[ROOT\path]" adds the root key and the path's keys that are missing (exact names). ROOT is
//   one of the five roots, also written short or in other letters (HKLM, hkey_local_machine),
//   and stored by its long name, the one setup programs know. A key line naming a root alone
//   adds nothing and its values are left out.
// - Value lines: @ (the default value, stored as "(Default)"), a quoted name with the escapes
//   \\ and \", or a bare name before the first "=" (its quotes removed). Data: a quoted string
//   (type 5), dword:1-8 hex digits (type 4, signed decimal text), hex: (type 6, the hex digits),
//   hex(2): (type 7, the UTF-16LE text up to its zero), continued over lines ending in "\".
//   Lines starting with ";" are comments; lines without "=" are ignored.
// - Left out and listed in result().skipped: other hex(n): forms (multi-strings, 64-bit numbers,
//   REG_NONE, ...), key and value deletions ("[-KEY]", "NAME"=-), and values too long for the
//   project's Value field.
// - A malformed line ends the import with the InvalidValue message naming the file and line:
//   a key line without its closing "]", a root that is none of the five, an empty key name in a
//   path, a path deeper than Windows allows, a name with an unclosed quote or without "=", a string
//   without its closing quote, other data, hex digits that are not pairs. What was imported before
//   that line stays.
class TRegFileImport {
public:
    // Larger files are refused (FileTooLarge) before they are read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    TRegFileImport(TRegistryRules& rules, int packageId);

    // Reads the file and imports it. Throws EStreamError when it cannot be read or is larger
    // than MaxFileSize, EVexorError at a malformed line.
    void importFile(const QString& fileName);
    // Imports a file's bytes; `source` names the file in the messages.
    void importBytes(const QByteArray& bytes, const QString& source);

    // The text of a .reg file's bytes: UTF-16LE after the marks FF FE, else the ANSI code page.
    static QString decode(const QByteArray& bytes);

    const TRegFileImportResult& result() const { return m_result; }
    // The message that lists the skipped entries (the first 40 of them); empty when none.
    static QString skippedMessage(const TSetupData& data, const QList<TRegFileSkipped>& skipped);

private:
    struct ValueLine;
    void importLines(const QStringList& lines, const QString& source);
    // Returns the key id, 0 when the block's values are left out.
    int keyLine(const QString& line, int lineNo, QString& keyText);
    void valueLine(const QStringList& lines, qsizetype& index, int keyId, const QString& keyText);
    [[noreturn]] void malformed(int lineNo) const;
    void skip(int lineNo, const QString& key, const QString& name, TRegFileSkipped::Reason reason,
              const QString& form = {});

    TRegistryRules& m_rules;
    int m_packageId;
    QString m_source;
    TRegFileImportResult m_result;
    QHash<QString, int> m_roots; // root key ids by name
};
