#pragma once

#include <QString>
#include <QStringList>

// Saves a project file that installs every one of `files` below <INSTALL>, one folder per
// folder of the files, built with the default setup component.
void WriteBenchProject(const QString& project, const QStringList& files);
