/*
 * Tree nodes for a package's files heading and its folders. TsoFiles builds the folder tree from
 * TFolderRules' top-level folders and one subfolder map. TsoFolder::AttachWith then recurses
 * through that map to build the whole hierarchy. Structural changes (add, delete, copy, move,
 * import) go through TFolderRules with a TFolderTreeSync listener, which creates or removes the
 * tree nodes; RefreshListIfSelected then refills the list. A folder's list shows its files and
 * shortcuts with images from the project tree. Dialogs come from NodeSupport::editors or
 * GuiServices, and file picking falls back to a plain Qt dialog.
 */
#include "foldernodes.h"

#include "base/errors.h"
#include "build/peexports.h"
#include "clipboardentry.h"
#include "filenodes.h"
#include "foldertreesync.h"
#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "gui/guiservices.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/directoryimport.h"
#include "project/memtable.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "project/specialfolders.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTreeWidget>

namespace {

using namespace TableField;

void setImages(QTreeWidgetItem* node, int image, int selected) {
    // Images are set only on TSoItem nodes; other items are left unchanged.
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(image, selected);
}

// The caption of a top-level folder under the files heading.
QString headingCaption(const TSetupData& data, const QString& name, const QString& displayName) {
    // A name mapping to a number from 1 to sfCustom - 1 shows the project's name for that special
    // folder. Any number outside that range keeps the stored displayName.
    const int number = specialFolderNumber(name);
    if (number >= 1 && number < sfCustom)
        return data.NamedLists().specialFolderName(number);
    return displayName;
}

// Whether the project builds an uninstaller (a missing or unreadable value counts as true).
bool projectUninstalls(TSetupData& data) {
    try {
        return data.Uninstall();
    } catch (const EVexorError&) {
        return true;
    }
}

QStringList chooseFiles(QWidget* parent) {
    // An installed chooser from GuiServices takes precedence over the built-in dialog.
    if (const TsoFolder::FileChooser chooser = GuiServices::current().fileChooser)
        return chooser(parent);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Several existing files may be picked, with hidden and system entries shown; Cancel yields an
    // empty list.
    dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

// --- TsoFiles ----------------------------------------------------------------------------------

TsoFiles::TsoFiles(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoFiles::GetCaption() {
    return GetText(QStringLiteral("FileGroup"), QStringLiteral("文件"));
}

void TsoFiles::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    // The group's options are replaced by Delete alone.
    SetOptions(SoOption::Delete);
    if (!node || NodeIsListItem())
        return;
    setImages(node, CommonImages::FilesHeading, CommonImages::FilesHeading);
    // Old child nodes are deleted before rebuilding, so a repeated Attach leaves no duplicate
    // folders.
    qDeleteAll(node->takeChildren());

    // A picker tree shows the stored display names and stays collapsed.
    const bool picker = !NodeIsMainTreeNode();
    TFolderRules rules(SetupData());
    // The map is read once and handed down the recursion, so each folder's children come from it
    // rather than from a new query.
    const auto subfolders = rules.subfolderMap();
    for (const TFolderRules::TFolderEntry& e : rules.topLevelFolders(Id())) {
        auto* item = new TSoItem(node);
        item->setText(0,
                      picker ? e.displayName : headingCaption(SetupData(), e.name, e.displayName));
        auto* folder = new TsoFolder(SetupData());
        folder->SetId(e.id);
        folder->AttachWith(item, e.name, subfolders);
    }
    // Only the main tree expands the heading; the picker tree stays collapsed.
    if (!picker)
        node->setExpanded(true);
}

void TsoFiles::DeleteItem(TSetupData& data, int packageId) {
    TFolderTreeSync sync(data);
    // The rules delete the package's folders and report them to the listener. The heading's own
    // list item and tree node are removed afterwards.
    TFolderRules(data, &sync).deleteFilesHeading(packageId);
    RemoveListItem<TsoFiles>(data, packageId);
    TFolderTreeSync::RemoveTreeNode(data, TsoFiles::StaticClass(), packageId);
}

void TsoFiles::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    // Inserted before the menu's first action; value(0) gives null on an empty menu instead of
    // failing.
    QMenu* special =
        AddSubmenu(menu, QStringLiteral("miAddSpecialFolder"),
                   GetText(QStringLiteral("AddSpecialFolder"), QStringLiteral("添加特殊文件夹")),
                   CommonImages::Folder, menu->actions().value(0));
    TFolderRules rules(SetupData());
    // One entry per tag from 1 to SpecialFolderCount, carrying the tag as its data. A tag the
    // package already has is disabled, so it cannot be added twice.
    for (int tag = 1; tag <= SpecialFolderCount; ++tag) {
        QAction* action = AddMenuEntry(
            special, QStringLiteral("miSpecialFolder") + QString::number(tag),
            SetupData().NamedLists().specialFolderName(tag), [this, tag] { AddSpecialFolder(tag); },
            CommonImages::Folder);
        action->setData(tag);
        action->setEnabled(!rules.hasSpecialFolder(Id(), tag));
    }
}

TsoFolder* TsoFiles::AddSpecialFolder(int tag) {
    TSetupData& data = SetupData();
    QWidget* parent = TreeView() ? TreeView()->window() : nullptr;
    TFolderRules rules(data);
    // The lambda is handed to the rules, which may call it to open the folder dialog with the
    // custom special folder's name as caption and both name and options editable.
    const int id = rules.addSpecialFolder(Id(), tag, [&] {
        return NodeSupport::editors(*this).editFolder(
            parent, data, data.NamedLists().specialFolderName(sfCustom), false, false);
    });
    // Returns null when nothing was added (id 0), when this heading has no node, or when the row
    // cannot be found.
    if (id == 0 || !Node() || !rules.folderExists(id))
        return nullptr;
    // Name and DisplayName are read from the Folders table right after folderExists(id) succeeded.
    TMemTable& folders = *data.Folders();
    const QString caption =
        headingCaption(data, folders.asString(Name), folders.asString(DisplayName));
    QTreeWidgetItem* item = TFolderTreeSync::AddFolderNode(data, Node(), id, caption);
    Node()->setExpanded(true);
    // The item was made by AddFolderNode for a folder id, so its object is cast without a check.
    auto* folder = static_cast<TsoFolder*>(objectOf(item));
    RefreshListIfSelected();
    return folder;
}

// --- TsoFolder ---------------------------------------------------------------------------------

TsoFolder::TsoFolder(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QWidget* TsoFolder::dialogParent() const {
    // The window of the tree view, or null when there is no view.
    return TreeView() ? TreeView()->window() : nullptr;
}

QString TsoFolder::GetCaption() {
    TFolderRules rules(SetupData());
    // An empty caption when the row is gone.
    if (!rules.folderExists(Id()))
        return {};
    return SetupData().Folders()->asString(DisplayName);
}

void TsoFolder::SetCaption(const QString& caption) {
    const QString name = caption.trimmed(); // stored trimmed, as the folder dialog does
    // The base caption is set first, then the row is renamed to the same text; for example "  Docs
    // " is both shown and stored as "Docs".
    TSetupObject::SetCaption(name);
    TFolderRules(SetupData()).renameFolder(Id(), name);
}

int TsoFolder::CaptionLimit() {
    // The limit is the byte limit of the Folders DisplayName field.
    return TByteLimitValidator::fieldLimit(SetupData().Folders(), DisplayName);
}

void TsoFolder::Attach(QTreeWidgetItem* node) {
    TFolderRules rules(SetupData());
    // A missing row still attaches the node before EVexorError is thrown with the FolderNotExist
    // text.
    if (!rules.folderExists(Id())) {
        TSetupObject::Attach(node);
        throw EVexorError(
            GetText(QStringLiteral("FolderNotExist"), QStringLiteral("文件夹不存在")));
    }
    const QString name = SetupData().Folders()->asString(TableField::Name);
    // Reads the subfolder map once and recurses through AttachWith.
    AttachWith(node, name, rules.subfolderMap());
}

void TsoFolder::AttachWith(QTreeWidgetItem* node, const QString& name,
                           const QHash<int, QList<TFolderRules::TFolderEntry>>& subfolders) {
    TSetupObject::Attach(node);
    // A folder with an empty Name can be cut, copied, deleted, renamed and pasted into. A named
    // one can only be deleted and pasted into.
    SetOptions(name.isEmpty() ? SoOption::Cut | SoOption::Copy | SoOption::Delete |
                                    SoOption::Rename | SoOption::Paste
                              : SoOption::Delete | SoOption::Paste);
    if (!node || NodeIsListItem())
        return;
    setImages(node, CommonImages::Folder, CommonImages::FolderSelected);
    // Existing children are deleted first. A folder absent from the map gets no children, because
    // value returns an empty list.
    qDeleteAll(node->takeChildren());
    for (const TFolderRules::TFolderEntry& e : subfolders.value(Id())) {
        auto* item = new TSoItem(node);
        item->setText(0, e.displayName);
        auto* folder = new TsoFolder(SetupData());
        folder->SetId(e.id);
        folder->AttachWith(item, e.name, subfolders);
    }
}

void TsoFolder::DeleteItem(TSetupData& data, int id) {
    TFolderTreeSync sync(data);
    // The listener removes the tree nodes of every folder the rules delete.
    TFolderRules(data, &sync).deleteFolder(id);
}

void TsoFolder::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    // Only a folder target is accepted; any other target, or null, does nothing.
    if (!target || !target->Is<TsoFolder>())
        return;
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).copyFolder(id, target->Id());
}

