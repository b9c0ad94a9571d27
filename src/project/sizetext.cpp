/*
 * Formats a byte count with two decimals in MB or KB once it reaches that unit, and in whole bytes
 * below.
 */
#include "sizetext.h"

QString BuildSizeText(qint64 bytes) {
    // 1048576 is 1024 * 1024. For example, 1572864 bytes gives "1.50MB".
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral("MB");
    if (bytes >= 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
    return QString::number(bytes) + QStringLiteral("B");
}
