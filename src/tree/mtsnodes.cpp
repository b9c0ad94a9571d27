/*
 * Implements the COM+ part of the tree. The heading's child nodes are a package's applications; an
 * application's list shows its components, which have no tree node. Data goes through TMtsRules.
 * Deletions pass a TMtsViewSync so each row the rules remove also leaves the tree and list.
 * Dialogs come from NodeSupport::editors, and the dialog and catalog-import paths both end in
 * AddApplication or AddComponent: row first, then node, then a list refresh when selected.
 */
#include "mtsnodes.h"

#include "gui/bytelimitvalidator.h"
#include "gui/commonimages.h"
#include "nodeeditors.h"
#include "nodesupport.h"
#include "project/packagerules.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

// Keeps the main tree and list in step with the applications and components the rules delete.
class TMtsViewSync : public TRulesListener {
public:
    explicit TMtsViewSync(TSetupData& data) : m_data(data) {}
    // Any type other than MTSApp is taken to be a component. Applications lose a list item and a
    // tree node; components only a list item.
    void rowRemoved(int objectType, int id) override {
        if (objectType == SoType::MTSApp) {
            TSetupObject::RemoveListItem<TsoMTSApp>(m_data, id);
            TSetupObject::RemoveTreeNode<TsoMTSApp>(m_data, id);
        } else {
            TSetupObject::RemoveListItem<TsoMTSComponent>(m_data, id);
        }
    }

private:
    TSetupData& m_data;
};

// The id is set before GetCaption, because the caption is read from the row with that id.
TsoMTSApp* attachApplication(TSetupData& data, QTreeWidgetItem* parent, int id) {
    auto* app = new TsoMTSApp(data);
    app->SetId(id);
    auto* child = new TSoItem(parent);
    child->setText(0, app->GetCaption());
    app->Attach(child);
    return app;
}

} // namespace

// --- TsoMTS ------------------------------------------------------------------------------------

TsoMTS::TsoMTS(TSetupData& data, const QString& text) : TSoGroup(data, text) {}

QString TsoMTS::GetCaption() {
    return GetText(QStringLiteral("MTSGroup"), QStringLiteral("COM+组件"));
}

void TsoMTS::Attach(QTreeWidgetItem* node) {
    TSoGroup::Attach(node);
    SetOptions(SoOption::Delete);
    auto* item = dynamic_cast<TSoItem*>(node);
    // A node that is not a TSoItem gets no images and no application children.
    if (!item)
        return;
    item->setImages(CommonImages::MTSHeading, CommonImages::MTSHeading);
    TSetupData& data = SetupData();
    // One child node per application id, in the order the rules return them.
    for (int id : TMtsRules(data).applications(Id()))
        attachApplication(data, node, id);
}

void TsoMTS::DeleteItem(TSetupData& data, int packageId) {
    TMtsViewSync sync(data);
    // The listener clears each removed application's tree node and list item before the flag is
    // cleared and the heading removed.
    TMtsRules(data, &sync).deleteApplications(packageId);
    TPackageRules(data).clearHeadingFlag(packageId, TableField::Mts);
    RemoveTreeNode<TsoMTS>(data, packageId);
    RemoveListItem<TsoMTS>(data, packageId);
}

void TsoMTS::BuildMenu(QMenu* menu) {
    TSoGroup::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddMTSAPP"),
        GetText(QStringLiteral("AddMTSAPP"), QStringLiteral("增加COM+应用程序")),
        [this] { AddMTSAPP(); }, CommonImages::MTSApp);
    AddMenuEntry(menu, QStringLiteral("miImportMTSAPP"),
                 GetText(QStringLiteral("ImportMTSAPP"), QStringLiteral("导入COM+应用程序")),
                 [this] { ImportMTSAPP(); });
}

