/*
 * The BDE runtime dialog: a combo box picks the compact or the complete install, and a
 * TBdeAliasList manages the aliases. The dialog builds its own TBdeConfig from the wine prefix and
 * passes it to the alias list. The runtime's parameter text only carries the TYPE choice, and the
 * alias text is parsed into and serialised from BdeAliases. The four alias buttons simply forward
 * to the list. EditRuntime seeds the dialog from both texts, runs it and writes both back only on
 * OK.
 */
#include "fmbdeproperty.h"

#include "bdealiaslist.h"
#include "dialogrunner.h"
#include "project/runtimeparams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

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
    // The compact install is selected until SetParamsText says otherwise.
    m_type->setCurrentIndex(0);
    auto* aliasLabel = new QLabel(QStringLiteral("别名"), body());
    aliasLabel->setObjectName(QStringLiteral("LabelAlias"));
    m_aliases = new TBdeAliasList(data, m_bde, body());

    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(aliasLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_aliases, 1, 1);
    finishCreate();
}

void TfmBDEProperty::SetParamsText(const QString& params) {
    // The comparison is exact and case-sensitive: "TYPE=Small" selects index 0, while "TYPE=small"
    // or a missing TYPE key selects the complete install.
    m_type->setCurrentIndex(
        RuntimeParams::value(params, QStringLiteral("TYPE")) == QLatin1String("Small") ? 0 : 1);
}

QString TfmBDEProperty::ParamsText() const {
    return RuntimeParams::bdeText(m_type->currentIndex() == 1);
}

void TfmBDEProperty::SetAliasText(const QString& text) {
    // The dialog's own text() lookup is passed to the parser as a TTextLookup.
    const TTextLookup lookup = [this](const QString& key, const QString& def) {
        return this->text(key, def);
    };
    try {
        m_aliases->SetAliases(BdeAliases::fromText(text, lookup));
    } catch (...) {
        m_aliases->SetAliases({});
        throw;
    }
}

QString TfmBDEProperty::AliasText() const {
    return BdeAliases::toText(m_aliases->Aliases());
}

const QList<TBdeAlias>& TfmBDEProperty::Aliases() const {
    return m_aliases->Aliases();
}

void TfmBDEProperty::Import() {
    m_aliases->Import();
}

void TfmBDEProperty::Add() {
    m_aliases->Add();
}

void TfmBDEProperty::Edit() {
    m_aliases->Edit();
}

void TfmBDEProperty::Delete() {
    m_aliases->Delete();
}

bool TfmBDEProperty::EditRuntime(QWidget* parent, TSetupData& data, QString& params,
                                 QString& subParams, const QString& winePrefix) {
    TfmBDEProperty dialog(data, parent, winePrefix);
    dialog.SetParamsText(params);
    // If the alias text fails to parse, the exception leaves EditRuntime before the dialog is
    // shown, and neither string is changed.
    dialog.SetAliasText(subParams);
    if (!Editors::RunDialog(dialog))
        return false;
    params = dialog.ParamsText();
    subParams = dialog.AliasText();
    return true;
}
