/*
 * Nodes for files and shortcuts in the project's folder tree. Both keep only an id, read their
 * captions from TFileRules or TShortcutRules, and make most changes through TFolderRules, which
 * gets a TFolderTreeSync where a change must also update the tree. Copies and moves act only when
 * the target is a folder node. Property dialogs and shortcut creation end by refilling the
 * selected node's list, which may destroy this object, so they touch no members after that.
 */
#include "filenodes.h"

#include "foldernodes.h"
#include "foldertreesync.h"
#include "gui/bytelimitvalidator.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/filerules.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/shortcutrules.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

bool isFolder(const TSetupObject* target) {
    return target && target->Is<TsoFolder>();
}

} // namespace

// --- TsoFile -----------------------------------------------------------------------------------

TsoFile::TsoFile(TSetupData& data, const QString& text) : TSetupObject(data, text) {
    // Options are set in the constructor, so a file node has cut, copy and delete even before it
    // is attached.
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete);
}

QString TsoFile::GetCaption() {
    return TFileRules(SetupData()).caption(Id());
}

void TsoFile::DeleteItem(TSetupData& data, int id) {
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).deleteFile(id);
}

void TsoFile::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    // Any target that is not a TsoFolder, null included, leaves the data unchanged, and no list is
    // refreshed here.
    if (isFolder(target))
        TFolderRules(data).copyFile(id, target->Id());
}

void TsoFile::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (isFolder(target))
        TFolderRules(data).moveFile(id, target->Id());
}

void TsoFile::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TFileRules rules(data);
    if (!rules.fileExists(Id()))
        return;
    // The <FILE> placeholder in the translated title is replaced by the file's caption.
    QString caption = GetText(QStringLiteral("PropertyOfFile"), QStringLiteral("<FILE> 属性"));
    caption.replace(QLatin1String("<FILE>"), rules.caption(Id()));
    // editFile runs the dialog through the callback and reports whether the edit was kept; Cancel
    // returns before any list work.
    if (!rules.editFile(Id(), [&] {
            return NodeSupport::editors(*this).editFile(NodeSupport::dialogParent(*this), data,
                                                        caption);
        }))
        return;

    QTreeWidget* list = ListView();
    // With several rows selected in the list, the options just edited are copied to every other
    // selected file; this node and selected nodes of other types are skipped.
    if (list && NodeIsListItem() && list->selectedItems().size() > 1) {
        QList<int> others;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            TSetupObject* obj = objectOf(item);
            if (item->isSelected() && obj && obj != this && obj->Is<TsoFile>())
                others.append(obj->Id());
        }
        rules.copySharedOptions(Id(), others);
    }
    // The base SetCaption only shows the possibly changed name; it does not rename anything in the
    // data.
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
    // The new shortcut's id is taken before the refill and returned from a local, since the refill
    // may destroy this object.
    const int id = TFolderRules(data).addShortcutToFile(Id());
    NodeSupport::refillSelected(data); // may destroy this object
    return id;
}

// --- TsoShortCut -------------------------------------------------------------------------------

TsoShortCut::TsoShortCut(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoShortCut::GetCaption() {
    return TShortcutRules(SetupData()).caption(Id());
}

void TsoShortCut::SetCaption(const QString& caption) {
    // The trimmed name is both shown and stored, so "  Setup " becomes "Setup" in each place.
    const QString name = caption.trimmed(); // stored trimmed, as the shortcut dialog does
    TSetupObject::SetCaption(name);
    TFolderRules(SetupData()).renameShortcut(Id(), name);
}

int TsoShortCut::CaptionLimit() {
    return TByteLimitValidator::fieldLimit(SetupData().ShortCuts(), TableField::DisplayName);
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
    // A move hands a TFolderTreeSync to the rules, while a copy does not.
    if (!isFolder(target))
        return;
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).moveShortcut(id, target->Id());
}

void TsoShortCut::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TShortcutRules rules(data);
    const std::optional<TShortcutValues> row = rules.shortcut(Id());
    // A missing row still refills the list, so it is rebuilt from the current data.
    if (!row) {
        NodeSupport::refillSelected(data);
        return;
    }
    TShortcutProperties values;
    values.packageId = row->packageId;
    // Folders are allowed as targets here, whereas the command nodes pass false.
    values.allowFolders = true;
    values.targetId = row->targetId;
    values.iconFileId = row->iconFileId;
    values.iconIndex = row->iconIndex;
    values.name = row->name;
    values.params = row->params;
    values.url = row->url;
    const int id = Id();
    // On OK the dialog's fields are copied into TShortcutValues without packageId and
    // allowFolders, and the caption changes only if the update is stored.
    if (NodeSupport::editors(*this).editShortCut(NodeSupport::dialogParent(*this), data, values)) {
        TShortcutValues edited;
        edited.targetId = values.targetId;
        edited.iconFileId = values.iconFileId;
        edited.iconIndex = values.iconIndex;
        edited.name = values.name;
        edited.params = values.params;
        edited.url = values.url;
        if (rules.updateShortcut(id, edited))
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
