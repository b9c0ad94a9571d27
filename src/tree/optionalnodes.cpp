/*
 * Shows the project's Optionals rows: the heading accepts pasted objects and lists one TsoOptional
 * per row. FillList reads each row's id and object type into a list node. TsoOptional::Attach
 * looks that id up in the table for its type to build the caption, image and kind text. Pasting
 * adds Optionals rows and deleting removes them; the marked objects themselves are never touched.
 */
#include "optionalnodes.h"

#include "base/errors.h"
#include "clipboardentry.h"
#include "gui/commonimages.h"
#include "nodesupport.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/pathtext.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QTreeWidget>

namespace {

using namespace TableField;

// The row with this id, read without moving the table's cursor; null when there is none.
TRowRef rowOf(const TMemTable* table, int id) {
    // A null table gives a null row, so callers can test the result without checking the table
    // first.
    return table ? table->rowById(id) : TRowRef();
}

} // namespace

// --- TsoOptionals ------------------------------------------------------------------------------

TsoOptionals::TsoOptionals(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

// The visible text is set in Attach from the language texts, not from the caption.
QString TsoOptionals::GetCaption() {
    return {};
}

void TsoOptionals::SetCaption(const QString& caption) {
    TSoGroup::SetCaption(caption);
}

void TsoOptionals::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    if (!node)
        return;
    node->setText(0, GetText(QStringLiteral("Optional"), QStringLiteral("可选项")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::Optionals, CommonImages::Optionals);
    // Only Paste is enabled on the heading.
    SetOptions(SoOption::Paste);
}

void TsoOptionals::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
}

void TsoOptionals::FillList(QTreeWidget* listView) {
    TSoGroup::FillList(listView);
    if (!listView)
        return;
    // The tree's temporary images are reset and switched on for the list before any item is
    // attached. Attach then asks the tree for file and shortcut images.
    TProjectTree* tree = Tree();
    if (tree) {
        tree->ResetTempImages();
        tree->SetListUsesTempImages(true);
    }
    TSetupData& data = SetupData();
    TMemTable* optionals = data.Optionals();
    if (!optionals)
        return;
    // The ids and types are read from all rows first; the second loop builds a node and a list
    // item from each pair.
    QList<QPair<int, int>> rows;
    for (const TRowRef& row : optionals->rows())
        rows.append({row.asInteger(TableField::Id), row.asInteger(TableField::ObjectType)});
    for (const auto& row : rows) {
        auto* optional = new TsoOptional(data);
        optional->SetId(row.first);
        optional->SetObjectType(row.second);
        auto* item = new TSoItem(listView);
        optional->Attach(item);
    }
}

// True as soon as one entry is not a registry value. For example, entries {RegistryValue, File}
// give true, while an empty clipboard or registry values alone give false.
bool TsoOptionals::CanPaste() {
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries()))
        if (e.objectType != SoType::RegistryValue)
            return true;
    return false;
}

void TsoOptionals::Paste(QObject* sender) {
    TSoGroup::Paste(sender);
    TMemTable* optionals = SetupData().Optionals();
    if (!optionals)
        return;
    // Registry values are skipped, and so is any entry whose id already has an Optionals row, so
    // pasting the same selection twice adds nothing. Each new row is posted or cancelled before
    // the next one is appended.
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries())) {
        if (e.objectType == SoType::RegistryValue || optionals->rowById(e.id))
            continue;
        optionals->append();
        optionals->setValue(TableField::Id, e.id);
        optionals->setValue(TableField::ObjectType, e.objectType);
        PostOrCancel(optionals);
    }
}

// --- TsoOptional -------------------------------------------------------------------------------

TsoOptional::TsoOptional(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

// The caption stays empty; Attach sets the item's text itself.
QString TsoOptional::GetCaption() {
    return {};
}

void TsoOptional::SetCaption(const QString& caption) {
    TSetupObject::SetCaption(caption);
}

void TsoOptional::OpenProperties(QObject* sender) {
    TSetupObject::OpenProperties(sender);
}

void TsoOptional::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
}

