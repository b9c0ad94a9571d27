/*
 * Wraps the ODBC driver manager's environment, connection and statement handles to connect to a
 * SQL Server, run batches and read one row, and lists the installed driver names. Connect
 * allocates the environment, asks for ODBC 3 behaviour, allocates the connection and connects
 * without a dialog. Execute and QueryRow both need a prior successful Connect; each uses a
 * short-lived TStatement whose destructor frees its handle even when a call throws. Every failure
 * goes through fail, which throws EOdbcError carrying the handle's diagnostic records, or a fixed
 * text when there are none. Disconnect frees child handles before parents and may be called any
 * number of times.
 */
#include "odbcconnection.h"

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace {

// The ODBC prototypes take non-const SQLWCHAR pointers, but the strings passed this way are only
// read. The cast relies on SQLWCHAR and wchar_t both being 16-bit on Windows.
SQLWCHAR* sqlText(const std::wstring& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<wchar_t*>(text.c_str()));
}

// SQL_SUCCESS_WITH_INFO counts as success and SQL_NO_DATA does not; callers that accept
// SQL_NO_DATA check for it themselves.
bool ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// The diagnostic records of a handle ("[state] message"), each once.
std::wstring diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<std::wstring> lines;
    // Record numbers start at 1. The loop stops at the first call that does not succeed, which is
    // SQL_NO_DATA once the records run out, and after 31 records at most. A null handle gives an
    // empty text.
    for (SQLSMALLINT i = 1; handle && i < 32; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                           SQLSMALLINT(std::size(message)), &length);
        if (!ok(r))
            break;
        // The reported length is that of the whole message, even when the message was cut to fit;
        // clamping to 2047 keeps the copy inside the buffer.
        length = std::clamp<SQLSMALLINT>(length, 0, SQLSMALLINT(std::size(message) - 1));
        std::wstring text(reinterpret_cast<const wchar_t*>(message), std::size_t(length));
        while (!text.empty() &&
               (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
            text.pop_back();
        const std::wstring line =
            L"[" + std::wstring(reinterpret_cast<const wchar_t*>(state)) + L"] " + text;
        // A record repeated with the same "[state] text" is kept once. Two different records join
        // as "[08001] A; [28000] B".
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    std::wstring joined;
    for (const std::wstring& line : lines)
        joined += (joined.empty() ? L"" : L"; ") + line;
    return joined;
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const wchar_t* what) {
    std::wstring message = diagnostics(type, handle);
    // Falls back to what when the handle gave no diagnostic record.
    throw EOdbcError{message.empty() ? std::wstring(what) : message};
}

// A statement handle, freed on every way out.
class TStatement {
public:
    TStatement(SQLHDBC dbc, unsigned timeoutSeconds) {
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            fail(SQL_HANDLE_DBC, dbc, L"ODBC: no statement handle");
        // The return value is not checked; a timeout of 0 means no limit.
        SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
    }
    ~TStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // SQL_NO_DATA (a statement that changes no rows) counts as success.
    void run(const std::wstring& text) {
        const SQLRETURN r = SQLExecDirectW(m_stmt, sqlText(text), SQL_NTS);
        // SQL_NO_DATA here comes, for example, from an UPDATE or DELETE that matched no row.
        if (!ok(r) && r != SQL_NO_DATA)
            fail(SQL_HANDLE_STMT, m_stmt, L"ODBC: the statement failed");
    }
    bool more() {
        // Moves to the next result of the batch; an error in a later statement of the batch
        // surfaces here and throws.
        const SQLRETURN r = SQLMoreResults(m_stmt);
        if (r == SQL_NO_DATA)
            return false;
        if (!ok(r))
            fail(SQL_HANDLE_STMT, m_stmt, L"ODBC: the statement failed");
        return true;
    }
    int columns() {
        // Zero for a result that carries only a row count, such as that of an INSERT.
        SQLSMALLINT n = 0;
        if (!ok(SQLNumResultCols(m_stmt, &n)))
            fail(SQL_HANDLE_STMT, m_stmt, L"ODBC: no result columns");
        return n;
    }
    bool fetch() {
        const SQLRETURN r = SQLFetch(m_stmt);
        if (r == SQL_NO_DATA)
            return false;
        if (!ok(r))
            fail(SQL_HANDLE_STMT, m_stmt, L"ODBC: no row");
        return true;
    }
    std::optional<std::wstring> text(int column) {
        std::wstring value;
        SQLWCHAR buffer[1024];
        // Long values arrive in pieces of at most 1023 characters; reading stops after 64 pieces,
        // so at most 65472 characters are returned.
        for (int piece = 0; piece < 64; ++piece) {
            SQLLEN indicator = 0;
            // column is zero-based while ODBC columns are one-based; the buffer length is given in
            // bytes.
            const SQLRETURN r = SQLGetData(m_stmt, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer,
                                           sizeof buffer, &indicator);
            // SQL_NO_DATA after at least one piece means the value was read to its end.
            if (r == SQL_NO_DATA)
                break;
            if (!ok(r))
                fail(SQL_HANDLE_STMT, m_stmt, L"ODBC: a value cannot be read");
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            // While a value is cut, the indicator holds the bytes still left (or SQL_NO_TOTAL),
            // and the buffer holds 1023 characters plus a terminator. On the last piece the
            // indicator is that piece's byte count. For a 1500-character value, an indicator of
            // 3000 (≥ 2048) gives 1023 characters; then 954 bytes give the last 477 characters,
            // with SQL_SUCCESS.
            const std::size_t chars =
                (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer))
                    ? std::size(buffer) - 1
                    : std::size_t(indicator) / sizeof(SQLWCHAR);
            value.append(reinterpret_cast<const wchar_t*>(buffer), chars);
            if (r == SQL_SUCCESS)
                break;
        }
        return value;
    }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

} // namespace

