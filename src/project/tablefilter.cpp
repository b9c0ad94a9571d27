/*
 * Parses a filter text into a tree of Node values by recursive descent, and tests rows against
 * that tree. Parser builds nodes for or, and, not, parentheses and field comparisons, resolving
 * each field name to an index once through the caller's resolver. Evaluation therefore only hands
 * indexes to the value reader. or binds more weakly than and, and both group from the left.
 * evaluate walks the tree with short-circuit and/or, while valuesEqual lets the constant's type
 * decide how a value is compared. Any syntax error throws EDatabaseError with a 1-based position.
 */
#include "tablefilter.h"

#include "base/errors.h"

// And and Or use both children and Not uses only left. Equal and NotEqual have no children; they
// use field and constant instead.
struct TTableFilter::Node {
    enum Kind { And, Or, Not, Equal, NotEqual } kind = Equal;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    int field = -1;
    QVariant constant;
};

namespace {

using Node = TTableFilter::Node;

// The constant's type chooses the comparison: text as text, booleans as booleans, anything else as
// a 64-bit integer. A null or invalid row value equals only the null constant, so "name=null"
// matches a null name while "name=''" does not.
bool valuesEqual(const QVariant& value, const QVariant& constant) {
    if (!value.isValid() || value.isNull())
        return !constant.isValid();
    if (!constant.isValid())
        return false;
    if (constant.typeId() == QMetaType::QString)
        return value.toString() == constant.toString();
    if (constant.typeId() == QMetaType::Bool)
        return value.toBool() == constant.toBool();
    // A text value compared with a number is parsed after trimming, and text that is not a number
    // never matches. For example, " 12 " equals 12 but "12a" does not.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        return ok && n == constant.toLongLong();
    }
    return value.toLongLong() == constant.toLongLong();
}

class Parser {
public:
    Parser(const QString& text, const TTableFilter::FieldResolver& resolve)
        : m_text(text), m_resolve(resolve) {}

    // A blank text gives no tree, which isEmpty and matches treat as accepting every row.
    std::unique_ptr<Node> parseAll() {
        skipBlanks();
        if (m_pos >= m_text.size())
            return nullptr;
        auto node = parseOr();
        skipBlanks();
        // Anything left after one full expression is an error, for example the ")" in "a=1)".
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text"));
        return node;
    }

private:
    // m_pos + 1 turns the cursor into a 1-based position for the message.
    [[noreturn]] void fail(const QString& what) const {
        throw EDatabaseError(QStringLiteral("Filter expression \"%1\": %2 at position %3")
                                 .arg(m_text, what)
                                 .arg(m_pos + 1));
    }

