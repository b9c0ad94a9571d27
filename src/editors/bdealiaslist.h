#pragma once

#include "project/bdealiases.h"

#include <QList>
#include <QWidget>

class QListWidget;
class TBdeConfig;
class TSetupData;

// The alias list of a BDE runtime with its four buttons "导入" (this machine's aliases), "增加"
// (an alias named "New Alias"), "编辑" and "删除", as the BDE property dialog and the project
// wizard show it. The list is "ListBoxAlias", the buttons "btnImport", "btnAdd", "btnEdit" and
// "btnDelete"; their texts are translated with the form they are on. A name that is already
// listed (in any letter case) is refused with DuplicateAlias after the alias dialog has closed.
class TBdeAliasList : public QWidget {
    Q_OBJECT

public:
    // `bde`: the machine whose aliases and drivers the dialogs offer; it must outlive the list.
    TBdeAliasList(TSetupData& data, const TBdeConfig& bde, QWidget* parent = nullptr);

    const QList<TBdeAlias>& Aliases() const { return m_aliases; }
    void SetAliases(const QList<TBdeAlias>& aliases);
    QListWidget* ListBox() const { return m_list; }

    // The four buttons. Import, Add and Edit open their dialog through the dialog runner.
    void Import();
    void Add();
    void Edit();
    void Delete();

private:
    void rebuildList();
    void refuseDuplicate();

    TSetupData& m_data;
    const TBdeConfig& m_bde;
    QList<TBdeAlias> m_aliases;
    QListWidget* m_list = nullptr;
};
