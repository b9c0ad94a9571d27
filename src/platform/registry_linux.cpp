/*
 * Reads the text hives of a Wine prefix (system.reg, user.reg, userdef.reg) into key trees and
 * answers Windows-style registry queries over them. TRegistry::hive parses a file with parseHive
 * and keeps the result in a process-wide cache, guarded by a mutex and renewed when the file's
 * modification time or size changes. resolve maps a root and path onto one or more hives, walks
 * each with TLinkResolver so link keys are followed, and returns the matching nodes as layers.
 * OpenKey stores those layers for GetKeyNames, GetValueNames and ReadValue, which search the
 * layers in order so the first layer wins; CloseKey empties them.
 */
#include "registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

// Parsed text hive of a Wine prefix. Keys form a tree; sub-keys are kept by their lower-case
// name (so lookups ignore case and listings come out sorted), values in file order.
struct TRegistryKeyNode {
    // Spelling from the key line that first created the node; later lines naming the same key in
    // another case do not change it.
    QString name;
    // Keyed by the lower-cased name, so lookups ignore case and iteration is sorted by that
    // lower-case form.
    std::map<QString, std::unique_ptr<TRegistryKeyNode>> children;
    // parseHive replaces a repeated name in place, so each name appears once, at the position
    // where it first appeared.
    std::vector<std::pair<QString, TRegistryValue>> values;
    // Set when a "#link" line follows this key's line.
    bool isLink = false;

