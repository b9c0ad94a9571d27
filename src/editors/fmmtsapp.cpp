/*
 * Builds the COM+ application dialog and moves a TMtsAppValues record in and out of its widgets.
 * Edit creates the dialog, fills it with SetValues, runs it through Editors::RunDialog and, only
 * on OK, overwrites the caller's record with Values. checkInput refuses a blank name. The record
 * stores its flags as "Y"/"N", activation as "Local"/"Inproc" and the authentication level as 1 to
 * 6, while the widgets hold check states, radio choices and a zero-based combo index, so SetValues
 * and Values convert between the two.
 */
#include "fmmtsapp.h"

#include "base/errors.h"
#include "dialogrunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmMTSApp::TfmMTSApp(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmMTSApp"));
    setWindowTitle(QStringLiteral("COM+应用程序"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("edName"));
    auto* descriptionLabel = new QLabel(QStringLiteral("说明"), body());
    descriptionLabel->setObjectName(QStringLiteral("LabelDescription"));
    m_description = new QPlainTextEdit(body());
    m_description->setObjectName(QStringLiteral("memoDescription"));
    m_description->setFixedHeight(60);
    auto* authLabel = new QLabel(QStringLiteral("调用的身份验证级别"), body());
    authLabel->setObjectName(QStringLiteral("LabelAuthen"));
    m_authentication = new QComboBox(body());
    m_authentication->setObjectName(QStringLiteral("comboAuthen"));
    // The six captions are defaults only: text() looks each one up under the keys
    // MTSAuthentication1 to MTSAuthentication6, so key number i + 1 equals the level number that
    // Values stores for that entry.
    const char* levels[] = {"无", "连接", "调用", "包", "包完整性", "包专用性"};
    for (int i = 0; i < 6; ++i)
        m_authentication->addItem(
            text(QStringLiteral("MTSAuthentication%1").arg(i + 1), QString::fromUtf8(levels[i])));
    // Index 3 is the fourth entry, which Values reports as level 4 unless the user or SetValues
    // changes it.
    m_authentication->setCurrentIndex(3);

    auto* shutdownBox = new QGroupBox(QStringLiteral("关闭服务器进程"), body());
    shutdownBox->setObjectName(QStringLiteral("GroupBoxShutdown"));
    auto* shutdownGrid = new QGridLayout(shutdownBox);
    m_runForever = new QRadioButton(QStringLiteral("空闲时保持运行"), shutdownBox);
    m_runForever->setObjectName(QStringLiteral("rbtnRunForever"));
    m_shutDown = new QRadioButton(QStringLiteral("闲置关闭之前的时间（分钟）"), shutdownBox);
    m_shutDown->setObjectName(QStringLiteral("rbtnShutDown"));
    m_minutes = new QSpinBox(shutdownBox);
    m_minutes->setObjectName(QStringLiteral("edShutDownMin"));
    // QSpinBox clamps to this range, so SetValues with a stored value outside 0..1440 shows the
    // nearest end, and Values then returns that clamped number.
    m_minutes->setRange(0, 1440);
    m_minutes->setValue(3);
    m_shutDown->setChecked(true);
    shutdownGrid->addWidget(m_runForever, 0, 0, 1, 2);
    shutdownGrid->addWidget(m_shutDown, 1, 0);
    shutdownGrid->addWidget(m_minutes, 1, 1);

    auto* securityBox = new QGroupBox(QStringLiteral("授权"), body());
    securityBox->setObjectName(QStringLiteral("GroupBoxSecurity"));
    auto* securityLayout = new QVBoxLayout(securityBox);
    m_security = new QCheckBox(QStringLiteral("强制为该应用程序进行访问检查"), securityBox);
    m_security->setObjectName(QStringLiteral("chbxSecurityEnable"));
    securityLayout->addWidget(m_security);

    auto* activationBox = new QGroupBox(QStringLiteral("激活类型"), body());
    activationBox->setObjectName(QStringLiteral("GroupBoxActivation"));
    auto* activationLayout = new QHBoxLayout(activationBox);
    m_inProc = new QRadioButton(QStringLiteral("库应用程序"), activationBox);
    m_inProc->setObjectName(QStringLiteral("rbtnInProc"));
    m_local = new QRadioButton(QStringLiteral("服务器应用程序"), activationBox);
    m_local->setObjectName(QStringLiteral("rbtnLocal"));
    // Radio buttons sharing one group box are auto-exclusive, so checking one clears the other;
    // the shutdown pair works the same way.
    m_local->setChecked(true);
    activationLayout->addWidget(m_inProc);
    activationLayout->addWidget(m_local);

    auto* folderLabel = new QLabel(QStringLiteral("安装路径"), body());
    folderLabel->setObjectName(QStringLiteral("LabelFolder"));
    m_folder = new QComboBox(body());
    m_folder->setObjectName(QStringLiteral("comboFolder"));
    // Editable, so a folder outside the fixed choices can be typed; Values reads the edit text,
    // not the chosen index.
    m_folder->setEditable(true);
    m_folder->addItems(FolderChoices());
    m_folder->setCurrentIndex(0);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(descriptionLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_description, 1, 1);
    grid->addWidget(authLabel, 2, 0);
    grid->addWidget(m_authentication, 2, 1);
    grid->addWidget(shutdownBox, 3, 0, 1, 2);
    grid->addWidget(securityBox, 4, 0, 1, 2);
    grid->addWidget(activationBox, 5, 0, 1, 2);
    grid->addWidget(folderLabel, 6, 0);
    grid->addWidget(m_folder, 6, 1);
    grid->setColumnStretch(1, 1);
    // Connected after the initial check, so it acts only on later toggles, such as SetValues
    // choosing run-forever, which then disables the minutes box.
    connect(m_shutDown, &QRadioButton::toggled, m_minutes, &QSpinBox::setEnabled);
    finishCreate();
}

