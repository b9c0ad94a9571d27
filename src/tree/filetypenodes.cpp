#include "filetypenodes.h"

#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "packagecontents.h"
#include "project/memtable.h"
#include "project/rowlocate.h"
#include "project/setupdata.h"
#include "projecttree.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

const QString fId = QStringLiteral("id");
const QString fPackageId = QStringLiteral("package_id");
const QString fFileExt = QStringLiteral("file_ext");
const QString fTypeName = QStringLiteral("type_name");
const QString fIconFileId = QStringLiteral("icon_file_id");
const QString fIconIndex = QStringLiteral("icon_index");
const QString fFileTypeId = QStringLiteral("file_type_id");
const QString fName = QStringLiteral("name");
const QString fCaption = QStringLiteral("caption");
const QString fFileId = QStringLiteral("file_id");
const QString fParam = QStringLiteral("param");
const QString fIsDefault = QStringLiteral("isDefault");
const QString fLookupPackageId = QStringLiteral("lk_package_id");

} // namespace

// --- TsoFileTypes ------------------------------------------------------------------------------

TsoFileTypes::TsoFileTypes(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoFileTypes::GetCaption() {
    return GetText(QStringLiteral("FileTypeGroup"), QStringLiteral("文件类型"));
}

void TsoFileTypes::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(SoOption::Delete);
    auto* item = dynamic_cast<TSoItem*>(node);
    if (!item || NodeIsListItem())
        return;
    item->setImages(CommonImages::FileTypesHeading, CommonImages::FileTypesHeading);
    TSetupData& data = SetupData();
    for (int id : TPackageContents::IdsWhere(data.FileTypes(), fPackageId, Id())) {
        auto* child = new TSoItem(item);
        auto* type = new TsoFileType(data);
        type->SetId(id);
        child->setText(0, type->GetCaption());
        type->Attach(child);
    }
}

void TsoFileTypes::DeleteItem(TSetupData& data, int packageId) {
    for (int id : TPackageContents::IdsWhere(data.FileTypes(), fPackageId, packageId))
        TsoFileType::DeleteItem(data, id);
}

void TsoFileTypes::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    // Without the file type dialog the entry could do nothing: it is disabled until one is
    // installed.
    AddMenuEntry(
        menu, QStringLiteral("miAddFileType"),
        GetText(QStringLiteral("AddFileType"), QStringLiteral("增加文件类型")),
        [this] { AddFileType(); }, CommonImages::FileType)
        ->setEnabled(NodeSupport::editors(*this).hasFileTypeEditor());
}

int TsoFileTypes::AddFileType() {
    TSetupData& data = SetupData();
    TFileTypeProperties values;
    values.packageId = Id();
    int newId = 0;
    TMemTable* types = data.FileTypes();
    if (types &&
        NodeSupport::editors(*this).editFileType(NodeSupport::dialogParent(*this), data, values)) {
        types->setFiltered(false);
        types->append();
        types->setValue(fPackageId, Id());
        types->setValue(fFileExt, values.fileExt);
        types->setValue(fTypeName, values.typeName);
        types->setValue(fIconFileId, values.iconFileId);
        types->setValue(fIconIndex, values.iconIndex);
        newId = types->asInteger(fId);
        PostOrCancel(types);
        if (Node() && !NodeIsListItem()) {
            auto* type = new TsoFileType(data);
            type->SetId(newId);
            auto* child = new TSoItem(Node());
            child->setText(0, type->GetCaption());
            type->Attach(child);
        }
    }
    RefreshListIfSelected();
    return newId;
}

// --- TsoFileType -------------------------------------------------------------------------------

TsoFileType::TsoFileType(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoFileType::GetCaption() {
    TMemTable* types = SetupData().FileTypes();
    return LocateId(types, Id()) ? types->asString(fFileExt) : QString();
}

void TsoFileType::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Delete);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::FileType, CommonImages::FileType);
}

void TsoFileType::DeleteItem(TSetupData& data, int id) {
    if (LocateId(data.FileTypes(), id)) {
        for (int verb : TPackageContents::IdsWhere(data.FileTypeCommands(), fFileTypeId, id))
            TsoFileTypeCommand::DeleteItem(data, verb);
        if (LocateId(data.FileTypes(), id))
            data.FileTypes()->deleteRow();
        TPackageContents::DeleteOptional(data, id);
    }
    // A node whose row has gone already still leaves the views.
    RemoveListItem<TsoFileType>(data, id);
    RemoveTreeNode<TsoFileType>(data, id);
}