void TsoOptional::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // Set before the null check, so a node without an item still offers Delete.
    SetOptions(SoOption::Delete);
    if (!node)
        return;
    TSetupData& data = SetupData();
    TProjectTree* tree = Tree();
    const int id = Id();
    // Without a matching row, image stays -1 and caption stays empty. m_objectType must be set
    // before Attach, as FillList does.
    int image = -1;
    QString caption;
    QString kindKey, kindDefault;
    bool found = false;
    bool kindAlways = false;

    switch (m_objectType) {
    case SoType::Package:
        kindKey = QStringLiteral("Package"), kindDefault = QStringLiteral("可选包");
        kindAlways = true;
        if (const TRowRef row = rowOf(data.Packages(), id)) {
            found = true;
            image = CommonImages::Folder;
            // Here caption holds the package path and the image is the folder one.
            caption = data.GetPackagePath(id);
        }
        break;
    case SoType::Folder:
        kindKey = QStringLiteral("Folder"), kindDefault = QStringLiteral("文件夹");
        kindAlways = true;
        if (const TRowRef row = rowOf(data.Folders(), id)) {
            found = true;
            image = CommonImages::Folder;
            // Folders() is dereferenced only after a row was found in it, so it is not null here.
            caption = PathText::folderDisplayPath(*data.Folders(), id);
        }
        break;
    case SoType::File:
        kindKey = QStringLiteral("File"), kindDefault = QStringLiteral("文件");
        kindAlways = true;
        if (const TRowRef row = rowOf(data.Files(), id)) {
            found = true;
            // The caption is the file_name; the image comes from the tree by file type, and stays
            // -1 without a tree.
            caption = row.asString(FileName);
            if (tree)
                image = tree->FileTypeImage(caption);
        }
        break;
    case SoType::ShortCut:
        kindKey = QStringLiteral("Shortcut"), kindDefault = QStringLiteral("快捷方式");
        kindAlways = true;
        if (const TRowRef row = rowOf(data.ShortCuts(), id)) {
            found = true;
            const int folder = row.asInteger(FolderId);
            const QString name = row.asString(DisplayName);
            const int iconIndex = row.asInteger(IconIndex);
            const int target = row.asInteger(TargetId);
            const int iconFile = row.asInteger(IconFileId);
            const QString url = row.asString(Url);
            // The folder's display path, a backslash and the display name. For example, folder
            // "Programs\App" and name "Help" give "Programs\App\Help".
            caption =
                PathText::folderDisplayPath(*data.Folders(), folder) + QLatin1Char('\\') + name;
            if (tree)
                image = tree->ShortcutImage(iconIndex, target, iconFile, url);
        }
        break;
    case SoType::RegistryKey:
        kindKey = QStringLiteral("RegistryKey"), kindDefault = QStringLiteral("注册表");
        if (const TRowRef row = rowOf(data.RegistryKeys(), id)) {
            // GetRegistryKeyPath throws EVexorError on a broken parent chain. found then stays
            // false, and since registry keys are not kindAlways, the item shows no caption, no
            // image and no kind text.
            try {
                QString root, path;
                data.GetRegistryKeyPath(id, root, path);
                caption = root + QLatin1Char('\\') + path;
                image = CommonImages::Folder;
                found = true;
            } catch (const EVexorError&) {
                // A broken parent chain shows nothing.
            }
        }
        break;
    case SoType::Command:
        kindKey = QStringLiteral("Command"), kindDefault = QStringLiteral("操作");
        if (const TRowRef row = rowOf(data.Commands(), id)) {
            found = true;
            const int type = row.asInteger(Type);
            image = CommonImages::commandImage(type);
            // The execute type's name, the action's name and the bare file name, separated by
            // spaces.
            caption = data.NamedLists().executeType(row.asInteger(ExecuteType)) + QLatin1Char(' ') +
                      data.NamedLists().fileActionType(type) + QLatin1Char(' ') +
                      PathText::fileNameOf(row.asString(LookupFileName));
        }
        break;
    case SoType::FileType:
        kindKey = QStringLiteral("FileType"), kindDefault = QStringLiteral("文件类型");
        if (const TRowRef row = rowOf(data.FileTypes(), id)) {
            found = true;
            image = CommonImages::FileType;
            // For example, TypeName "Text Document" and FileExt ".txt" give "Text Document(.txt)".
            caption = row.asString(TypeName) + QLatin1Char('(') + row.asString(FileExt) +
                      QLatin1Char(')');
        }
        break;
    case SoType::RunTime:
        kindKey = QStringLiteral("Runtime"), kindDefault = QStringLiteral("运行库");
        if (const TRowRef row = rowOf(data.RunTimes(), id)) {
            found = true;
            image = CommonImages::RunTime;
            // The runtime's name is looked up by its Type code.
            caption = data.NamedLists().runtimeName(row.asInteger(Type));
        }
        break;
    case SoType::MSDatabase:
        kindKey = QStringLiteral("MSSQLDB"), kindDefault = QStringLiteral("MSSQL数据库");
        if (const TRowRef row = rowOf(data.SQLDBs(), id)) {
            found = true;
            image = CommonImages::MSDatabase;
            caption = row.asString(Name);
        }
        break;
    case SoType::MTSApp:
        kindKey = QStringLiteral("MTSAPP"), kindDefault = QStringLiteral("COM+应用程序");
        if (const TRowRef row = rowOf(data.MTSApplications(), id)) {
            found = true;
            image = CommonImages::MTSApp;
            caption = row.asString(Name);
        }
        break;
    default:
        break;
    }

    // The kind text appears when the object was found, or, for packages, folders, files and
    // shortcuts, even when it is gone. An Optionals row for a deleted file still reads "文件" in
    // column 1, while one for a deleted command shows nothing. Unlisted types leave kindKey empty
    // and never get kind text.
    node->setText(0, caption);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(image, image);
    if (!kindKey.isEmpty() && (found || kindAlways))
        node->setText(1, GetText(kindKey, kindDefault));
}

void TsoOptional::DeleteItem(TSetupData& data, int id) {
    TMemTable* optionals = data.Optionals();
    // LocateId makes the row current; when there is none, only the list item is removed.
    if (LocateId(optionals, id))
        optionals->deleteRow();
    RemoveListItem<TsoOptional>(data, id);
}
