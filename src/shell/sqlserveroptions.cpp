/*
 * A group box that edits a TSqlServerSettings: SetValues fills the widgets, Values reads them back
 * with trimmed texts, and TestConnection takes the connection from Values, lets SqlServerPrompt
 * complete it and runs a trivial query. The driver has no widget; it is held in m_driver from
 * SetValues until Values. The login combo's index stands for the TSqlConnection login value, and
 * the user field is enabled only for the SQL Server login.
 */
#include "sqlserveroptions.h"

#include "base/errors.h"
#include "editors/sqlserverprompt.h"
#include "gui/standardprompts.h"
#include "project/setupdata.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Creates a fixed label with UTF-8 text and the given object name.
QLabel* namedLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TSqlServerOptions::TSqlServerOptions(TSetupData& data, QWidget* parent)
    : QGroupBox(QString::fromUtf8("SQL Server"), parent), m_data(data) {
    setObjectName(QStringLiteral("GroupBoxSqlServer"));
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("edSqlServer"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("edSqlPort"));
    // QSpinBox clamps values outside 1..65535, so SetValues with port 0 shows 1.
    m_port->setRange(1, 65535);
    m_login = new QComboBox(this);
    m_login->setObjectName(QStringLiteral("ComboSqlLogin"));
    // The item order must follow the TSqlConnection login values, because the current index is
    // compared with SqlLogin and SystemLogin and set from the login directly.
    m_login->addItem(
        data.GetText(QStringLiteral("SqlLoginServer"), QString::fromUtf8("SQL Server 登录")));
    m_login->addItem(
        data.GetText(QStringLiteral("SqlLoginSystem"), QString::fromUtf8("系统登录（Kerberos）")));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("edSqlUser"));
    m_serverFolder = new QLineEdit(this);
    m_serverFolder->setObjectName(QStringLiteral("edSqlServerBackupFolder"));
    m_localFolder = new QLineEdit(this);
    m_localFolder->setObjectName(QStringLiteral("edSqlLocalBackupFolder"));
    m_test = new QPushButton(QString::fromUtf8("测试连接"), this);
    m_test->setObjectName(QStringLiteral("btnTestConnection"));
    // Without autoDefault the button does not become the dialog's default, so Enter does not start
    // a connection test.
    m_test->setAutoDefault(false);

    // Four columns: label, field, port label, port; the other rows span columns 1 to 3, and only
    // column 1 stretches.
    auto* grid = new QGridLayout(this);
    grid->addWidget(namedLabel("lbSqlServer", "服务器:", this), 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(namedLabel("lbSqlPort", "端口:", this), 0, 2);
    grid->addWidget(m_port, 0, 3);
    grid->addWidget(namedLabel("lbSqlLogin", "登录方式:", this), 1, 0);
    grid->addWidget(m_login, 1, 1, 1, 3);
    grid->addWidget(namedLabel("lbSqlUser", "用户名:", this), 2, 0);
    grid->addWidget(m_user, 2, 1, 1, 3);
    grid->addWidget(namedLabel("lbSqlServerBackupFolder", "备份目录（服务器上）:", this), 3, 0);
    grid->addWidget(m_serverFolder, 3, 1, 1, 3);
    grid->addWidget(namedLabel("lbSqlLocalBackupFolder", "备份目录（本机读取）:", this), 4, 0);
    grid->addWidget(m_localFolder, 4, 1, 1, 3);
    grid->addWidget(m_test, 5, 3);
    grid->setColumnStretch(1, 1);

    connect(m_login, &QComboBox::currentIndexChanged, this, &TSqlServerOptions::loginChanged);
    connect(m_test, &QPushButton::clicked, this, [this] { TestConnection(); });
}

void TSqlServerOptions::loginChanged() {
    // Example: choosing the system login (Kerberos) disables the user field, since no user name is
    // sent with it.
    m_user->setEnabled(m_login->currentIndex() == TSqlConnection::SqlLogin);
}

void TSqlServerOptions::SetValues(const TSqlServerSettings& v) {
    m_driver = v.connection.driver;
    m_server->setText(v.connection.server);
    m_port->setValue(v.connection.port);
    m_login->setCurrentIndex(v.connection.login);
    m_user->setText(v.connection.user);
    m_serverFolder->setText(v.serverBackupFolder);
    m_localFolder->setText(v.localBackupFolder);
    // Called directly because setCurrentIndex emits currentIndexChanged only when the index
    // changes.
    loginChanged();
}

TSqlServerSettings TSqlServerOptions::Values() const {
    TSqlServerSettings v;
    // An empty driver leaves the default driver of TSqlServerSettings.
    if (!m_driver.isEmpty())
        v.connection.driver = m_driver;
    v.connection.server = m_server->text().trimmed();
    v.connection.port = m_port->value();
    // Every index other than SystemLogin, including -1 when nothing is selected, becomes SqlLogin.
    v.connection.login = m_login->currentIndex() == TSqlConnection::SystemLogin
                             ? TSqlConnection::SystemLogin
                             : TSqlConnection::SqlLogin;
    v.connection.user = m_user->text().trimmed();
    v.serverBackupFolder = m_serverFolder->text().trimmed();
    v.localBackupFolder = m_localFolder->text().trimmed();
    return v;
}

QString TSqlServerOptions::TestConnection() {
    // An empty result means the prompt was cancelled: no box is shown and an empty message
    // returned.
    const auto c = SqlServerPrompt::connection(window(), Values().connection, m_data);
    if (!c)
        return {};
    QString message;
    try {
        // The query only proves that the connection works; only EVexorError is caught, so other
        // exceptions propagate.
        OpenOdbcSqlServer(*c)->query(QStringLiteral("SELECT 1"));
        message = m_data
                      .GetText(QStringLiteral("SQLServerConnected"),
                               QString::fromUtf8("已连接到 <SERVER>"))
                      .replace(QLatin1String("<SERVER>"), c->displayName());
    } catch (const EVexorError& e) {
        SqlServerPrompt::forget(*c); // asked again at the next try
        message = e.message();
    }
    // Success and failure both end in an information box, and the same text is returned to the
    // caller.
    StandardPrompts::information(window(), message);
    return message;
}
