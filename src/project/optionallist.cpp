#include "optionallist.h"

#include "base/errors.h"
#include "memtable.h"
#include "rowlocate.h"
#include "setupdata.h"

#include <QStringList>

namespace {

const QString kBreak = QStringLiteral("#13#10");

QString fileNamePart(const QString& path) {
    return path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
}

// DisplayNames from the root folder down to `folderId`, joined by "\"; empty when a folder of
// the chain is missing. The walk ends after as many steps as there are rows (a broken chain).
QString folderDisplayPath(TMemTable* folders, int folderId) {
    QStringList parts;
    int id = folderId;
    for (int guard = folders->rowCount() + 1; id != 0 && guard > 0; --guard) {
        if (!LocateId(folders, id))
            return QString();
        parts.prepend(folders->asString(QStringLiteral("DisplayName")));
        id = folders->asInteger(QStringLiteral("Parent_id"));
    }
    return parts.join(QLatin1Char('\\'));
}

struct Entry {
    bool found = false;
    QString caption;
    QString typeKey;
    QString typeDefault;
    bool hasPackage = true;
    int packageId = 0;
    bool finishCommand = false;
};

Entry describe(TSetupData& data, int objectType, int id) {
    Entry e;
    const auto found = [&](TMemTable* table, const char* key, const char* def,
                           const char* packageField) {
        e.found = true;
        e.typeKey = QString::fromLatin1(key);
        e.typeDefault = QString::fromUtf8(def);
        if (packageField)
            e.packageId = table->asInteger(QString::fromLatin1(packageField));
        else
            e.hasPackage = false;
    };
    switch (objectType) {
    case 9:
        if (LocateId(data.Packages(), id)) {
            found(data.Packages(), "otPackage", "可选包", nullptr);
            e.caption = data.GetPackagePath(id);
        }
        break;
    case 10:
        if (LocateId(data.Folders(), id)) {
            found(data.Folders(), "otFolder", "文件夹", "Package_id");
            e.caption = folderDisplayPath(data.Folders(), id);
        }
        break;
    case 11:
        if (LocateId(data.Files(), id)) {
            found(data.Files(), "otFile", "文件", "lk_package_id");
            e.caption = data.Files()->asString(QStringLiteral("file_name"));
        }
        break;
    case 12:
        if (LocateId(data.ShortCuts(), id)) {
            TMemTable* s = data.ShortCuts();
            found(s, "otShortcut", "快捷方式", "lk_package_id");
            const QString name = s->asString(QStringLiteral("DisplayName"));
            e.caption =
                folderDisplayPath(data.Folders(), s->asInteger(QStringLiteral("folder_id"))) +
                QLatin1Char('\\') + name;
        }
        break;
    case 13:
        if (LocateId(data.RegistryKeys(), id)) {
            found(data.RegistryKeys(), "otRegistry", "注册表", "package_id");
            try {
                QString root, path;
                data.GetRegistryKeyPath(id, root, path);
                e.caption = root + QLatin1Char('\\') + path;
            } catch (const EVexorError&) {
                // A broken parent chain gives no caption.
            }
        }
        break;
    case 15:
        if (LocateId(data.Commands(), id)) {
            TMemTable* c = data.Commands();
            found(c, "otCommand", "操作", "package_id");
            const int stage = c->asInteger(QStringLiteral("ExecuteType"));
            e.caption = data.NamedLists().executeType(stage) + QLatin1Char(' ') +
                        data.NamedLists().fileActionType(c->asInteger(QStringLiteral("type"))) +
                        QLatin1Char(' ') +
                        fileNamePart(c->asString(QStringLiteral("lk_file_name")));
            e.finishCommand = stage == 2;
        }
        break;
    case 16:
        if (LocateId(data.FileTypes(), id)) {
            TMemTable* t = data.FileTypes();
            found(t, "otFileType", "文件类型", "package_id");
            e.caption = t->asString(QStringLiteral("type_name")) + QLatin1Char('(') +
                        t->asString(QStringLiteral("file_ext")) + QLatin1Char(')');
        }
        break;
    case 17:
        if (LocateId(data.RunTimes(), id)) {
            found(data.RunTimes(), "otRuntime", "运行库", "package_id");
            e.caption =
                data.NamedLists().runtimeName(data.RunTimes()->asInteger(QStringLiteral("type")));
        }
        break;
    case 18:
        if (LocateId(data.SQLDBs(), id)) {
            found(data.SQLDBs(), "otSQLDB", "数据库", "package_id");
            e.caption = data.SQLDBs()->asString(QStringLiteral("name"));
        }
        break;
    case 19:
        if (LocateId(data.MTSApplications(), id)) {
            found(data.MTSApplications(), "otMTSAPP", "应用程序", "package_id");
            e.caption = data.MTSApplications()->asString(QStringLiteral("Name"));
        }
        break;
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
    optionals->setFiltered(false);
    // Collected first: describing an object moves the cursors of the other tables only, but the
    // rows are read in one pass so that nothing depends on that.
    QList<QPair<int, int>> rows;
    for (optionals->first(); !optionals->eof(); optionals->next())
        rows.append({optionals->asInteger(QStringLiteral("id")),
                     optionals->asInteger(QStringLiteral("ObjectType"))});

    QString list;
    for (const auto& [id, objectType] : rows) {
        const Entry e = describe(data, objectType, id);
        list += QStringLiteral("ID=") + QString::number(id) + kBreak + QStringLiteral("Caption=") +
                e.caption;
        if (e.found) {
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