void TsoFolder::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    if (!target || !target->Is<TsoFolder>())
        return;
    TFolderTreeSync sync(data);
    TFolderRules(data, &sync).moveFolder(id, target->Id());
}

bool TsoFolder::CanDropOn(int draggedId, TSetupObject* target) {
    if (!target)
        return false;
    // A folder object without a tree node has no ancestry to walk, so the rules decide.
    if (!target->Node() && target->Is<TsoFolder>())
        return TFolderRules(target->SetupData()).canDropOn(draggedId, target->Id());
    // Walks the target and its folder ancestors; dropping a folder onto itself or one of its
    // descendants is refused. A target that is not a folder is accepted here.
    for (TSetupObject* o = target; o && o->Is<TsoFolder>(); o = o->ParentObject())
        if (o->Id() == draggedId)
            return false;
    return true;
}

void TsoFolder::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TFolderRules rules(data);
    if (!rules.folderExists(Id()))
        return;
    TMemTable& folders = *data.Folders();
    const QString name = folders.asString(Name);
    QString caption = GetText(QStringLiteral("PropertyOfFolder"), QStringLiteral("<FOLDER> 属性"));
    caption.replace(QLatin1String("<FOLDER>"), folders.asString(DisplayName));
    // Examples: an empty name or MacroCustom leaves both the name and the options editable.
    // MacroInstall fixes the name but leaves the options editable. Any other name fixes both.
    const bool nameReadOnly = !name.isEmpty() && name != MacroCustom;
    const bool optionReadOnly = nameReadOnly && name != MacroInstall;
    // The dialog edits the row inside edit(). It is posted on OK, and cancelled on Cancel or when
    // the dialog throws, so the table does not stay in edit state.
    folders.edit();
    bool confirmed = false;
    try {
        confirmed = NodeSupport::editors(*this).editFolder(dialogParent(), data, caption,
                                                           nameReadOnly, optionReadOnly);
    } catch (...) {
        folders.cancel();
        throw;
    }
    if (!confirmed) {
        folders.cancel();
        return;
    }
    PostOrCancel(folders);
    // A top-level folder (ParentId 0) goes through headingCaption, so a special folder keeps its
    // project name.
    const bool topLevel = folders.asInteger(ParentId) == 0;
    const QString display = folders.asString(DisplayName);
    TSetupObject::SetCaption(topLevel ? headingCaption(data, name, display) : display);
}

