// A stand-in for an ODBC driver for SQL Server, loaded by unixODBC (the driver manager of this
// machine, and of Wine's odbc32). It records what it is asked and answers from the environment:
//
//   VEXOR_FAKEODBC_LOG           file that gets one line per call: "CONNECT <connection string>",
//                                "EXEC <statement>" (CR, LF and "\" written as \r, \n, \\),
//                                "DISCONNECT"
//   VEXOR_FAKEODBC_DATABASES     the databases the server has, separated by "|"; CREATE DATABASE,
//                                RESTORE DATABASE and DROP DATABASE change the list in the process
//   VEXOR_FAKEODBC_FAIL_CONNECT  when set, connecting fails with this message (SQLSTATE 08001)
//   VEXOR_FAKEODBC_FAIL          a statement containing this text fails (SQLSTATE 42000)
//   VEXOR_FAKEODBC_FOLDERS       "data|log|master file" for the default folders query (an empty
//                                part is NULL); default
//                                "C:\SQL\Data\|C:\SQL\Log\|C:\SQL\master.mdf"
//   VEXOR_FAKEODBC_HELPFILE      "name|filename|name|filename..." rows of sp_helpfile
//   VEXOR_FAKEODBC_BACKUP_COPY   RESTORE copies the backup it reads (in $WINEPREFIX) here, and
//                                fails when it cannot read it
//
// Both the ANSI and the wide entry points are there; the driver manager picks.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One diagnostic record as SQLGetDiagRec hands it out: a five-character SQLSTATE and the message
// text, which fail prefixes with the driver's tag.
struct TDiag {
    std::string state;
    std::string message;
};

// Every handle the driver gives out (environment, connection, statement, descriptor) is one of
// these. type holds the SQL_HANDLE_* value it was allocated with. diags collects the records of
// failing calls until connect or execute clears them. The virtual destructor lets SQLFreeHandle
// delete a TStmt through a THandle pointer.
struct THandle {
    SQLSMALLINT type;
    std::vector<TDiag> diags;
    explicit THandle(SQLSMALLINT t) : type(t) {}
    virtual ~THandle() = default;
};

// The result of the last execute: column names, and rows of cells in which nullopt stands for SQL
// NULL.
struct TStmt : THandle {
    TStmt() : THandle(SQL_HANDLE_STMT) {}
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
    // The index of the current row; -1 means no row has been fetched. SQLFetch advances it, and
    // SQLGetData refuses to read while it is negative.
    int row = -1;
    std::vector<std::size_t> offsets; // of SQLGetData in pieces, per column (bytes read)
};

// The descriptors the driver manager asks a statement for.
THandle gDescriptors[4] = {THandle(SQL_HANDLE_DESC), THandle(SQL_HANDLE_DESC),
                           THandle(SQL_HANDLE_DESC), THandle(SQL_HANDLE_DESC)};

