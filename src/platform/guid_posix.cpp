/*
 * Each call creates a fresh random QUuid and upper-cases its text form.
 */
#include "guid.h"

#include <QUuid>

namespace PlatformGuid {

QString newGuidText() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString newGuidHex() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace PlatformGuid
