#pragma once

#include <QString>
#include <functional>

// Runs the compile operation of the setup component `className`: writes the component's block
// for `settings` to `outputFile` (which the component may change) in the language `languageId`.
// Throws EVexorError when the component fails.
using TCompileComponent = std::function<void(const QString& className, const QString& settings,
                                             QString& outputFile, int languageId)>;
