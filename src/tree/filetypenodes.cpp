/*
 * Tree nodes for a package's file types heading, its file types and their verbs. The nodes read
 * and write rows only through TFileTypeRules, and they open dialogs through NodeSupport::editors.
 * typeValues and verbValues convert the dialog property structs into the rules' value structs.
 * Deletions pass a TFileTypeTreeSync listener to the rules, which removes the list items and tree
 * nodes of the rows they delete, so the views follow the data. The heading builds one child node
 * per type when it is attached, and a selected type fills the list with its verbs.
 */
#include "filetypenodes.h"

#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/filetyperules.h"
#include "project/setupdata.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Keeps the main tree and list in step with the file types and verbs the rules delete.
class TFileTypeTreeSync : public TFileTypeChangeListener {
public:
    explicit TFileTypeTreeSync(TSetupData& data) : m_data(data) {}
    // Called by the rules for each deleted file type row; the first argument is not used. It also
    // sets the flag that TsoFileType::DeleteItem reads to skip its own removal.
    void rowRemoved(int, int id) override {
        TSetupObject::RemoveListItem<TsoFileType>(m_data, id);
        TSetupObject::RemoveTreeNode<TsoFileType>(m_data, id);
        m_removed = true;
    }
    // Only the list item is removed, because verbs are only ever created as list rows, in
    // TsoFileType::FillList.
    void verbRemoved(int verbId) override {
        TSetupObject::RemoveListItem<TsoFileTypeCommand>(m_data, verbId);
    }
    bool typeRemoved() const { return m_removed; }

private:
    TSetupData& m_data;
    // Becomes true once any file type row was reported during this listener's lifetime.
    bool m_removed = false;
};

// Copies the four stored fields; packageId and iconFilter only steer the dialog and are not passed
// on.
TFileTypeValues typeValues(const TFileTypeProperties& p) {
    TFileTypeValues v;
    v.fileExt = p.fileExt;
    v.typeName = p.typeName;
    v.iconFileId = p.iconFileId;
    v.iconIndex = p.iconIndex;
    return v;
}

// Copies every field except packageId, which only tells the program picker whose files to offer.
TVerbValues verbValues(const TVerbProperties& p) {
    TVerbValues v;
    v.name = p.name;
    v.caption = p.caption;
    v.fileId = p.fileId;
    v.param = p.param;
    v.isDefault = p.isDefault;
    return v;
}

} // namespace

// --- TsoFileTypes ------------------------------------------------------------------------------

TsoFileTypes::TsoFileTypes(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoFileTypes::GetCaption() {
    return GetText(QStringLiteral("FileTypeGroup"), QStringLiteral("文件类型"));
}

void TsoFileTypes::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    // The group's options are replaced by Delete alone.
    SetOptions(SoOption::Delete);
    auto* item = dynamic_cast<TSoItem*>(node);
    // Children are built only for a tree node; as a list item the heading gets images and children
    // from nowhere here.
    if (!item || NodeIsListItem())
        return;
    item->setImages(CommonImages::FileTypesHeading, CommonImages::FileTypesHeading);
    TSetupData& data = SetupData();
    // One child per type of the package (Id is the package id here), in the order fileTypes
    // returns. SetId comes before GetCaption because the caption is looked up by id.
    for (int id : TFileTypeRules(data).fileTypes(Id())) {
        auto* child = new TSoItem(item);
        auto* type = new TsoFileType(data);
        type->SetId(id);
        child->setText(0, type->GetCaption());
        type->Attach(child);
    }
}

void TsoFileTypes::DeleteItem(TSetupData& data, int packageId) {
    // Each type goes through TsoFileType::DeleteItem, so its verbs, list item and tree node are
    // removed too; the heading itself stays.
    for (int id : TFileTypeRules(data).fileTypes(packageId))
        TsoFileType::DeleteItem(data, id);
}

void TsoFileTypes::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddFileType"),
        GetText(QStringLiteral("AddFileType"), QStringLiteral("增加文件类型")),
        [this] { AddFileType(); }, CommonImages::FileType);
}

int TsoFileTypes::AddFileType() {
    TSetupData& data = SetupData();
    TFileTypeProperties values;
    // Starts from the struct defaults with this package, so the icon picker offers this package's
    // files.
    values.packageId = Id();
    int newId = 0;
    // Nothing is added when the project has no FileTypes table or the dialog is cancelled; newId
    // then stays 0.
    if (data.FileTypes() &&
        NodeSupport::editors(*this).editFileType(NodeSupport::dialogParent(*this), data, values)) {
        newId = TFileTypeRules(data).addFileType(Id(), typeValues(values));
        // A child node is created only on a main tree node, never under a list item.
        if (Node() && !NodeIsListItem()) {
            auto* type = new TsoFileType(data);
            type->SetId(newId);
            auto* child = new TSoItem(Node());
            child->setText(0, type->GetCaption());
            type->Attach(child);
        }
    }
    // Runs whether or not a type was added.
    RefreshListIfSelected();
    return newId;
}

// --- TsoFileType -------------------------------------------------------------------------------

TsoFileType::TsoFileType(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoFileType::GetCaption() {
    const std::optional<TFileTypeValues> type = TFileTypeRules(SetupData()).fileType(Id());
    // An empty caption when the row no longer exists.
    return type ? type->fileExt : QString();
}

void TsoFileType::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // Options replace the base ones: cut and delete only.
    SetOptions(SoOption::Cut | SoOption::Delete);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::FileType, CommonImages::FileType);
}

