#pragma once

#include "base/textlookup.h"

#include <QList>
#include <QString>

// One BDE alias of a BDE runtime: what the installed product's alias is called, its driver,
// its parameters as name=value lines (CR LF separated) and whether uninstalling removes it.
struct TBdeAlias {
    QString Name;      // at most 30 bytes in the ANSI code page
    QString DriveName; // the BDE driver, at most 256 bytes
    QString Params;
    bool Uninstall = true;

    bool operator==(const TBdeAlias&) const = default;
};

// The text form of a BDE runtime's alias table as it is kept in the runtime's SubParams: a JSON
// array of objects with the members "Name", "DriveName", "Params" (strings) and "Uninstall"
// (boolean), in table order. See docs/runtimes.md.
namespace BdeAliases {

// The table as text; an empty table is "[]".
QString toText(const QList<TBdeAlias>& aliases);

// The table of a text; blank text is an empty table. A text that is not such an array fails
// with EConvertError (key BDEAliasTextInvalid). A missing member reads as empty / false.
QList<TBdeAlias> fromText(const QString& text, const TTextLookup& lookup = {});

// The index of the alias named `name` (compared without regard to case), -1 when there is none.
int indexOf(const QList<TBdeAlias>& aliases, const QString& name);

} // namespace BdeAliases
