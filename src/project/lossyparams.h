#pragma once

#include <QStringList>

class TProjectParams;

// Names of the parameters whose name=value line the ANSI code page cannot hold: the project file
// stores them with "?" (or a look-alike) in place of those characters. In parameter order.
QStringList ParamsNotInCodePage(const TProjectParams& params);
