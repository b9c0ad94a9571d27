#include "fmbdeproperty.h"

#include "dialogrunner.h"
#include "fmbdealias.h"
#include "fmbdealiasimport.h"
#include "project/runtimeparams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmBDEProperty::TfmBDEProperty(TSetupData& data, QWidget* parent, const QString& winePrefix)
    : TfmBasicDialog(data, parent), m_bde(winePrefix) {
    setObjectName(QStringLiteral("fmBDEProperty"));
    setWindowTitle(QStringLiteral("BDE属性"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* typeLabel = new QLabel(QStringLiteral("类型"), body());
    typeLabel->setObjectName(QStringLiteral("LabelType"));
    m_type = new QComboBox(body());
    m_type->setObjectName(QStringLiteral("comboType"));
    m_type->addItems({QStringLiteral("精简安装"), QStringLiteral("完全安装")});
    m_type->setCurrentIndex(0);
    auto* aliasLabel = new QLabel(QStringLiteral("别名"), body());
    aliasLabel->setObjectName(QStringLiteral("LabelAlias"));
    m_list = new QListWidget(body());
    m_list->setObjectName(QStringLiteral("ListBoxAlias"));
    m_list->setMinimumSize(240, 180);

    auto* buttons = new QVBoxLayout;
    struct Button {
        const char* name;
        const char* caption;
        void (TfmBDEProperty::*handler)();
    };
    static const Button kButtons[] = {{"btnImport", "导入", &TfmBDEProperty::Import},
                                      {"btnAdd", "增加", &TfmBDEProperty::Add},
                                      {"btnEdit", "编辑", &TfmBDEProperty::Edit},
                                      {"btnDelete", "删除", &TfmBDEProperty::Delete}};
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), body());
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });

    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(aliasLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_list, 1, 1);
    grid->addLayout(buttons, 1, 2);
    finishCreate();
}

void TfmBDEProperty::SetParamsText(const QString& params) {
    m_type->setCurrentIndex(
        RuntimeParams::value(params, QStringLiteral("TYPE")) == QLatin1String("Small") ? 0 : 1);
}

QString TfmBDEProperty::ParamsText() const {
    return RuntimeParams::bdeText(m_type->currentIndex() == 1);
}

void TfmBDEProperty::SetAliasText(const QString& text) {
    const TTextLookup lookup = [this](const QString& key, const QString& def) {
        return this->text(key, def);
    };
    try {
        m_aliases = BdeAliases::fromText(text, lookup);
    } catch (...) {
        m_aliases.clear();
        rebuildList();
        throw;
    }
    rebuildList();
}

QString TfmBDEProperty::AliasText() const {
    return BdeAliases::toText(m_aliases);
}

void TfmBDEProperty::rebuildList() {
    m_list->clear();
    for (const TBdeAlias& a : m_aliases)
        m_list->addItem(a.Name);
}

void TfmBDEProperty::refuseDuplicate() {
    showError(this, text(QStringLiteral("DuplicateAlias"), QStringLiteral("重复的别名")));
}

void TfmBDEProperty::Import() {
    TfmBDEAliasImport dialog(SetupData(), m_bde, this);
    if (!Editors::RunDialog(dialog))
        return;
    for (const QString& name : dialog.Chosen()) {
        if (BdeAliases::indexOf(m_aliases, name) >= 0)
            continue;
        m_aliases.append({name, m_bde.aliasDriver(name), m_bde.aliasParams(name), true});
    }
    rebuildList();
}

void TfmBDEProperty::Add() {
    TfmBDEAlias dialog(SetupData(), m_bde, this);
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

void TfmBDEProperty::Edit() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString selected = item->text();
    const int row = BdeAliases::indexOf(m_aliases, selected);
    if (row < 0)
        return;
    TfmBDEAlias dialog(SetupData(), m_bde, this);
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

void TfmBDEProperty::Delete() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = BdeAliases::indexOf(m_aliases, item->text());
    if (row < 0)
        return;
    m_aliases.removeAt(row);
    delete item;
}

bool TfmBDEProperty::EditRuntime(QWidget* parent, TSetupData& data, QString& params,
                                 QString& subParams, const QString& winePrefix) {
    TfmBDEProperty dialog(data, parent, winePrefix);
    dialog.SetParamsText(params);
    dialog.SetAliasText(subParams);
    if (!Editors::RunDialog(dialog))
        return false;
    params = dialog.ParamsText();
    subParams = dialog.AliasText();
    return true;
}