QStringList TfmMTSApp::FolderChoices() {
    return {QStringLiteral("<SYSTEM>"),           QStringLiteral("<INSTALL>"),
            QStringLiteral("<COMMON_FILES>"),     QStringLiteral("<PROGRAM_FILES>"),
            QStringLiteral("<APPLICATION_DATA>"), QStringLiteral("<TEMPLATES>"),
            QStringLiteral("<WINDOWS>"),          QStringLiteral("<TEMP>")};
}

void TfmMTSApp::SetValues(const TMtsAppValues& v) {
    m_name->setText(v.name);
    // Stored descriptions use CRLF line breaks and the editor uses LF; Values turns them back, so
    // "a\r\nb" is shown as two lines and saved again as "a\r\nb".
    m_description->setPlainText(
        QString(v.description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // A level outside 1..6 leaves no entry chosen (index -1), and Values then reports it as 0.
    m_authentication->setCurrentIndex(
        v.authentication >= 1 && v.authentication <= 6 ? v.authentication - 1 : -1);
    m_minutes->setValue(v.shutdownAfter);
    (v.runForever == QLatin1String("Y") ? m_runForever : m_shutDown)->setChecked(true);
    m_security->setChecked(v.securityEnabled == QLatin1String("Y"));
    (v.activation == QLatin1String("Local") ? m_local : m_inProc)->setChecked(true);
    m_folder->setEditText(v.installFolder);
}

TMtsAppValues TfmMTSApp::Values() const {
    TMtsAppValues v;
    // The name is trimmed here and in checkInput, so a name made only of spaces is refused rather
    // than saved empty.
    v.name = m_name->text().trimmed();
    v.description = m_description->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    v.authentication = m_authentication->currentIndex() + 1;
    v.shutdownAfter = m_minutes->value();
    v.runForever = m_runForever->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    v.securityEnabled = m_security->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    v.activation = m_local->isChecked() ? QStringLiteral("Local") : QStringLiteral("Inproc");
    // currentText of an editable combo is its edit text, so a typed folder is kept as typed,
    // without trimming.
    v.installFolder = m_folder->currentText();
    return v;
}

void TfmMTSApp::checkInput() {
    if (m_name->text().trimmed().isEmpty())
        throw EVexorError(QStringLiteral("请输入名称"));
}

bool TfmMTSApp::Edit(QWidget* parent, TSetupData& data, TMtsAppValues& values) {
    TfmMTSApp dialog(data, parent);
    dialog.SetValues(values);
    if (!Editors::RunDialog(dialog))
        return false;
    // On cancel the caller's record stays as it was.
    values = dialog.Values();
    return true;
}
