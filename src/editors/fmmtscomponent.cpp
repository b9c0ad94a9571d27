/*
 * Edits a COM+ component record: a ProgID picked through TfmProgIDSelect, one of five transaction
 * modes, a description and an access-check flag. Edit loads the record with SetValues, runs the
 * dialog and copies Values back only on OK; checkInput refuses an empty ProgID. The transaction
 * radio buttons sit in m_transactions in the same order as the strings from Transactions, so a
 * button's index maps straight to its stored value.
 */
#include "fmmtscomponent.h"

#include "base/errors.h"
#include "dialogrunner.h"
#include "fmprogidselect.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmMTSComponent::TfmMTSComponent(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmMTSComponent"));
    setWindowTitle(QStringLiteral("COM+组件"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* progIdLabel = new QLabel(QStringLiteral("ProgID"), body());
    progIdLabel->setObjectName(QStringLiteral("LabelProgID"));
    m_progId = new QLineEdit(body());
    m_progId->setObjectName(QStringLiteral("edProgID"));
    // Read-only, so the ProgID changes only through the "..." chooser or through SetValues.
    m_progId->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("..."), body());
    choose->setObjectName(QStringLiteral("btnProgID"));
    // Not auto-default, so pressing Enter in the dialog does not open the chooser.
    choose->setAutoDefault(false);
    choose->setFixedWidth(32);

    auto* transactionBox = new QGroupBox(QStringLiteral("事务支持"), body());
    transactionBox->setObjectName(QStringLiteral("GroupBoxTransaction"));
    auto* transactionLayout = new QVBoxLayout(transactionBox);
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"rbtnIgnored", "禁用"},
                   {"rbtnNotSupport", "不支持"},
                   {"rbtnSupport", "支持"},
                   {"rbtnNeed", "需要"},
                   {"rbtnNeedNew", "需要新建"}};
    // Buttons are appended in array order, and that order must match Transactions, because
    // SetValues and Values convert between them by index.
    for (const auto& b : buttons) {
        auto* radio = new QRadioButton(QString::fromUtf8(b.caption), transactionBox);
        radio->setObjectName(QString::fromLatin1(b.name));
        transactionLayout->addWidget(radio);
        m_transactions << radio;
    }
    // The first mode, "Ignored", stays chosen when SetValues meets a transaction it does not know.
    m_transactions.first()->setChecked(true);

    auto* descriptionLabel = new QLabel(QStringLiteral("说明"), body());
    descriptionLabel->setObjectName(QStringLiteral("LabelDescription"));
    m_description = new QPlainTextEdit(body());
    m_description->setObjectName(QStringLiteral("memoDescription"));
    m_description->setFixedHeight(60);

    auto* securityBox = new QGroupBox(QStringLiteral("授权"), body());
    securityBox->setObjectName(QStringLiteral("GroupBoxSecurity"));
    auto* securityLayout = new QVBoxLayout(securityBox);
    m_security = new QCheckBox(QStringLiteral("强制组件级访问检查"), securityBox);
    m_security->setObjectName(QStringLiteral("chbxSecurityEnabled"));
    securityLayout->addWidget(m_security);

    grid->addWidget(progIdLabel, 0, 0);
    grid->addWidget(m_progId, 0, 1);
    grid->addWidget(choose, 0, 2);
    grid->addWidget(transactionBox, 1, 0, 1, 3);
    grid->addWidget(descriptionLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(m_description, 2, 1, 1, 2);
    grid->addWidget(securityBox, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(choose, &QPushButton::clicked, this, &TfmMTSComponent::ChooseProgID);
    finishCreate();
}

QStringList TfmMTSComponent::Transactions() {
    return {QStringLiteral("Ignored"), QStringLiteral("Not Supported"), QStringLiteral("Supported"),
            QStringLiteral("Required"), QStringLiteral("Requires New")};
}

void TfmMTSComponent::ChooseProgID() {
    // The machine's ProgIDs are read from the registry again on each click, and the current ProgID
    // is preselected when the list holds it.
    TfmProgIDSelect chooser(SetupData(), TfmProgIDSelect::MachineProgIDs(SetupData()), this);
    chooser.SetProgID(m_progId->text().trimmed());
    if (Editors::RunDialog(chooser))
        m_progId->setText(chooser.ProgID());
}

void TfmMTSComponent::SetValues(const TMtsComponentValues& v) {
    m_progId->setText(v.progId);
    // indexOf compares exactly, so "Required" picks the fourth button, while "required" matches
    // nothing and keeps the earlier choice.
    const int index = Transactions().indexOf(v.transaction);
    if (index >= 0)
        m_transactions[index]->setChecked(true);
    m_description->setPlainText(
        QString(v.description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_security->setChecked(v.securityEnabled == QLatin1String("Y"));
}

TMtsComponentValues TfmMTSComponent::Values() const {
    TMtsComponentValues v;
    v.progId = m_progId->text().trimmed();
    // The buttons are auto-exclusive within their group box, so at most one is checked; with none
    // checked, transaction stays empty.
    for (int i = 0; i < m_transactions.size(); ++i)
        if (m_transactions[i]->isChecked())
            v.transaction = Transactions()[i];
    // Descriptions are stored with CRLF and edited with LF, the reverse of the conversion in
    // SetValues.
    v.description = m_description->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    v.securityEnabled = m_security->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    return v;
}

void TfmMTSComponent::checkInput() {
    if (m_progId->text().trimmed().isEmpty())
        throw EVexorError(QStringLiteral("ProgID不能为空"));
}

bool TfmMTSComponent::Edit(QWidget* parent, TSetupData& data, TMtsComponentValues& values) {
    TfmMTSComponent dialog(data, parent);
    dialog.SetValues(values);
    if (!Editors::RunDialog(dialog))
        return false;
    values = dialog.Values();
    return true;
}
