/*
 * Tree and list nodes for a package's commands: a heading that creates its stage nodes, the stages
 * that list, paste and append commands, and the command rows. Nodes hold only an id (stages also a
 * stage number) and read and write the Commands table through a TCommandRules made for each call.
 * A TFolderTreeSync listener is passed where deletions must also update the tree. Several
 * operations end by refilling the selected node's list, which frees the list's node objects, so
 * nothing touches the object afterwards.
 */
#include "commandnodes.h"

#include "clipboardentry.h"
#include "foldertreesync.h"
#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/commandrules.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/namedlists.h"
#include "project/pathtext.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// The heading creates one stage node for each value 0 .. kStages - 1.
constexpr int kStages = 4;

// The stage a copy or move goes to; null when the target is not a stage.
TsoSubCommands* stageOf(TSetupObject* target) {
    // Is<> checks the type before the static_cast, so a null or non-stage target gives null and
    // callers do nothing.
    return target && target->Is<TsoSubCommands>() ? static_cast<TsoSubCommands*>(target) : nullptr;
}

// Installed as TProjectTree::ReorderCommands; only a command dropped on a command reorders, and
// any other pair is ignored.
void reorderCommands(TSetupObject* dragged, TSetupObject* target) {
    if (dragged && target && dragged->Is<TsoCommand>() && target->Is<TsoCommand>())
        static_cast<TsoCommand*>(dragged)->MoveBefore(static_cast<TsoCommand*>(target));
}

} // namespace

// --- TsoCommands -------------------------------------------------------------------------------

TsoCommands::TsoCommands(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoCommands::GetCaption() {
    return GetText(QStringLiteral("Commands"), QStringLiteral("操作"));
}

void TsoCommands::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(SoOption::Delete);
    auto* item = dynamic_cast<TSoItem*>(node);
    // A heading shown as a list item gets no stage children and no image.
    if (!item || NodeIsListItem())
        return;
    item->setImages(CommonImages::CommandsHeading, CommonImages::CommandsHeading);
    for (int stage = 0; stage < kStages; ++stage) {
        // Each stage carries the package id (the heading's Id) plus its stage number; the two
        // together select its rows.
        auto* sub = new TsoSubCommands(SetupData());
        sub->SetId(Id());
        sub->SetExecuteType(stage);
        auto* child = new TSoItem(item);
        child->setText(0, sub->GetCaption());
        sub->Attach(child);
    }
    item->setExpanded(true);
    // The hook is a plain pointer to a file-local function, so attaching another heading sets it
    // to the same function again.
    if (TProjectTree* tree = Tree())
        tree->ReorderCommands = &reorderCommands;
}

void TsoCommands::DeleteItem(TSetupData& data, int packageId) {
    // The listener lets the rules' command deletions update the tree as they go; the heading's own
    // tree node and list item are removed after.
    TFolderTreeSync sync(data);
    TCommandRules(data, &sync).deleteCommandsHeading(packageId);
    RemoveTreeNode<TsoCommands>(data, packageId);
    RemoveListItem<TsoCommands>(data, packageId);
}

// --- TsoSubCommands ----------------------------------------------------------------------------

TsoSubCommands::TsoSubCommands(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoSubCommands::GetCaption() {
    return SetupData().NamedLists().executeType(m_executeType);
}

void TsoSubCommands::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::Folder, CommonImages::FolderSelected);
    SetOptions(SoOption::Paste);
}

void TsoSubCommands::DeleteItem(TSetupData&, int) {}

void TsoSubCommands::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddCommand"),
        GetText(QStringLiteral("AddCommand"), QStringLiteral("增加操作")), [this] { NewCommand(); },
        CommonImages::CommandOpen);
}

void TsoSubCommands::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    // Only a stage shown as a tree node fills the list, and only when the project has a Commands
    // table.
    if (!listView || !Node() || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    if (!data.Commands())
        return;
    // Each id returned for this package and stage gets a fresh TsoCommand attached to a new list
    // row.
    for (int id : TCommandRules(data).stageCommands(Id(), m_executeType)) {
        auto* command = new TsoCommand(data);
        command->SetId(id);
        command->Attach(new TSoItem(listView));
    }
}

bool TsoSubCommands::CanPaste() {
    TSetupData& data = SetupData();
    TCommandRules rules(data);
    // True as soon as one entry is accepted; an empty clipboard gives false.
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(data.ClipboardEntries()))
        if (rules.acceptsEntry(Id(), e.objectType, e.id))
            return true;
    return false;
}

void TsoSubCommands::Paste(QObject* sender) {
    TSetupObject::Paste(sender);
    TSetupData& data = SetupData();
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(data.ClipboardEntries())) {
        // Each entry is dispatched on its own: a cut file becomes a new command of this stage, a
        // cut command is moved here, and any copied entry goes to CopyItem; cut entries of other
        // types are skipped.
        if (e.operation == TClipboardEntry::Cut && e.objectType == SoType::File) {
            if (TCommandRules(data).addFileCommand(e.id, Id(), m_executeType))
                RefreshListIfSelected();
        } else if (e.operation == TClipboardEntry::Cut && e.objectType == SoType::Command) {
            TsoCommand::MoveItem(data, e.id, this);
        } else if (e.operation == TClipboardEntry::Copy) {
            TsoCommand::CopyItem(data, e.id, this);
        }
    }
    // One more refresh at the end covers the moves and copies, whose own refresh happens only when
    // the rules report success.
    RefreshListIfSelected();
}

