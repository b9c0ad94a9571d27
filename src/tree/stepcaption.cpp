/*
 * Builds the undo-step captions for the Edit menu by filling the dictionary template "UndoStep"
 * with an action, an object kind and a name. plain() strips a menu text down to a bare action, and
 * kind() maps an object type to its dictionary word. of() and ofCount() gather those parts and
 * hand them to named(), which substitutes them and collapses the blanks that empty parts leave
 * behind.
 */
#include "stepcaption.h"

#include "setupobject.h"

#include "project/objecttypes.h"
#include "project/setupdata.h"

#include <QRegularExpression>

namespace StepCaption {

// The parenthesised accelerator goes first, so its brackets are not left behind once the lone '&'
// is dropped; e.g. "删除(&D)..." becomes "删除" after the pattern and the trailing dots are removed,
// and "&Delete…" becomes "Delete".
QString plain(const QString& menuText) {
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)"));
    QString text = menuText;
    text.remove(accelerator);
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

// A linear search over a fixed table, where both registry types share one key. An unlisted type
// yields an empty kind, which named() then collapses away.
QString kind(const TSetupData& data, int objectType) {
    struct Kind {
        int type;
        const char* key;
        const char* def;
    };
    static const Kind kinds[] = {
        {SoType::Package, "otPackage", "可选包"},
        {SoType::Folder, "otFolder", "文件夹"},
        {SoType::File, "otFile", "文件"},
        {SoType::ShortCut, "otShortcut", "快捷方式"},
        {SoType::RegistryKey, "otRegistry", "注册表"},
        {SoType::RegistryValue, "otRegistry", "注册表"},
        {SoType::Command, "otCommand", "操作"},
        {SoType::FileType, "otFileType", "文件类型"},
        {SoType::RunTime, "otRuntime", "运行库"},
        {SoType::MSDatabase, "otSQLDB", "数据库"},
        {SoType::MTSApp, "otMTSAPP", "应用程序"},
    };
    for (const Kind& k : kinds)
        if (k.type == objectType)
            return data.GetText(QString::fromLatin1(k.key), QString::fromUtf8(k.def));
    return {};
}

// simplified() removes the gap left by an empty part; e.g. kind "" and name "bin" give "删除 bin",
// and an empty name gives "删除文件夹" without a trailing blank.
QString named(const TSetupData& data, const QString& action, const QString& kindText,
              const QString& name) {
    QString text =
        data.GetText(QStringLiteral("UndoStep"), QStringLiteral("<ACTION><KIND> <NAME>"));
    text.replace(QLatin1String("<ACTION>"), action)
        .replace(QLatin1String("<KIND>"), kindText)
        .replace(QLatin1String("<NAME>"), name);
    return text.simplified();
}

// A null object gives the bare action. An object without a tree node gets an empty name, so its
// caption ends at its kind.
QString of(const TSetupData& data, const QString& action, TSetupObject* object) {
    if (!object)
        return action;
    // The name the user sees on the element.
    const QString name = object->Node() ? object->Node()->text(0) : QString();
    return named(data, action, kind(data, object->Class().objectType), name);
}

// The kind is left empty here, so with the default templates a count of 3 gives "删除 3 项".
QString ofCount(const TSetupData& data, const QString& action, int count) {
    QString items = data.GetText(QStringLiteral("UndoItems"), QString::fromUtf8("<COUNT> 项"));
    items.replace(QLatin1String("<COUNT>"), QString::number(count));
    return named(data, action, QString(), items);
}

// Passing the text through plain() lets a menu entry's dictionary key serve directly as an action.
QString action(const TSetupData& data, const char* key, const char* def) {
    return plain(data.GetText(QString::fromLatin1(key), QString::fromUtf8(def)));
}

} // namespace StepCaption
