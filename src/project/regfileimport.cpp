/*
 * Imports a registry export file into the registry rules of one package. The bytes are decoded (as
 * UTF-16LE after an FF FE mark, otherwise through AnsiCodec), split into lines and scanned. A
 * bracketed line finds or creates its key through TRegistryRules, and each name=data line under a
 * kept key becomes a value of that key. A line that cannot be parsed throws an error naming the
 * file and line. Entries the project cannot hold are collected in m_result.skipped instead, and
 * skippedMessage turns that list into text for the user.
 */
#include "regfileimport.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "dictionary.h"
#include "platform/registry.h"
#include "registryrules.h"
#include "setupdata.h"
#include "textfile.h"

#include <QStringDecoder>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only spaces and tabs are removed, and only at the end.
QString trimmedEnd(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && isBlank(s.at(n - 1)))
        --n;
    return s.left(n);
}

// Reads a quoted text starting at `pos` (at the opening quote) with the escapes \\ and \"; any
// other backslash stands for itself. `pos` ends after the closing quote. False when the text is
// not closed.
bool readQuoted(const QString& s, qsizetype& pos, QString& out) {
    out.clear();
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' && i + 1 < s.size() && (s.at(i + 1) == u'\\' || s.at(i + 1) == u'"')) {
            out.append(s.at(++i));
        } else if (c == u'"') {
            pos = i + 1;
            return true;
        } else {
            out.append(c);
        }
    }
    return false;
}

// The hex digits of hex data: commas, blanks and the backslashes of continued lines removed.
// False when anything else is left or the digits are not pairs.
bool hexDigits(const QString& data, QString& digits) {
    digits.clear();
    digits.reserve(data.size());
    // For example, "01,ab, \" gives "01ab", and "0,1a" is rejected because it leaves three digits.
    for (QChar c : data) {
        if (c == u',' || isBlank(c) || c == u'\\')
            continue;
        if (!isHexDigit(c))
            return false;
        digits.append(c);
    }
    return digits.size() % 2 == 0;
}

// The text of UTF-16LE bytes given as hex digit pairs, up to the first zero character.
QString utf16Text(const QString& digits) {
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    QString text;
    // A final odd byte is ignored. The digits "410042000000" give "AB", because the loop stops at
    // the zero character.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

} // namespace

TRegFileImport::TRegFileImport(TRegistryRules& rules, int packageId)
    : m_rules(rules), m_packageId(packageId) {}

// The FF FE mark itself is dropped before the UTF-16LE decoding.
QString TRegFileImport::decode(const QByteArray& bytes) {
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    return AnsiCodec::decode(bytes);
}

void TRegFileImport::importFile(const QString& fileName) {
    const QByteArray bytes = TextFile::readAll(fileName, &m_rules.data().Dictionary(), MaxFileSize);
    importBytes(bytes, fileName);
}

void TRegFileImport::importBytes(const QByteArray& bytes, const QString& source) {
    importLines(TextFile::splitLines(decode(bytes)), source);
}

// setIndexed(true) is undone by the guard's destructor, even when a malformed line throws partway
// through.
void TRegFileImport::importLines(const QStringList& lines, const QString& source) {
    m_source = source;
    m_rules.setIndexed(true);
    struct IndexOff {
        TRegistryRules& rules;
        ~IndexOff() { rules.setIndexed(false); }
    } indexOff{m_rules};

    int keyId = 0; // 0: outside a key's block, or in a block whose values are left out
    QString keyText;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1Char('['))) {
            keyId = keyLine(line, int(i + 1), keyText);
            continue;
        }
        if (keyId == 0)
            continue;
        qsizetype first = 0;
        while (first < line.size() && isBlank(line.at(first)))
            ++first;
        if (first < line.size() && line.at(first) == u';')
            continue; // a comment
        // Lines without "=" inside a key's block, such as blank lines, are passed over.
        if (!line.contains(QLatin1Char('=')))
            continue;
        valueLine(lines, i, keyId, keyText);
    }
}

// Always throws. The message is the "RegFileLineError" text with the FILE, LINE and ERROR tokens
// filled in.
void TRegFileImport::malformed(int lineNo) const {
    const TSetupData& data = m_rules.data();
    const QString error =
        data.GetText(QStringLiteral("InvalidValue"), QStringLiteral("Invalid Value"));
    throw EVexorError(TDictionary::replaceTokens(
        data.GetText(QStringLiteral("RegFileLineError"),
                     QStringLiteral(u"<FILE> 第 <LINE> 行：<ERROR>")),
        {{u"<FILE>", m_source}, {u"<LINE>", QString::number(lineNo)}, {u"<ERROR>", error}}));
}