// The server's databases for the whole process. A function-local static reads them from the
// environment once, on the first call, and execute then changes them for CREATE, RESTORE and DROP.
// Empty parts are skipped, so "a||b" gives {a, b}. An unset variable gives an empty set, and as a
// std::set it merges duplicates.
std::set<std::string>& databases() {
    static std::set<std::string> names = [] {
        std::set<std::string> n;
        if (const char* list = std::getenv("VEXOR_FAKEODBC_DATABASES")) {
            std::string s = list;
            std::size_t start = 0;
            for (;;) {
                const std::size_t bar = s.find('|', start);
                // When no '|' is left, bar is npos and bar - start wraps to a huge count, so
                // substr takes the rest of the string. For example, "a|b" gives "a" from start 0,
                // then "b" from start 2.
                const std::string part = s.substr(start, bar - start);
                if (!part.empty())
                    n.insert(part);
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
        }
        return n;
    }();
    return names;
}

// Unlike databases, keeps empty parts, because their positions matter: "x||z" gives {"x", "",
// "z"}, and part later turns the empty middle one into NULL. An empty text gives one empty part.
std::vector<std::string> splitBars(const char* text) {
    std::vector<std::string> parts;
    std::string s = text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// Without the log variable, or when the file cannot be opened, nothing is written and the call
// still returns normally. The file is opened and closed for each line, so every line is in the
// file when the call returns.
void record(const std::string& line) {
    const char* path = std::getenv("VEXOR_FAKEODBC_LOG");
    if (!path)
        return;
    std::string escaped;
    // Escaping keeps a statement with line breaks on one log line. Backslashes are doubled, so a
    // literal "\n" in the text stays apart from an escaped line break.
    for (char c : line) {
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", escaped.c_str());
        std::fclose(f);
    }
}

// Converts UTF-16 code units to UTF-8. length counts characters, or is SQL_NTS to stop at the
// first 0; a null text gives an empty string.
std::string fromWide(const SQLWCHAR* text, SQLINTEGER length) {
    std::string out;
    if (!text)
        return out;
    std::size_t n = 0;
    if (length == SQL_NTS)
        while (text[n])
            ++n;
    else
        n = std::size_t(length);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        // A high surrogate followed by another unit is combined with it. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last branch writes as four
        // bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // The byte count follows the code point: below 0x80 one byte, below 0x800 two, below
        // 0x10000 three, else four. For example, 0xE9 becomes C3 A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Decodes UTF-8 into UTF-16. The lead byte gives both the number of continuation bytes (F0 and up
// three, E0 and up two, C0 and up one) and its own payload bits. Each continuation byte then adds
// six more bits.
std::u16string toWide(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t v = c;
        int more = 0;
        if (c >= 0xF0) {
            v = c & 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            v = c & 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            v = c & 0x1F;
            more = 1;
        }
        ++i;
        // The loop also stops at the end of the text, so a sequence cut short keeps the bits read
        // so far instead of reading past the string.
        for (; more > 0 && i < text.size(); --more, ++i)
            v = (v << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Code points from 0x10000 become a surrogate pair. For example, 0x1F600 - 0x10000 =
        // 0xF600 gives 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        if (v >= 0x10000) {
            v -= 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out += char16_t(v);
        }
    }
    return out;
}

// The bytes are taken as they come, with no conversion. SQL_NTS means NUL-terminated, and any
// other length counts bytes.
std::string fromAnsi(const SQLCHAR* text, SQLINTEGER length) {
    if (!text)
        return {};
    const char* t = reinterpret_cast<const char*>(text);
    return length == SQL_NTS ? std::string(t) : std::string(t, std::size_t(length));
}

// Returns SQL_ERROR so that callers can write return fail(...). The driver manager reads the
// record back through SQLGetDiagRec or SQLGetDiagRecW.
SQLRETURN fail(THandle* h, const char* state, const std::string& message) {
    h->diags.push_back({state, "[Vexor fake driver] " + message});
    return SQL_ERROR;
}

// Copies `text` into a character buffer of `size` bytes (or characters for wide) ending with a
// NUL; the full length in characters goes to `length`.
template <typename Char, typename Len>
SQLRETURN put(const std::basic_string<Char>& text, Char* buffer, SQLLEN capacity, Len* length) {
    // The full length is reported before any check. A caller with no buffer or a short one
    // therefore learns how much room it needs, and with no room at all the call reports
    // truncation.
    if (length)
        *length = Len(text.size());
    if (!buffer || capacity <= 0)
        return SQL_SUCCESS_WITH_INFO;
    // One place is kept for the NUL. For example, "abcdef" with capacity 4 copies "abc", ends it
    // with 0 and returns SQL_SUCCESS_WITH_INFO while length says 6.
    const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(capacity - 1));
    std::copy(text.begin(), text.begin() + long(n), buffer);
    buffer[n] = 0;
    return n < text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// The name in brackets at `from` ("]]" stands for "]").
std::string bracketName(const std::string& text, std::size_t from) {
    // Searches from `from` for the first '[' and reads up to the first lone ']'. With no '[' the
    // name is empty, and an unclosed bracket takes the rest of the text. For example, "DROP
    // DATABASE [a]]b]" gives "a]b".
    const std::size_t open = text.find('[', from);
    std::string name;
    if (open == std::string::npos)
        return name;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == ']') {
            if (i + 1 < text.size() && text[i + 1] == ']') {
                name += ']';
                ++i;
                continue;
            }
            break;
        }
        name += text[i];
    }
    return name;
}

// The text of the N'...' literal at `from` ("''" stands for "'").
std::string literalText(const std::string& text, std::size_t from) {
    // Reads from the first N' at or after `from` up to a lone quote. For example, N'O''Hara' gives
    // "O'Hara"; with no N' the value is empty.
    const std::size_t open = text.find("N'", from);
    std::string value;
    if (open == std::string::npos)
        return value;
    for (std::size_t i = open + 2; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                value += '\'';
                ++i;
                continue;
            }
            break;
        }
        value += text[i];
    }
    return value;
}

