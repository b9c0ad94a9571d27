/*
 * Implements TSqlServer over the wide-character unixODBC API. TOdbcSqlServer owns an environment
 * handle and a connection handle, and connects in its constructor with the string that
 * connectionString builds. Each execute or query allocates a TOdbcStatement, which frees its
 * handle at the end of the call. Failures collect the handle's diagnostic records into an
 * EVexorError. The file also holds the row lookup, the quoting of names and texts, and the session
 * password map, which a mutex guards.
 */
#include "sqlserver.h"

#include "base/errors.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <iterator>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

// wide() reinterprets QString's UTF-16 as SQLWCHAR, which is correct only when both are 2 bytes;
// otherwise the build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 2-byte SQLWCHAR");

namespace {

// A value inside an ODBC connection string: braced when it holds a character the syntax uses.
QString odbcValue(const QString& value) {
    // A value without ';', '{', '}', '=' or surrounding spaces passes unchanged. Any other is
    // braced with each '}' doubled: "a}b;c" becomes "{a}}b;c}".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
        value.trimmed() == value)
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1String("}"), QLatin1String("}}")) +
           QLatin1Char('}');
}

// The pointer points into text's own buffer, so it is valid only while that QString lives
// unchanged. The callers pass QStrings that outlive the ODBC call.
SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(
        const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

// The diagnostic records of a handle, one line each ("[state] message").
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList lines;
    // Records are numbered from 1. The loop stops at the first call that does not succeed, which
    // is normally SQL_NO_DATA after the last record, or after record 31.
    for (SQLSMALLINT i = 1; i < 32; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                           SQLSMALLINT(std::size(message)), &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        // length is the full message length even when the message was cut to fit the buffer, so it
        // is limited to 2047 characters, the most the buffer holds before its terminator.
        length = std::min<SQLSMALLINT>(length, SQLSMALLINT(std::size(message) - 1));
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(message), length).trimmed();
        // A SQLSTATE is always 5 characters followed by the terminator.
        const QString code = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        const QString line = QStringLiteral("[%1] %2").arg(code, text);
        if (!lines.contains(line)) // drivers repeat a record now and then
            lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// Uses the fixed `what` text when there is no handle or the handle gives no diagnostics.
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    QString message = handle ? diagnostics(type, handle) : QString();
    if (message.isEmpty())
        message = QString::fromLatin1(what);
    throw EVexorError(message);
}

// Owns one statement handle for one run. Copying is deleted so the handle is freed exactly once.
class TOdbcStatement {
public:
    // An allocation failure reports the connection's diagnostics, since no statement handle exists
    // yet. The timeout is in seconds, and the result of setting it is not checked.
    explicit TOdbcStatement(SQLHDBC dbc, int timeout) {
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            fail(SQL_HANDLE_DBC, dbc, "ODBC: no statement handle");
        SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    }
    ~TOdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    TOdbcStatement(const TOdbcStatement&) = delete;
    TOdbcStatement& operator=(const TOdbcStatement&) = delete;

    // Runs the text; SQL_NO_DATA (a statement without rows) counts as success.
    void run(const QString& text) {
        const SQLRETURN r = SQLExecDirectW(m_stmt, wide(text), SQL_NTS);
        if (!ok(r) && r != SQL_NO_DATA)
            fail(SQL_HANDLE_STMT, m_stmt, "ODBC: statement failed");
    }
    // Moves to the next result; false at the end. An error of a later statement throws.
    bool more() {
        // SQL_NO_DATA ends the results; any other non-success reports the statement's diagnostics.
        const SQLRETURN r = SQLMoreResults(m_stmt);
        if (r == SQL_NO_DATA)
            return false;
        if (!ok(r))
            fail(SQL_HANDLE_STMT, m_stmt, "ODBC: statement failed");
        return true;
    }
    int columns() {
        SQLSMALLINT n = 0;
        if (!ok(SQLNumResultCols(m_stmt, &n)))
            fail(SQL_HANDLE_STMT, m_stmt, "ODBC: no result columns");
        return n;
    }
    // ODBC numbers columns from 1, hence column + 1. The name is limited to 255 characters, the
    // most the 256-character buffer holds before its terminator.
    QString columnName(int column) {
        SQLWCHAR name[256];
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!ok(SQLDescribeColW(m_stmt, SQLUSMALLINT(column + 1), name, 256, &length, &type, &size,
                                &digits, &nullable)))
            fail(SQL_HANDLE_STMT, m_stmt, "ODBC: no column description");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                  std::min<SQLSMALLINT>(length, 255));
    }
    bool fetch() {
        const SQLRETURN r = SQLFetch(m_stmt);
        if (r == SQL_NO_DATA)
            return false;
        if (!ok(r))
            fail(SQL_HANDLE_STMT, m_stmt, "ODBC: fetch failed");
        return true;
    }
    // Long values arrive in chunks: SQLGetData returns SQL_SUCCESS_WITH_INFO while data remains,
    // and each full chunk holds 1023 characters plus the terminator. For 3000 characters the
    // indicator reads 6000, 3954 and 1908 bytes, giving chunks of 1023, 1023 and 954. A NULL ends
    // the loop at once and yields an empty text.
    QString text(int column) {
        QString value;
        SQLWCHAR buffer[1024];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(m_stmt, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer,
                                           sizeof(buffer), &indicator);
            if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                break;
            if (!ok(r))
                fail(SQL_HANDLE_STMT, m_stmt, "ODBC: value not readable");
            // The indicator counts the bytes left before this call. When it is unknown or does not
            // fit the buffer, the chunk is the full 1023 characters.
            const qsizetype chars =
                (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof(buffer)))
                    ? qsizetype(std::size(buffer) - 1)
                    : qsizetype(indicator / sizeof(SQLWCHAR));
            value += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
            if (r == SQL_SUCCESS)
                break;
        }
        return value;
    }

