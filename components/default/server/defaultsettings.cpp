/*
 * Holds the default component's settings as an ordered list of key/value pairs with CR LF inside
 * values. It reads and writes them as text lines, where line breaks are the code "#13#10". It
 * compiles the known keys into a settings block, with the language defaults filling any gaps.
 */
#include "defaultsettings.h"

#include "../reader/settingsblock.h"
#include "servertexts.h"

namespace {

const QString kLineBreakCode = QStringLiteral("#13#10");

// Any mix of CR LF, lone CR and lone LF becomes CR LF. Pairs are folded first so they do not
// double; for example "a\rb\nc" gives "a\r\nb\r\nc".
QString normaliseLineBreaks(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return value.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

std::string utf8(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

const QStringList& TDefaultSettings::Keys() {
    static const QStringList keys = {
        QStringLiteral("Title"),         QStringLiteral("WelcomeText"),
        QStringLiteral("LicenseText"),   QStringLiteral("FinishText"),
        QStringLiteral("DefaultFolder"), QStringLiteral("AllowChangeFolder"),
    };
    return keys;
}

TDefaultSettings TDefaultSettings::Defaults(int languageId) {
    TDefaultSettings s;
    s.setValue(QStringLiteral("Title"), ServerText(TServerText::DefaultTitle, languageId));
    s.setValue(QStringLiteral("WelcomeText"),
               ServerText(TServerText::DefaultWelcomeText, languageId));
    s.setValue(QStringLiteral("LicenseText"), QString());
    s.setValue(QStringLiteral("FinishText"),
               ServerText(TServerText::DefaultFinishText, languageId));
    s.setValue(QStringLiteral("DefaultFolder"), QStringLiteral("<PROGRAM_FILES>\\<PRODUCT_NAME>"));
    s.setValue(QStringLiteral("AllowChangeFolder"), QStringLiteral("True"));
    return s;
}

TDefaultSettings TDefaultSettings::Parse(const QString& text) {
    TDefaultSettings s;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops lines with no "=" and lines starting with "=", which would have an empty
        // key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        // A repeated key keeps its first value; later lines with that key are ignored.
        if (!s.contains(key))
            s.m_entries.append(
                {key, line.mid(eq + 1).replace(kLineBreakCode, QLatin1String("\r\n"))});
    }
    return s;
}

QString TDefaultSettings::value(const QString& key) const {
    for (const auto& e : m_entries) {
        if (e.first == key)
            return e.second;
    }
    return {};
}

bool TDefaultSettings::contains(const QString& key) const {
    for (const auto& e : m_entries) {
        if (e.first == key)
            return true;
    }
    return false;
}

void TDefaultSettings::setValue(const QString& key, const QString& value) {
    // Normalised before storing, so every value uses CR LF and ToText can turn each pair into
    // "#13#10".
    const QString v = normaliseLineBreaks(value);
    for (auto& e : m_entries) {
        if (e.first == key) {
            e.second = v;
            return;
        }
    }
    m_entries.append({key, v});
}

QString TDefaultSettings::ToText() const {
    QStringList lines;
    auto add = [&](const QString& key, const QString& value) {
        lines << key + QLatin1Char('=') +
                     QString(value).replace(QLatin1String("\r\n"), kLineBreakCode);
    };
    // Known keys come first in Keys() order wherever they sit in m_entries; the second loop adds
    // the rest in stored order.
    for (const QString& key : Keys()) {
        if (contains(key))
            add(key, value(key));
    }
    for (const auto& e : m_entries) {
        if (!Keys().contains(e.first))
            add(e.first, e.second);
    }
    return lines.join(QLatin1String("\r\n"));
}

std::vector<std::uint8_t> TDefaultSettings::ToBlock(int languageId) const {
    const TDefaultSettings defaults = Defaults(languageId);
    std::vector<SettingsBlock::Entry> entries;
    for (const QString& key : Keys())
        entries.push_back({utf8(key), utf8(contains(key) ? value(key) : defaults.value(key))});
    return SettingsBlock::Encode(entries);
}