// An index past the end and an empty part both become nullopt, which SQLGetData then reports as
// SQL_NULL_DATA.
std::optional<std::string> part(const std::vector<std::string>& parts, std::size_t i) {
    if (i >= parts.size() || parts[i].empty())
        return std::nullopt;
    return parts[i];
}

// RESTORE reads the backup as the server would: a Windows path of the Wine prefix the driver
// runs in ($WINEPREFIX/dosdevices). Its bytes go to VEXOR_FAKEODBC_BACKUP_COPY when set.
bool readBackup(const std::string& windowsPath) {
    // Without either variable nothing is read and the restore succeeds. The result is false only
    // when the path lacks a drive letter and colon, or the file cannot be opened. A copy target
    // that cannot be created does not fail the restore.
    const char* prefix = std::getenv("WINEPREFIX");
    const char* copy = std::getenv("VEXOR_FAKEODBC_BACKUP_COPY");
    if (!prefix || !copy)
        return true;
    if (windowsPath.size() < 3 || windowsPath[1] != ':')
        return false;
    // The drive letter is lowercased and backslashes turn into slashes. For example, "D:\b\x.bak"
    // maps to <prefix>/dosdevices/d:/b/x.bak.
    std::string path = std::string(prefix) + "/dosdevices/" +
                       char(std::tolower(static_cast<unsigned char>(windowsPath[0]))) + ":";
    for (std::size_t i = 2; i < windowsPath.size(); ++i)
        path += windowsPath[i] == '\\' ? '/' : windowsPath[i];
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(copy, "wb");
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, in))
        if (out)
            std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    if (out)
        std::fclose(out);
    return true;
}

// Resets the statement so that a new call never shows the previous result, then logs the text. It
// picks the first case that matches, in a fixed order, so a text holding both DB_ID( and CREATE
// DATABASE is answered as the DB_ID query. Statements matching no case succeed with no columns, so
// a later SQLFetch reports "no result set".
SQLRETURN execute(TStmt* s, const std::string& text) {
    s->diags.clear();
    s->columns.clear();
    s->rows.clear();
    s->row = -1;
    record("EXEC " + text);
    // The failure check comes after logging, so a failing statement still appears in the log. An
    // empty value is ignored because every text contains it.
    if (const char* failing = std::getenv("VEXOR_FAKEODBC_FAIL");
        failing && *failing && text.find(failing) != std::string::npos)
        return fail(s, "42000", std::string("the statement failed at \"") + failing + "\"");
    if (const std::size_t at = text.find("DB_ID("); at != std::string::npos) {
        s->columns = {""};
        // The name inside DB_ID(N'...') must match a listed database exactly, case included. The
        // answer is one unnamed column holding "1" or "0".
        s->rows.push_back({databases().count(literalText(text, at)) ? "1" : "0"});
    } else if (text.find("SERVERPROPERTY('InstanceDefaultDataPath')") != std::string::npos) {
        const char* env = std::getenv("VEXOR_FAKEODBC_FOLDERS");
        const std::vector<std::string> parts =
            splitBars(env ? env : "C:\\SQL\\Data\\|C:\\SQL\\Log\\|C:\\SQL\\master.mdf");
        s->columns = {"", "", ""};
        s->rows.push_back({part(parts, 0), part(parts, 1), part(parts, 2)});
    } else if (text.find("sp_helpfile") != std::string::npos) {
        s->columns = {"name", "filename"};
        if (const char* env = std::getenv("VEXOR_FAKEODBC_HELPFILE")) {
            const std::vector<std::string> parts = splitBars(env);
            // Parts are taken in pairs, so a last name without a filename is dropped. For example,
            // "a|x.mdf|b" gives one row.
            for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
                s->rows.push_back({parts[i], parts[i + 1]});
        }
    } else if (const std::size_t c = text.find("CREATE DATABASE "); c != std::string::npos) {
        databases().insert(bracketName(text, c));
    } else if (const std::size_t r = text.find("RESTORE DATABASE "); r != std::string::npos) {
        // The backup is read before the database is added, so a failed read leaves the list of
        // databases unchanged.
        if (!readBackup(literalText(text, text.find("FROM DISK", r))))
            return fail(s, "42000", "cannot open the backup device");
        databases().insert(bracketName(text, r));
    } else if (const std::size_t d = text.find("DROP DATABASE "); d != std::string::npos) {
        databases().erase(bracketName(text, d));
    }
    // One read position per column, all zero, so that SQLGetData starts each cell of the new
    // result from its beginning.
    s->offsets.assign(s->columns.size(), 0);
    return SQL_SUCCESS;
}

