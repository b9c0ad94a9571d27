#pragma once

// Building the "KEY=value" lines of text records from the words of recordvocabulary.h.

#include "recordvocabulary.h"

#include <QLatin1StringView>
#include <QString>

inline QString RecordLine(const char* key, const QString& value) {
    return QLatin1StringView(key) + QLatin1Char('=') + value;
}

inline QString RecordLine(const char* key, qint64 value) {
    return RecordLine(key, QString::number(value));
}

// A boolean as the records spell it: "True" or "False".
inline QString RecordBool(bool value) {
    return QLatin1StringView(value ? RecordValue::True : RecordValue::False);
}
