#pragma once

#include "platform/complus.h"
#include "project/mtsrules.h"
#include "setupobject.h"

class TsoMTSApp;

// The COM+ heading of a package (Id = the package id). Its tree children are the package's
// applications (TsoMTSApp, table order); its list is the base list.
class TsoMTS : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoMTS, TSoGroup, SoType::None)
    explicit TsoMTS(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 8; }
    QString GetCaption() override;
    // Options 4, heading image, one child node per application.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's applications with their components, clears the MTS flag and
    // removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
    // Base, then miAddMTSAPP and miImportMTSAPP.
    void BuildMenu(QMenu* menu) override;

    // Appends an application of the package, adds its node as the last child (the heading is
    // expanded) and returns it; null without a table.
    TsoMTSApp* AddApplication(const TMtsAppValues& values);
    // The application dialog with the defaults of a new application; on OK AddApplication.
    TsoMTSApp* AddMTSAPP();
    // Copies from this machine's COM+ catalog the application the user chooses: the catalog
    // lists the names, then every catalog application of that name is added (install folder
    // "<SYSTEM>") with its components. Where there is no catalog this throws its message.
    void ImportMTSAPP();
    // The copy itself: every entry of `catalog` named `chosen`. Returns the applications added.
    QList<TsoMTSApp*> ImportApplications(const QList<TComPlusApplication>& catalog,
                                         const QString& chosen);
};

// A COM+ application (row of MTSApplications): a tree node below the COM+ heading whose list
// shows its components.
class TsoMTSApp : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoMTSApp, TSetupObject, SoType::MTSApp)
    explicit TsoMTSApp(TSetupData& data, const QString& text = {});
    QString GetCaption() override; // Name
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    // Options 13 (cut, delete, rename), image.
    void Attach(QTreeWidgetItem* node) override;
    // The components (rows and list items), the row, the Optionals row of the same id, then
    // the application's list item and tree node.
    static void DeleteItem(TSetupData& data, int id);
    // The application dialog over the row; OK stores the values and shows the new name.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miAddMTSComponent and miProperty.
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row, then the components.
    void FillList(QTreeWidget* listView) override;

    // Appends a component; the list is refilled when this application is the selected node.
    int AddComponent(const TMtsComponentValues& values);
    // The component dialog, empty; on OK AddComponent. Returns the id, 0 on Cancel.
    int AddMTSComponent();
};

// A component of an application (row of MTSComponents), shown only in the application's list.
class TsoMTSComponent : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoMTSComponent, TSetupObject, SoType::None)
    explicit TsoMTSComponent(TSetupData& data, const QString& text = {});
    QString GetCaption() override; // ProgID
    // Options 4 (delete), image, caption and type column.
    void Attach(QTreeWidgetItem* node) override;
    // The row and its list item.
    static void DeleteItem(TSetupData& data, int id);
    // The component dialog over the row; OK stores the values.
    void OpenProperties(QObject* sender = nullptr) override;
    // Base, then miProperty.
    void BuildMenu(QMenu* menu) override;
};