// The connection string is only logged, never parsed. Clearing diags first keeps records of an
// earlier failed attempt from showing up after this one.
SQLRETURN connect(THandle* dbc, const std::string& text) {
    dbc->diags.clear();
    record("CONNECT " + text);
    if (const char* message = std::getenv("VEXOR_FAKEODBC_FAIL_CONNECT"))
        return fail(dbc, "08001", message);
    return SQL_SUCCESS;
}

// Shared body of SQLGetDiagRec and SQLGetDiagRecW; convert turns the stored UTF-8 text into the
// caller's character type. Record numbers start at 1, and a number out of range or a null handle
// gives SQL_NO_DATA. The state buffer is taken to hold six characters (five plus the NUL), and the
// native error is reported as 1.
template <typename Char>
SQLRETURN diagRec(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT number, Char* state,
                  SQLINTEGER* native, Char* message, SQLSMALLINT capacity, SQLSMALLINT* length,
                  std::basic_string<Char> (*convert)(const std::string&)) {
    THandle* h = static_cast<THandle*>(handle);
    if (!h || number < 1 || std::size_t(number) > h->diags.size())
        return SQL_NO_DATA;
    const TDiag& d = h->diags[std::size_t(number - 1)];
    if (state)
        put(convert(d.state), state, 6, static_cast<SQLSMALLINT*>(nullptr));
    if (native)
        *native = 1;
    return put(convert(d.message), message, capacity, length);
}

// Goes through char16_t and copies unit by unit into SQLWCHAR, whatever width that type has on the
// platform.
std::basic_string<SQLWCHAR> wide(const std::string& s) {
    const std::u16string w = toWide(s);
    return std::basic_string<SQLWCHAR>(w.begin(), w.end());
}

// A byte-for-byte copy into unsigned characters, so the narrow entry points see UTF-8 unchanged.
std::basic_string<SQLCHAR> narrowChars(const std::string& s) {
    return std::basic_string<SQLCHAR>(s.begin(), s.end());
}

} // namespace

extern "C" {

// The parent handle is ignored. A statement gets a TStmt, so the casts in the statement functions
// are valid; every other type gets a plain THandle. Descriptors are not made here: SQLGetStmtAttr
// hands out the shared gDescriptors.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
    if (!out)
        return SQL_ERROR;
    if (type == SQL_HANDLE_STMT)
        *out = new TStmt;
    else
        *out = new THandle(type);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLAllocEnv(SQLHENV* out) {
    return SQLAllocHandle(SQL_HANDLE_ENV, nullptr, out);
}

SQLRETURN SQL_API SQLAllocConnect(SQLHENV env, SQLHDBC* out) {
    return SQLAllocHandle(SQL_HANDLE_DBC, env, out);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC dbc, SQLHSTMT* out) {
    return SQLAllocHandle(SQL_HANDLE_STMT, dbc, out);
}

// gDescriptors are static and shared by all statements, so they are left alone. Any other handle
// came from new in SQLAllocHandle and is deleted.
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle) {
    THandle* h = static_cast<THandle*>(handle);
    for (THandle& d : gDescriptors)
        if (h == &d)
            return SQL_SUCCESS;
    delete h;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeEnv(SQLHENV env) {
    return SQLFreeHandle(SQL_HANDLE_ENV, env);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC dbc) {
    return SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// SQL_CLOSE drops the rows but keeps the column names. SQLNumResultCols therefore still counts
// them, and SQLFetch answers SQL_NO_DATA rather than "no result set". Other options change
// nothing.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
    if (option == SQL_DROP)
        return SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    TStmt* s = static_cast<TStmt*>(stmt);
    if (option == SQL_CLOSE) {
        s->rows.clear();
        s->row = -1;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT stmt) {
    return SQLFreeStmt(stmt, SQL_CLOSE);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT) {
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) {
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
    return SQL_SUCCESS;
}

// Only the ODBC version is answered, as 3; for every other attribute value is left untouched.
SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                SQLINTEGER*) {
    if (attribute == SQL_ATTR_ODBC_VERSION && value)
        *static_cast<SQLINTEGER*>(value) = SQL_OV_ODBC3;
    return SQL_SUCCESS;
}

// Every attribute is accepted and ignored, except SQL_ATTR_ANSI_APP, which is refused. The wide
// variant below gives the same answers.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER, SQLINTEGER) {
    return attribute == SQL_ATTR_ANSI_APP ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER length) {
    return SQLSetConnectAttr(dbc, attribute, value, length);
}

