#pragma once

#include "base/errors.h"

// Raised by the build's progress report when the user has asked to cancel: the build stops at
// once, closes its output and returns normally.
class ECompileCancel : public EVexorError {
public:
    ECompileCancel() : EVexorError(QStringLiteral("Build cancelled")) {}
};
