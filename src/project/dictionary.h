#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <utility>

// A language file: every text the user sees is looked up by key, with the built-in Chinese
// default used when the file lacks the key.
//
// File format: UTF-8 with a byte-order mark, or else the ANSI code page; one entry per line,
// name=value (name = text before the first "=", value = the rest, not trimmed). Lines without "="
// are ignored by lookups. Names are compared without regard to case; the first line of a name
// wins. "#13#10" in a value stands for a line break. Header entries: "[DisplayName]",
// "[FontName]", "[FontCharset]", "[FontSize]", "[LanguageID]".
class TDictionary {
public:
    TDictionary() = default;

    // Reads and applies a language file. Returns false (and changes nothing) when no such file
    // exists. The file is parsed into a fresh state that replaces this one only when it is
    // complete, so a file that fails leaves the previous dictionary fully in force. Throws
    // EConvertError when "[FontCharset]", "[FontSize]" or "[LanguageID]" is missing or not a
    // decimal number, EStreamError when the file cannot be read. Error messages are taken from
    // the dictionary in force before the call.
    bool load(const QString& fileName);

    // Full path of the loaded language file; empty until one is loaded.
    const QString& fileName() const { return m_fileName; }
    // The loaded file, one entry per line, in file order.
    const QStringList& lines() const { return m_lines; }

    const QString& displayName() const { return m_displayName; }
    const QString& fontName() const { return m_fontName; }
    quint8 fontCharset() const { return m_fontCharset; }
    int fontSize() const { return m_fontSize; }
    quint16 languageId() const { return m_languageId; }

    // The value of the line named `key` if there is one, else `def`; in the result every
    // "#13#10" is replaced by CR LF.
    QString getText(const QString& key, const QString& def) const;

    // True when the dictionary has a line named `key`.
    bool contains(const QString& key) const;

    // "[DisplayName]" of a language file; empty when the file cannot be read or lacks it.
    static QString readDisplayName(const QString& fileName);

    // Folder of the language files below the program folder ("Languages").
    static QString languagesFolder(const QString& programFolder);
    // The default language file: "Languages/Chinese(simplified).txt" below the program folder.
    static QString defaultLanguageFile(const QString& programFolder);
    // Full paths of the "*.txt" files of the languages folder, ordered by name (ignoring case).
    static QStringList listLanguageFiles(const QString& programFolder);

    // `text` with every "#13#10" replaced by CR LF.
    static QString expandLineBreaks(QString text);

    // `text` with each token (e.g. "<FILE>") replaced by its value in a single pass: a value
    // that itself holds a token text is not expanded again.
    static QString replaceTokens(const QString& text,
                                 std::initializer_list<std::pair<QStringView, QString>> tokens);

private:
    void buildIndex();
    qint64 headerNumber(const QString& entry, qint64 minimum, qint64 maximum,
                        const TDictionary& messages) const;

    QString m_fileName;
    QStringList m_lines;
    // Case-folded name -> value of the first line with that name.
    QHash<QString, QString> m_values;
    QString m_displayName;
    QString m_fontName;
    quint8 m_fontCharset = 0;
    int m_fontSize = 0;
    quint16 m_languageId = 0;
};
