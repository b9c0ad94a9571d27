#pragma once

#include <QString>

// Windows paths of the Wine prefix that stands for this machine's Windows (see docs/registry.md).
// `prefix` is a resolved prefix folder (TRegistry::resolvePrefix or TRegistry::prefix).
namespace WinePaths {

// The Linux path of a Windows path such as "C:\windows\system32\x.dll": the drive goes through
// the prefix's dosdevices folder ("c:" is a link to drive_c; drive_c is used directly when the
// link is missing), and each component matches an existing entry without regard to case (a
// component with no match keeps its spelling). "." components are dropped, ".." never climbs
// above the drive's root. Empty for paths without a drive letter, UNC paths and unmapped drives.
QString toLinuxPath(const QString& windowsPath, const QString& prefix);

// The Linux folder behind the Windows system folder ("C:\windows\system32").
QString systemFolder(const QString& prefix);

} // namespace WinePaths
