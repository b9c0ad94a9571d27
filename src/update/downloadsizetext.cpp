/*
 * Picks the largest binary unit the count reaches; e.g. 1536 bytes gives 1536/1024 = 1.5 and
 * prints "1.50KB", while 1023 prints "1023B".
 */
#include "downloadsizetext.h"

QString DownloadSizeText(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * 1024;
    constexpr qint64 kGiga = kMega * 1024;
    const auto fixed = [](double value, const char* unit) {
        return QString::asprintf("%0.2f", value) + QLatin1String(unit);
    };
    if (bytes >= kGiga)
        return fixed(double(bytes) / kGiga, "GB");
    if (bytes >= kMega)
        return fixed(double(bytes) / kMega, "MB");
    // Counts below one kilobyte, including zero, are shown as a plain integer.
    if (bytes < kKilo)
        return QString::number(bytes) + QLatin1Char('B');
    return fixed(double(bytes) / kKilo, "KB");
}
