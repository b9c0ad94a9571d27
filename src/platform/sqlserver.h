#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How this machine reaches its SQL Server (docs/databases.md): through an ODBC driver (FreeTDS
// by default) to a server and port, with a SQL Server login (user and password) or the
// operating system's login (Kerberos). The password is never stored with the settings.
struct TSqlConnection {
    enum Login { SqlLogin = 0, SystemLogin = 1 };
    QString server = QStringLiteral("localhost");
    int port = 1433;
    int login = SqlLogin;
    QString user = QStringLiteral("sa");
    QString password;
    QString driver = QStringLiteral("FreeTDS");
    QString database = QStringLiteral("master");
    int timeoutSeconds = 600; // of a statement; logging in waits at most 15 seconds

    // The ODBC connection string; the password appears only when `withPassword`.
    QString connectionString(bool withPassword = true) const;
    // "server:port" as the settings and messages show it.
    QString displayName() const;
};

// The rows of a query: the column names as the server gives them and the values as text (a
// NULL is an empty text).
struct TSqlRows {
    QStringList columns;
    QList<QStringList> rows;

    // The column's index ignoring case; -1 when there is none.
    int column(const QString& name) const;
    // The value of `name` in row `row`; empty when there is no such column.
    QString value(int row, const QString& name) const;
};

// A connection to a SQL Server. Every failure throws EVexorError with the server's or the
// driver's message.
class TSqlServer {
public:
    virtual ~TSqlServer() = default;
    // Runs a batch of statements; their result sets are read and dropped.
    virtual void execute(const QString& batch) = 0;
    // Runs a statement and returns the rows of its first result set.
    virtual TSqlRows query(const QString& statement) = 0;
};

// Opens a connection through unixODBC. Throws EVexorError with the driver's message (it never
// holds the password).
std::unique_ptr<TSqlServer> OpenOdbcSqlServer(const TSqlConnection& connection);

// Opens a connection when one is needed; throws like OpenOdbcSqlServer.
using TSqlServerFactory = std::function<std::unique_ptr<TSqlServer>()>;

// Quoting of names and texts in statements: a name or text containing "]" or "'" stays one
// name or text and cannot end the statement early.
namespace SqlQuote {
// "[" + name with every "]" doubled + "]".
QString identifier(const QString& name);
// "N'" + text with every "'" doubled + "'".
QString literal(const QString& text);
} // namespace SqlQuote

// The passwords given during this run of the program, per connection (driver, server, port,
// user); never written anywhere.
namespace SqlSessionPassword {
QString key(const TSqlConnection& connection);
bool has(const TSqlConnection& connection);
QString get(const TSqlConnection& connection);
void set(const TSqlConnection& connection, const QString& password);
void forget(const TSqlConnection& connection);
void clear();
} // namespace SqlSessionPassword