TsoMTSApp* TsoMTS::AddApplication(const TMtsAppValues& values) {
    TSetupData& data = SetupData();
    const int id = TMtsRules(data).addApplication(Id(), values);
    // Id 0 means no row was added, so there is no node and no refresh.
    if (!id)
        return nullptr;
    // A node is made only when the heading is attached, so a null return can still mean the row
    // was added.
    TsoMTSApp* app = Node() ? attachApplication(data, Node(), id) : nullptr;
    RefreshListIfSelected();
    if (Node())
        Node()->setExpanded(true);
    return app;
}

TsoMTSApp* TsoMTS::AddMTSAPP() {
    TMtsAppValues values;
    // Default name for the dialog, which edits `values` in place. Cancel returns null and adds
    // nothing.
    values.name = GetText(QStringLiteral("NewMTSApp"), QStringLiteral("新应用程序"));
    if (!NodeSupport::editors(*this).editMtsApplication(NodeSupport::dialogParent(*this),
                                                        SetupData(), values))
        return nullptr;
    return AddApplication(values);
}

void TsoMTS::ImportMTSAPP() {
    TSetupData& data = SetupData();
    // Lets the catalog take its texts from the document's texts.
    const TTextLookup lookup = [&data](const QString& key, const QString& def) {
        return data.GetText(key, def);
    };
    // Where there is no catalog this throws its message before anything is shown.
    const QList<TComPlusApplication> catalog = TComPlusCatalog::open(lookup)->applications();
    QStringList names;
    for (const TComPlusApplication& a : catalog)
        names << a.name;
    QString chosen;
    if (!NodeSupport::editors(*this).chooseMtsApplication(NodeSupport::dialogParent(*this), data,
                                                          names, chosen))
        return;
    ImportApplications(catalog, chosen);
}

QList<TsoMTSApp*> TsoMTS::ImportApplications(const QList<TComPlusApplication>& catalog,
                                             const QString& chosen) {
    QList<TsoMTSApp*> added;
    // Exact, case-sensitive name match. Several catalog entries with the chosen name give several
    // applications.
    for (const TComPlusApplication& a : catalog) {
        if (a.name != chosen)
            continue;
        TMtsAppValues values;
        values.name = a.name;
        values.description = a.description;
        // The install folder is fixed whatever the catalog holds.
        values.installFolder = QStringLiteral("<SYSTEM>");
        values.shutdownAfter = a.shutdownAfter;
        values.authentication = a.authentication;
        values.activation = a.activation;
        values.securityEnabled = a.securityEnabled;
        values.runForever = a.runForever;
        TsoMTSApp* app = AddApplication(values);
        // With no application object, its components are skipped and it is left out of the result.
        if (!app)
            continue;
        for (const TComPlusComponent& c : a.components)
            app->AddComponent({c.progId, c.transaction, c.description, c.securityEnabled});
        added << app;
    }
    return added;
}

// --- TsoMTSApp ---------------------------------------------------------------------------------

TsoMTSApp::TsoMTSApp(TSetupData& data, const QString& text) : TSetupObject(data, text) {}

QString TsoMTSApp::GetCaption() {
    const auto row = TMtsRules(SetupData()).application(Id());
    // A missing row gives an empty caption.
    return row ? row->name : QString();
}

void TsoMTSApp::SetCaption(const QString& caption) {
    TSetupObject::SetCaption(caption);
    // The base SetCaption runs first, then the row is renamed.
    TMtsRules(SetupData()).renameApplication(Id(), caption);
}

int TsoMTSApp::CaptionLimit() {
    // The limit is the byte limit of the Name field of MTSApplications.
    return TByteLimitValidator::fieldLimit(SetupData().MTSApplications(), TableField::Name);
}

void TsoMTSApp::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Cut | SoOption::Delete | SoOption::Rename);
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::MTSApp, CommonImages::MTSApp);
}

void TsoMTSApp::DeleteItem(TSetupData& data, int id) {
    TMtsViewSync sync(data);
    // The listener removes the application's tree node and list item, so nothing further is needed
    // here.
    TMtsRules(data, &sync).deleteApplication(id);
}

