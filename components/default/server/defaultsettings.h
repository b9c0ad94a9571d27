#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The settings of the default setup component: key=value lines joined by CR LF. A value's line
// breaks are written as the six characters "#13#10". Keys are compared exactly; the first line
// of a key wins; lines without "=" are dropped; keys this component does not know are kept.
class TDefaultSettings {
public:
    // The known keys in block order.
    static const QStringList& Keys();
    // Every known key with its default value in the language `languageId`.
    static TDefaultSettings Defaults(int languageId);
    static TDefaultSettings Parse(const QString& text);

    // The value with real line breaks (CR LF); empty when the key is missing.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    // Replaces the value of `key` (any line breaks become CR LF), or appends the key.
    void setValue(const QString& key, const QString& value);

    // Known keys in block order, then the others in their order.
    QString ToText() const;
    // The compiled block: every known key in order, a missing one with its default value in
    // `languageId`; unknown keys are not written.
    std::vector<std::uint8_t> ToBlock(int languageId) const;

    const QList<QPair<QString, QString>>& entries() const { return m_entries; }

private:
    QList<QPair<QString, QString>> m_entries; // values with real line breaks
};
