/*
 * Looks up COM registrations under HKEY_CLASSES_ROOT through a caller-supplied TRegistry,
 * reopening it on each key it needs, so the caller's open key is replaced. Class ids are checked
 * and returned in the one form normalizedClassId produces.
 */
#include "comclasses.h"

#include "registry.h"

#include <QSet>
#include <QUuid>

namespace ComClasses {

QString normalizedClassId(const QString& text) {
    const QString t = text.trimmed();
    // Braces are required, so a bare id is rejected even where QUuid could parse it.
    if (!t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}')))
        return {};
    const QUuid uuid(t);
    if (uuid.isNull() && t.compare(QUuid().toString(), Qt::CaseInsensitive) != 0)
        return {};
    return uuid.toString(QUuid::WithBraces).toUpper();
}

std::optional<QString> classIdOf(TRegistry& registry, const QString& progId) {
    const QString name = progId.trimmed();
    // A backslash would reach a deeper key path, so such names are rejected.
    if (name.isEmpty() || name.contains(QLatin1Char('\\')))
        return std::nullopt;
    if (!registry.OpenKey(TRegistryRoot::ClassesRoot, name + QStringLiteral("\\CLSID")))
        return std::nullopt;
    const QString id = normalizedClassId(registry.ReadString(QString()));
    registry.CloseKey();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> inprocServer(TRegistry& registry, const QString& classId) {
    if (!registry.OpenKey(TRegistryRoot::ClassesRoot,
                          QStringLiteral("CLSID\\") + classId + QStringLiteral("\\InprocServer32")))
        return std::nullopt;
    QString path = registry.ReadString(QString()).trimmed();
    registry.CloseKey();
    // One pair of surrounding quotes is stripped, then both variables are replaced ignoring case:
    // "%SystemRoot%\x.dll" becomes "C:\windows\x.dll".
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    for (const char* variable : {"%SystemRoot%", "%windir%"})
        path.replace(QLatin1String(variable), QStringLiteral("C:\\windows"), Qt::CaseInsensitive);
    return path;
}

QStringList progIds(TRegistry& registry) {
    if (!registry.OpenKey(TRegistryRoot::ClassesRoot, QStringLiteral("CLSID")))
        return {};
    // The class names are copied before the loop, because each iteration reopens the registry on
    // another key.
    const QStringList classes = registry.GetKeyNames();
    QStringList ids;
    QSet<QString> seen;
    for (const QString& name : classes) {
        if (normalizedClassId(name).isEmpty())
            continue;
        if (!registry.OpenKey(TRegistryRoot::ClassesRoot,
                              QStringLiteral("CLSID\\") + name + QStringLiteral("\\ProgID")))
            continue;
        const QString progId = registry.ReadString(QString()).trimmed();
        // Duplicates are found by lower-cased ProgID, so the first spelling met is the one kept.
        if (!progId.isEmpty() && !seen.contains(progId.toLower())) {
            seen.insert(progId.toLower());
            ids << progId;
        }
    }
    registry.CloseKey();
    ids.sort(Qt::CaseInsensitive);
    return ids;
}

} // namespace ComClasses
