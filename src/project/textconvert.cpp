/*
 * Converts typed texts to integers and booleans, and turns each rejected text into an
 * EConvertError that quotes it.
 */
#include "textconvert.h"

#include "base/errors.h"

namespace TextConvert {

qint32 toInt(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

bool toBool(const QString& text) {
    const QString s = text.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any text other than true or false must be a whole number that fits 64 bits: "2" gives true,
    // "0" gives false and "abc" throws.
    const qlonglong n = s.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return n != 0;
}

} // namespace TextConvert
