/*
 * Builds the text list of optional items from the Optionals table. GetOptionalList first copies
 * each row's id and object type. It then calls describe, which looks the object up in the table
 * for its type and fills an Entry with a caption, the dictionary key and default of the type name,
 * and the owning package id. GetOptionalList joins these into key=value fields. Lookups go through
 * rowById, so no table's cursor moves.
 */
#include "optionallist.h"

#include "base/errors.h"
#include "memtable.h"
#include "objecttypes.h"
#include "pathtext.h"
#include "setupdata.h"
#include "tablefields.h"

#include <QStringList>

namespace {

using namespace TableField;

// Separates the fields of one entry as six literal characters, not a line break; only whole
// entries end with a real CR LF.
const QString kBreak = QStringLiteral("#13#10");

// found stays false when the type has no case or the row is gone; then only the ID and an empty
// caption are written. hasPackage is false only for packages.
struct Entry {
    bool found = false;
    QString caption;
    QString typeKey;
    QString typeDefault;
    bool hasPackage = true;
    int packageId = 0;
    bool finishCommand = false;
};

// The row with this id, read without moving the table's cursor; null when there is none.
TRowRef rowOf(const TMemTable* table, int id) {
    // A null table gives a null row, so a missing table is handled like a missing row.
    return table ? table->rowById(id) : TRowRef();
}

Entry describe(TSetupData& data, int objectType, int id) {
    Entry e;
    // Shared by every case: it marks the entry found and stores the type's key and default text.
    // It reads the package id from the given field; with no field, it marks the entry as having no
    // package.
    const auto found = [&](const TRowRef& row, const char* key, const char* def,
                           const QString* packageField) {
        e.found = true;
        e.typeKey = QString::fromLatin1(key);
        e.typeDefault = QString::fromUtf8(def);
        if (packageField)
            e.packageId = row.asInteger(*packageField);
        else
            e.hasPackage = false;
    };
    switch (objectType) {
    case SoType::Package:
        if (const TRowRef row = rowOf(data.Packages(), id)) {
            found(row, "otPackage", "可选包", nullptr);
            e.caption = data.GetPackagePath(id);
        }
        break;
    case SoType::Folder:
        if (const TRowRef row = rowOf(data.Folders(), id)) {
            found(row, "otFolder", "文件夹", &PackageId);
            e.caption = PathText::folderDisplayPath(*data.Folders(), id);
        }
        break;
    case SoType::File:
        if (const TRowRef row = rowOf(data.Files(), id)) {
            // Files and shortcuts take their package id from LookupPackageId rather than
            // PackageId.
            found(row, "otFile", "文件", &LookupPackageId);
            e.caption = row.asString(FileName);
        }
        break;
    case SoType::ShortCut:
        if (const TRowRef row = rowOf(data.ShortCuts(), id)) {
            found(row, "otShortcut", "快捷方式", &LookupPackageId);
            // When the folder's chain is broken, folderDisplayPath gives an empty text, so the
            // caption begins with the backslash.
            e.caption = PathText::folderDisplayPath(*data.Folders(), row.asInteger(FolderId)) +
                        QLatin1Char('\\') + row.asString(DisplayName);
        }
        break;
    case SoType::RegistryKey:
        if (const TRowRef row = rowOf(data.RegistryKeys(), id)) {
            found(row, "otRegistry", "注册表", &PackageId);
            // Catching the error keeps one bad key from stopping the whole list; its type and
            // package id are still written.
            try {
                QString root, path;
                data.GetRegistryKeyPath(id, root, path);
                e.caption = root + QLatin1Char('\\') + path;
            } catch (const EVexorError&) {
                // A broken parent chain gives no caption.
            }
        }
        break;
    case SoType::Command:
        if (const TRowRef row = rowOf(data.Commands(), id)) {
            found(row, "otCommand", "操作", &PackageId);
            const int stage = row.asInteger(ExecuteType);
            e.caption = data.NamedLists().executeType(stage) + QLatin1Char(' ') +
                        data.NamedLists().fileActionType(row.asInteger(Type)) + QLatin1Char(' ') +
                        PathText::fileNameOf(row.asString(LookupFileName));
            // Execute type 2 is the stage that adds the IsFinishCommand field to the entry.
            e.finishCommand = stage == 2;
        }
        break;
    case SoType::FileType:
        if (const TRowRef row = rowOf(data.FileTypes(), id)) {
            found(row, "otFileType", "文件类型", &PackageId);
            e.caption = row.asString(TypeName) + QLatin1Char('(') + row.asString(FileExt) +
                        QLatin1Char(')');
        }
        break;
    case SoType::RunTime:
        if (const TRowRef row = rowOf(data.RunTimes(), id)) {
            found(row, "otRuntime", "运行库", &PackageId);
            e.caption = data.NamedLists().runtimeName(row.asInteger(Type));
        }
        break;
    case SoType::MSDatabase:
        if (const TRowRef row = rowOf(data.SQLDBs(), id)) {
            found(row, "otSQLDB", "数据库", &PackageId);
            e.caption = row.asString(Name);
        }
        break;
    case SoType::MTSApp:
        if (const TRowRef row = rowOf(data.MTSApplications(), id)) {
            found(row, "otMTSAPP", "应用程序", &PackageId);
            e.caption = row.asString(Name);
        }
        break;
    // None, RegistryValue and any other number leave the entry not found.
    default:
        break;
    }
    return e;
}

} // namespace

QString GetOptionalList(TSetupData& data) {
    TMemTable* optionals = data.Optionals();
    if (!optionals)
        return QString();
    QList<QPair<int, int>> rows;
    // Copies the id and type of every row before any is described, so the loop below works on a
    // fixed list of pairs.
    for (const TRowRef& row : optionals->rows())
        rows.append({row.asInteger(Id), row.asInteger(ObjectType)});

    QString list;
    for (const auto& [id, objectType] : rows) {
        const Entry e = describe(data, objectType, id);
        // A folder row with id 7 in package 3 and path "App\Data" gives
        // "ID=7#13#10Caption=App\Data#13#10Type=<folder text>#13#10package_id=3", then CR LF.
        list += QStringLiteral("ID=") + QString::number(id) + kBreak + QStringLiteral("Caption=") +
                e.caption;
        if (e.found) {
            // Looks the type name up in the dictionary by key, with the built-in text as the
            // fallback.
            list += kBreak + QStringLiteral("Type=") + data.GetText(e.typeKey, e.typeDefault);
            if (e.hasPackage)
                list += kBreak + QStringLiteral("package_id=") + QString::number(e.packageId);
            if (e.finishCommand)
                list += kBreak + QStringLiteral("IsFinishCommand=Y");
        }
        list += QStringLiteral("\r\n");
    }
    return list;
}
