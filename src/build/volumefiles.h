#pragma once

#include <QStringList>

// The files of a built setup, from the path the build recorded (BuildSetupFile): a single setup
// file alone, or for "<folder>/Disk1/Setup.exe" every volume that exists in order
// (Disk2/Setup.T01, Disk3/Setup.T02, ...; docs/volumes.md), stopping at the first one missing.
QStringList VolumeFiles(const QString& setupFile);
