/*
 * Builds a package's runtimes heading and its runtime entries. TsoRunTimes is a group whose Id is
 * the package id. It fills the main list with one TsoRunTime per runtime row that TRuntimeRules
 * returns, and its submenu adds one runtime per kind. A TsoRunTime takes its caption from its
 * kind, so the list filler sets the kind before Attach. For BDE and MDAC rows it opens an editor
 * over the row's parameters and writes them back through TRuntimeRules when the editor is
 * accepted. Deletions run through TRuntimeRules with a TRuntimeListSync listener, so each removed
 * row also loses its list item.
 */
#include "runtimenodes.h"

#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/namedlists.h"
#include "project/packagerules.h"
#include "project/runtimeparams.h"
#include "project/runtimerules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Keeps the main list in step with the runtimes the rules delete.
class TRuntimeListSync : public TRulesListener {
public:
    explicit TRuntimeListSync(TSetupData& data) : m_data(data) {}
    // The first argument is ignored; the id of the removed row alone picks the TsoRunTime list
    // item to delete.
    void rowRemoved(int, int id) override { TSetupObject::RemoveListItem<TsoRunTime>(m_data, id); }

private:
    // A reference: the listener lives only inside the DeleteItem call that creates it on the
    // stack.
    TSetupData& m_data;
};

// One runtime kind's dictionary key and built-in default text; the key also names the menu entry
// as "mi" plus the key.
struct KindEntry {
    const char* key;
    const char* def;
};
// Indexed by kind number: BuildMenu labels entry i with kKinds[i] and passes i to AddRuntime, so
// the order must follow the RuntimeKind values.
constexpr KindEntry kKinds[RuntimeKind::Count] = {
    {"MSSQLClient", "MSSQL客户端"}, {"BDE", "BDE"}, {"MDAC", "微软数据访问组件(ADO)"}};

} // namespace

// --- TsoRunTimes -------------------------------------------------------------------------------

TsoRunTimes::TsoRunTimes(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoRunTimes::GetCaption() {
    return GetText(QStringLiteral("RuntimesGroup"), QStringLiteral("运行库"));
}

void TsoRunTimes::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    // Delete only, so the heading cannot be cut, copied, renamed or pasted on.
    SetOptions(SoOption::Delete);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::RunTimesHeading, CommonImages::RunTimesHeading);
}

void TsoRunTimes::DeleteItem(TSetupData& data, int packageId) {
    TRuntimeListSync sync(data);
    // Runtimes go first so that the listener drops each runtime's list item while the heading
    // still exists; then the flag, the heading's tree node (its item frees the heading object) and
    // any list item for the heading.
    TRuntimeRules(data, &sync).deleteRuntimes(packageId);
    TPackageRules(data).clearHeadingFlag(packageId, TableField::RunTimes);
    RemoveTreeNode<TsoRunTimes>(data, packageId);
    RemoveListItem<TsoRunTimes>(data, packageId);
}

void TsoRunTimes::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    // The submenu is owned by the node's menu and lives only while that menu is shown.
    QMenu* add = AddSubmenu(menu, QStringLiteral("miAddRuntime"),
                            GetText(QStringLiteral("AddRuntime"), QStringLiteral("增加运行库")),
                            CommonImages::RunTime);
    // One rules object serves every kind's presence test in the loop.
    const TRuntimeRules rules(SetupData());
    for (int kind = 0; kind < RuntimeKind::Count; ++kind) {
        const KindEntry& e = kKinds[kind];
        AddMenuEntry(
            add, QStringLiteral("mi") + QString::fromLatin1(e.key),
            GetText(QString::fromLatin1(e.key), QString::fromUtf8(e.def)),
            [this, kind] { AddRuntime(kind); }, CommonImages::RunTime)
            ->setEnabled(!rules.hasKind(Id(), kind));
    }
}

void TsoRunTimes::FillList(QTreeWidget* listView) {
    // The base clears the list and adds the up-one-level row; the runtimes are appended after it.
    TSoGroup::FillList(listView);
    if (!listView)
        return;
    TSetupData& data = SetupData();
    const TRuntimeRules rules(data);
    for (int id : rules.runtimes(Id())) {
        const auto row = rules.runtime(id);
        // Ids whose row cannot be read are skipped rather than shown empty.
        if (!row)
            continue;
        // A fresh object per fill; the TSoItem it is attached to owns it and frees it when the
        // list is cleared.
        auto* runtime = new TsoRunTime(data);
        runtime->SetId(id);
        // Must precede Attach, which writes GetCaption, derived from the kind, into column 0.
        runtime->SetRuntimeKind(row->kind);
        runtime->Attach(new TSoItem(listView));
    }
}

int TsoRunTimes::AddRuntime(int kind) {
    const int id = TRuntimeRules(SetupData()).addRuntime(Id(), kind);
    // An id of 0 means the rules refused, and the list is left as is; otherwise only a selected
    // heading refills its list.
    if (id)
        RefreshListIfSelected();
    return id;
}

// --- TsoRunTime --------------------------------------------------------------------------------

TsoRunTime::TsoRunTime(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoRunTime::GetCaption() {
    // The caption comes from the named lists by kind, not from the row, so m_runtimeKind must be
    // set first.
    return SetupData().NamedLists().runtimeName(m_runtimeKind);
}

void TsoRunTime::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    // Cut | Delete, the value 5.
    SetOptions(SoOption::Cut | SoOption::Delete);
    if (!node)
        return;
    node->setText(0, GetCaption());
    node->setText(1, GetText(QStringLiteral("Runtime"), QStringLiteral("运行库")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::RunTime, CommonImages::RunTime);
}

void TsoRunTime::DeleteItem(TSetupData& data, int id) {
    TRuntimeListSync sync(data);
    // The listener removes the list item if the rules report the row as removed.
    TRuntimeRules(data, &sync).deleteRuntime(id);
    RemoveListItem<TsoRunTime>(data, id); // also when the row had gone already
}

void TsoRunTime::OpenProperties(QObject*) {
    TSetupData& data = SetupData();
    TRuntimeRules rules(data);
    // The row is read afresh; if it no longer exists, nothing opens.
    const auto row = rules.runtime(Id());
    if (!row)
        return;
    NodeEditors& editors = NodeSupport::editors(*this);
    QWidget* parent = NodeSupport::dialogParent(*this);
    // Local copies: the editors change these, and the row is written only when an editor returns
    // true.
    QString params = row->params;
    QString subParams = row->subParams;
    switch (row->kind) {
    case RuntimeKind::BDE:
        if (editors.editBdeRuntime(parent, data, params, subParams))
            rules.setParams(Id(), params, subParams);
        break;
    case RuntimeKind::MDAC:
        if (editors.editMdacRuntime(parent, data, params))
            rules.setParams(Id(), params, row->subParams);
        break;
    default:
        break;
    }
}

QString TsoRunTime::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoRunTime::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    // Only the two kinds that OpenProperties handles get a property entry.
    if (!menu || (m_runtimeKind != RuntimeKind::BDE && m_runtimeKind != RuntimeKind::MDAC))
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
