#pragma once

#include <QString>

class QWidget;
class TSetupData;

// Saves the open project to `fileName` (TSetupData::SaveToFile; errors are thrown as they come)
// and, when parameters held characters that the ANSI code page cannot hold and were saved with
// "?" in their place, shows one warning that names them.
void SaveProjectAndWarn(QWidget* parent, TSetupData& data, const QString& fileName);