QString TsoFolder::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoFolder::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    QMenu* add = AddSubmenu(menu, QStringLiteral("miAdd"),
                            GetText(QStringLiteral("Add"), QStringLiteral("添加")));
    // Builds an entry from a Latin-1 object name and key and a UTF-8 default text; image -1 is
    // passed on as no image.
    const auto entry = [this](QMenu* m, const char* name, const char* key, const char* def,
                              std::function<void()> handler, int image = -1) {
        AddMenuEntry(m, QString::fromLatin1(name),
                     GetText(QString::fromLatin1(key), QString::fromUtf8(def)), handler, image);
    };
    entry(
        add, "miAddFolder", "Folder", "文件夹", [this] { NewSubfolder(); }, CommonImages::Folder);
    entry(add, "miAddFile", "File", "文件", [this] { AddFiles(); });
    entry(add, "miSmartImport", "SmartImport", "智能导入", [this] { SmartImport(); });
    entry(add, "miAddShortcut", "Shortcut", "快捷方式", [this] { NewShortcut(); });
    entry(menu, "miProperty", "Property", "属性(&P)", [this] { OpenProperties(nullptr); });
    // Shown when the project builds an uninstaller, or when that setting cannot be read.
    if (projectUninstalls(SetupData()))
        entry(menu, "miAddUninstallShortcut", "AddUninstallShortcut", "增加卸载快捷方式",
              [this] { AddUninstallShortcut(); });
}