void TRegFileImport::skip(int lineNo, const QString& key, const QString& name,
                          TRegFileSkipped::Reason reason, const QString& form) {
    TRegFileSkipped s;
    s.line = lineNo;
    s.key = key;
    s.name = name;
    s.reason = reason;
    s.form = form;
    m_result.skipped.append(s);
}

// Returns the key id for the value lines that follow, or 0 to leave them out. That happens for a
// deletion "[-...]" (recorded as skipped), a root alone, or a root with only a trailing slash such
// as "[HKLM\]". It throws for a missing "]", an unknown root, too many levels, or an empty level
// such as "[HKLM\A\\B]".
int TRegFileImport::keyLine(const QString& line, int lineNo, QString& keyText) {
    const QString text = trimmedEnd(line);
    if (text.size() < 2 || !text.endsWith(QLatin1Char(']')))
        malformed(lineNo);
    keyText = text.mid(1, text.size() - 2);
    if (keyText.startsWith(QLatin1Char('-'))) {
        skip(lineNo, keyText.mid(1), {}, TRegFileSkipped::Deletion);
        return 0;
    }
    const qsizetype slash = keyText.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return 0; // a root alone
    // The setup program knows the five roots by their long names: a short or differently
    // written name (HKLM, hkey_local_machine) stands for its root, any other name is no root.
    const std::optional<TRegistryRoot> known = TRegistry::rootFromName(keyText.left(slash));
    if (!known)
        malformed(lineNo);
    // Taking the long name lets "HKLM" and its long spelling share one cached root id.
    const QString root = TRegistry::rootName(*known);
    QStringList parts = keyText.mid(slash + 1).split(QLatin1Char('\\'));
    if (parts.last().isEmpty())
        parts.removeLast(); // "[ROOT\A\]" names ROOT\A
    if (parts.isEmpty())
        return 0;
    if (parts.size() > TRegistryRules::MaxKeyDepth)
        malformed(lineNo);
    for (const QString& part : parts)
        if (part.isEmpty())
            malformed(lineNo);
    // Root keys are looked up once each: the package's keys are not scanned for every line.
    int rootId = m_roots.value(root);
    // A cached id is checked again, because the key it names may no longer exist; then the
    // package's root is looked up or added.
    if (!rootId || !m_rules.keyExists(rootId)) {
        rootId = m_rules.findRootKey(m_packageId, root);
        if (!rootId)
            rootId = m_rules.addRoot(m_packageId, root);
        m_roots.insert(root, rootId);
    }
    const int id = m_rules.findOrAddSubKey(rootId, parts.join(QLatin1Char('\\')));
    // Every key line that resolves is counted, repeats of the same key included.
    ++m_result.keys;
    return id;
}

