#include "bdealiaslist.h"

#include "basicdialog.h"
#include "dialogrunner.h"
#include "fmbdealias.h"
#include "fmbdealiasimport.h"
#include "platform/bdeconfig.h"
#include "project/setupdata.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TBdeAliasList::TBdeAliasList(TSetupData& data, const TBdeConfig& bde, QWidget* parent)
    : QWidget(parent), m_data(data), m_bde(bde) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBoxAlias"));
    m_list->setMinimumSize(240, 180);
    layout->addWidget(m_list, 1);

    auto* buttons = new QVBoxLayout;
    struct Button {
        const char* name;
        const char* caption;
        void (TBdeAliasList::*handler)();
    };
    static const Button kButtons[] = {{"btnImport", "导入", &TBdeAliasList::Import},
                                      {"btnAdd", "增加", &TBdeAliasList::Add},
                                      {"btnEdit", "编辑", &TBdeAliasList::Edit},
                                      {"btnDelete", "删除", &TBdeAliasList::Delete}};
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
}

void TBdeAliasList::SetAliases(const QList<TBdeAlias>& aliases) {
    m_aliases = aliases;
    rebuildList();
}

void TBdeAliasList::rebuildList() {
    m_list->clear();
    for (const TBdeAlias& a : m_aliases)
        m_list->addItem(a.Name);
}

void TBdeAliasList::refuseDuplicate() {
    TfmBasicDialog::showError(window(), m_data.GetText(QStringLiteral("DuplicateAlias"),
                                                       QString::fromUtf8("重复的别名")));
}

void TBdeAliasList::Import() {
    TfmBDEAliasImport dialog(m_data, m_bde, window());
    if (!Editors::RunDialog(dialog))
        return;
    for (const QString& name : dialog.Chosen()) {
        if (BdeAliases::indexOf(m_aliases, name) >= 0)
            continue;
        m_aliases.append({name, m_bde.aliasDriver(name), m_bde.aliasParams(name), true});
    }
    rebuildList();
}

void TBdeAliasList::Add() {
    TfmBDEAlias dialog(m_data, m_bde, window());
    dialog.SetAliasName(QStringLiteral("New Alias"));
    dialog.SetParamsText(QString());
    dialog.SetUninstall(true);
    if (!Editors::RunDialog(dialog))
        return;
    if (BdeAliases::indexOf(m_aliases, dialog.AliasName()) >= 0) {
        refuseDuplicate();
        return;
    }
    m_aliases.append(
        {dialog.AliasName(), dialog.Driver(), dialog.ParamsText(), dialog.Uninstall()});
    rebuildList();
}

void TBdeAliasList::Edit() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString selected = item->text();
    const int row = BdeAliases::indexOf(m_aliases, selected);
    if (row < 0)
        return;
    TfmBDEAlias dialog(m_data, m_bde, window());
    const TBdeAlias old = m_aliases.at(row);
    dialog.SetAliasName(old.Name);
    dialog.SetDriver(old.DriveName);
    dialog.SetParamsText(old.Params);
    dialog.SetUninstall(old.Uninstall);
    if (!Editors::RunDialog(dialog))
        return;
    const QString name = dialog.AliasName();
    if (name.compare(old.Name, Qt::CaseInsensitive) != 0) {
        const int other = BdeAliases::indexOf(m_aliases, name);
        if (other >= 0 && other != row) {
            refuseDuplicate();
            return;
        }
    }
    m_aliases[row] = {name, dialog.Driver(), dialog.ParamsText(), dialog.Uninstall()};
    if (name != selected)
        item->setText(name);
}

void TBdeAliasList::Delete() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = BdeAliases::indexOf(m_aliases, item->text());
    if (row < 0)
        return;
    m_aliases.removeAt(row);
    delete item;
}
