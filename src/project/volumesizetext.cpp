/*
 * Parses a volume size typed by the user into a byte count.
 */
#include "volumesizetext.h"

#include <algorithm>
#include <limits>

std::optional<qint64> ParseVolumeSizeText(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace())
            s.append(c);
    // Blanks are already gone, so "650m - CD-650M" is "650m-CD-650M" here and keeps "650m".
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        s = s.left(dash).trimmed();
    // A text that is only a comment, such as "- Single", gives nothing.
    if (s.isEmpty())
        return std::nullopt;

    qint64 factor = 1;
    switch (s.back().toUpper().unicode()) {
    case 'G':
        factor = qint64(1024) * 1024 * 1024;
        break;
    case 'M':
        factor = qint64(1024) * 1024;
        break;
    case 'K':
        factor = 1024;
        break;
    default:
        break;
    }
    // For "650m" the factor is 1048576 and "650" is left, giving 681574400 bytes.
    if (factor != 1)
        s.chop(1);
    // Digits only: no sign, no hexadecimal or other forms QString would accept.
    if (s.isEmpty() || !std::all_of(s.cbegin(), s.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    // Comparing with the maximum divided by factor keeps n times factor from overflowing qint64.
    if (!ok || n > std::numeric_limits<qint64>::max() / factor)
        return std::nullopt;
    return n * factor;
}
