#pragma once

#include "compilecomponent.h"
#include "platform/setupcomponent.h"

#include <QList>
#include <QString>

class TSetupData;

// Empties the document's Setups table (cdSetups) and appends one row per registered setup
// component, in listing order: id i from 0, caption (GetCaption in `languageId`), SetupFile and
// ClassName. A component whose caption call fails is skipped. Returns the rows' infos in the same
// order.
QList<TSetupComponentInfo> ListSetupComponents(TSetupData& data, const QString& programFolder,
                                               int languageId);

// The compile callback of a build: finds the component `className` under `programFolder` (exact
// name) and calls its Compile. A class name without a descriptor throws EVexorError.
TCompileComponent ComponentCompiler(const QString& programFolder);
