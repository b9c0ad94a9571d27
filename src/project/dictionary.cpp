/*
 * Loads a language file into a table of values keyed by case-folded name and answers text lookups
 * from it. load builds everything in a separate TDictionary (lines, index, header fields) and
 * moves it over *this only at the very end. An exception from reading the file or from
 * headerNumber therefore leaves the current state unchanged, and that current state still supplies
 * the error text. getText and contains fold their key the same way buildIndex does. The static
 * helpers find language files below a program folder and do the line-break and token
 * substitutions.
 */
#include "dictionary.h"

#include "base/errors.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

// Case folding makes "[fontsize]" and "[FontSize]" give the same key.
QString folded(const QString& key) {
    return key.toCaseFolded();
}

} // namespace

bool TDictionary::load(const QString& fileName) {
    if (!QFileInfo(fileName).exists())
        return false;

    TDictionary fresh;
    fresh.m_fileName = fileName;
    fresh.m_lines = TextFile::readLines(fileName, this);
    fresh.buildIndex();
    fresh.m_displayName = fresh.m_values.value(folded(QStringLiteral("[DisplayName]")));
    fresh.m_fontName = fresh.m_values.value(folded(QStringLiteral("[FontName]")));
    // The character set is kept to 8 bits and the language identifier to 16 bits.
    fresh.m_fontCharset =
        quint8(fresh.headerNumber(QStringLiteral("[FontCharset]"), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(), *this));
    fresh.m_fontSize =
        int(fresh.headerNumber(QStringLiteral("[FontSize]"), std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max(), *this));
    fresh.m_languageId =
        quint16(fresh.headerNumber(QStringLiteral("[LanguageID]"), std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max(), *this));
    *this = std::move(fresh);
    return true;
}

void TDictionary::buildIndex() {
    m_values.clear();
    m_values.reserve(m_lines.size());
    for (const QString& line : std::as_const(m_lines)) {
        // Only the first "=" splits the line, so "a=b=c" stores key "a" with value "b=c"; a line
        // that starts with "=" gives the empty key.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = folded(line.left(eq));
        // A later line with the same folded name is ignored.
        if (!m_values.contains(key))
            m_values.insert(key, line.mid(eq + 1));
    }
}

qint64 TDictionary::headerNumber(const QString& entry, qint64 minimum, qint64 maximum,
                                 const TDictionary& messages) const {
    const QString text = m_values.value(folded(entry));
    const QString digits = text.trimmed();
    bool ok = !digits.isEmpty();
    for (qsizetype i = 0; ok && i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        // Only digits are accepted, plus one leading sign followed by at least one digit. " 12 "
        // passes after trimming, while "+", "1 2" and "0x10" fail. A missing entry reads as empty
        // text and fails too.
        ok = (c >= u'0' && c <= u'9') || (i == 0 && (c == u'-' || c == u'+') && digits.size() > 1);
    }
    qint64 value = 0;
    // toLongLong still fails for digit runs too long for qint64, which then count as invalid.
    if (ok)
        value = digits.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum) {
        // The message shows the entry's untrimmed text, not the trimmed digits.
        throw EConvertError(replaceTokens(
            messages.getText(QStringLiteral("LanguageFileBadNumber"),
                             QStringLiteral(u"语言文件“<FILE>”的 <ENTRY> 项无效：'<VALUE>' "
                                            u"不是有效的整数值")),
            {{u"<FILE>", m_fileName}, {u"<ENTRY>", entry}, {u"<VALUE>", text}}));
    }
    return value;
}

QString TDictionary::getText(const QString& key, const QString& def) const {
    const auto it = m_values.constFind(folded(key));
    // The default goes through the same line-break expansion as a found value.
    return expandLineBreaks(it == m_values.constEnd() ? def : it.value());
}

bool TDictionary::contains(const QString& key) const {
    return m_values.contains(folded(key));
}

QString TDictionary::readDisplayName(const QString& fileName) {
    QStringList lines;
    try {
        // Only EVexorError is caught. The file is then scanned line by line for the first matching
        // name, the same first-line rule as buildIndex, without building a dictionary.
        lines = TextFile::readLines(fileName, nullptr);
    } catch (const EVexorError&) {
        return {};
    }
    const QString name = folded(QStringLiteral("[DisplayName]"));
    for (const QString& line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && folded(line.left(eq)) == name)
            return line.mid(eq + 1);
    }
    return {};
}

QString TDictionary::languagesFolder(const QString& programFolder) {
    const QString folder = programFolder + QStringLiteral("/Languages");
    // A source checkout holds the files in "languages"; file names are case-sensitive here.
    if (!QFileInfo(folder).isDir()) {
        const QString lower = programFolder + QStringLiteral("/languages");
        if (QFileInfo(lower).isDir())
            return lower;
    }
    return folder;
}

QString TDictionary::defaultLanguageFile(const QString& programFolder) {
    return languagesFolder(programFolder) + QStringLiteral("/Chinese(simplified).txt");
}

QStringList TDictionary::listLanguageFiles(const QString& programFolder) {
    QDir dir(languagesFolder(programFolder));
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::Readable,
                          QDir::Name | QDir::IgnoreCase);
    QStringList files;
    files.reserve(entries.size());
    for (const QFileInfo& info : entries)
        files.append(info.absoluteFilePath());
    return files;
}

QString TDictionary::expandLineBreaks(QString text) {
    return text.replace(QStringLiteral("#13#10"), QStringLiteral("\r\n"));
}

QString TDictionary::replaceTokens(const QString& text,
                                   std::initializer_list<std::pair<QStringView, QString>> tokens) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [token, value] : tokens) {
            // Tokens are tried in the given order at each position, and the first match wins, so a
            // token that is a prefix of another must come after it. Empty tokens are skipped
            // because they would match everywhere without advancing i.
            if (!token.isEmpty() && QStringView(text).sliced(i).startsWith(token)) {
                result += value;
                i += token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += text.at(i++);
    }
    return result;
}