void TsoMTSApp::OpenProperties(QObject*) {
    TMtsRules rules(SetupData());
    // A missing row or Cancel changes nothing. The base SetCaption is called only when the values
    // were stored, which skips this class's override and its second rename of the row.
    auto values = rules.application(Id());
    if (!values)
        return;
    if (!NodeSupport::editors(*this).editMtsApplication(NodeSupport::dialogParent(*this),
                                                        SetupData(), *values))
        return;
    if (rules.setApplication(Id(), *values))
        TSetupObject::SetCaption(values->name);
}

QString TsoMTSApp::GetClipboardEntry() {
    return StandardClipboardEntry();
}

void TsoMTSApp::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(
        menu, QStringLiteral("miAddMTSComponent"),
        GetText(QStringLiteral("AddMTSComponent"), QStringLiteral("增加组件")),
        [this] { AddMTSComponent(); }, CommonImages::MTSComponent);
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}

void TsoMTSApp::FillList(QTreeWidget* listView) {
    TSetupObject::FillList(listView);
    if (!listView)
        return;
    TSetupData& data = SetupData();
    // One new list item per component id.
    for (int id : TMtsRules(data).components(Id())) {
        auto* component = new TsoMTSComponent(data);
        component->SetId(id);
        component->Attach(new TSoItem(listView));
    }
}

int TsoMTSApp::AddComponent(const TMtsComponentValues& values) {
    const int id = TMtsRules(SetupData()).addComponent(Id(), values);
    // Refresh only on success; 0 is returned on failure.
    if (id)
        RefreshListIfSelected();
    return id;
}

int TsoMTSApp::AddMTSComponent() {
    TMtsComponentValues values;
    // The dialog starts from default-constructed values.
    if (!NodeSupport::editors(*this).editMtsComponent(NodeSupport::dialogParent(*this), SetupData(),
                                                      values))
        return 0;
    return AddComponent(values);
}

// --- TsoMTSComponent ---------------------------------------------------------------------------

TsoMTSComponent::TsoMTSComponent(TSetupData& data, const QString& text)
    : TSetupObject(data, text) {}

QString TsoMTSComponent::GetCaption() {
    const auto row = TMtsRules(SetupData()).component(Id());
    return row ? row->progId : QString();
}

void TsoMTSComponent::Attach(QTreeWidgetItem* node) {
    TSetupObject::Attach(node);
    SetOptions(SoOption::Delete);
    // A null node still gets the options, but no text or image.
    if (!node)
        return;
    node->setText(0, GetCaption());
    node->setText(1, GetText(QStringLiteral("MTSComponent"), QStringLiteral("COM+组件")));
    if (auto* item = dynamic_cast<TSoItem*>(node))
        item->setImages(CommonImages::MTSComponent, CommonImages::MTSComponent);
}

void TsoMTSComponent::DeleteItem(TSetupData& data, int id) {
    TMtsViewSync sync(data);
    TMtsRules(data, &sync).deleteComponent(id);
    RemoveListItem<TsoMTSComponent>(data, id);
}

void TsoMTSComponent::OpenProperties(QObject*) {
    TMtsRules rules(SetupData());
    auto values = rules.component(Id());
    if (!values)
        return;
    if (!NodeSupport::editors(*this).editMtsComponent(NodeSupport::dialogParent(*this), SetupData(),
                                                      *values))
        return;
    // The node text follows the new ProgID only when the values were stored and the node exists.
    if (rules.setComponent(Id(), *values) && Node())
        Node()->setText(0, values->progId);
}

void TsoMTSComponent::BuildMenu(QMenu* menu) {
    TSetupObject::BuildMenu(menu);
    if (!menu)
        return;
    AddMenuEntry(menu, QStringLiteral("miProperty"),
                 GetText(QStringLiteral("Property"), QStringLiteral("属性(&P)")),
                 [this] { OpenProperties(nullptr); });
}
