#pragma once

#include "setupobject.h"

// The second root of the tree: the objects the project marks as optional (rows of Optionals).
// Pasting or dropping objects here marks them; the list shows one TsoOptional per row.
class TsoOptionals : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoOptionals, TSoGroup, SoType::None)

    explicit TsoOptionals(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    void SetCaption(const QString& caption) override;
    void Attach(QTreeWidgetItem* node) override;
    void BuildMenu(QMenu* menu) override;
    void FillList(QTreeWidget* listView) override;
    // Any entry that is not a registry value.
    bool CanPaste() override;
    // Adds an Optionals row per entry (not for registry values, not twice); the objects stay.
    void Paste(QObject* sender = nullptr) override;
};

// One optional item: a list-only node for a row of Optionals. Id is the marked object's id.
class TsoOptional : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoOptional, TSetupObject, SoType::None)

    explicit TsoOptional(TSetupData& data, const QString& text = {});

    int ObjectType() const { return m_objectType; }
    void SetObjectType(int objectType) { m_objectType = objectType; }

    QString GetCaption() override;
    void SetCaption(const QString& caption) override;
    // Given a list item: caption, kind text and image of the marked object; Options 4.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the Optionals row and the list item; the marked object stays.
    static void DeleteItem(TSetupData& data, int id);
    void OpenProperties(QObject* sender = nullptr) override;
    void BuildMenu(QMenu* menu) override;

private:
    int m_objectType = 0;
};