TOdbcConnection::~TOdbcConnection() {
    Disconnect();
}

void TOdbcConnection::Connect(const std::wstring& connectionString, unsigned loginSeconds) {
    // Releases any earlier connection first, so Connect may be called again on the same object.
    Disconnect();
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EOdbcError{L"ODBC: the driver manager gives no environment"};
    // Stored at once, so a throw from a later step leaves the handle where Disconnect and the
    // destructor will free it.
    m_env = env;
    // Requests ODBC 3 behaviour, which must be set before a connection handle is allocated from
    // this environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        fail(SQL_HANDLE_ENV, env, L"ODBC: the driver manager gives no connection");
    m_dbc = dbc;
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(loginSeconds)), 0);
    // Receives the completed connection string, which is not used.
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN r =
        SQLDriverConnectW(dbc, nullptr, sqlText(connectionString), SQL_NTS, out,
                          SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!ok(r))
        fail(SQL_HANDLE_DBC, dbc, L"ODBC: the connection failed");
    // Set only after success, so Disconnect calls SQLDisconnect only for a live connection.
    m_connected = true;
}

void TOdbcConnection::Disconnect() {
    // The connection is closed before its handle is freed, and the connection handle is freed
    // before the environment that owns it.
    if (m_connected)
        SQLDisconnect(SQLHDBC(m_dbc));
    m_connected = false;
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, SQLHDBC(m_dbc));
    m_dbc = nullptr;
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, SQLHENV(m_env));
    m_env = nullptr;
}

void TOdbcConnection::Execute(const std::wstring& statement, unsigned timeoutSeconds) {
    if (!m_connected)
        throw EOdbcError{L"not connected to the SQL Server"};
    TStatement s(SQLHDBC(m_dbc), timeoutSeconds);
    s.run(statement);
    // Reading every result through until SQL_NO_DATA makes a failing statement later in the batch
    // throw here.
    while (s.more()) {
    }
}

std::vector<std::optional<std::wstring>> TOdbcConnection::QueryRow(const std::wstring& statement,
                                                                   unsigned timeoutSeconds) {
    if (!m_connected)
        throw EOdbcError{L"not connected to the SQL Server"};
    TStatement s(SQLHDBC(m_dbc), timeoutSeconds);
    s.run(statement);
    int n = s.columns();
    // Skips results without columns, such as the row counts of statements before a SELECT. For
    // "INSERT ...; SELECT 1", the first result has 0 columns, and more() moves to the SELECT with
    // 1 column. When no result has columns, the row stays empty.
    while (n == 0 && s.more())
        n = s.columns();
    std::vector<std::optional<std::wstring>> row;
    // Only the first row is read; the rest are discarded when s frees its handle.
    if (n > 0 && s.fetch())
        for (int i = 0; i < n; ++i)
            row.push_back(s.text(i));
    return row;
}

std::vector<std::wstring> InstalledOdbcDrivers() {
    std::vector<std::wstring> names;
    // Uses a case-insensitive ordinal comparison, so a name that differs only in case from a
    // listed one is dropped; the earlier entry keeps its spelling and place.
    const auto add = [&names](std::wstring name) {
        for (const std::wstring& n : names)
            if (CompareStringOrdinal(n.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
                return;
        names.push_back(std::move(name));
    };
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", 0,
                      KEY_READ, &h) == ERROR_SUCCESS) {
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // RegEnumValueW writes the copied length back, so the buffer size is reset for each
            // value.
            DWORD length = 256;
            if (RegEnumValueW(h, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            // Registry names come first; the driver manager's list then only adds names not yet
            // present.
            add(std::wstring(name, length));
        }
        RegCloseKey(h);
    }
    // The driver manager's own list: the same on Windows; under Wine it is that of the host's
    // driver manager, which Wine's odbc32 hands every call to.
    SQLHENV env = SQL_NULL_HENV;
    // Without an environment, only the registry names are returned.
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLWCHAR description[256];
    SQLWCHAR attributes[1024];
    // The first call starts the list and later calls continue it, until a call no longer succeeds,
    // normally with SQL_NO_DATA at the end.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLSMALLINT length = 0, attributesLength = 0;
        if (!ok(SQLDriversW(env, direction, description, SQLSMALLINT(std::size(description)),
                            &length, attributes, SQLSMALLINT(std::size(attributes)),
                            &attributesLength)))
            break;
        // Same clamp as in diagnostics: the reported length may exceed the buffer when the
        // description was cut.
        length = std::clamp<SQLSMALLINT>(length, 0, SQLSMALLINT(std::size(description) - 1));
        add(std::wstring(reinterpret_cast<const wchar_t*>(description), std::size_t(length)));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}