int TsoSubCommands::NewCommand() {
    // Starting values for an empty dialog: this package, folders not offered, no target (-1) and
    // action 0.
    TCommandProperties values;
    values.packageId = Id();
    values.allowFolders = false;
    values.targetId = -1;
    values.action = 0;
    if (!NodeSupport::editors(*this).editCommand(NodeSupport::dialogParent(*this), SetupData(),
                                                 values))
        return 0;
    // id -1 asks for a fresh id; the dialog's target, action, URL, hidden flag and parameters
    // become the row.
    return AppendCommand(values.targetId, values.action, -1, values.url, values.hidden,
                         values.params);
}

int TsoSubCommands::AppendCommand(int targetId, int type, int id, const QString& url, bool hidden,
                                  const QString& params) {
    // Without a Commands table no row is added and 0 is returned, the same value as Cancel in
    // NewCommand.
    if (!SetupData().Commands())
        return 0;
    TCommandValues values;
    values.targetId = targetId;
    values.type = type;
    values.url = url;
    values.hidden = hidden;
    values.params = params;
    // The list is refreshed whatever id the rules return.
    const int newId = TCommandRules(SetupData()).appendCommand(Id(), m_executeType, values, id);
    RefreshListIfSelected();
    return newId;
}

// --- TsoCommand --------------------------------------------------------------------------------

TsoCommand::TsoCommand(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoCommand::GetCaption() {
    const TMemTable* commands = SetupData().Commands();
    // A missing table or row gives an empty caption.
    const TRowRef row = commands ? commands->rowById(Id()) : TRowRef();
    if (!row)
        return {};
    // A target id of 0 or less means a URL target; a positive id names a file, whose looked-up
    // name is cut down to its file-name part.
    if (row.asInteger(TableField::TargetId) <= 0)
        return row.asString(TableField::Url);
    return PathText::fileNameOf(row.asString(TableField::LookupFileName));
}

void TsoCommand::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete);
    if (!node)
        return;
    node->setText(0, GetCaption());
    // A missing row falls back to action type 0 for both the image and the second column.
    const std::optional<TCommandRow> row = TCommandRules(SetupData()).command(Id());
    const int type = row ? row->values.type : 0;
    if (auto* item = dynamic_cast<TSoItem*>(node)) {
        const int image = CommonImages::commandImage(type);
        item->setImages(image, image);
    }
    node->setText(1, SetupData().NamedLists().fileActionType(type));
}

void TsoCommand::DeleteItem(TSetupData& data, int id) {
    TFolderTreeSync sync(data);
    TCommandRules(data, &sync).deleteCommand(id);
}

void TsoCommand::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    TsoSubCommands* stage = stageOf(target);
    // The stage's list refreshes only when the rules report the copy done; a target that is not a
    // stage does nothing.
    if (stage && TCommandRules(data).copyCommand(id, stage->Id(), stage->ExecuteType()))
        stage->RefreshListIfSelected();
}

void TsoCommand::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    TsoSubCommands* stage = stageOf(target);
    if (stage && TCommandRules(data).moveCommand(id, stage->Id(), stage->ExecuteType()))
        stage->RefreshListIfSelected();
}

void TsoCommand::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TCommandRules rules(data);
    const int id = Id();
    // A vanished row skips the dialog, but the list is still refilled below.
    if (const std::optional<TCommandRow> row = rules.command(id)) {
        // The dialog works on TCommandProperties, so the row's values are copied across (type
        // becomes action) and back into TCommandValues on OK; the package id is not written back.
        TCommandProperties values;
        values.packageId = row->packageId;
        values.allowFolders = false;
        values.targetId = row->values.targetId;
        values.url = row->values.url;
        values.action = row->values.type;
        values.params = row->values.params;
        values.hidden = row->values.hidden;
        if (NodeSupport::editors(*this).editCommand(NodeSupport::dialogParent(*this), data,
                                                    values)) {
            TCommandValues edited;
            edited.targetId = values.targetId;
            edited.type = values.action;
            edited.params = values.params;
            edited.hidden = values.hidden;
            edited.url = values.url;
            rules.updateCommand(id, edited);
        }
    }
    // Runs on OK, Cancel and a missing row alike, and must stay the last step.
    NodeSupport::refillSelected(data); // frees this object
}

QString TsoCommand::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoCommand::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}

void TsoCommand::MoveBefore(const TsoCommand* target) {
    TSetupData& data = SetupData();
    // Refills only when the rules moved something; a null target or a refused move leaves the list
    // and this object in place.
    if (target && TCommandRules(data).moveBefore(Id(), target->Id()))
        NodeSupport::refillSelected(data); // frees this object
}
