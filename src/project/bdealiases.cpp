/*
 * Converts a BDE alias table to and from its compact JSON text. fromText checks the shape strictly
 * and fails through invalid at the first entry that is not an object or has a member of the wrong
 * type. A member that is absent simply reads as empty or false. indexOf finds an alias by name
 * without regard to case.
 */
#include "bdealiases.h"

#include "base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kName = QStringLiteral("Name");
const QString kDriveName = QStringLiteral("DriveName");
const QString kParams = QStringLiteral("Params");
const QString kUninstall = QStringLiteral("Uninstall");

// The message is the text looked up under BDEAliasTextInvalid, with the built-in text as fallback.
// Its <ERROR> marker is replaced by the parser's or the checker's reason.
[[noreturn]] void invalid(const TTextLookup& lookup, const QString& reason) {
    throw EConvertError(lookupText(lookup, QStringLiteral("BDEAliasTextInvalid"),
                                   QString::fromUtf8("BDE别名列表无法读取：<ERROR>"))
                            .replace(QLatin1String("<ERROR>"), reason));
}

} // namespace

namespace BdeAliases {

QString toText(const QList<TBdeAlias>& aliases) {
    QJsonArray array;
    for (const TBdeAlias& a : aliases) {
        QJsonObject o;
        o.insert(kName, a.Name);
        o.insert(kDriveName, a.DriveName);
        o.insert(kParams, a.Params);
        o.insert(kUninstall, a.Uninstall);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<TBdeAlias> fromText(const QString& text, const TTextLookup& lookup) {
    QList<TBdeAlias> aliases;
    if (text.trimmed().isEmpty())
        return aliases;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        invalid(lookup, error.errorString());
    if (!doc.isArray())
        invalid(lookup, QStringLiteral("not an array"));
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isObject())
            invalid(lookup, QStringLiteral("entry %1 is not an object").arg(i + 1));
        const QJsonObject o = v.toObject();
        for (const QString& member : {kName, kDriveName, kParams})
            if (o.contains(member) && !o.value(member).isString())
                invalid(lookup,
                        QStringLiteral("entry %1: %2 is not a string").arg(i + 1).arg(member));
        if (o.contains(kUninstall) && !o.value(kUninstall).isBool())
            invalid(lookup,
                    QStringLiteral("entry %1: %2 is not a boolean").arg(i + 1).arg(kUninstall));
        TBdeAlias a;
        a.Name = o.value(kName).toString();
        a.DriveName = o.value(kDriveName).toString();
        a.Params = o.value(kParams).toString();
        // A missing Uninstall reads false here, unlike TBdeAlias's own default of true.
        a.Uninstall = o.value(kUninstall).toBool(false);
        aliases.append(a);
    }
    return aliases;
}

// When two names differ only in case, the first one wins.
int indexOf(const QList<TBdeAlias>& aliases, const QString& name) {
    for (qsizetype i = 0; i < aliases.size(); ++i)
        if (aliases.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace BdeAliases
