/*
 * Parses an INI file into sections of lines and edits them in place, so that untouched comments,
 * blank lines and order survive a save. Each Line is either a key with a trimmed value or a raw
 * line kept verbatim. Reads and writes use the first section and key whose name matches without
 * regard to case. text() rebuilds the file with CR LF line ends, and save() encodes it and
 * replaces the file atomically, throwing EStreamError with a dictionary message on failure.
 */
#include "inifile.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "dictionary.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Turns each CR and LF into a blank, so a written name or value always stays on one line.
QString singleLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

TIniFile::TIniFile(const QString& fileName, const TDictionary* dictionary)
    : m_fileName(fileName), m_dictionary(dictionary) {
    // A missing file leaves no sections; reading and decoding are left to TextFile::readLines.
    if (QFileInfo::exists(fileName))
        parse(TextFile::readLines(fileName, dictionary));
}

void TIniFile::parse(const QStringList& lines) {
    m_sections.clear();
    for (const QString& text : lines) {
        const QString trimmed = text.trimmed();
        // A header's name is the trimmed text between '[' and the first ']', or everything after
        // '[' when there is no ']'. Text after ']' is not kept, since text() writes the header
        // from the name alone.
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            Section section;
            section.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            m_sections.append(section);
            continue;
        }
        // Lines before the first header go into a headerless section, which lookups never match
        // and which text() writes without a header line.
        if (m_sections.isEmpty()) {
            Section leading;
            leading.hasHeader = false;
            m_sections.append(leading);
        }
        Line line;
        const qsizetype eq = text.indexOf(u'=');
        // A key line needs a '=' and must not start with ';', and the key is everything before the
        // first '='. A line such as "=x" has an empty key and is kept raw.
        if (eq >= 0 && !trimmed.startsWith(u';'))
            line.key = text.left(eq).trimmed();
        if (line.isKey())
            line.value = text.mid(eq + 1).trimmed();
        else
            line.raw = text;
        m_sections.last().lines.append(line);
    }
}

TIniFile::Section* TIniFile::findSection(const QString& name) {
    for (Section& section : m_sections) {
        if (section.hasHeader && sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const {
    // The const overload reuses the mutable search, which changes nothing.
    return const_cast<TIniFile*>(this)->findSection(name);
}

TIniFile::Line* TIniFile::findKey(Section& section, const QString& key) {
    for (Line& line : section.lines) {
        if (line.isKey() && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}

const TIniFile::Line* TIniFile::findKey(const Section& section, const QString& key) {
    return findKey(const_cast<Section&>(section), key);
}

QString TIniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    const Line* line = s ? findKey(*s, key) : nullptr;
    return line ? line->value : def;
}

int TIniFile::readInteger(const QString& section, const QString& key, int def) const {
    QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    // Worked cases: "-$1F" gives -31 and "0x10" gives 16. "-2147483648" fits, while "2147483648"
    // is out of range and returns def. "$" leaves no digits, so toLongLong fails and def is
    // returned.
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // Only digits may follow (toLongLong would also accept blanks and a second sign).
    for (const QChar c : std::as_const(text)) {
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))))
            return def;
    }
    bool ok = false;
    const qint64 magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return def;
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return int(value);
}

bool TIniFile::readBool(const QString& section, const QString& key, bool def) const {
    // A value that is not a number reads as def, so "yes" does not count as true unless def is
    // true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Names are made single-line and trimmed so that the next read matches them. The value is only
    // made single-line, since readString trims it.
    const QString sectionName = singleLine(section).trimmed();
    const QString keyName = singleLine(key).trimmed();
    const QString text = singleLine(value);
    Section* s = findSection(sectionName);
    // A missing section is appended at the end and marked added, which makes text() put a blank
    // line before it.
    if (!s) {
        Section added;
        added.name = sectionName;
        added.added = true;
        m_sections.append(added);
        // The pointer into m_sections is used before any further section is appended.
        s = &m_sections.last();
    }
    if (Line* existing = findKey(*s, keyName)) {
        // Writing a value that is already stored leaves the modified flag unchanged.
        if (existing->value == text)
            return;
        existing->value = text;
    } else {
        // After the last non-blank line of the section, so that blank lines that separate it
        // from the next section stay at its end.
        qsizetype at = s->lines.size();
        while (at > 0 && !s->lines.at(at - 1).isKey() &&
               s->lines.at(at - 1).raw.trimmed().isEmpty())
            --at;
        // For section lines a=1, "", "" the walk stops at position 1, so the new key goes before
        // the two blank lines; a non-blank comment line also stops the walk.
        Line line;
        line.key = keyName;
        line.value = text;
        s->lines.insert(at, line);
    }
    m_modified = true;
}

void TIniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void TIniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return;
    // Only the first matching section is searched, but every occurrence of the key within it is
    // removed.
    const qsizetype removed = s->lines.removeIf(
        [&](const Line& line) { return line.isKey() && sameName(line.key, key); });
    if (removed > 0)
        m_modified = true;
}

void TIniFile::eraseSection(const QString& section) {
    // Every matching section is removed, while the headerless leading lines never match.
    const qsizetype removed = m_sections.removeIf(
        [&](const Section& s) { return s.hasHeader && sameName(s.name, section); });
    if (removed > 0)
        m_modified = true;
}

bool TIniFile::sectionExists(const QString& section) const {
    return findSection(section);
}

bool TIniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

QStringList TIniFile::sectionKeys(const QString& section) const {
    QStringList keys;
    const Section* s = findSection(section);
    if (!s)
        return keys;
    for (const Line& line : s->lines) {
        if (!line.isKey())
            continue;
        // A key repeated in another letter case is listed once, spelt as it first appears.
        const bool seen = std::any_of(keys.cbegin(), keys.cend(),
                                      [&](const QString& k) { return sameName(k, line.key); });
        if (!seen)
            keys.append(line.key);
    }
    return keys;
}

QStringList TIniFile::sections() const {
    QStringList names;
    for (const Section& s : m_sections) {
        if (!s.hasHeader)
            continue;
        const bool seen = std::any_of(names.cbegin(), names.cend(),
                                      [&](const QString& n) { return sameName(n, s.name); });
        if (!seen)
            names.append(s.name);
    }
    return names;
}

QString TIniFile::text() const {
    QString out;
    for (const Section& s : m_sections) {
        if (s.hasHeader) {
            // A section added after others is separated from them by a blank line.
            if (s.added && !out.isEmpty() && !out.endsWith(QStringLiteral("\r\n\r\n")))
                out += QStringLiteral("\r\n");
            out += u'[' + s.name + QStringLiteral("]\r\n");
        }
        for (const Line& line : s.lines) {
            if (line.isKey())
                out += line.key + u'=' + line.value;
            else
                out += line.raw;
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

void TIniFile::save() {
    const QString content = text();
    // UTF-8 with its byte order mark when the code page cannot hold the text, or when its bytes
    // would begin like that mark and so be read back as UTF-8.
    static const QByteArray mark("\xEF\xBB\xBF");
    // The text is encoded to the code page first. If decoding those bytes does not give back the
    // same text, some character was lost.
    QByteArray bytes = AnsiCodec::encode(content);
    if (AnsiCodec::decode(bytes) != content || bytes.startsWith(mark))
        bytes = mark + content.toUtf8();

    QSaveFile file(m_fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(bytes) == bytes.size();
    // The buffered bytes reach the disk in flush(); commit() alone does not notice a failure
    // there (for example a full disk) and would put a truncated file in place of the old one.
    if (ok)
        ok = file.flush() && file.error() == QFileDevice::NoError;
    if (ok)
        ok = file.commit();
    if (!ok) {
        const QString reason = file.errorString();
        file.cancelWriting();
        const QString def = QStringLiteral(u"无法写入文件“<FILE>”：<REASON>");
        // The message names the file with native separators, together with the reason QSaveFile
        // reported.
        throw EStreamError(TDictionary::replaceTokens(
            m_dictionary ? m_dictionary->getText(QStringLiteral("FileWriteError"), def)
                         : TDictionary::expandLineBreaks(def),
            {{u"<FILE>", QDir::toNativeSeparators(m_fileName)}, {u"<REASON>", reason}}));
    }
    // The modified flag is cleared only after a successful commit; a failure throws and leaves the
    // flag set.
    m_modified = false;
}
