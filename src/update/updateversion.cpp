#include "updateversion.h"

#include <QStringList>

#include <optional>

namespace {

// The numbers of a version without their leading zeros; nothing for a text of another form.
std::optional<QStringList> numbers(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringList();
    QStringList parts = trimmed.split(u'.');
    for (QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        qsizetype zeros = 0;
        while (zeros < part.size() && part[zeros] == u'0')
            ++zeros;
        part.remove(0, zeros);
    }
    return parts;
}

// Two numbers without leading zeros, of any length: the longer is larger, else the digits
// decide.
int compareNumbers(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

namespace UpdateVersion {

bool isVersion(const QString& text) {
    return !text.trimmed().isEmpty() && numbers(text).has_value();
}

int compare(const QString& a, const QString& b) {
    const std::optional<QStringList> left = numbers(a);
    const std::optional<QStringList> right = numbers(b);
    if (!left || !right)
        return 0;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        const int order = compareNumbers(left->value(i), right->value(i));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString& local, const QString& answer) {
    return isVersion(answer) && numbers(local).has_value() && compare(local, answer) < 0;
}

} // namespace UpdateVersion
