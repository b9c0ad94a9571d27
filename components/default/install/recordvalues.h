#pragma once

// Reading the values of the container's "KEY=value" record lines (keys: recordvocabulary.h).
// Plain C++, shared by the install plan and the command plan.

#include "containerreader.h"
#include "recordvocabulary.h"

#include <cstdlib>
#include <string>
#include <string_view>

// A decimal number; `fallback` for an empty or malformed text.
inline int RecordNumber(std::string_view text, int fallback = 0) {
    const std::string copy(text);
    char* end = nullptr;
    const long v = std::strtol(copy.c_str(), &end, 10);
    return copy.empty() || end != copy.c_str() + copy.size() ? fallback : int(v);
}

// "True" as the records write it (older writers: "TRUE", "true", "1").
inline bool RecordTrue(std::string_view text) {
    return text == RecordValue::True || text == "TRUE" || text == "true" || text == "1";
}

inline int RecordNumber(const TContainerRecord& record, const char* key, int fallback = 0) {
    return RecordNumber(record.Value(key), fallback);
}

inline bool RecordTrue(const TContainerRecord& record, const char* key) {
    return RecordTrue(record.Value(key));
}