// Every attribute reads as 0, written as a SQLUINTEGER; the capacity is not consulted.
SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER value, SQLINTEGER,
                                    SQLINTEGER*) {
    if (value)
        *static_cast<SQLUINTEGER*>(value) = 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER capacity, SQLINTEGER* length) {
    return SQLGetConnectAttr(dbc, attribute, value, capacity, length);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) {
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                  SQLINTEGER length) {
    return SQLSetStmtAttr(stmt, attribute, value, length);
}

// The four descriptor attributes give every statement the same four static handles. All other
// attributes read as 0, written as a SQLULEN.
SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                 SQLINTEGER*) {
    if (!value)
        return SQL_SUCCESS;
    switch (attribute) {
    case SQL_ATTR_APP_ROW_DESC:
        *static_cast<SQLHANDLE*>(value) = &gDescriptors[0];
        break;
    case SQL_ATTR_APP_PARAM_DESC:
        *static_cast<SQLHANDLE*>(value) = &gDescriptors[1];
        break;
    case SQL_ATTR_IMP_ROW_DESC:
        *static_cast<SQLHANDLE*>(value) = &gDescriptors[2];
        break;
    case SQL_ATTR_IMP_PARAM_DESC:
        *static_cast<SQLHANDLE*>(value) = &gDescriptors[3];
        break;
    default:
        *static_cast<SQLULEN*>(value) = 0;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                  SQLINTEGER capacity, SQLINTEGER* length) {
    return SQLGetStmtAttr(stmt, attribute, value, capacity, length);
}

// Three string items are answered as narrow text. Every other item gets a zero integer: four bytes
// when the capacity allows, else two. length reports four either way.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT capacity,
                             SQLSMALLINT* length) {
    const std::string text = type == SQL_DRIVER_ODBC_VER ? "03.52"
                             : type == SQL_DBMS_NAME     ? "Microsoft SQL Server"
                             : type == SQL_DBMS_VER      ? "16.00.0000"
                                                         : "";
    if (type == SQL_DRIVER_ODBC_VER || type == SQL_DBMS_NAME || type == SQL_DBMS_VER)
        return put(narrowChars(text), static_cast<SQLCHAR*>(value), capacity, length);
    if (value && capacity >= SQLSMALLINT(sizeof(SQLUINTEGER)))
        *static_cast<SQLUINTEGER*>(value) = 0;
    else if (value && capacity >= SQLSMALLINT(sizeof(SQLUSMALLINT)))
        *static_cast<SQLUSMALLINT*>(value) = 0;
    if (length)
        *length = SQLSMALLINT(sizeof(SQLUINTEGER));
    return SQL_SUCCESS;
}

// For the string items, the narrow text is fetched into a local buffer and widened. capacity is in
// bytes here, so it is divided into characters, and length is multiplied back. For example, the
// 20-character DBMS name with a 256-byte buffer has room for 128 characters and reports length 40.
SQLRETURN SQL_API SQLGetInfoW(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value,
                              SQLSMALLINT capacity, SQLSMALLINT* length) {
    if (type == SQL_DRIVER_ODBC_VER || type == SQL_DBMS_NAME || type == SQL_DBMS_VER) {
        char buffer[64] = {};
        SQLSMALLINT n = 0;
        SQLGetInfo(dbc, type, buffer, sizeof buffer, &n);
        const SQLRETURN r = put(wide(buffer), static_cast<SQLWCHAR*>(value),
                                capacity / SQLSMALLINT(sizeof(SQLWCHAR)), length);
        if (length)
            *length = SQLSMALLINT(*length * SQLSMALLINT(sizeof(SQLWCHAR)));
        return r;
    }
    return SQLGetInfo(dbc, type, value, capacity, length);
}

