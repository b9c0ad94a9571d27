#include "filenodes.h"

#include "foldernodes.h"
#include "foldertreesync.h"
#include "gui/bytelimitvalidator.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/memtable.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

const QString fId = QStringLiteral("id");
const QString fFileName = QStringLiteral("file_name");
const QString fDisplayName = QStringLiteral("DisplayName");

bool isFolder(const TSetupObject* target) {
    return target && target->Is<TsoFolder>();
}

} // namespace

// --- TsoFile -----------------------------------------------------------------------------------

TsoFile::TsoFile(TSetupData& data, const QString& text) : TSetupObject(data, text) {
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete);
}

QString TsoFile::GetCaption() {
    if (!LocateId(SetupData().Files(), Id()))
        return {};
    return TFolderRules::fileNamePart(SetupData().Files()->asString(fFileName));
}

void TsoFile::DeleteItem(TSetupData& data, int id) {
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).deleteFile(id);
}

void TsoFile::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    if (isFolder(target))
        TFolderRules(data).copyFile(id, target->Id());
}

void TsoFile::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (isFolder(target))
        TFolderRules(data).moveFile(id, target->Id());
}

void TsoFile::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TMemTable* files = data.Files();
    if (!LocateId(files, Id()))
        return;
    QString caption = GetText(QStringLiteral("PropertyOfFile"), QStringLiteral("<FILE> 属性"));
    caption.replace(QLatin1String("<FILE>"),
                    TFolderRules::fileNamePart(files->asString(fFileName)));
    files->edit();
    bool confirmed = false;
    try {
        confirmed =
            NodeSupport::editors(*this).editFile(NodeSupport::dialogParent(*this), data, caption);
    } catch (...) {
        files->cancel();
        throw;
    }
    if (!confirmed) {
        files->cancel();
        return;
    }
    PostOrCancel(files);

    QTreeWidget* list = ListView();
    if (list && NodeIsListItem() && list->selectedItems().size() > 1) {
        static const char* const shared[] = {"visible", "readonly", "Uninstall", "ReplaceOption"};
        QVariantList values;
        for (const char* field : shared)
            values.append(files->value(QString::fromLatin1(field)));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            TSetupObject* obj = objectOf(item);
            if (!item->isSelected() || !obj || obj == this || !obj->Is<TsoFile>() ||
                !LocateId(files, obj->Id()))
                continue;
            files->edit();
            for (int f = 0; f < values.size(); ++f)
                files->setValue(QString::fromLatin1(shared[f]), values[f]);
            PostOrCancel(files);
        }
    }
    TSetupObject::SetCaption(GetCaption());
    NodeSupport::refillSelected(data); // may destroy this object
}

QString TsoFile::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoFile::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
    AddMenuEntry(menu, QStringLiteral("miCreateShortcut"),
                 GetText(QStringLiteral("CreateShortcut"), QStringLiteral("创建快捷方式(&S)")),
                 [this] { CreateShortcut(); });
}

int TsoFile::CreateShortcut() {
    TSetupData& data = SetupData();
    const int id = TFolderRules(data).addShortcutToFile(Id());
    NodeSupport::refillSelected(data); // may destroy this object
    return id;
}

// --- TsoShortCut -------------------------------------------------------------------------------

TsoShortCut::TsoShortCut(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoShortCut::GetCaption() {
    if (!LocateId(SetupData().ShortCuts(), Id()))
        return {};
    return SetupData().ShortCuts()->asString(fDisplayName);
}

void TsoShortCut::SetCaption(const QString& caption) {
    const QString name = caption.trimmed(); // stored trimmed, as the shortcut dialog does
    TSetupObject::SetCaption(name);
    TFolderRules(SetupData()).renameShortcut(Id(), name);
}

int TsoShortCut::CaptionLimit() {
    return TByteLimitValidator::fieldLimit(SetupData().ShortCuts(), QStringLiteral("DisplayName"));
}

void TsoShortCut::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete | SoOption::Rename);
}

void TsoShortCut::DeleteItem(TSetupData& data, int id) {
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).deleteShortcut(id);
}

void TsoShortCut::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    if (isFolder(target))
        TFolderRules(data).copyShortcut(id, target->Id());
}

void TsoShortCut::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (!isFolder(target))
        return;
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).moveShortcut(id, target->Id());
}

void TsoShortCut::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TMemTable* shortcuts = data.ShortCuts();
    TMemTable* folders = data.Folders();
    folders->setFiltered(false);
    if (!LocateId(shortcuts, Id()) ||
        !folders->locate(fId, shortcuts->asInteger(QStringLiteral("folder_id")))) {
        NodeSupport::refillSelected(data);
        return;
    }
    TShortcutProperties values;
    values.packageId = folders->asInteger(QStringLiteral("Package_id"));
    values.allowFolders = true;
    values.targetId = shortcuts->asInteger(QStringLiteral("target_id"));
    values.iconFileId = shortcuts->asInteger(QStringLiteral("Icon_file_id"));
    values.iconIndex = shortcuts->asInteger(QStringLiteral("icon_index"));
    values.name = shortcuts->asString(fDisplayName);
    values.params = shortcuts->asString(QStringLiteral("params"));
    values.url = shortcuts->asString(QStringLiteral("URL"));
    const int id = Id();
    if (NodeSupport::editors(*this).editShortCut(NodeSupport::dialogParent(*this), data, values) &&
        LocateId(shortcuts, id)) {
        shortcuts->edit();
        shortcuts->setValue(fDisplayName, values.name);
        shortcuts->setValue(QStringLiteral("target_id"), values.targetId);
        shortcuts->setValue(QStringLiteral("Icon_file_id"), values.iconFileId);
        shortcuts->setValue(QStringLiteral("icon_index"), values.iconIndex);
        shortcuts->setValue(QStringLiteral("params"), values.params);
        shortcuts->setValue(QStringLiteral("URL"), values.url);
        PostOrCancel(shortcuts);
        TSetupObject::SetCaption(values.name);
    }
    NodeSupport::refillSelected(data); // may destroy this object
}

QString TsoShortCut::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoShortCut::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
