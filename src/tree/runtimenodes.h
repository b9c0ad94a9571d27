#pragma once

#include "setupobject.h"

// The runtimes heading of a package (Id = the package id). It has no child tree nodes: its list
// shows one TsoRunTime per RunTimes row of the package, in table order.
class TsoRunTimes : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoRunTimes, TSoGroup, SoType::None)
    explicit TsoRunTimes(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 6; }
    QString GetCaption() override;
    // Options 4, heading image.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the package's runtimes, clears the RunTimes flag and removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
    // Base, then miAddRuntime with one entry per kind (disabled when the package has one).
    void BuildMenu(QMenu* menu) override;
    // Up-one-level row, then the package's runtimes.
    void FillList(QTreeWidget* listView) override;

    // Appends a runtime of `kind` with its default parameters; the list is refilled when this
    // heading is the selected node. Returns the new id, 0 when refused.
    int AddRuntime(int kind);
};

// A runtime (row of RunTimes), shown only in its heading's list.
class TsoRunTime : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoRunTime, TSetupObject, SoType::RunTime)
    explicit TsoRunTime(TSetupData& data, const QString& text = {});

    // Set by the list filler before Attach: the row's type.
    void SetRuntimeKind(int kind) { m_runtimeKind = kind; }
    int RuntimeKind() const { return m_runtimeKind; }

    // The display name of the kind.
    QString GetCaption() override;
    // Options 5 (cut, delete); caption, kind text and image.
    void Attach(QTreeWidgetItem* node) override;
    // The row and its list item, then the Optionals row of the same id.
    static void DeleteItem(TSetupData& data, int id);
    // BDE and MDAC: their dialog over the row's parameters; OK stores them. Others: nothing.
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    // Base, then miProperty for BDE and MDAC.
    void BuildMenu(QMenu* menu) override;

private:
    int m_runtimeKind = 0;
};