// After a successful connect, the output string echoes the input unchanged; on failure, out is
// left untouched. put's truncation result is dropped, so a shortened echo still returns
// SQL_SUCCESS.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND, SQLCHAR* in, SQLSMALLINT inLength,
                                   SQLCHAR* out, SQLSMALLINT capacity, SQLSMALLINT* outLength,
                                   SQLUSMALLINT) {
    const std::string text = fromAnsi(in, inLength);
    const SQLRETURN r = connect(static_cast<THandle*>(dbc), text);
    if (r == SQL_SUCCESS)
        put(narrowChars(text), out, capacity, outLength);
    return r;
}

// The input is converted to UTF-8 for connect's log and then widened again for the echo. capacity
// and outLength are in characters here, as put counts them.
SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength,
                                    SQLWCHAR* out, SQLSMALLINT capacity, SQLSMALLINT* outLength,
                                    SQLUSMALLINT) {
    const std::string text = fromWide(in, inLength);
    const SQLRETURN r = connect(static_cast<THandle*>(dbc), text);
    if (r == SQL_SUCCESS)
        put(wide(text), out, capacity, outLength);
    return r;
}

// Only logs; the connection handle stays until it is freed.
SQLRETURN SQL_API SQLDisconnect(SQLHDBC) {
    record("DISCONNECT");
    return SQL_SUCCESS;
}

// Both entry points hand execute UTF-8 text, so logging and matching are the same whichever one
// the driver manager calls.
SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    return execute(static_cast<TStmt*>(stmt), fromAnsi(text, length));
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length) {
    return execute(static_cast<TStmt*>(stmt), fromWide(text, length));
}

// Gives 0 for statements that returned no result, such as CREATE DATABASE.
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) {
    if (count)
        *count = SQLSMALLINT(static_cast<TStmt*>(stmt)->columns.size());
    return SQL_SUCCESS;
}

// Reports -1: the number of affected rows is never known.
SQLRETURN SQL_API SQLRowCount(SQLHSTMT, SQLLEN* count) {
    if (count)
        *count = -1;
    return SQL_SUCCESS;
}

// Each statement has at most one result set, so there is never a next one.
SQLRETURN SQL_API SQLMoreResults(SQLHSTMT) {
    return SQL_NO_DATA;
}

// Every column is described as a nullable SQL_WVARCHAR of 512, whatever its values. A column
// number outside 1..count fails with 07009.
SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name,
                                 SQLSMALLINT capacity, SQLSMALLINT* length, SQLSMALLINT* type,
                                 SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    TStmt* s = static_cast<TStmt*>(stmt);
    if (column < 1 || column > s->columns.size())
        return fail(s, "07009", "no such column");
    if (type)
        *type = SQL_WVARCHAR;
    if (size)
        *size = 512;
    if (digits)
        *digits = 0;
    if (nullable)
        *nullable = SQL_NULLABLE;
    put(narrowChars(s->columns[column - 1]), name, capacity, length);
    return SQL_SUCCESS;
}

// The narrow version does the checks and the type fields, with no name buffer; the wide name is
// written only after it succeeds, so the column index is known to be valid by then.
SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT stmt, SQLUSMALLINT column, SQLWCHAR* name,
                                  SQLSMALLINT capacity, SQLSMALLINT* length, SQLSMALLINT* type,
                                  SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    TStmt* s = static_cast<TStmt*>(stmt);
    const SQLRETURN r =
        SQLDescribeCol(stmt, column, nullptr, 0, nullptr, type, size, digits, nullable);
    if (r != SQL_SUCCESS)
        return r;
    put(wide(s->columns[column - 1]), name, capacity, length);
    return SQL_SUCCESS;
}

// With two rows, row goes -1, 0, 1, and the third call returns SQL_NO_DATA. The read positions are
// reset so that every cell of the new row starts from its beginning.
SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt) {
    TStmt* s = static_cast<TStmt*>(stmt);
    if (s->columns.empty())
        return fail(s, "24000", "no result set");
    if (std::size_t(s->row + 1) >= s->rows.size())
        return SQL_NO_DATA;
    ++s->row;
    s->offsets.assign(s->columns.size(), 0);
    return SQL_SUCCESS;
}