    // Linear, case-insensitive search; the pointer stays valid only as long as the node and its
    // value list are unchanged.
    const TRegistryValue* value(const QString& valueName) const {
        for (const auto& [n, v] : values)
            if (n.compare(valueName, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

struct TRegistryHive {
    TRegistryKeyNode root;
    // Read by targetParts to strip link targets and by lastComponent to name HKEY_USERS sub-keys.
    QString relativeTo; // e.g. "REGISTRY\Machine", from the header comment
    // Each entry reads "file:line: reason".
    QStringList problems;
    // resolve skips hives where this is false, such as emptyHive and files that are too large or
    // unreadable.
    bool loaded = false; // the file was read and carried the hive header
};

namespace {

// 1 GiB.
constexpr qint64 kMaxHiveSize = qint64(1) << 30; // larger files are refused, not read
// Most links nested inside one link's resolution; deeper chains, including cycles, end as TooDeep.
constexpr int kMaxLinkDepth = 16;

// Little-endian UTF-16: 'A' (0x41) gives bytes 41 00; terminate adds a two-byte zero, which the
// reserve already counts.
QByteArray utf16Bytes(const QString& text, bool terminate) {
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    if (terminate)
        out.append(2, '\0');
    return out;
}

// Pairs bytes little-endian; an odd trailing byte is dropped.
QString fromUtf16Bytes(const QByteArray& data) {
    QString out;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        out.append(QChar(ushort(uchar(data[i]) | (uchar(data[i + 1]) << 8))));
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads an escaped text from p up to (not including) the unescaped character `stop`. Returns
// false when the line ends first. Plain bytes are UTF-8; escapes: \\ \" \[ \] (any other
// character stands for itself), \a \b \e \f \n \r \t \v, \0-\7 octal (up to three digits),
// \x with up to four hex digits.
bool parseEscaped(const char*& p, const char* end, char stop, QString& out) {
    // Plain bytes are collected and decoded together so that multi-byte UTF-8 sequences stay
    // whole; flush runs before every escape because escapes append QChars directly.
    QByteArray run;
    auto flush = [&] {
        out += QString::fromUtf8(run);
        run.clear();
    };
    while (p < end) {
        const char c = *p++;
        if (c == stop) {
            flush();
            return true;
        }
        if (c != '\\') {
            run.append(c);
            continue;
        }
        flush();
        // A backslash as the last byte fails.
        if (p == end)
            return false;
        const char e = *p++;
        switch (e) {
        case 'a':
            out += QChar(7);
            break;
        case 'b':
            out += QChar(8);
            break;
        case 'e':
            out += QChar(27);
            break;
        case 'f':
            out += QChar(12);
            break;
        case 'n':
            out += QChar(10);
            break;
        case 'r':
            out += QChar(13);
            break;
        case 't':
            out += QChar(9);
            break;
        case 'v':
            out += QChar(11);
            break;
        // "\x41g" gives 'A' followed by 'g'; at most four digits are taken, and with none the
        // escape is a plain 'x'.
        case 'x': {
            ushort code = 0;
            int n = 0;
            while (n < 4 && p < end && hexDigit(*p) >= 0) {
                code = ushort(code * 16 + hexDigit(*p++));
                ++n;
            }
            if (n == 0)
                out += QLatin1Char('x');
            else
                out += QChar(code);
            break;
        }
        default:
            // At most three octal digits: "\101" gives 'A', and "\1234" gives code 83 followed by
            // '4'.
            if (e >= '0' && e <= '7') {
                ushort code = ushort(e - '0');
                for (int n = 1; n < 3 && p < end && *p >= '0' && *p <= '7'; ++n)
                    code = ushort(code * 8 + (*p++ - '0'));
                out += QChar(code);
            } else {
                run.append(e);
            }
        }
    }
    // The line ended without `stop`: what was read stays in `out`, and the caller sees false.
    flush();
    return false;
}

// Fails on zero digits or on more than maxDigits; on success p rests after the last digit. Eight
// digits still fit quint32.
bool parseHexNumber(const char*& p, const char* end, quint32& number, int maxDigits) {
    int n = 0;
    number = 0;
    while (p < end && hexDigit(*p) >= 0) {
        if (++n > maxDigits)
            return false;
        number = number * 16 + quint32(hexDigit(*p++));
    }
    return n > 0;
}

// "01,02,ff" (blanks allowed around the commas; may be empty).
bool parseHexBytes(const char* p, const char* end, QByteArray& out) {
    auto skipBlanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    };
    skipBlanks();
    // Empty or blank-only input succeeds with nothing appended; "01,02," gives two bytes, because
    // after the final comma p reaches end.
    while (p < end) {
        quint32 byte = 0;
        // Each byte takes one or two digits: "1" is 0x01, while "123" fails.
        if (!parseHexNumber(p, end, byte, 2))
            return false;
        out.append(char(byte));
        skipBlanks();
        if (p == end)
            break;
        if (*p++ != ',')
            return false;
        skipBlanks();
    }
    return true;
}

// Bounded by end, so it never reads past the line.
bool startsWith(const char* p, const char* end, const char* text) {
    const qsizetype n = qsizetype(qstrlen(text));
    return end - p >= n && qstrncmp(p, text, size_t(n)) == 0;
}

// The value data after "=": "text", str(N):"text", dword:XXXXXXXX, hex:.., hex(N):..
bool parseData(const char* p, const char* end, TRegistryValue& value, QString& reason) {
    // Trailing blanks are trimmed so the later `p != end` checks accept them.
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // The closing quote must end the data; the text is stored as terminated UTF-16.
    auto parseText = [&](quint32 type) {
        QString text;
        if (p == end || *p++ != '"' || !parseEscaped(p, end, '"', text) || p != end) {
            reason = QStringLiteral("bad string");
            return false;
        }
        value.type = type;
        value.data = utf16Bytes(text, true);
        return true;
    };
    if (p < end && *p == '"')
        return parseText(RegKind::String);
    // str(N): sets the type to N, read as hex: str(2):"x" gives type 2.
    if (startsWith(p, end, "str(")) {
        p += 4;
        quint32 type = 0;
        if (!parseHexNumber(p, end, type, 8) || !startsWith(p, end, "):")) {
            reason = QStringLiteral("bad string type");
            return false;
        }
        p += 2;
        return parseText(type);
    }
    // Stored little-endian: dword:00000102 gives bytes 02 01 00 00.
    if (startsWith(p, end, "dword:")) {
        p += 6;
        quint32 number = 0;
        if (!parseHexNumber(p, end, number, 8) || p != end) {
            reason = QStringLiteral("bad dword");
            return false;
        }
        value.type = RegKind::DWord;
        value.data.resize(4);
        for (int i = 0; i < 4; ++i)
            value.data[i] = char((number >> (8 * i)) & 0xff);
        return true;
    }
    // Plain "hex:" means Binary; "hex(7):" sets type 7.
    quint32 type = RegKind::Binary;
    if (startsWith(p, end, "hex(")) {
        p += 4;
        if (!parseHexNumber(p, end, type, 8) || p == end || *p++ != ')') {
            reason = QStringLiteral("bad hex type");
            return false;
        }
    } else if (startsWith(p, end, "hex")) {
        p += 3;
    } else {
        reason = QStringLiteral("unknown data form");
        return false;
    }
    // Bytes are appended to value.data, which starts empty for each line.
    if (p == end || *p++ != ':' || !parseHexBytes(p, end, value.data)) {
        reason = QStringLiteral("bad hex data");
        return false;
    }
    value.type = type;
    return true;
}

// Empty segments are dropped, so "\a\\b\" gives ["a", "b"].
QStringList splitPath(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Creates missing keys along the path and returns the last; existing keys keep their first
// spelling.
TRegistryKeyNode* createPath(TRegistryKeyNode* node, const QStringList& parts) {
    for (const QString& part : parts) {
        auto& child = node->children[part.toLower()];
        if (!child) {
            child = std::make_unique<TRegistryKeyNode>();
            child->name = part;
        }
        node = child.get();
    }
    return node;
}

// Never fails outright: bad lines go to problems and are skipped, and loaded is set only when the
// header line is present.
std::shared_ptr<TRegistryHive> parseHive(const QString& fileName, const QByteArray& bytes) {
    auto hive = std::make_shared<TRegistryHive>();
    const QString shortName = QFileInfo(fileName).fileName();
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    int lineNo = 0;
    auto problem = [&](int line, const QString& reason) {
        hive->problems << QStringLiteral("%1:%2: %3").arg(shortName).arg(line).arg(reason);
    };
    // Strips a trailing '\r' so CRLF files parse the same; lineNo counts physical lines for
    // problem reports.
    auto nextLine = [&](QByteArray& line) {
        if (p >= end)
            return false;
        const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        line = QByteArray(p, stop - p);
        if (line.endsWith('\r'))
            line.chop(1);
        p = nl ? nl + 1 : end;
        ++lineNo;
        return true;
    };

    QByteArray line;
    // The header must match exactly; otherwise an empty hive with loaded false is returned.
    if (!nextLine(line) || line != "WINE REGISTRY Version 2") {
        problem(1, QStringLiteral("not a registry hive (header missing)"));
        return hive;
    }
    hive->loaded = true;
    TRegistryKeyNode* key = nullptr;
    while (nextLine(line)) {
        const int startLine = lineNo;
        // Checked before the generic ';' skip below. The text after the 24-character prefix is
        // decoded with escapes; stop '\0' makes it read to the end of the line.
        if (line.startsWith(";; All keys relative to ")) {
            const QByteArray rest = line.mid(24);
            const char* q = rest.constData();
            QString text;
            parseEscaped(q, q + rest.size(), '\0', text);
            hive->relativeTo = text;
            continue;
        }
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // Only "#link" right after a key line matters; other '#' lines are ignored.
        if (line.startsWith('#')) {
            if (key && line == "#link")
                key->isLink = true;
            continue;
        }
        if (line.startsWith('[')) {
            const char* q = line.constData() + 1;
            QString path;
            // key is reset so that values after a bad key line are reported instead of landing in
            // the previous key.
            if (!parseEscaped(q, line.constData() + line.size(), ']', path)) {
                key = nullptr;
                problem(startLine, QStringLiteral("bad key line"));
                continue;
            }
            // Text after the closing ']' is ignored, because parsing stops at ']'.
            key = createPath(&hive->root, splitPath(path));
            continue;
        }
        // A value line, possibly continued on the following lines (a "\" at its end).
        while (line.endsWith('\\')) {
            line.chop(1);
            QByteArray more;
            // The file ends mid-value: the line is cleared so the check below skips it.
            if (!nextLine(more)) {
                problem(startLine, QStringLiteral("value ends with the file"));
                line.clear();
                break;
            }
            // Continuations are trimmed before joining: "hex:01,\" followed by "  02" gives
            // "hex:01,02".
            line += more.trimmed();
        }
        if (line.isEmpty())
            continue;
        if (!key) {
            problem(startLine, QStringLiteral("value outside a key"));
            continue;
        }
        const char* q = line.constData();
        const char* const lineEnd = q + line.size();
        QString name;
        // '@' names the default value, whose name stays empty.
        if (*q == '@') {
            ++q;
        } else if (*q != '"' || !parseEscaped(++q, lineEnd, '"', name)) {
            problem(startLine, QStringLiteral("bad value name"));
            continue;
        }
        // The '=' must follow the name directly, with no blanks.
        if (q == lineEnd || *q++ != '=') {
            problem(startLine, QStringLiteral("\"=\" missing"));
            continue;
        }
        TRegistryValue value;
        QString reason;
        if (!parseData(q, lineEnd, value, reason)) {
            problem(startLine, reason);
            continue;
        }
        auto& values = key->values;
        // A later line with the same name (ignoring case) replaces the value but keeps its
        // position.
        auto same = std::find_if(values.begin(), values.end(), [&](const auto& v) {
            return v.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same != values.end())
            same->second = std::move(value);
        else
            values.emplace_back(name, std::move(value));
    }
    return hive;
}

// modified and size together decide whether a cached hive is still current.
struct CacheEntry {
    QDateTime modified;
    qint64 size = -1;
    std::shared_ptr<const TRegistryHive> hive;
};

// Function-local statics are built on first use; this mutex guards every access to cache().
QMutex& cacheMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, CacheEntry>& cache() {
    static QHash<QString, CacheEntry> entries;
    return entries;
}

// One shared hive with loaded false, returned for absent files.
const std::shared_ptr<const TRegistryHive>& emptyHive() {
    static const std::shared_ptr<const TRegistryHive> hive = std::make_shared<TRegistryHive>();
    return hive;
}

// Walks key paths of one hive, following link keys ("#link" with a SymbolicLinkValue naming a
// key of the same hive). A link is followed at most kMaxLinkDepth links deep, and what a link
// leads to is remembered for the rest of the lookup: a hive whose link targets are made of
// further links (each one named several times) is then walked once, not once per path to it.
class TLinkResolver {
public:
    // Holds a reference, so the resolver must not outlive the hive; m_links lives only as long as
    // this resolver.
    explicit TLinkResolver(const TRegistryHive& hive) : m_hive(hive) {}

    // Null when the path is missing or the links along it nest too deeply.
    const TRegistryKeyNode* find(const QStringList& parts) {
        const TRegistryKeyNode* node = nullptr;
        int height = 0;
        return walk(parts, 0, &node, &height) == Outcome::Found ? node : nullptr;
    }

private:
    enum class Outcome { Found, Missing, TooDeep };

    // What is known of one link key. A link that was found keeps its target and its height
    // (the number of links nested in its resolution, itself included): it resolves at depth d
    // exactly when d + height <= kMaxLinkDepth. A link that leads nowhere does so at every
    // depth. A link that ran out of depth at depth d does so at every depth >= d.
    struct LinkState {
        const TRegistryKeyNode* target = nullptr;
        int height = 0;
        bool found = false;
        bool missing = false;
        int tooDeepFrom = std::numeric_limits<int>::max();
    };

    // Looks up each part in lower case from the root and follows it if it is a link. height
    // becomes the largest link height met: for a\b where a is a link of height 1 and b is plain,
    // it is 1.
    Outcome walk(const QStringList& parts, int depth, const TRegistryKeyNode** out, int* height) {
        const TRegistryKeyNode* node = &m_hive.root;
        int deepest = 0;
        for (const QString& part : parts) {
            auto it = node->children.find(part.toLower());
            if (it == node->children.end())
                return Outcome::Missing;
            int h = 0;
            const Outcome outcome = follow(it->second.get(), depth, &node, &h);
            if (outcome != Outcome::Found)
                return outcome;
            deepest = std::max(deepest, h);
        }
        *out = node;
        *height = deepest;
        return Outcome::Found;
    }

    Outcome follow(const TRegistryKeyNode* node, int depth, const TRegistryKeyNode** out,
                   int* height) {
        if (!node->isLink) {
            *out = node;
            *height = 0;
            return Outcome::Found;
        }
        {
            // operator[] inserts an empty state on the first visit. The braces end the reference
            // before walk runs, because new entries may rehash the map and invalidate it.
            const LinkState& known = m_links[node];
            if (known.found) {
                // A height-3 target reached at depth 14 gives 17 > 16, so it is too deep.
                if (depth + known.height > kMaxLinkDepth)
                    return Outcome::TooDeep;
                *out = known.target;
                *height = known.height;
                return Outcome::Found;
            }
            if (known.missing)
                return Outcome::Missing;
            if (depth >= known.tooDeepFrom)
                return Outcome::TooDeep;
        }
        Outcome outcome = Outcome::Missing;
        const TRegistryKeyNode* target = nullptr;
        int h = 0;
        // A link to itself keeps recursing with an empty state until depth 16 returns TooDeep; on
        // the way back tooDeepFrom drops to each depth, ending at 0.
        if (depth >= kMaxLinkDepth) {
            outcome = Outcome::TooDeep;
        } else if (const std::optional<QStringList> parts = targetParts(node)) {
            outcome = walk(*parts, depth + 1, &target, &h);
        }
        // Looked up again: the walk above may have added entries.
        LinkState& state = m_links[node];
        switch (outcome) {
        case Outcome::Found:
            state.found = true;
            state.target = target;
            // h + 1 counts this link on top of those nested in its target.
            state.height = h + 1;
            *out = target;
            *height = h + 1;
            break;
        case Outcome::Missing:
            state.missing = true;
            break;
        case Outcome::TooDeep:
            // Keeps the smallest depth that failed, since any greater depth fails as well.
            state.tooDeepFrom = std::min(state.tooDeepFrom, depth);
            break;
        }
        return outcome;
    }

    // The key path of a link's target below the hive's root; nullopt when the link names no
    // key of this hive.
    std::optional<QStringList> targetParts(const TRegistryKeyNode* node) const {
        // Only a value named SymbolicLinkValue of the Link kind counts.
        const TRegistryValue* target = node->value(QStringLiteral("SymbolicLinkValue"));
        if (!target || target->type != RegKind::Link)
            return std::nullopt;
        // With relativeTo "A\B" and target "a\b\Software\X", the result is ["Software", "X"]; the
        // prefix is compared ignoring case, and a hive with no relativeTo has no link targets.
        const QStringList parts = splitPath(fromUtf16Bytes(target->data));
        const QStringList base = splitPath(m_hive.relativeTo);
        if (base.isEmpty() || parts.size() < base.size())
            return std::nullopt;
        for (int i = 0; i < base.size(); ++i)
            if (parts[i].compare(base[i], Qt::CaseInsensitive) != 0)
                return std::nullopt;
        return parts.mid(base.size());
    }

    const TRegistryHive& m_hive;
    // Keyed by node address, valid for this hive only.
    std::unordered_map<const TRegistryKeyNode*, LinkState> m_links;
};

// A fresh resolver for each lookup, so link results are not kept between lookups.
const TRegistryKeyNode* findPath(const TRegistryHive& hive, const QStringList& parts) {
    return TLinkResolver(hive).find(parts);
}

// "A\B\C" gives "C"; an empty or all-separator path gives an empty string.
QString lastComponent(const QString& path) {
    const QStringList parts = splitPath(path);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

// Only for the String, ExpandString and Link kinds; stops at the first NUL, which drops the
// terminator.
QString TRegistryValue::text() const {
    if (type != RegKind::String && type != RegKind::ExpandString && type != RegKind::Link)
        return QString();
    QString all = fromUtf16Bytes(data);
    const qsizetype zero = all.indexOf(QChar(0));
    return zero < 0 ? all : all.left(zero);
}

// Stops at the first empty entry, so the double-NUL end closes the list, and an empty entry in the
// middle ends it early.
QStringList TRegistryValue::strings() const {
    QStringList out;
    if (type != RegKind::MultiString)
        return out;
    for (const QString& s : fromUtf16Bytes(data).split(QChar(0))) {
        if (s.isEmpty())
            break;
        out << s;
    }
    return out;
}

// Little-endian; bytes past the fourth are ignored, and fewer than four give nullopt.
std::optional<quint32> TRegistryValue::dword() const {
    if (type != RegKind::DWord || data.size() < 4)
        return std::nullopt;
    return quint32(uchar(data[0])) | quint32(uchar(data[1])) << 8 | quint32(uchar(data[2])) << 16 |
           quint32(uchar(data[3])) << 24;
}

TRegistry::TRegistry(const QString& winePrefix) : m_prefix(resolvePrefix(winePrefix)) {}

TRegistry::~TRegistry() = default;

// Order: the setting, then WINEPREFIX, then ~/.wine; cleanPath removes a trailing slash and "." or
// ".." parts.
QString TRegistry::resolvePrefix(const QString& winePrefixSetting) {
    QString prefix = winePrefixSetting.trimmed();
    if (prefix.isEmpty())
        prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    return QDir::cleanPath(prefix);
}

// Checks only that either file is a regular file; neither is parsed here.
bool TRegistry::hasHives() const {
    return QFileInfo(m_prefix + QStringLiteral("/system.reg")).isFile() ||
           QFileInfo(m_prefix + QStringLiteral("/user.reg")).isFile();
}

// Accepts the long or short form of a root name in any case.
std::optional<TRegistryRoot> TRegistry::rootFromName(const QString& name) {
    static const struct {
        const char* longName;
        const char* shortName;
        TRegistryRoot root;
    } roots[] = {{"HKEY_CLASSES_ROOT", "HKCR", TRegistryRoot::ClassesRoot},
                 {"HKEY_CURRENT_USER", "HKCU", TRegistryRoot::CurrentUser},
                 {"HKEY_LOCAL_MACHINE", "HKLM", TRegistryRoot::LocalMachine},
                 {"HKEY_USERS", "HKU", TRegistryRoot::Users},
                 {"HKEY_CURRENT_CONFIG", "HKCC", TRegistryRoot::CurrentConfig}};
    for (const auto& r : roots)
        if (name.compare(QLatin1String(r.longName), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(r.shortName), Qt::CaseInsensitive) == 0)
            return r.root;
    return std::nullopt;
}

QString TRegistry::rootName(TRegistryRoot root) {
    switch (root) {
    case TRegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case TRegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRegistryRoot::Users:
        return QStringLiteral("HKEY_USERS");
    case TRegistryRoot::CurrentConfig:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    }
    return QString();
}

// A missing file drops its cache entry. Oversized or unreadable files are cached too, with a
// problem, so they are not retried until their time or size changes. Parsing runs under the lock,
// so other callers wait for it.
std::shared_ptr<const TRegistryHive> TRegistry::hive(const QString& fileName) const {
    const QString path = m_prefix + QLatin1Char('/') + fileName;
    const QFileInfo info(path);
    QMutexLocker lock(&cacheMutex());
    if (!info.isFile()) {
        cache().remove(path);
        return emptyHive();
    }
    const QDateTime modified = info.lastModified();
    auto it = cache().find(path);
    if (it != cache().end() && it->modified == modified && it->size == info.size())
        return it->hive;
    std::shared_ptr<TRegistryHive> parsed;
    QFile file(path);
    if (info.size() > kMaxHiveSize) {
        parsed = std::make_shared<TRegistryHive>();
        parsed->problems << QStringLiteral("%1: file too large").arg(fileName);
    } else if (!file.open(QIODevice::ReadOnly)) {
        parsed = std::make_shared<TRegistryHive>();
        parsed->problems << QStringLiteral("%1: %2").arg(fileName, file.errorString());
    } else {
        parsed = parseHive(fileName, file.readAll());
    }
    // insert replaces a stale entry for the same path.
    cache().insert(path, CacheEntry{modified, info.size(), parsed});
    return parsed;
}

// Forces every hive to be read again on its next use.
void TRegistry::clearCache() {
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

// Layers come in the order of the add calls, and reads prefer earlier layers. virtualUsers marks
// the HKEY_USERS root itself, which has no node of its own.
std::vector<TRegistry::Layer> TRegistry::resolve(TRegistryRoot root, const QString& path,
                                                 bool* virtualUsers) const {
    std::vector<Layer> layers;
    *virtualUsers = false;
    QStringList parts = splitPath(path);
    auto add = [&](const QString& file, const QStringList& keyParts) {
        auto h = hive(file);
        // Skips hives that failed the header check, so an empty key tree is never a layer.
        if (!h->loaded)
            return;
        if (const TRegistryKeyNode* node = findPath(*h, keyParts))
            layers.push_back(Layer{h, node});
    };
    switch (root) {
    case TRegistryRoot::LocalMachine:
        add(QStringLiteral("system.reg"), parts);
        break;
    case TRegistryRoot::CurrentUser:
        add(QStringLiteral("user.reg"), parts);
        break;
    // Software\Classes of user.reg, then of system.reg, so the user's entries win.
    case TRegistryRoot::ClassesRoot:
        parts.prepend(QStringLiteral("Classes"));
        parts.prepend(QStringLiteral("Software"));
        add(QStringLiteral("user.reg"), parts);
        add(QStringLiteral("system.reg"), parts);
        break;
    case TRegistryRoot::CurrentConfig:
        parts = QStringList{QStringLiteral("System"), QStringLiteral("CurrentControlSet"),
                            QStringLiteral("Hardware Profiles"), QStringLiteral("Current")} +
                parts;
        add(QStringLiteral("system.reg"), parts);
        break;
    case TRegistryRoot::Users: {
        // The HKEY_USERS root yields no layers, but is reported as existing when either hive names
        // a user through its relativeTo.
        if (parts.isEmpty()) {
            for (const char* file : {"userdef.reg", "user.reg"})
                if (!lastComponent(hive(QLatin1String(file))->relativeTo).isEmpty())
                    *virtualUsers = true;
            break;
        }
        // The first part must match the last component of a hive's relativeTo; userdef.reg is
        // checked first, and only one hive contributes.
        const QString first = parts.takeFirst();
        for (const char* file : {"userdef.reg", "user.reg"}) {
            auto h = hive(QLatin1String(file));
            const QString name = lastComponent(h->relativeTo);
            if (!name.isEmpty() && name.compare(first, Qt::CaseInsensitive) == 0) {
                add(QLatin1String(file), parts);
                break;
            }
        }
        break;
    }
    }
    return layers;
}

// Replaces whatever key was open before; false when nothing matched.
bool TRegistry::OpenKey(TRegistryRoot root, const QString& path) {
    bool users = false;
    m_layers = resolve(root, path, &users);
    m_usersRoot = users;
    m_open = users || !m_layers.empty();
    return m_open;
}

// Resolves on its own, leaving the open key untouched.
bool TRegistry::KeyExists(TRegistryRoot root, const QString& path) const {
    bool users = false;
    return !resolve(root, path, &users).empty() || users;
}

void TRegistry::CloseKey() {
    m_layers.clear();
    m_open = false;
    m_usersRoot = false;
}

QStringList TRegistry::GetKeyNames() const {
    // At the HKEY_USERS root the sub-keys are the user names taken from the hives' relativeTo.
    if (m_usersRoot) {
        QStringList names;
        for (const char* file : {"userdef.reg", "user.reg"}) {
            const QString name = lastComponent(hive(QLatin1String(file))->relativeTo);
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    // Keyed by lower-case name, so the result is sorted and emplace keeps the first layer's
    // spelling.
    std::map<QString, QString> merged; // the first layer's spelling wins
    for (const Layer& layer : m_layers)
        for (const auto& [lower, child] : layer.node->children)
            merged.emplace(lower, child->name);
    QStringList names;
    for (const auto& entry : merged)
        names << entry.second;
    return names;
}

// Names in layer order, with case-insensitive duplicates from later layers dropped.
QStringList TRegistry::GetValueNames() const {
    QStringList names;
    for (const Layer& layer : m_layers)
        for (const auto& v : layer.node->values)
            if (!names.contains(v.first, Qt::CaseInsensitive))
                names << v.first;
    return names;
}

bool TRegistry::ValueExists(const QString& name) const {
    return ReadValue(name).has_value();
}

// The first layer holding the name wins; its value is returned by copy.
std::optional<TRegistryValue> TRegistry::ReadValue(const QString& name) const {
    for (const Layer& layer : m_layers)
        if (const TRegistryValue* v = layer.node->value(name))
            return *v;
    return std::nullopt;
}

// The Link kind is refused here, although text() would decode it.
QString TRegistry::ReadString(const QString& name) const {
    const auto v = ReadValue(name);
    if (!v || (v->type != RegKind::String && v->type != RegKind::ExpandString))
        return QString();
    return v->text();
}

// Loads all three hives through the cache, parsing any that are not yet current, and joins their
// problems.
QStringList TRegistry::problems() const {
    QStringList out;
    for (const char* file : {"system.reg", "user.reg", "userdef.reg"})
        out += hive(QLatin1String(file))->problems;
    return out;
}
