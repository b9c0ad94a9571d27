/*
 * Edits one BDE alias: its name, its driver chosen from the drivers the TBdeConfig reports, a
 * multi-line parameter memo and an uninstall flag. The caller seeds the dialog with the Set
 * methods and reads it back with the getters. Name and driver come back trimmed, and the memo's
 * line breaks are converted in both directions so callers work with CRLF text. The "默认" button
 * runs FillDefaults, which asks the same TBdeConfig for the selected driver's default parameters.
 * The dialog keeps a reference to the TBdeConfig, so that object must outlive it.
 */
#include "fmbdealias.h"

#include "gui/bytelimitvalidator.h"
#include "platform/bdeconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfmBDEAlias::TfmBDEAlias(TSetupData& data, const TBdeConfig& bde, QWidget* parent)
    : TfmBasicDialog(data, parent), m_bde(bde) {
    setObjectName(QStringLiteral("fmBDEAlias"));
    setWindowTitle(QStringLiteral("别名属性"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("edName"));
    // The name box is limited to 30 through TByteLimitValidator.
    TByteLimitValidator::limit(m_name, 30);
    auto* driveLabel = new QLabel(QStringLiteral("驱动"), body());
    driveLabel->setObjectName(QStringLiteral("LabelDrive"));
    m_drives = new QComboBox(body());
    m_drives->setObjectName(QStringLiteral("ComboBoxDrives"));
    m_drives->addItems(m_bde.driverNames());
    // No driver is selected at first, so Driver() returns an empty string until SetDriver or the
    // user picks one.
    m_drives->setCurrentIndex(-1);
    auto* defaults = new QPushButton(QStringLiteral("默认"), body());
    defaults->setObjectName(QStringLiteral("btnDefault"));
    // Not auto-default, so pressing Enter in the name box is not taken by this button in place of
    // the dialog's own default button.
    defaults->setAutoDefault(false);
    m_uninstall = new QCheckBox(QStringLiteral("卸载的时候自动删除"), body());
    m_uninstall->setObjectName(QStringLiteral("CheckBoxUninstall"));
    auto* paramsLabel = new QLabel(QStringLiteral("参数"), body());
    paramsLabel->setObjectName(QStringLiteral("LabelParams"));
    m_params = new QPlainTextEdit(body());
    m_params->setObjectName(QStringLiteral("MemoParams"));
    m_params->setMinimumSize(300, 150);
    // No wrapping, so each parameter line of the memo stays on one visual line.
    m_params->setLineWrapMode(QPlainTextEdit::NoWrap);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(driveLabel, 1, 0);
    grid->addWidget(m_drives, 1, 1);
    grid->addWidget(defaults, 1, 2);
    grid->addWidget(m_uninstall, 2, 1, 1, 2);
    grid->addWidget(paramsLabel, 3, 0, Qt::AlignTop);
    grid->addWidget(m_params, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(defaults, &QPushButton::clicked, this, &TfmBDEAlias::FillDefaults);
    finishCreate();
}

void TfmBDEAlias::SetAliasName(const QString& name) {
    m_name->setText(name);
}

void TfmBDEAlias::SetDriver(const QString& driver) {
    // findText returns -1 when nothing matches, which clears the selection. MatchFixedString
    // ignores case, so " paradox" trims to "paradox" and selects an entry "PARADOX".
    m_drives->setCurrentIndex(m_drives->findText(driver.trimmed(), Qt::MatchFixedString));
}

void TfmBDEAlias::SetParamsText(const QString& params) {
    // CRLF becomes LF for the editor, and ParamsText turns LF back into CRLF: "A=1\r\nB=2" shows
    // as two lines and returns as "A=1\r\nB=2".
    m_params->setPlainText(QString(params).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfmBDEAlias::SetUninstall(bool uninstall) {
    m_uninstall->setChecked(uninstall);
}

QString TfmBDEAlias::AliasName() const {
    return m_name->text().trimmed();
}

QString TfmBDEAlias::Driver() const {
    return m_drives->currentText().trimmed();
}

QString TfmBDEAlias::ParamsText() const {
    return m_params->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

bool TfmBDEAlias::Uninstall() const {
    return m_uninstall->isChecked();
}

void TfmBDEAlias::FillDefaults() {
    // This uses the driver currently selected, which is empty if none is, and replaces the whole
    // memo rather than merging with it.
    SetParamsText(m_bde.driverDefaults(Driver()));
}