void TsoFileType::DeleteItem(TSetupData& data, int id) {
    // The listener removes the views of every type the rules report and records whether that
    // happened.
    TFileTypeTreeSync sync(data);
    TFileTypeRules(data, &sync).deleteFileType(id);
    // A node whose row has gone already still leaves the views.
    if (!sync.typeRemoved()) {
        RemoveListItem<TsoFileType>(data, id);
        RemoveTreeNode<TsoFileType>(data, id);
    }
}

void TsoFileType::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TFileTypeRules rules(data);
    const int id = Id();
    const std::optional<TFileTypeValues> row = rules.fileType(id);
    // Nothing opens when the row is gone.
    if (!row)
        return;
    TFileTypeProperties values;
    values.packageId = rules.fileTypePackage(id);
    values.fileExt = row->fileExt;
    values.typeName = row->typeName;
    values.iconFileId = row->iconFileId;
    values.iconIndex = row->iconIndex;
    // Nothing is stored or relabelled on Cancel, or when updateFileType fails.
    if (!NodeSupport::editors(*this).editFileType(NodeSupport::dialogParent(*this), data, values) ||
        !rules.updateFileType(id, typeValues(values)))
        return;
    if (Node() && !NodeIsListItem())
        Node()->setText(0, values.fileExt);
    // The heading's list shows this type by its extension.
    if (TProjectTree* tree = Tree()) {
        // When this type itself is selected, its list shows its verbs and not its extension, so it
        // is left as it is.
        TSetupObject* selected = tree->SelectedObject();
        if (selected && selected != this)
            tree->RefillList();
    }
}

QString TsoFileType::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoFileType::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddCommand"),
        GetText(QStringLiteral("AddCommand"), QStringLiteral("增加操作")), [this] { AddCommand(); },
        CommonImages::FileTypeVerb);
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}

void TsoFileType::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    // Verbs are listed only when this object is a main tree node. Each verb gets a new
    // TsoFileTypeCommand attached to a new list row.
    if (!listView || !Node() || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    for (int id : TFileTypeRules(data).verbs(Id())) {
        auto* verb = new TsoFileTypeCommand(data);
        verb->SetId(id);
        verb->Attach(new TSoItem(listView));
    }
}

int TsoFileType::AddCommand() {
    TSetupData& data = SetupData();
    TFileTypeRules rules(data);
    // Returns 0 without opening a dialog when the project has no FileTypeCommands table or this
    // type's row is gone.
    if (!data.FileTypeCommands() || !rules.fileType(Id()))
        return 0;
    // The rules supply the defaults, using the localised Open text as the verb name.
    const TVerbValues defaults =
        TFileTypeRules::newVerbValues(GetText(QStringLiteral("Open"), QStringLiteral("打开")));
    TVerbProperties values;
    // The package lets the program picker offer this package's files.
    values.packageId = rules.fileTypePackage(Id());
    values.name = defaults.name;
    values.caption = defaults.caption;
    values.fileId = defaults.fileId;
    values.param = defaults.param;
    values.isDefault = defaults.isDefault;
    if (!NodeSupport::editors(*this).editVerb(NodeSupport::dialogParent(*this), data, values))
        return 0;
    const int newId = rules.addVerb(Id(), verbValues(values));
    // Reached only after OK; a Cancel returns before the list is touched.
    RefreshListIfSelected();
    return newId;
}

// --- TsoFileTypeCommand ------------------------------------------------------------------------

TsoFileTypeCommand::TsoFileTypeCommand(TSetupData& data, const QString& text)
    : TSetupObject(data, text) {}

QString TsoFileTypeCommand::GetCaption() {
    const std::optional<TVerbValues> verb = TFileTypeRules(SetupData()).verb(Id());
    return verb ? verb->name : QString();
}

void TsoFileTypeCommand::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Delete);
    // The base Attach and the options are applied even for a null node; only the texts and images
    // are skipped.
    if (!node)
        return;
    node->setText(0, GetCaption());
    // Column 0 shows the verb name and column 1 the kind text.
    node->setText(1, GetText(QStringLiteral("FileCommand"), QStringLiteral("文件操作")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::FileTypeVerb, CommonImages::FileTypeVerb);
}

void TsoFileTypeCommand::DeleteItem(TSetupData& data, int id) {
    TFileTypeTreeSync sync(data);
    // When the rules report the verb, the listener removes its list item.
    TFileTypeRules(data, &sync).deleteVerb(id);
}

void TsoFileTypeCommand::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TFileTypeRules rules(data);
    const int id = Id();
    const std::optional<TVerbValues> row = rules.verb(id);
    if (!row)
        return;
    TVerbProperties values;
    // The same flow as TsoFileType::OpenProperties, but over a verb row and its package.
    values.packageId = rules.verbPackage(id);
    values.name = row->name;
    values.caption = row->caption;
    values.fileId = row->fileId;
    values.param = row->param;
    values.isDefault = row->isDefault;
    if (!NodeSupport::editors(*this).editVerb(NodeSupport::dialogParent(*this), data, values) ||
        !rules.updateVerb(id, verbValues(values)))
        return;
    // Runs only after OK and a successful update, so the item shows the stored name.
    TSetupObject::SetCaption(values.name);
}

void TsoFileTypeCommand::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
