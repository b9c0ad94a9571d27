#include "commandnodes.h"

#include "clipboardentry.h"
#include "folderrules.h"
#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "packagecontents.h"
#include "project/memtable.h"
#include "project/namedlists.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

const QString fId = QStringLiteral("id");
const QString fSequence = QStringLiteral("sequence");
const QString fPackageId = QStringLiteral("package_id");
const QString fTargetId = QStringLiteral("target_id");
const QString fType = QStringLiteral("type");
const QString fExecuteType = QStringLiteral("ExecuteType");
const QString fParams = QStringLiteral("Params");
const QString fHidden = QStringLiteral("hidden");
const QString fUrl = QStringLiteral("URL");

constexpr int kStages = 4;

// Restricts Commands to one package and stage.
void filterStage(TMemTable& commands, int packageId, int stage) {
    commands.setFilter(
        QStringLiteral("package_id=%1 and ExecuteType=%2").arg(packageId).arg(stage));
    commands.setFiltered(true);
}

// The values of a command row that a copy or move carries over.
struct CommandValues {
    int packageId = 0;
    int targetId = -1;
    int type = 0;
    QString url;
    bool hidden = false;
    QString params;
};

// Reads the located command row when it belongs to the target stage's package.
bool valuesForStage(TSetupData& data, int id, TSetupObject* target, CommandValues& v) {
    if (!target || !target->Is<TsoSubCommands>() || !LocateId(data.Commands(), id))
        return false;
    TMemTable& c = *data.Commands();
    v.packageId = c.asInteger(fPackageId);
    v.targetId = c.asInteger(fTargetId);
    v.type = c.asInteger(fType);
    v.url = c.asString(fUrl);
    v.hidden = c.asBoolean(fHidden);
    v.params = c.asString(fParams);
    return v.packageId == target->Id();
}

// Execute for a file whose extension is exactly ".exe" (letter case counts), open otherwise.
int actionForFile(const QString& fileName) {
    const QString name = TFolderRules::fileNamePart(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot) == QLatin1String(".exe") ? 1 : 0;
}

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
    if (!item || NodeIsListItem())
        return;
    item->setImages(CommonImages::CommandsHeading, CommonImages::CommandsHeading);
    for (int stage = 0; stage < kStages; ++stage) {
        auto* sub = new TsoSubCommands(SetupData());
        sub->SetId(Id());
        sub->SetExecuteType(stage);
        auto* child = new TSoItem(item);
        child->setText(0, sub->GetCaption());
        sub->Attach(child);
    }
    item->setExpanded(true);
    if (TProjectTree* tree = Tree())
        tree->ReorderCommands = &reorderCommands;
}

void TsoCommands::DeleteItem(TSetupData& data, int packageId) {
    for (int id : TPackageContents::IdsWhere(data.Commands(), fPackageId, packageId))
        TsoCommand::DeleteItem(data, id);
    TPackageContents::ClearHeadingFlag(data, packageId, QStringLiteral("Commands"));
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
    if (!listView || !Node() || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    TMemTable* commands = data.Commands();
    if (!commands)
        return;
    QList<int> ids;
    filterStage(*commands, Id(), m_executeType);
    for (commands->first(); !commands->eof(); commands->next())
        ids.append(commands->asInteger(fId));
    commands->setFiltered(false);
    for (int id : ids) {
        auto* command = new TsoCommand(data);
        command->SetId(id);
        command->Attach(new TSoItem(listView));
    }
}

bool TsoSubCommands::CanPaste() {
    TSetupData& data = SetupData();
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(data.ClipboardEntries())) {
        if (e.objectType == SoType::Command && LocateId(data.Commands(), e.id) &&
            data.Commands()->asInteger(fPackageId) == Id())
            return true;
        if (e.objectType == SoType::File && LocateId(data.Files(), e.id) &&
            data.Files()->asInteger(QStringLiteral("lk_package_id")) == Id())
            return true;
    }
    return false;
}

void TsoSubCommands::Paste(QObject* sender) {
    TSetupObject::Paste(sender);
    TSetupData& data = SetupData();
    for (const TClipboardEntry& e : TClipboardEntry::parseAll(data.ClipboardEntries())) {
        if (e.operation == TClipboardEntry::Cut && e.objectType == SoType::File) {
            if (LocateId(data.Files(), e.id))
                AppendCommand(e.id,
                              actionForFile(data.Files()->asString(QStringLiteral("file_name"))),
                              -1, QString(), false, QString());
        } else if (e.operation == TClipboardEntry::Cut && e.objectType == SoType::Command) {
            TsoCommand::MoveItem(data, e.id, this);
        } else if (e.operation == TClipboardEntry::Copy) {
            TsoCommand::CopyItem(data, e.id, this);
        }
    }
    RefreshListIfSelected();
}

int TsoSubCommands::NewCommand() {
    TCommandProperties values;
    values.packageId = Id();
    values.allowFolders = false;
    values.targetId = -1;
    values.action = 0;
    if (!NodeSupport::editors(*this).editCommand(NodeSupport::dialogParent(*this), SetupData(),
                                                 values))
        return 0;
    return AppendCommand(values.targetId, values.action, -1, values.url, values.hidden,
                         values.params);
}

