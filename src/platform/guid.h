#pragma once

#include <QString>

// GUID creation.
namespace PlatformGuid {

// A new GUID in its standard text form with braces, upper case: 38 characters.
QString newGuidText();

// A new GUID as its 32 hexadecimal digits (0-9, A-F), without braces and dashes.
QString newGuidHex();

} // namespace PlatformGuid