    void skipBlanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // A keyword must not run on into an identifier character.
    bool acceptKeyword(const char* word) {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        // Without this boundary test, a field such as "notes" would be read as the keyword not
        // followed by "es".
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == '_'))
            return false;
        m_pos = end;
        return true;
    }

    bool accept(QChar c) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l,
                                 std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr() {
        auto node = parseAnd();
        while (acceptKeyword("or"))
            node = binary(Node::Or, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<Node> parseAnd() {
        auto node = parseFactor();
        while (acceptKeyword("and"))
            node = binary(Node::And, std::move(node), parseFactor());
        return node;
    }

    std::unique_ptr<Node> parseFactor() {
        // Each nested parenthesis or not adds one level, so input nested deeper than 200 throws
        // instead of recursing further.
        if (++m_depth > 200)
            fail(QStringLiteral("nested too deeply"));
        std::unique_ptr<Node> node;
        if (accept('(')) {
            node = parseOr();
            if (!accept(')'))
                fail(QStringLiteral("\")\" expected"));
        } else if (acceptKeyword("not")) {
            // not takes a single factor, so "not a=1 and b=2" means (not a=1) and b=2.
            node = binary(Node::Not, parseFactor(), nullptr);
        } else {
            node = parseComparison();
        }
        --m_depth;
        return node;
    }

    std::unique_ptr<Node> parseComparison() {
        skipBlanks();
        const qsizetype start = m_pos;
        // A field name is a run of letters, digits and underscores; quoted names are not accepted.
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == '_'))
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("field name expected"));
        const QString name = m_text.mid(start, m_pos - start);
        auto node = std::make_unique<Node>();
        node->field = m_resolve(name);
        if (node->field < 0) {
            // The position is reset so that the error points at the start of the unknown name.
            m_pos = start;
            fail(QStringLiteral("unknown field \"%1\"").arg(name));
        }
        if (accept('=')) {
            node->kind = Node::Equal;
        } else if (accept('<') && accept('>')) {
            node->kind = Node::NotEqual;
        } else {
            fail(QStringLiteral("\"=\" expected"));
        }
        node->constant = parseConstant();
        return node;
    }

    QVariant parseConstant() {
        skipBlanks();
        // Keywords are tried before text and numbers. null becomes an invalid QVariant, which
        // valuesEqual treats as the null constant.
        if (acceptKeyword("null"))
            return QVariant();
        if (acceptKeyword("true"))
            return QVariant(true);
        if (acceptKeyword("false"))
            return QVariant(false);
        if (m_pos < m_text.size() && m_text.at(m_pos) == '\'') {
            ++m_pos;
            QString s;
            while (true) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("unterminated text"));
                const QChar c = m_text.at(m_pos++);
                // Two quotes in a row inside text stand for one quote, so 'it''s' gives it's.
                if (c == '\'') {
                    if (m_pos < m_text.size() && m_text.at(m_pos) == '\'') {
                        s += c;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                s += c;
            }
            return QVariant(s);
        }
        const qsizetype start = m_pos;
        // An optional sign, then digits. toLongLong fails on an empty or sign-only run and on
        // values beyond 64 bits; all of these report "number expected" at the number's start.
        if (m_pos < m_text.size() && (m_text.at(m_pos) == '-' || m_text.at(m_pos) == '+'))
            ++m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        bool ok = false;
        const qlonglong n = m_text.mid(start, m_pos - start).toLongLong(&ok);
        if (!ok) {
            m_pos = start;
            fail(QStringLiteral("number expected"));
        }
        return QVariant(n);
    }

    const QString& m_text;
    const TTableFilter::FieldResolver& m_resolve;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// And and Or stop early: once the left side decides the result, the right side and its value reads
// are skipped.
bool evaluate(const Node& n, const TTableFilter::ValueReader& read) {
    switch (n.kind) {
    case Node::And:
        return evaluate(*n.left, read) && evaluate(*n.right, read);
    case Node::Or:
        return evaluate(*n.left, read) || evaluate(*n.right, read);
    case Node::Not:
        return !evaluate(*n.left, read);
    case Node::Equal:
        return valuesEqual(read(n.field), n.constant);
    case Node::NotEqual:
        return !valuesEqual(read(n.field), n.constant);
    }
    return false;
}

} // namespace

// These special members are defined here, where Node is complete, because the destructor of
// unique_ptr<Node> needs the full type.
TTableFilter::TTableFilter() = default;
TTableFilter::~TTableFilter() = default;
TTableFilter::TTableFilter(TTableFilter&&) noexcept = default;
TTableFilter& TTableFilter::operator=(TTableFilter&&) noexcept = default;

TTableFilter TTableFilter::parse(const QString& text, const FieldResolver& resolve) {
    TTableFilter f;
    // Parser holds only references to text and resolve, so it is built and used up within this
    // call.
    f.m_root = Parser(text, resolve).parseAll();
    return f;
}

bool TTableFilter::isEmpty() const {
    return !m_root;
}

bool TTableFilter::matches(const ValueReader& read) const {
    // An empty filter matches every row without calling the reader.
    return !m_root || evaluate(*m_root, read);
}
