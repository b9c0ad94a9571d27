#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TRegistry;

// COM class registrations of this machine, read from HKEY_CLASSES_ROOT of its registry (on Linux
// the Wine prefix of docs/registry.md): ProgID -> class id ("<ProgID>\CLSID"), class id ->
// ProgID ("CLSID\{...}\ProgID") and class id -> in-process server ("CLSID\{...}\InprocServer32").
namespace ComClasses {

// The class id of a ProgID in its usual text form (upper case, braces, dashes); nullopt when the
// ProgID is not registered or its CLSID value is not a class id.
std::optional<QString> classIdOf(TRegistry& registry, const QString& progId);

// The default value of "CLSID\<classId>\InprocServer32" with %SystemRoot% and %windir% expanded
// ("C:\windows"); nullopt when the key cannot be opened.
std::optional<QString> inprocServer(TRegistry& registry, const QString& classId);

// The ProgIDs of every registered class (sub-keys of "CLSID" that are class ids and have a
// non-blank ProgID), trimmed, without duplicates, sorted without regard to case.
QStringList progIds(TRegistry& registry);

// A class id text in its usual form, or empty when `text` is none.
QString normalizedClassId(const QString& text);

} // namespace ComClasses
