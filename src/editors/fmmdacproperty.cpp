/*
 * Edits the MDAC runtime's parameter text. Two grouped radio buttons choose always installing or
 * installing only below a version. The version edit is enabled only while the version check is on,
 * and the source combo holds download at index 0 and local at index 1. SetParamsText parses the
 * text through RuntimeParams::mdac into the widgets, and ParamsText rebuilds it with mdacText.
 * EditRuntime chains the two around a modal run.
 */
#include "fmmdacproperty.h"

#include "base/errors.h"
#include "dialogrunner.h"
#include "project/runtimeparams.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

TfmMDACProperty::TfmMDACProperty(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmMDACProperty"));
    setWindowTitle(QStringLiteral("MDAC 属性"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    m_always = new QRadioButton(QStringLiteral("强制安装"), body());
    m_always->setObjectName(QStringLiteral("rbtnAlwaysInstall"));
    m_check = new QRadioButton(QStringLiteral("安装前检测版本是否小于"), body());
    m_check->setObjectName(QStringLiteral("rbtnCheckVersion"));
    // Checked before the toggled connection below exists, so no signal runs for it; the version
    // edit keeps its default enabled state.
    m_check->setChecked(true);
    // The group keeps the two buttons exclusive, so checking one unchecks the other.
    auto* group = new QButtonGroup(this);
    group->addButton(m_always);
    group->addButton(m_check);
    // The default 2.6 shows as "2.6".
    m_version = new QLineEdit(VersionText(2.6), body());
    m_version->setObjectName(QStringLiteral("edVersion"));
    // Accepts 0 to 9999.99 with at most two decimals; the C locale makes '.' the decimal point
    // whatever the system locale is.
    auto* validator = new QDoubleValidator(0, 9999.99, 2, m_version);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_version->setValidator(validator);
    m_version->setMaximumWidth(80);
    // Checking m_always turns m_check off, which disables the version edit.
    connect(m_check, &QRadioButton::toggled, m_version, &QLineEdit::setEnabled);

    auto* sourceLabel = new QLabel(QStringLiteral("安装来源"), body());
    sourceLabel->setObjectName(QStringLiteral("LabelSource"));
    m_source = new QComboBox(body());
    m_source->setObjectName(QStringLiteral("ComboSource"));
    m_source->addItems({QStringLiteral("从网上下载"), QStringLiteral("本地打包")});
    m_source->setCurrentIndex(0);

    grid->addWidget(m_always, 0, 0, 1, 2);
    grid->addWidget(m_check, 1, 0);
    grid->addWidget(m_version, 1, 1);
    grid->addWidget(sourceLabel, 2, 0);
    grid->addWidget(m_source, 2, 1);
    finishCreate();
}

QString TfmMDACProperty::VersionText(double version) {
    // Two fixed decimals, then trailing zeros and a bare point are chopped: 3.0 gives "3.00",
    // "3.0", "3." and then "3"; 2.5 gives "2.50" and then "2.5".
    QString text = QString::number(version, 'f', 2);
    // The test for '.' stops the loop at the integer part, so 10 ends as "10", not "1".
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

void TfmMDACProperty::SetParamsText(const QString& params) {
    const RuntimeParams::TMdac m = RuntimeParams::mdac(params);
    bool ok = false;
    // An empty or non-numeric MinVersion leaves ok false.
    const double version = m.minVersion.trimmed().toDouble(&ok);
    // The throw comes before any widget is touched, so a bad text leaves the dialog unchanged.
    if (!ok)
        // The platform's conversion message, as the project file reader gives it.
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(m.minVersion));
    (m.alwaysInstall ? m_always : m_check)->setChecked(true);
    m_version->setText(VersionText(version));
    m_source->setCurrentIndex(m.download ? 0 : 1);
}

QString TfmMDACProperty::ParamsText() const {
    RuntimeParams::TMdac m;
    m.alwaysInstall = m_always->isChecked();
    // The raw box text is stored: it is neither trimmed nor passed through VersionText.
    m.minVersion = m_version->text();
    m.download = m_source->currentIndex() == 0;
    return RuntimeParams::mdacText(m);
}

bool TfmMDACProperty::EditRuntime(QWidget* parent, TSetupData& data, QString& params) {
    // If SetParamsText throws, the exception leaves EditRuntime before the dialog is shown, and
    // params is left untouched.
    TfmMDACProperty dialog(data, parent);
    dialog.SetParamsText(params);
    if (!Editors::RunDialog(dialog))
        return false;
    // params is overwritten only after an accepted run.
    params = dialog.ParamsText();
    return true;
}