void TsoFileType::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TMemTable* types = data.FileTypes();
    const int id = Id();
    if (!LocateId(types, id))
        return;
    TFileTypeProperties values;
    values.packageId = types->asInteger(fPackageId);
    values.fileExt = types->asString(fFileExt);
    values.typeName = types->asString(fTypeName);
    values.iconFileId = types->asInteger(fIconFileId);
    values.iconIndex = types->asInteger(fIconIndex);
    if (!NodeSupport::editors(*this).editFileType(NodeSupport::dialogParent(*this), data, values) ||
        !LocateId(types, id))
        return;
    types->edit();
    types->setValue(fFileExt, values.fileExt);
    types->setValue(fTypeName, values.typeName);
    types->setValue(fIconFileId, values.iconFileId);
    types->setValue(fIconIndex, values.iconIndex);
    PostOrCancel(types);
    if (Node() && !NodeIsListItem())
        Node()->setText(0, values.fileExt);
    // The heading's list shows this type by its extension.
    if (TProjectTree* tree = Tree()) {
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
        CommonImages::FileTypeVerb)
        ->setEnabled(NodeSupport::editors(*this).hasVerbEditor());
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); })
        ->setEnabled(NodeSupport::editors(*this).hasFileTypeEditor());
}

void TsoFileType::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    if (!listView || !Node() || NodeIsListItem())
        return;
    TSetupData& data = SetupData();
    for (int id : TPackageContents::IdsWhere(data.FileTypeCommands(), fFileTypeId, Id())) {
        auto* verb = new TsoFileTypeCommand(data);
        verb->SetId(id);
        verb->Attach(new TSoItem(listView));
    }
}

int TsoFileType::AddCommand() {
    TSetupData& data = SetupData();
    TMemTable* types = data.FileTypes();
    TMemTable* verbs = data.FileTypeCommands();
    if (!verbs || !LocateId(types, Id()))
        return 0;
    TVerbProperties values;
    values.packageId = types->asInteger(fPackageId);
    values.name = QStringLiteral("Open");
    values.caption = GetText(QStringLiteral("Open"), QStringLiteral("打开"));
    values.fileId = -1;
    values.param = QStringLiteral("%1");
    values.isDefault = false;
    if (!NodeSupport::editors(*this).editVerb(NodeSupport::dialogParent(*this), data, values))
        return 0;
    verbs->setFiltered(false);
    verbs->append();
    verbs->setValue(fFileTypeId, Id());
    verbs->setValue(fName, values.name);
    verbs->setValue(fCaption, values.caption);
    verbs->setValue(fFileId, values.fileId);
    verbs->setValue(fParam, values.param);
    verbs->setValue(fIsDefault, values.isDefault);
    const int newId = verbs->asInteger(fId);
    PostOrCancel(verbs);
    RefreshListIfSelected();
    return newId;
}

// --- TsoFileTypeCommand ------------------------------------------------------------------------

TsoFileTypeCommand::TsoFileTypeCommand(TSetupData& data, const QString& text)
    : TSetupObject(data, text) {}

QString TsoFileTypeCommand::GetCaption() {
    TMemTable* verbs = SetupData().FileTypeCommands();
    return LocateId(verbs, Id()) ? verbs->asString(fName) : QString();
}

void TsoFileTypeCommand::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Delete);
    if (!node)
        return;
    node->setText(0, GetCaption());
    node->setText(1, GetText(QStringLiteral("FileCommand"), QStringLiteral("文件操作")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::FileTypeVerb, CommonImages::FileTypeVerb);
}

void TsoFileTypeCommand::DeleteItem(TSetupData& data, int id) {
    if (LocateId(data.FileTypeCommands(), id))
        data.FileTypeCommands()->deleteRow();
    RemoveListItem<TsoFileTypeCommand>(data, id);
}

void TsoFileTypeCommand::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TMemTable* verbs = data.FileTypeCommands();
    const int id = Id();
    if (!LocateId(verbs, id))
        return;
    TVerbProperties values;
    values.packageId = verbs->asInteger(fLookupPackageId);
    values.name = verbs->asString(fName);
    values.caption = verbs->asString(fCaption);
    values.fileId = verbs->asInteger(fFileId);
    values.param = verbs->asString(fParam);
    values.isDefault = verbs->asBoolean(fIsDefault);
    if (!NodeSupport::editors(*this).editVerb(NodeSupport::dialogParent(*this), data, values) ||
        !LocateId(verbs, id))
        return;
    verbs->edit();
    verbs->setValue(fName, values.name);
    verbs->setValue(fCaption, values.caption);
    verbs->setValue(fFileId, values.fileId);
    verbs->setValue(fParam, values.param);
    verbs->setValue(fIsDefault, values.isDefault);
    PostOrCancel(verbs);
    TSetupObject::SetCaption(values.name);
}

void TsoFileTypeCommand::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); })
        ->setEnabled(NodeSupport::editors(*this).hasVerbEditor());
}
