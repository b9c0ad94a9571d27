#pragma once

#include <QString>

#include <functional>

// Looks a user-visible text up in the dictionary: key and built-in default. An empty lookup
// stands for the defaults.
using TTextLookup = std::function<QString(const QString& key, const QString& def)>;

inline QString lookupText(const TTextLookup& text, const QString& key, const QString& def) {
    return text ? text(key, def) : def;
}