void TsoFolder::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    if (!listView || !Node() || NodeIsListItem())
        return;
    TProjectTree* tree = Tree();
    if (tree) {
        // The list switches to the tree's temporary image set, reset first so images from the
        // previous fill are dropped.
        tree->ResetTempImages();
        tree->SetListUsesTempImages(true);
    }
    TSetupData& data = SetupData();

    struct Row {
        int id;
        QString text;
    };
    // The rows are copied into a local list before any TsoFile is created, so the objects' own
    // table lookups run only after the walk over Files has ended.
    QList<Row> fileRows;
    for (const TRowRef& row : data.Files()->rowsWhere(FolderId, Id()))
        fileRows.append({row.asInteger(TableField::Id), row.asString(FileName)});
    for (const Row& r : fileRows) {
        auto* file = new TsoFile(data);
        file->SetId(r.id);
        auto* item = new TSoItem(listView);
        item->setText(0, file->GetCaption());
        file->Attach(item);
        // Without a project tree, files get neither a type image nor a type name.
        if (tree) {
            QString typeName;
            const int image = tree->FileTypeImage(r.text, &typeName);
            item->setImages(image, image);
            item->setText(1, typeName);
        }
    }

    struct Shortcut {
        int id;
        int iconIndex;
        int targetId;
        int iconFileId;
        QString url;
    };
    // Shortcut rows are gathered the same way before any TsoShortCut is created.
    QList<Shortcut> shortcutRows;
    for (const TRowRef& row : data.ShortCuts()->rowsWhere(FolderId, Id()))
        shortcutRows.append({row.asInteger(TableField::Id), row.asInteger(IconIndex),
                             row.asInteger(TargetId), row.asInteger(IconFileId),
                             row.asString(Url)});
    const QString kind = GetText(QStringLiteral("Shortcut"), QStringLiteral("快捷方式"));
    for (const Shortcut& r : shortcutRows) {
        auto* shortcut = new TsoShortCut(data);
        shortcut->SetId(r.id);
        auto* item = new TSoItem(listView);
        item->setText(0, shortcut->GetCaption());
        shortcut->Attach(item);
        if (tree) {
            // The image depends on the icon index, the target, the icon file and the URL; the kind
            // text in column 1 is set even without a tree.
            const int image = tree->ShortcutImage(r.iconIndex, r.targetId, r.iconFileId, r.url);
            item->setImages(image, image);
        }
        item->setText(1, kind);
    }
}

bool TsoFolder::CanPaste() {
    TFolderRules rules(SetupData());
    // A missing folder accepts nothing.
    if (!rules.folderExists(Id()))
        return false;
    // True as soon as the rules accept one clipboard entry into this folder.
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(SetupData().ClipboardEntries()))
        if (rules.acceptsEntry(Id(), e.objectType, e.id))
            return true;
    return false;
}

void TsoFolder::Paste(QObject* sender) {
    TSetupObject::Paste(sender);
    TSetupData& data = SetupData();
    const QList<TClipboardEntry> entries = TClipboardEntry::parseAll(data.ClipboardEntries());
    // Entries are applied in clipboard order, each through its class's move function (cut) or copy
    // function; other object types are skipped.
    for (const TClipboardEntry& e : entries) {
        const TSoClass* cls = nullptr;
        switch (e.objectType) {
        case SoType::Folder:
            cls = &TsoFolder::StaticClass();
            break;
        case SoType::File:
            cls = &TsoFile::StaticClass();
            break;
        case SoType::ShortCut:
            cls = &TsoShortCut::StaticClass();
            break;
        default:
            continue;
        }
        if (e.operation == TClipboardEntry::Cut)
            cls->moveItem(data, e.id, this);
        else if (e.operation == TClipboardEntry::Copy)
            cls->copyItem(data, e.id, this);
    }
    RefreshListIfSelected();
}

// Matches the child's column-0 text, which is the display name. The first match decides, and when
// it is not a folder the result is null without looking further.
TsoFolder* TsoFolder::FindSubfolder(const QString& name) const {
    if (!Node())
        return nullptr;
    for (int i = 0; i < Node()->childCount(); ++i)
        if (Node()->child(i)->text(0) == name) {
            TSetupObject* obj = objectOf(Node()->child(i));
            return obj && obj->Is<TsoFolder>() ? static_cast<TsoFolder*>(obj) : nullptr;
        }
    return nullptr;
}

