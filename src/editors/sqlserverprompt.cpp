/*
 * Finds the password for a SQL Server login in order: this run's session store, then the desktop's
 * secret store, then a question to the user; connections with an operating-system login pass
 * through unchanged. A password found in the secret store or typed in is put into the session
 * store, so later calls in the run need neither. factory wraps this into a callable that opens the
 * ODBC connection and forgets the password when opening fails.
 */
#include "sqlserverprompt.h"

#include "base/errors.h"
#include "dialogrunner.h"
#include "platform/secretstore.h"
#include "project/settings.h"
#include "project/setupdata.h"
#include "project/sqlserversettings.h"

#include <QInputDialog>
#include <QLineEdit>

namespace SqlServerPrompt {

std::optional<TSqlConnection> connection(QWidget* parent, const TSqlConnection& settings,
                                         const TSetupData& data) {
    TSqlConnection c = settings;
    if (c.login != TSqlConnection::SqlLogin)
        return c;
    if (SqlSessionPassword::has(c)) {
        c.password = SqlSessionPassword::get(c);
        return c;
    }
    // Kept by the desktop's secret store at an earlier run.
    if (const std::optional<QString> kept =
            SecretStore::instance().read(SqlSessionPassword::key(c))) {
        c.password = *kept;
        // Copied into the session, so later calls skip the secret store.
        SqlSessionPassword::set(c, c.password);
        return c;
    }
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("fmSqlPassword"));
    ask.setWindowTitle(
        data.GetText(QStringLiteral("SQLServerPasswordTitle"), QStringLiteral("SQL Server登录")));
    ask.setLabelText(data.GetText(QStringLiteral("SQLServerPassword"),
                                  QStringLiteral("请输入 <USER>@<SERVER> 的密码："))
                         .replace(QLatin1String("<USER>"), c.user)
                         .replace(QLatin1String("<SERVER>"), c.displayName()));
    ask.setTextEchoMode(QLineEdit::Password);
    // A cancelled question gives nullopt and stores nothing.
    if (!Editors::RunDialog(ask))
        return std::nullopt;
    c.password = ask.textValue();
    SqlSessionPassword::set(c, c.password);
    // Where no store runs, the password stays for this run only.
    SecretStore::instance().write(SqlSessionPassword::key(c), c.password);
    return c;
}

void forget(const TSqlConnection& connection) {
    if (connection.login != TSqlConnection::SqlLogin)
        return;
    SqlSessionPassword::forget(connection);
    SecretStore::instance().remove(SqlSessionPassword::key(connection));
}

TSqlServerFactory factory(QWidget* parent, TSetupData& data) {
    // The callable keeps a reference to data, so it must not outlive it; the settings are loaded
    // anew at each call.
    return [parent, &data]() -> std::unique_ptr<TSqlServer> {
        const auto c =
            connection(parent, TSqlServerSettings::load(data.Settings()).connection, data);
        if (!c)
            throw EVexorError(data.GetText(QStringLiteral("SQLServerNoPassword"),
                                           QStringLiteral("没有输入SQL Server密码")));
        try {
            return OpenOdbcSqlServer(*c);
        } catch (const EVexorError&) {
            // A wrong password is asked for again next time.
            forget(*c);
            // The driver's error is rethrown unchanged after the password is dropped.
            throw;
        }
    };
}

} // namespace SqlServerPrompt
