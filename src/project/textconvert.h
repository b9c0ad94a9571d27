#pragma once

#include <QString>

// Conversions of texts to numbers and booleans with the program's conversion errors.
namespace TextConvert {

// Decimal 32-bit integer, blanks around it allowed. Throws EConvertError.
qint32 toInt(const QString& text);

// "True"/"False" in any case, or a number (non-zero = true). Throws EConvertError.
bool toBool(const QString& text);

} // namespace TextConvert