int TsoSubCommands::AppendCommand(int targetId, int type, int id, const QString& url, bool hidden,
                                  const QString& params) {
    TMemTable* commands = SetupData().Commands();
    if (!commands)
        return 0;
    filterStage(*commands, Id(), m_executeType);
    const int count = commands->recordCount();
    commands->setFiltered(false);

    commands->append();
    if (id != -1)
        commands->setValue(fId, id);
    commands->setValue(fSequence, count + 1);
    commands->setValue(fPackageId, Id());
    commands->setValue(fTargetId, targetId);
    commands->setValue(fType, type);
    commands->setValue(fParams, params);
    commands->setValue(fHidden, hidden);
    commands->setValue(fExecuteType, m_executeType);
    commands->setValue(fUrl, url);
    const int newId = commands->asInteger(fId);
    PostOrCancel(commands);
    RefreshListIfSelected();
    return newId;
}

// --- TsoCommand --------------------------------------------------------------------------------

TsoCommand::TsoCommand(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoCommand::GetCaption() {
    TMemTable* commands = SetupData().Commands();
    if (!LocateId(commands, Id()))
        return {};
    if (commands->asInteger(fTargetId) <= 0)
        return commands->asString(fUrl);
    return TFolderRules::fileNamePart(commands->asString(QStringLiteral("lk_file_name")));
}

void TsoCommand::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Copy | SoOption::Delete);
    if (!node)
        return;
    node->setText(0, GetCaption());
    TMemTable* commands = SetupData().Commands();
    const int type = LocateId(commands, Id()) ? commands->asInteger(fType) : 0;
    if (auto* item = dynamic_cast<TSoItem*>(node)) {
        const int image = CommonImages::commandImage(type);
        item->setImages(image, image);
    }
    node->setText(1, SetupData().NamedLists().fileActionType(type));
}

void TsoCommand::DeleteItem(TSetupData& data, int id) {
    if (LocateId(data.Commands(), id))
        data.Commands()->deleteRow();
    RemoveListItem<TsoCommand>(data, id);
    TPackageContents::DeleteOptional(data, id);
}

void TsoCommand::CopyItem(TSetupData& data, int id, TSetupObject* target) {
    CommandValues v;
    if (!valuesForStage(data, id, target, v))
        return;
    static_cast<TsoSubCommands*>(target)->AppendCommand(v.targetId, v.type, -1, v.url, v.hidden,
                                                        v.params);
}

void TsoCommand::MoveItem(TSetupData& data, int id, TSetupObject* target) {
    CommandValues v;
    if (!valuesForStage(data, id, target, v))
        return;
    data.Commands()->deleteRow();
    static_cast<TsoSubCommands*>(target)->AppendCommand(v.targetId, v.type, id, v.url, v.hidden,
                                                        v.params);
}

void TsoCommand::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TMemTable* commands = data.Commands();
    const int id = Id();
    if (LocateId(commands, id)) {
        TCommandProperties values;
        values.packageId = commands->asInteger(fPackageId);
        values.allowFolders = false;
        values.targetId = commands->asInteger(fTargetId);
        values.url = commands->asString(fUrl);
        values.action = commands->asInteger(fType);
        values.params = commands->asString(fParams);
        values.hidden = commands->asBoolean(fHidden);
        if (NodeSupport::editors(*this).editCommand(NodeSupport::dialogParent(*this), data,
                                                    values) &&
            LocateId(commands, id)) {
            commands->edit();
            commands->setValue(fTargetId, values.targetId);
            commands->setValue(fType, values.action);
            commands->setValue(fParams, values.params);
            commands->setValue(fHidden, values.hidden);
            commands->setValue(fUrl, values.url);
            PostOrCancel(commands);
        }
    }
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
    TMemTable* commands = data.Commands();
    if (!target || !LocateId(commands, Id()))
        return;
    const int id = Id();
    const int packageId = commands->asInteger(fPackageId);
    const int from = commands->asInteger(fSequence);
    const int stage = commands->asInteger(fExecuteType);

    filterStage(*commands, packageId, stage);
    if (!commands->locate(fId, target->Id())) {
        commands->setFiltered(false);
        return;
    }
    const int to = commands->asInteger(fSequence);
    if (to == from) {
        commands->setFiltered(false);
        return;
    }
    // The commands between the two places shift by one towards the place this one leaves.
    struct Shift {
        int id;
        int sequence;
    };
    QList<Shift> shifts;
    for (commands->first(); !commands->eof(); commands->next()) {
        const int s = commands->asInteger(fSequence);
        if (to < from && s >= to && s < from)
            shifts.append({commands->asInteger(fId), s + 1});
        else if (to > from && s > from && s <= to)
            shifts.append({commands->asInteger(fId), s - 1});
    }
    commands->setFiltered(false);
    for (const Shift& s : shifts) {
        if (s.id == id || !LocateId(commands, s.id))
            continue;
        commands->edit();
        commands->setValue(fSequence, s.sequence);
        PostOrCancel(commands);
    }
    if (LocateId(commands, id)) {
        commands->edit();
        commands->setValue(fSequence, to);
        PostOrCancel(commands);
    }
    NodeSupport::refillSelected(data); // frees this object
}