TsoFolder* TsoFolder::AddSubfolder(const QString& name, int uninstallOption) {
    // An existing child with that name is returned rather than a duplicate being added.
    if (TsoFolder* existing = FindSubfolder(name))
        return existing;
    TFolderTreeSync sync(SetupData());
    // During this call the listener creates the new node, which is then found among the children
    // by id. Without a node of its own, the row is still added but null is returned.
    const int id = TFolderRules(SetupData(), &sync).addSubfolder(Id(), name, uninstallOption);
    if (!Node())
        return nullptr;
    TsoFolder* added = nullptr;
    for (int i = 0; i < Node()->childCount() && !added; ++i) {
        TSetupObject* obj = objectOf(Node()->child(i));
        if (obj && obj->Id() == id && obj->Is<TsoFolder>())
            added = static_cast<TsoFolder*>(obj);
    }
    Node()->setExpanded(true);
    RefreshListIfSelected();
    return added;
}

TsoFolder* TsoFolder::NewSubfolder() {
    // Uses the rules' suggested new name for a subfolder of this folder.
    return AddSubfolder(TFolderRules(SetupData()).newFolderName(Id()), 0);
}

int TsoFolder::AddFiles() {
    const QStringList paths = chooseFiles(dialogParent());
    // Cancel or an empty choice adds nothing and returns 0.
    if (paths.isEmpty())
        return 0;
    return AddFiles(paths);
}

int TsoFolder::AddFiles(const QStringList& paths) {
    // No listener is passed; the rules get PeExports::registerOnInstall as a callback. The files
    // appear only in the list.
    const int added =
        TFolderRules(SetupData(), nullptr, &PeExports::registerOnInstall).addFiles(Id(), paths);
    TProjectTree* tree = Tree();
    // Selects this folder's main tree node when it is not selected yet, so the list that is
    // refreshed is this folder's.
    if (tree && NodeIsMainTreeNode() && !NodeIsSelected())
        tree->SelectNode(Node());
    RefreshListIfSelected();
    return added;
}

int TsoFolder::SmartImport() {
    TSmartImportOptions options;
    // Returns 0 on Cancel, before anything is imported.
    if (!NodeSupport::editors(*this).smartImport(dialogParent(), SetupData(), options))
        return 0;
    TFolderTreeSync sync(SetupData());
    TFolderRules rules(SetupData(), &sync, &PeExports::registerOnInstall);
    // The import works through rules that carry the listener, so any folders it creates get tree
    // nodes.
    TDirectoryImport import(rules);
    import.smartImport(
        Id(),
        {options.directory, options.includeSubFolders, options.includeList, options.extensions},
        options.intoNewFolder);
    // The node is expanded only when the import left it with children.
    if (Node() && NodeIsMainTreeNode() && Node()->childCount() > 0)
        Node()->setExpanded(true);
    RefreshListIfSelected();
    return import.filesAdded();
}

int TsoFolder::ImportPaths(const QStringList& paths) {
    TFolderTreeSync sync(SetupData());
    TFolderRules rules(SetupData(), &sync, &PeExports::registerOnInstall);
    TDirectoryImport import(rules);
    // Unlike SmartImport, no dialog is shown; the given paths are imported directly.
    const int added = import.importPaths(Id(), paths);
    if (Node() && NodeIsMainTreeNode() && Node()->childCount() > 0)
        Node()->setExpanded(true);
    RefreshListIfSelected();
    return added;
}

int TsoFolder::NewShortcut() {
    TSetupData& data = SetupData();
    TFolderRules rules(data);
    const int packageId = rules.folderPackage(Id());
    // A folder with no package (folderPackage gives 0) gets no dialog and returns 0.
    if (packageId == 0)
        return 0;
    TShortcutProperties values;
    values.packageId = packageId;
    // The dialog starts with no target, icon file or icon index (-1 each) and allows folders as
    // targets.
    values.allowFolders = true;
    values.targetId = -1;
    values.iconFileId = -1;
    values.iconIndex = -1;
    if (!NodeSupport::editors(*this).editShortCut(dialogParent(), data, values))
        return 0;
    // Reached only after OK; the new shortcut's id is returned and shows up through the list
    // refresh.
    const int id = rules.addShortcut(Id(), values.name, values.targetId, values.iconFileId,
                                     values.iconIndex, values.params, values.url);
    RefreshListIfSelected();
    return id;
}

int TsoFolder::AddUninstallShortcut() {
    // The rules add the shortcut to this folder; the list of a selected node is refreshed whatever
    // id comes back.
    const int id = TFolderRules(SetupData()).addUninstallShortcut(Id());
    RefreshListIfSelected();
    return id;
}