private:
    SQLHSTMT m_stmt = nullptr;
};

class TOdbcSqlServer final : public TSqlServer {
public:
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it. Logging in waits at most 15 seconds.
    explicit TOdbcSqlServer(const TSqlConnection& c) : m_timeout(c.timeoutSeconds) {
        if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            throw EVexorError(QStringLiteral("ODBC: no environment handle"));
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
            fail(SQL_HANDLE_ENV, m_env, "ODBC: no connection handle");
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(15)),
                          0);
        const QString text = c.connectionString(true);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // SQL_DRIVER_NOPROMPT keeps the driver from asking for missing values; the completed
        // string written to `out` is not used.
        const SQLRETURN r = SQLDriverConnectW(m_dbc, nullptr, wide(text), SQL_NTS, out, 1024,
                                              &outLength, SQL_DRIVER_NOPROMPT);
        if (!ok(r))
            fail(SQL_HANDLE_DBC, m_dbc, "ODBC: connection failed");
        // Set only after a successful connect, so the destructor disconnects only a connection
        // that exists.
        m_connected = true;
    }
    // Releases in reverse order of allocation: the connection first, then its handles, the
    // environment last.
    ~TOdbcSqlServer() override {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    // Every result set is drained, so an error in a later statement of the batch still throws
    // through more().
    void execute(const QString& batch) override {
        TOdbcStatement s(m_dbc, m_timeout);
        s.run(batch);
        while (s.more()) {
        }
    }

    // Results without columns, such as row counts from INSERT or SET, are skipped until one with
    // columns comes. Without one, the columns and rows stay empty. Result sets after the first one
    // with columns are not read.
    TSqlRows query(const QString& statement) override {
        TOdbcStatement s(m_dbc, m_timeout);
        s.run(statement);
        TSqlRows rows;
        int n = s.columns();
        while (n == 0 && s.more())
            n = s.columns();
        for (int i = 0; i < n; ++i)
            rows.columns << s.columnName(i);
        while (n > 0 && s.fetch()) {
            QStringList row;
            for (int i = 0; i < n; ++i)
                row << s.text(i);
            rows.rows << row;
        }
        return rows;
    }

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
    int m_timeout = 600;
};

QMutex& passwordLock() {
    static QMutex lock;
    return lock;
}

// Maps each key() of a connection to the password given for it during this run.
QHash<QString, QString>& passwords() {
    static QHash<QString, QString> map;
    return map;
}

} // namespace

// With the defaults and withPassword false the result is
// "DRIVER=FreeTDS;SERVER=localhost;PORT=1433;DATABASE=master;ClientCharset=UTF-8;UID=sa". A system
// login sends Trusted_Connection=Yes instead of UID and PWD.
QString TSqlConnection::connectionString(bool withPassword) const {
    QStringList parts{QStringLiteral("DRIVER=") + odbcValue(driver),
                      QStringLiteral("SERVER=") + odbcValue(server),
                      QStringLiteral("PORT=") + QString::number(port),
                      QStringLiteral("DATABASE=") + odbcValue(database),
                      QStringLiteral("ClientCharset=UTF-8")};
    if (login == SystemLogin) {
        parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        parts << QStringLiteral("UID=") + odbcValue(user);
        if (withPassword)
            parts << QStringLiteral("PWD=") + odbcValue(password);
    }
    return parts.join(QLatin1Char(';'));
}

QString TSqlConnection::displayName() const {
    return server + QLatin1Char(':') + QString::number(port);
}

// Returns the first column whose name matches, ignoring case.
int TSqlRows::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column or a row out of range gives an empty text, the same as a NULL value.
QString TSqlRows::value(int row, const QString& name) const {
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return {};
    return rows[row][c];
}

std::unique_ptr<TSqlServer> OpenOdbcSqlServer(const TSqlConnection& connection) {
    return std::make_unique<TOdbcSqlServer>(connection);
}

// "a]b" becomes "[a]]b]".
QString SqlQuote::identifier(const QString& name) {
    return QLatin1Char('[') + QString(name).replace(QLatin1String("]"), QLatin1String("]]")) +
           QLatin1Char(']');
}

// "it's" becomes "N'it''s'"; the N prefix makes the text Unicode.
QString SqlQuote::literal(const QString& text) {
    return QStringLiteral("N'") + QString(text).replace(QLatin1String("'"), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The parts are joined with the control character 0x1f. The server is lower-cased, so "LocalHost"
// and "localhost" share a password, while the driver and user stay case-sensitive. The database is
// not part of the key, so one password serves every database on that login.
QString SqlSessionPassword::key(const TSqlConnection& c) {
    return QStringList{c.driver, c.server.toLower(), QString::number(c.port),
                       QString::number(c.login), c.user}
        .join(QChar(0x1f));
}

bool SqlSessionPassword::has(const TSqlConnection& c) {
    QMutexLocker l(&passwordLock());
    return passwords().contains(key(c));
}

QString SqlSessionPassword::get(const TSqlConnection& c) {
    QMutexLocker l(&passwordLock());
    // An unknown connection gives an empty text; has() tells it apart from an empty password that
    // was stored.
    return passwords().value(key(c));
}

void SqlSessionPassword::set(const TSqlConnection& c, const QString& password) {
    QMutexLocker l(&passwordLock());
    // Replaces any password already stored under the same key.
    passwords().insert(key(c), password);
}

void SqlSessionPassword::forget(const TSqlConnection& c) {
    QMutexLocker l(&passwordLock());
    passwords().remove(key(c));
}

void SqlSessionPassword::clear() {
    QMutexLocker l(&passwordLock());
    passwords().clear();
}
