/*
 * Lists the alias names the TBdeConfig reports, each with its own check box, so the user picks
 * aliases by ticking them rather than by selection. SetChosen ticks entries by name and Chosen
 * collects the ticked ones. When the configuration has no aliases, a label explains why the list
 * is empty.
 */
#include "fmbdealiasimport.h"

#include "platform/bdeconfig.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TfmBDEAliasImport::TfmBDEAliasImport(TSetupData& data, const TBdeConfig& bde, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmBDEAliasImport"));
    setWindowTitle(QStringLiteral("导入BDE别名"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(body());
    m_list->setObjectName(QStringLiteral("ListBoxAlias"));
    m_list->setMinimumSize(260, 200);
    for (const QString& name : bde.aliasNames()) {
        auto* item = new QListWidgetItem(name, m_list);
        // Only these flags are set, so items cannot be edited; they can be ticked and selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(m_list);
    if (m_list->count() == 0) {
        // Nothing to choose from: say why rather than show a blank list.
        auto* none = new QLabel(QStringLiteral("此机器上没有可导入的BDE别名"), body());
        none->setObjectName(QStringLiteral("LabelNoAliases"));
        layout->addWidget(none);
    }
    finishCreate();
}

void TfmBDEAliasImport::SetChosen(const QStringList& names) {
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // Every entry is set explicitly, so the call replaces any earlier ticks. Names that are
        // not in the list are ignored.
        item->setCheckState(names.contains(item->text(), Qt::CaseInsensitive) ? Qt::Checked
                                                                              : Qt::Unchecked);
    }
}

QStringList TfmBDEAliasImport::Chosen() const {
    QStringList names;
    // Names are collected in list order, not in the order SetChosen received them.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            names << m_list->item(i)->text();
    return names;
}
