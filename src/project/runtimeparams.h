#pragma once

#include <QString>

// The kinds of a RunTimes row (its type field).
namespace RuntimeKind {
constexpr int MSSQLClient = 0;
constexpr int BDE = 1;
constexpr int MDAC = 2;
constexpr int Count = 3;
} // namespace RuntimeKind

// The parameter text of a runtime (its Params field): name=value lines separated by CR LF.
namespace RuntimeParams {

// The value of `name` (found without regard to case; the first line wins), empty when missing.
QString value(const QString& params, const QString& name);
bool contains(const QString& params, const QString& name);

// The parameter text a new runtime of `kind` starts with: "" (SQL Server client), "TYPE=Small"
// (BDE), "AlwaysInstall=N\r\nMinVersion=2.6\r\nTYPE=Download" (MDAC); "" for other kinds.
QString defaults(int kind);

// BDE: "TYPE=Full" carries the whole BDE folder, any other value the small set.
bool bdeFull(const QString& params);
// "TYPE=Small" or "TYPE=Full".
QString bdeText(bool full);

// MDAC parameters as the MDAC dialog edits them.
struct TMdac {
    bool alwaysInstall = false; // AlwaysInstall "Y"
    QString minVersion = QStringLiteral("2.6");
    bool download = true; // TYPE "Download"; any other value is a local copy
};
// Reads the dialog's view of the text: always install exactly when AlwaysInstall is "Y",
// download exactly when TYPE is "Download"; MinVersion as it is written.
TMdac mdac(const QString& params);
// The three lines in the order AlwaysInstall, MinVersion, TYPE, each followed by CR LF.
QString mdacText(const TMdac& values);

} // namespace RuntimeParams