// Returns a cell in pieces: offsets remembers how far earlier calls got in each column, and a call
// past the end returns SQL_NO_DATA. A NULL is reported once, and the next call gives SQL_NO_DATA.
// Any target other than SQL_C_WCHAR gets the UTF-8 bytes as narrow text.
SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT target,
                             SQLPOINTER value, SQLLEN capacity, SQLLEN* indicator) {
    TStmt* s = static_cast<TStmt*>(stmt);
    if (s->row < 0 || std::size_t(s->row) >= s->rows.size() || column < 1 ||
        column > s->columns.size())
        return fail(s, "07009", "no such column or row");
    const std::optional<std::string>& cell = s->rows[std::size_t(s->row)][column - 1];
    std::size_t& offset = s->offsets[column - 1];
    if (!cell) {
        if (offset > 0)
            return SQL_NO_DATA;
        offset = 1;
        if (indicator)
            *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    // capacity is in bytes. For example, "abcdef" with 8 bytes has room for 4 units: it returns
    // "abc", indicator 12 and SQL_SUCCESS_WITH_INFO, and the offset becomes 3. The next call
    // returns "def", indicator 6 and SQL_SUCCESS, and the offset becomes 7. A third call gives
    // SQL_NO_DATA.
    if (target == SQL_C_WCHAR) {
        const std::basic_string<SQLWCHAR> all = wide(*cell);
        // The offset > 0 test lets an empty value be returned once, as an empty string; after that
        // its offset is 1 and the next call gives SQL_NO_DATA.
        if (offset > 0 && offset >= all.size())
            return SQL_NO_DATA;
        const std::basic_string<SQLWCHAR> rest = all.substr(offset);
        SQLLEN chars = 0;
        const SQLRETURN r =
            put(rest, static_cast<SQLWCHAR*>(value), capacity / SQLLEN(sizeof(SQLWCHAR)), &chars);
        if (indicator)
            *indicator = chars * SQLLEN(sizeof(SQLWCHAR));
        // On success the offset moves one past the end, which matters for an empty value, whose
        // offset would otherwise stay 0. On truncation it moves by the units that fit, the
        // capacity less the NUL.
        offset += r == SQL_SUCCESS ? rest.size() + 1 : std::size_t(capacity / 2 - 1);
        return r;
    }
    const std::basic_string<SQLCHAR> all = narrowChars(*cell);
    if (offset > 0 && offset >= all.size())
        return SQL_NO_DATA;
    const std::basic_string<SQLCHAR> rest = all.substr(offset);
    SQLLEN chars = 0;
    const SQLRETURN r = put(rest, static_cast<SQLCHAR*>(value), capacity, &chars);
    if (indicator)
        *indicator = chars;
    // Same stepping in bytes: a truncated piece advances by capacity - 1, and a complete one moves
    // past the end.
    offset += r == SQL_SUCCESS ? rest.size() + 1 : std::size_t(capacity - 1);
    return r;
}

// Narrow callers get the stored UTF-8 text byte for byte.
SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT number,
                                SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                                SQLSMALLINT capacity, SQLSMALLINT* length) {
    return diagRec<SQLCHAR>(type, handle, number, state, native, message, capacity, length,
                            narrowChars);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT number,
                                 SQLWCHAR* state, SQLINTEGER* native, SQLWCHAR* message,
                                 SQLSMALLINT capacity, SQLSMALLINT* length) {
    return diagRec<SQLWCHAR>(type, handle, number, state, native, message, capacity, length, wide);
}

// Only the record count in the header (record 0, SQL_DIAG_NUMBER) is answered, and a null handle
// counts 0. Records are cleared only by connect and execute, so failures from SQLFetch, SQLGetData
// or SQLDescribeCol add up until the next execute.
SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT number,
                                  SQLSMALLINT field, SQLPOINTER value, SQLSMALLINT, SQLSMALLINT*) {
    THandle* h = static_cast<THandle*>(handle);
    if (number == 0 && field == SQL_DIAG_NUMBER && value) {
        *static_cast<SQLINTEGER*>(value) = SQLINTEGER(h ? h->diags.size() : 0);
        return SQL_SUCCESS;
    }
    return SQL_NO_DATA;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT number,
                                   SQLSMALLINT field, SQLPOINTER value, SQLSMALLINT capacity,
                                   SQLSMALLINT* length) {
    return SQLGetDiagField(type, handle, number, field, value, capacity, length);
}

} // extern "C"