// `index` is moved past any continuation lines, so the caller's loop goes on after them.
void TRegFileImport::valueLine(const QStringList& lines, qsizetype& index, int keyId,
                               const QString& keyText) {
    const int lineNo = int(index + 1);
    const QString& line = lines.at(index);

    // The name.
    qsizetype pos = 0;
    while (pos < line.size() && isBlank(line.at(pos)))
        ++pos;
    QString name;
    if (line.at(pos) == u'@') {
        name = QStringLiteral("(Default)");
        ++pos;
    } else if (line.at(pos) == u'"') {
        if (!readQuoted(line, pos, name))
            malformed(lineNo);
    } else {
        // An unquoted name is everything before the first "=", with quotes removed and blanks
        // kept.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        name = line.left(eq);
        name.remove(QLatin1Char('"'));
        pos = eq;
    }
    while (pos < line.size() && isBlank(line.at(pos)))
        ++pos;
    if (pos >= line.size() || line.at(pos) != u'=')
        malformed(lineNo);

    // The data, with its continuation lines (up to the next key line).
    QString data = line.mid(pos + 1).trimmed();
    // A trailing backslash joins the next line unless that line starts a key. The backslash stays
    // in the data, and hexDigits drops it: "hex:01,02,\" followed by "  03" gives the digits
    // "010203".
    while (data.endsWith(QLatin1Char('\\')) && index + 1 < lines.size() &&
           !lines.at(index + 1).startsWith(QLatin1Char('['))) {
        data += lines.at(++index);
        data = trimmedEnd(data);
    }
    if (data.isEmpty())
        malformed(lineNo);

    TRegValue value;
    value.name = name;
    const QChar first = data.at(0);
    if (first == u'"') {
        qsizetype end = 0;
        if (!readQuoted(data, end, value.value) || end != data.size())
            malformed(lineNo);
        value.type = 5;
    } else if (first == u'd' || first == u'D') {
        static const QLatin1String dword("dword:");
        if (!data.startsWith(dword, Qt::CaseInsensitive))
            malformed(lineNo);
        const QString digits = data.mid(dword.size()).trimmed();
        // One to eight hex digits are allowed, and the value is kept as the signed decimal of the
        // 32-bit number: "dword:ffffffff" is stored as "-1".
        bool ok = digits.size() >= 1 && digits.size() <= 8;
        for (QChar c : digits)
            ok = ok && isHexDigit(c);
        const quint32 n = ok ? digits.toUInt(&ok, 16) : 0;
        if (!ok)
            malformed(lineNo);
        value.type = 4;
        value.value = QString::number(qint32(n));
    } else if (first == u'h' || first == u'H') {
        QString rest;
        int kind = -1; // 3 binary (hex:), else the n of hex(n):
        if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
            kind = 3;
            rest = data.mid(4);
        } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
            const qsizetype close = data.indexOf(QLatin1String("):"));
            const QString n = close > 4 ? data.mid(4, close - 4) : QString();
            bool ok = n.size() >= 1 && n.size() <= 8;
            for (QChar c : n)
                ok = ok && isHexDigit(c);
            if (!ok)
                malformed(lineNo);
            // Only n equal to 2 is imported, so "hex(0002):" counts too. Any other n has its
            // digits checked and is then recorded as skipped with the form in lowercase; for
            // example, "hex(7):41,00" is recorded as "hex(7)".
            kind = int(n.toUInt(nullptr, 16));
            rest = data.mid(close + 2);
            if (kind != 2) {
                QString digits;
                if (!hexDigits(rest, digits))
                    malformed(lineNo);
                skip(lineNo, keyText, name, TRegFileSkipped::Form,
                     QStringLiteral("hex(%1)").arg(n.toLower()));
                return;
            }
        } else {
            malformed(lineNo);
        }
        QString digits;
        if (!hexDigits(rest, digits))
            malformed(lineNo);
        if (kind == 2) {
            value.type = 7;
            value.value = utf16Text(digits);
        } else {
            // Binary data is stored as the bare hex digits, in the case the file used.
            value.type = 6;
            value.value = digits;
        }
    } else if (data == QLatin1String("-")) {
        skip(lineNo, keyText, name, TRegFileSkipped::Deletion);
        return;
    } else {
        malformed(lineNo);
    }
    // A value too long for the rules' value field is skipped whole and not cut short.
    if (!m_rules.fitsValueField(value.value)) {
        skip(lineNo, keyText, name, TRegFileSkipped::TooLong);
        return;
    }
    m_rules.addValue(keyId, value);
    ++m_result.values;
}

// An empty list gives empty text. At most 40 entries are listed, each with its reason, and any
// further entries are summed up in one line: 45 skipped entries give 40 lines plus one with the
// count 5. The lines are joined with CR LF.
QString TRegFileImport::skippedMessage(const TSetupData& data,
                                       const QList<TRegFileSkipped>& skipped) {
    if (skipped.isEmpty())
        return {};
    constexpr int kListed = 40;
    QStringList lines;
    lines << data.GetText(QStringLiteral("RegFileSkipped"),
                          QStringLiteral(u"以下内容无法保存在方案中，没有导入："));
    const QString deletion =
        data.GetText(QStringLiteral("RegFileDeletion"), QStringLiteral(u"删除"));
    const QString tooLong = data.GetText(QStringLiteral("RegFileTooLong"), QStringLiteral(u"太长"));
    for (qsizetype i = 0; i < skipped.size() && i < kListed; ++i) {
        const TRegFileSkipped& s = skipped.at(i);
        const QString why = s.reason == TRegFileSkipped::Form       ? s.form
                            : s.reason == TRegFileSkipped::Deletion ? deletion
                                                                    : tooLong;
        // A key deletion has no value name, so it is shown as "[key] (reason)".
        if (s.name.isEmpty() && s.reason == TRegFileSkipped::Deletion)
            lines << QStringLiteral("[%1] (%2)").arg(s.key, why);
        else
            lines << QStringLiteral("[%1] \"%2\" (%3)").arg(s.key, s.name, why);
    }
    if (skipped.size() > kListed)
        lines << TDictionary::replaceTokens(
            data.GetText(QStringLiteral("RegFileSkippedMore"),
                         QStringLiteral(u"……另有 <COUNT> 项")),
            {{u"<COUNT>", QString::number(skipped.size() - kListed)}});
    return lines.join(QStringLiteral("\r\n"));
}
