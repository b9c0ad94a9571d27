/*
 * Holds a table in memory: each row is a vector of QVariant with one slot per data field, and
 * lookup fields are computed from another table on each read. Every posted row sits in each of
 * several ordered sets. Order 0 has no key fields and sorts purely by the row's sequence number,
 * and each index definition adds one more order, which may be unique. A cursor (m_current with the
 * bof and eof flags) walks the active order and skips rows the filter rejects. Edits go to
 * m_buffer and reach the orders only in post(), which reports before and after images to the
 * journal; bulk inserts park rows in m_pending until endBulkInsert sorts them in.
 */
#include "memtable.h"

#include "ansicodec.h"
#include "base/errors.h"
#include "dictionary.h"
#include "textconvert.h"

#include <algorithm>
#include <limits>

// A stored row: seq is its identity and its tie-breaker within every order, and values holds one
// entry per data field in slot order.
struct TMemTable::Row {
    quint64 seq = 0;
    std::vector<QVariant> values;
};

namespace {

// Null means either an invalid QVariant or one that reports null; incoming values are tested with
// this.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Stored and coerced values are either invalid (null) or of their field's type.
bool isStoredNull(const QVariant& v) {
    return !v.isValid();
}

// Values in rows are normalised by coerce(): integers are qint32, booleans bool, texts QString.
// Reading them in place avoids the conversions of QVariant's accessors.
qint32 intOf(const QVariant& v) {
    return v.typeId() == QMetaType::Int ? *static_cast<const qint32*>(v.constData()) : v.toInt();
}

// The typed reads of a field value; a null reads as 0, "" or false.
qint32 integerOf(const QVariant& v) {
    // Text is converted by TextConvert::toInt and any other type by QVariant::toInt.
    if (isNullValue(v))
        return 0;
    if (v.typeId() == QMetaType::QString)
        return TextConvert::toInt(v.toString());
    return v.toInt();
}

QString stringOf(const QVariant& v) {
    if (isNullValue(v))
        return {};
    // Booleans read as text give "True" or "False", the same text coerce stores into a String
    // field.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool booleanOf(const QVariant& v) {
    if (isNullValue(v))
        return false;
    // Text goes through TextConvert::toBool, the same conversion coerce uses for Boolean fields.
    if (v.typeId() == QMetaType::QString)
        return TextConvert::toBool(v.toString());
    return v.toBool();
}

int compareValues(const QVariant& a, const QVariant& b, TFieldType type) {
    // A stored null sorts before every value and two nulls are equal, so in ascending order the
    // rows with an empty key come first.
    const bool an = isStoredNull(a);
    const bool bn = isStoredNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case TFieldType::Integer: {
        const qint32 x = intOf(a);
        const qint32 y = intOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TFieldType::Boolean:
        // false sorts before true, and the difference is always -1, 0 or 1.
        return int(a.toBool()) - int(b.toBool());
    case TFieldType::String:
    case TFieldType::Memo:
        // The comparison is case-sensitive. It reads the QStrings in place when both values are
        // already text, and otherwise passes both through toString.
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return QString::compare(*static_cast<const QString*>(a.constData()),
                                    *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    }
    return 0;
}

} // namespace

// One ordered set of the table's rows together with its key description. The set's comparator
// holds a pointer back to this Order, so orders live in unique_ptr and are only ever swapped
// whole.
struct TMemTable::Order {
    using RowType = Row;
    struct Less {
        const Order* order;
        bool operator()(const Row* a, const Row* b) const {
            // Rows with equal keys are ordered by seq, so no two distinct rows compare equal and a
            // lookup by pointer finds exactly that row.
            const int c = order->compareKeys(*a, *b);
            if (c != 0)
                return c < 0;
            return a->seq < b->seq;
        }
    };

    Order() : rows(Less{this}) {}

    // The first `fields` key fields (all by default).
    int compareKeys(const Row& a, const Row& b, size_t fields = size_t(-1)) const {
        // Order 0 has no key fields, so this returns 0 and rows there sort by seq alone. A smaller
        // `fields` limits the comparison to a leading prefix, as candidates() uses it.
        for (size_t i = 0; i < slotIdx.size() && i < fields; ++i) {
            const int c = compareValues(a.values[slotIdx[i]], b.values[slotIdx[i]], types[i]);
            if (c != 0)
                return c;
        }
        return 0;
    }

    QString name;
    std::vector<int> fields;  // field indexes
    std::vector<int> slotIdx; // their slotIdx in a row
    std::vector<TFieldType> types;
    bool unique = false;
    // Holds pointers to the same Row objects as every other order; the table owns the rows and
    // deletes them through order 0.
    std::set<Row*, Less> rows;
};

// ---------------------------------------------------------------------------------------------
// TField

const QString& TField::name() const {
    // A TField is the table plus a field index. Its reads go through valueAt, so while the table
    // is editing they see the edit buffer; its writes go through setValueAt.
    return m_table->m_fields[m_index].name;
}
TFieldType TField::type() const {
    return m_table->m_fields[m_index].type;
}
int TField::size() const {
    return m_table->m_fields[m_index].size;
}
bool TField::isLookup() const {
    return m_table->m_fields[m_index].lookup;
}
QVariant TField::asVariant() const {
    return m_table->valueAt(m_index);
}
bool TField::isNull() const {
    return isNullValue(asVariant());
}
qint32 TField::asInteger() const {
    return integerOf(asVariant());
}
QString TField::asString() const {
    return stringOf(asVariant());
}
bool TField::asBoolean() const {
    return booleanOf(asVariant());
}
void TField::setAsVariant(const QVariant& value) {
    m_table->setValueAt(m_index, value);
}

// ---------------------------------------------------------------------------------------------
// TMemTable

TMemTable::TMemTable(QString name) : m_name(std::move(name)) {
    // The table starts with no fields and only order 0, so a table that has not been configured is
    // usable but empty.
    setDefinitions({});
}

TMemTable::~TMemTable() {
    clearRows();
}

void TMemTable::clearRows() {
    if (!m_orders.empty()) {
        // Every posted row is in each order, so deleting through order 0 alone frees each row
        // once; rows parked by a bulk insert are only in m_pending.
        for (Row* r : m_orders[0]->rows)
            delete r;
        for (auto& o : m_orders)
            o->rows.clear();
    }
    for (Row* r : m_pending)
        delete r;
    m_pending.clear();
    m_bulk = false;
    m_byId.clear();
    m_rowCount = 0;
    m_current = nullptr;
    m_eof = m_bof = true;
    m_state = State::Browse;
    m_buffer.clear();
}

void TMemTable::setDefinitions(const QList<TFieldDef>& fields, const QList<TIndexDef>& indexes) {
    clearRows();
    reportReset();
    m_fields = fields;
    m_indexDefs = indexes;
    m_fieldByName.clear();
    // Data fields get consecutive slots in field order and lookup fields get slot -1. For example,
    // fields id, name (lookup) and parent get slots 0, -1 and 1, with m_dataFieldCount 2.
    m_slot.assign(fields.size(), -1);
    m_dataFieldCount = 0;
    m_idSlot = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields[i].name.toLower();
        // Field names are matched without regard to case, so "Name" and "name" count as a
        // duplicate; an empty name also throws.
        if (key.isEmpty() || m_fieldByName.contains(key))
            throw EDatabaseError(message(QStringLiteral("TableBadFieldName"),
                                         QStringLiteral(u"表 <TABLE> 的字段名“<FIELD>”重复或为空"),
                                         {{u"<TABLE>", m_name}, {u"<FIELD>", fields[i].name}}));
        m_fieldByName.insert(key, i);
        if (!fields[i].lookup)
            m_slot[i] = m_dataFieldCount++;
    }
    // The id index is kept only for a stored Integer field named id in any case. Otherwise rowById
    // throws and candidates skips the id shortcut.
    const int idIndex = fieldIndex(QStringLiteral("id"));
    if (idIndex >= 0 && !fields[idIndex].lookup && fields[idIndex].type == TFieldType::Integer)
        m_idSlot = m_slot[idIndex];

    m_orders.clear();
    // Order 0 is always present, unnamed and without key fields: it is the sequence order in which
    // rows were added.
    m_orders.push_back(std::make_unique<Order>());
    for (const TIndexDef& def : indexes) {
        auto order = std::make_unique<Order>();
        order->name = def.name;
        order->unique = def.unique;
        // Index fields are separated by ';'. A lookup field cannot be an index key, because it has
        // no slot.
        for (const QString& f : def.fields.split(';', Qt::SkipEmptyParts)) {
            const int fi = fieldIndex(f.trimmed());
            if (fi < 0 || m_fields[fi].lookup)
                throw EDatabaseError(
                    message(QStringLiteral("TableIndexUnknownField"),
                            QStringLiteral(u"表 <TABLE> 的索引 <INDEX> 引用了未知字段“<FIELD>”"),
                            {{u"<TABLE>", m_name}, {u"<INDEX>", def.name}, {u"<FIELD>", f}}));
            order->fields.push_back(fi);
            order->slotIdx.push_back(m_slot[fi]);
            order->types.push_back(m_fields[fi].type);
        }
        m_orders.push_back(std::move(order));
    }
    m_activeOrder = 0;
    m_activeIndexName.clear();
    // Filters refer to field indexes of the old definitions.
    m_filterText.clear();
    m_filter = TTableFilter();
    m_filtered = false;
}

int TMemTable::fieldIndex(const QString& name) const {
    return m_fieldByName.value(name.toLower(), -1);
}

TField TMemTable::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        fieldNotFound(name);
    return TField(this, i);
}

std::unique_ptr<TField> TMemTable::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : std::make_unique<TField>(this, i);
}

// An empty name selects order 0 and an unknown name throws from orderIndex. A pending edit is
// posted first, which may throw a key violation.
void TMemTable::setIndexName(const QString& indexName) {
    ensureBrowse();
    m_activeOrder = orderIndex(indexName);
    m_activeIndexName = m_activeOrder == 0 ? QString() : m_orders[m_activeOrder]->name;
}

int TMemTable::orderIndex(const QString& indexName) const {
    if (indexName.isEmpty())
        return 0;
    // Names are matched without regard to case starting at position 1, so order 0 can never be
    // chosen by name.
    for (size_t i = 1; i < m_orders.size(); ++i)
        if (m_orders[i]->name.compare(indexName, Qt::CaseInsensitive) == 0)
            return int(i);
    throw EDatabaseError(message(QStringLiteral("TableIndexNotFound"),
                                 QStringLiteral(u"<TABLE>：找不到索引“<INDEX>”"),
                                 {{u"<TABLE>", m_name}, {u"<INDEX>", indexName}}));
}

void TMemTable::emptyTable() {
    clearRows();
    reportReset();
}

// Tells the journal that all rows were replaced at once.
void TMemTable::reportReset() {
    if (m_journal)
        m_journal->rowsReset(*this);
}

TMemTable::Order& TMemTable::activeOrder() const {
    return *m_orders[m_activeOrder];
}

// Stored fields are read from the row's slot. A lookup field takes this row's keyField value and
// asks lookupTable for the resultField of the first row whose lookupKeyField equals that value. A
// null key, a missing table or an unknown key field gives null.
QVariant TMemTable::rowValue(const Row* row, int index) const {
    const int slot = m_slot[index];
    if (slot >= 0)
        return row->values[slot];
    const TFieldDef& def = m_fields[index];
    const int keyIndex = fieldIndex(def.keyField);
    if (!def.lookupTable || keyIndex < 0)
        return {};
    const QVariant key = rowValue(row, keyIndex);
    if (isNullValue(key))
        return {};
    return def.lookupTable->lookupValue(def.lookupKeyField, key, def.lookupResultField);
}

bool TMemTable::passes(const Row* row) const {
    if (!m_filtered || m_filter.isEmpty())
        return true;
    // The filter asks for field values by index through rowValue, so it can also test lookup
    // fields.
    return m_filter.matches([this, row](int index) { return rowValue(row, index); });
}

// ---------------------------------------------------------------------------------------------
// Walking

void TMemTable::moveFirstVisible(bool fromEnd) {
    // Leaves m_current null and both flags set when no row passes the filter.
    const auto& rows = activeOrder().rows;
    m_current = nullptr;
    if (!fromEnd) {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (passes(*it)) {
                m_current = *it;
                break;
            }
    } else {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (passes(*it)) {
                m_current = *it;
                break;
            }
    }
    m_eof = m_bof = (m_current == nullptr);
}

void TMemTable::first() {
    ensureBrowse();
    moveFirstVisible(false);
    // bof stays set after first() even when a row was found, since the cursor is at the start;
    // last() does the same with eof.
    m_bof = true;
}

void TMemTable::last() {
    ensureBrowse();
    moveFirstVisible(true);
    m_eof = true;
}

void TMemTable::next() {
    ensureBrowse();
    // Without a current row the table is empty or filtered down to nothing.
    if (!m_current) {
        m_eof = true;
        return;
    }
    const auto& rows = activeOrder().rows;
    auto it = rows.find(m_current);
    if (it != rows.end())
        ++it;
    while (it != rows.end() && !passes(*it))
        ++it;
    // At the end the cursor stays on the last visible row and only eof is set.
    if (it == rows.end()) {
        m_eof = true;
    } else {
        m_current = *it;
        m_bof = false;
    }
}

void TMemTable::prior() {
    ensureBrowse();
    if (!m_current) {
        m_bof = true;
        return;
    }
    const auto& rows = activeOrder().rows;
    auto it = rows.find(m_current);
    // Walks back from the current row's position. At the start the current row is kept and bof is
    // set.
    while (it != rows.begin()) {
        --it;
        if (passes(*it)) {
            m_current = *it;
            m_eof = false;
            return;
        }
    }
    m_bof = true;
}

bool TMemTable::isEmpty() const {
    return recordCount() == 0;
}

int TMemTable::recordCount() const {
    // Without an active filter the stored count answers directly; with one, every row is tested,
    // so the count takes a full pass.
    if (!m_filtered || m_filter.isEmpty())
        return int(m_rowCount);
    int n = 0;
    for (const Row* r : m_orders[0]->rows)
        if (passes(r))
            ++n;
    return n;
}

quint64 TMemTable::bookmark() const {
    // A bookmark is the row's seq, or 0 when there is no current row. gotoBookmark finds it in
    // order 0 regardless of the filter, so it can land on a row the filter hides.
    return m_current ? m_current->seq : 0;
}

bool TMemTable::gotoBookmark(quint64 bookmark) {
    ensureBrowse();
    Row* row = rowBySeq(bookmark);
    if (!row)
        return false;
    m_current = row;
    m_eof = m_bof = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TMemTable::ensureBrowse() {
    // Moves and structural calls first post a pending edit or insert, so they can throw a key
    // violation here.
    if (m_state != State::Browse)
        post();
}

void TMemTable::requireEditing() const {
    if (m_state == State::Browse)
        throw EDatabaseError(message(QStringLiteral("TableNotEditing"),
                                     QStringLiteral(u"<TABLE>：数据集不在编辑或插入状态"),
                                     {{u"<TABLE>", m_name}}));
}

void TMemTable::requireRow() const {
    if (!m_current)
        throw EDatabaseError(message(QStringLiteral("TableEmpty"),
                                     QStringLiteral(u"<TABLE>：不能对空数据集执行此操作"),
                                     {{u"<TABLE>", m_name}}));
}

// The new row's buffer holds one null per data field. afterInsert may fill defaults into it before
// the caller sets values.
void TMemTable::append() {
    ensureBrowse();
    m_state = State::Insert;
    m_buffer.assign(m_dataFieldCount, QVariant());
    if (afterInsert)
        afterInsert(*this);
}

void TMemTable::edit() {
    // Calling edit while already editing or inserting keeps the current buffer.
    if (m_state != State::Browse)
        return;
    requireRow();
    // The buffer is a copy; the stored row stays untouched until post().
    m_buffer = m_current->values;
    m_state = State::Edit;
}

// Used to put a row back after a failed re-insert, so it checks no unique key.
void TMemTable::insertIntoOrders(Row* row) {
    for (auto& o : m_orders)
        o->rows.insert(row);
    if (m_idSlot >= 0 && !isNullValue(row->values[m_idSlot]))
        m_byId.emplace(intOf(row->values[m_idSlot]), row);
}

void TMemTable::eraseFromOrders(Row* row) {
    // Erase by identity: the row's key values must be those it was inserted with.
    for (auto& o : m_orders)
        o->rows.erase(row);
    if (m_idSlot >= 0 && !isNullValue(row->values[m_idSlot])) {
        auto range = m_byId.equal_range(intOf(row->values[m_idSlot]));
        // Several rows may share an id in m_byId, so only the entry that points at this row is
        // removed.
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == row) {
                m_byId.erase(it);
                break;
            }
    }
}

const TMemTable::Order* TMemTable::insertChecked(Row* row) {
    // Insert into every order; a unique order refuses a neighbour with the same key. On refusal
    // the row is taken out of the orders it already entered.
    size_t done = 0;
    const Order* clash = nullptr;
    for (; done < m_orders.size(); ++done) {
        Order& o = *m_orders[done];
        // Rows mostly arrive in key order (appends, loads), so the end is tried first.
        const auto it = o.rows.insert(o.rows.end(), row);
        if (o.unique) {
            // Equal keys are ordered by seq, so any row with the same key sits next to the new
            // one; checking both neighbours is enough.
            if (it != o.rows.begin() && o.compareKeys(**std::prev(it), *row) == 0)
                clash = &o;
            const auto after = std::next(it);
            if (after != o.rows.end() && o.compareKeys(**after, *row) == 0)
                clash = &o;
            if (clash) {
                o.rows.erase(it);
                break;
            }
        }
    }
    if (clash) {
        // The clashing order has already erased the row, so only the orders before it still hold
        // it.
        for (size_t i = 0; i < done; ++i)
            m_orders[i]->rows.erase(row);
        return clash;
    }
    // A null id is not indexed, so rowById cannot find such a row.
    if (m_idSlot >= 0 && !isStoredNull(row->values[m_idSlot]))
        m_byId.emplace(intOf(row->values[m_idSlot]), row);
    return nullptr;
}

QString TMemTable::message(const QString& key, const QString& def,
                           std::initializer_list<std::pair<QStringView, QString>> tokens) const {
    const QString text =
        m_dictionary ? m_dictionary->getText(key, def) : TDictionary::expandLineBreaks(def);
    return TDictionary::replaceTokens(text, tokens);
}

void TMemTable::fieldNotFound(const QString& field) const {
    throw EDatabaseError(message(QStringLiteral("TableFieldNotFound"),
                                 QStringLiteral(u"<TABLE>：找不到字段“<FIELD>”"),
                                 {{u"<TABLE>", m_name}, {u"<FIELD>", field}}));
}

void TMemTable::fieldIndexOutOfRange() const {
    throw EDatabaseError(message(QStringLiteral("TableFieldIndexOutOfRange"),
                                 QStringLiteral(u"<TABLE>：字段序号超出范围"),
                                 {{u"<TABLE>", m_name}}));
}

EDatabaseError TMemTable::keyViolation(const Order& order) const {
    QStringList fields;
    for (int fi : order.fields)
        fields.append(m_fields[fi].name);
    return EDatabaseError(message(QStringLiteral("KeyViolation"),
                                  QStringLiteral(u"键值重复：<TABLE> 中已有 <FIELDS> 相同的行。"),
                                  {{u"<TABLE>", m_name}, {u"<FIELDS>", fields.join(u", ")}}));
}

void TMemTable::post() {
    if (m_state == State::Browse)
        return;
    const bool inserting = m_state == State::Insert;
    // During a bulk insert the row only joins m_pending: it gets no order membership and no unique
    // check until endBulkInsert, but it counts in m_rowCount.
    if (inserting && m_bulk) {
        auto* row = new Row{m_nextSeq, std::move(m_buffer)};
        m_pending.push_back(row);
        ++m_nextSeq;
        ++m_rowCount;
        m_current = row;
    } else if (inserting) {
        auto* row = new Row{m_nextSeq, std::move(m_buffer)};
        // On a key violation the values go back into m_buffer and the state stays Insert, so the
        // caller can correct them and post again, or cancel.
        if (const Order* clash = insertChecked(row)) {
            m_buffer = std::move(row->values);
            delete row;
            throw keyViolation(*clash);
        }
        ++m_nextSeq;
        ++m_rowCount;
        m_current = row;
    } else {
        // An edited row leaves every order before its values change, because the sets are sorted
        // by the old keys. On a clash the old values are swapped back and the row re-enters each
        // order.
        eraseFromOrders(m_current);
        std::swap(m_current->values, m_buffer);
        if (const Order* clash = insertChecked(m_current)) {
            std::swap(m_current->values, m_buffer);
            insertIntoOrders(m_current);
            throw keyViolation(*clash);
        }
    }
    m_eof = m_bof = false;
    m_state = State::Browse;
    // An insert is always reported, but an edit only when some value actually changed.
    if (m_journal) {
        const TRowImage after{m_current->seq, m_current->values};
        if (inserting) {
            m_journal->rowChanged(*this, nullptr, &after);
        } else if (m_buffer != m_current->values) {
            // m_buffer holds the values the row had before the edit.
            const TRowImage before{m_current->seq, std::move(m_buffer)};
            m_journal->rowChanged(*this, &before, &after);
        }
    }
    m_buffer.clear();
    // afterPost runs only after a successful post, with the table back in Browse state.
    if (afterPost)
        afterPost(*this);
}

namespace {

// Sorts rows into an order's sequence. With an integer first key (a folder, a parent), the keys
// are taken out of the rows once and compared side by side, and so is a text second key; the
// rows themselves are only looked at between equal keys. A large load so stays close to linear.
template <typename TOrder>
void sortRowsOf(const TOrder& order, std::vector<typename TOrder::RowType*>& rows) {
    using Row = typename TOrder::RowType;
    const typename TOrder::Less less{&order};
    // Only an integer first key uses the key cache; other orders sort with the full comparator.
    if (order.types.front() != TFieldType::Integer) {
        std::sort(rows.begin(), rows.end(), less);
        return;
    }
    enum TextState : quint8 { NoText, NullText, PlainText, OtherValue };
    struct Keyed {
        qint64 key; // nulls first, as compareValues orders them
        QStringView text;
        TextState state;
        Row* row;
    };
    const bool textSecond = order.types.size() > 1 && (order.types[1] == TFieldType::String ||
                                                       order.types[1] == TFieldType::Memo);
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    const int slot = order.slotIdx.front();
    for (Row* r : rows) {
        const QVariant& v = r->values[slot];
        // A null takes qint64's minimum, below every qint32 value, just as compareValues puts
        // nulls first.
        Keyed k{isStoredNull(v) ? std::numeric_limits<qint64>::min() : intOf(v), {}, NoText, r};
        if (textSecond) {
            const QVariant& t = r->values[order.slotIdx[1]];
            if (isStoredNull(t))
                k.state = NullText;
            else if (t.typeId() == QMetaType::QString)
                k.text = *static_cast<const QString*>(t.constData()), k.state = PlainText;
            else
                k.state = OtherValue;
        }
        keyed.push_back(k);
    }
    // Ties on the cached keys, equal texts and mixed other values fall through to the full
    // comparator, which also breaks ties by seq. For example, keys (3, "b") and (3, null) put the
    // null first without reading the rows.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.state == PlainText && b.state == PlainText) {
            if (const int c = a.text.compare(b.text, Qt::CaseSensitive); c != 0)
                return c < 0;
        } else if (a.state != b.state && a.state != OtherValue && b.state != OtherValue &&
                   (a.state == NullText || b.state == NullText)) {
            return a.state == NullText;
        }
        return less(a.row, b.row);
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].row;
}

} // namespace

// Bulk mode starts only on an empty table; otherwise each append still goes through the checked
// post.
void TMemTable::beginBulkInsert() {
    ensureBrowse();
    m_bulk = m_rowCount == 0;
}

// A pending row is posted first. The parked rows are then sorted into each order in turn; order 0
// has no fields and keeps the append order, which is seq order.
void TMemTable::endBulkInsert() {
    ensureBrowse();
    if (!m_bulk)
        return;
    m_bulk = false;
    const std::vector<Row*> rows = std::exchange(m_pending, {});
    std::vector<Row*> sorted;
    const Order* clash = nullptr;
    for (auto& o : m_orders) {
        sorted = rows; // in the order of appending
        // Rows often arrive in an index's order already (ids); one pass tells.
        if (const Order::Less less{o.get()};
            !o->fields.empty() && !std::is_sorted(sorted.begin(), sorted.end(), less))
            sortRowsOf(*o, sorted);
        // After sorting, equal keys in a unique order are adjacent, so one pass over neighbours
        // finds any duplicate.
        if (o->unique)
            for (size_t i = 1; i < sorted.size() && !clash; ++i)
                if (o->compareKeys(*sorted[i - 1], *sorted[i]) == 0)
                    clash = o.get();
        if (clash)
            break;
        // Sorted input goes in at the end each time: linear.
        o->rows.insert(sorted.begin(), sorted.end());
    }
    // A duplicate discards every row of the bulk load, leaving the table empty, and throws the key
    // violation of the first unique order that clashed.
    if (clash) {
        for (auto& o : m_orders)
            o->rows.clear();
        for (Row* row : rows)
            delete row;
        m_rowCount = 0;
        m_current = nullptr;
        m_eof = m_bof = true;
        throw keyViolation(*clash);
    }
    // The id index is filled only once every order has accepted the rows.
    if (m_idSlot >= 0) {
        m_byId.reserve(m_byId.size() + rows.size());
        for (Row* row : rows)
            if (!isStoredNull(row->values[m_idSlot]))
                m_byId.emplace(intOf(row->values[m_idSlot]), row);
    }
}

// Drops the buffer. A new row never reached the orders, so nothing else changes; with no current
// row the flags return to the empty state.
void TMemTable::cancel() {
    if (m_state == State::Browse)
        return;
    m_state = State::Browse;
    m_buffer.clear();
    if (!m_current)
        m_eof = m_bof = true;
}

void TMemTable::deleteRow() {
    // Deleting an unposted new row just cancels it, while an edit in progress is discarded before
    // the stored row is deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    requireRow();
    Row* doomed = m_current;
    // The cursor moves to the next visible row, or to the previous one at the end.
    const auto& rows = activeOrder().rows;
    Row* target = nullptr;
    auto it = rows.find(doomed);
    for (auto n = std::next(it); n != rows.end(); ++n)
        if (passes(*n)) {
            target = *n;
            break;
        }
    if (!target) {
        for (auto p = it; p != rows.begin();) {
            --p;
            if (passes(*p)) {
                target = *p;
                break;
            }
        }
    }
    eraseFromOrders(doomed);
    // The values move into the before image for the journal, which lets restoreRow bring the row
    // back under the same seq.
    const TRowImage before{doomed->seq, std::move(doomed->values)};
    delete doomed;
    --m_rowCount;
    m_current = target;
    m_eof = m_bof = (target == nullptr);
    if (m_journal)
        m_journal->rowChanged(*this, &before, nullptr);
    if (afterDelete)
        afterDelete(*this);
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant TMemTable::coerce(int index, const QVariant& value) const {
    // Normalises a value for its field: null stays null, Integer becomes qint32, Boolean becomes
    // bool, and String or Memo becomes text, with booleans written as "True" or "False". Integer
    // input that is not text is narrowed from qint64 to qint32.
    if (isNullValue(value))
        return {};
    const TFieldDef& def = m_fields[index];
    switch (def.type) {
    case TFieldType::Integer: {
        if (value.typeId() == QMetaType::Int)
            return value;
        if (value.typeId() == QMetaType::QString)
            return QVariant(TextConvert::toInt(value.toString()));
        return QVariant(qint32(value.toLongLong()));
    }
    case TFieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (value.typeId() == QMetaType::QString)
            return QVariant(TextConvert::toBool(value.toString()));
        return QVariant(value.toBool());
    }
    case TFieldType::String: {
        QString s = value.typeId() == QMetaType::Bool
                        ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                        : value.toString();
        // String fields are cut to the field's size by AnsiCodec::truncate.
        return QVariant(AnsiCodec::truncate(s, def.size));
    }
    case TFieldType::Memo:
        return QVariant(value.typeId() == QMetaType::Bool
                            ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                            : value.toString());
    }
    return {};
}

QVariant TMemTable::valueAt(int index) const {
    if (index < 0 || index >= m_fields.size())
        fieldIndexOutOfRange();
    // While editing or inserting, reads come from the buffer. A lookup field is computed by
    // wrapping the buffer in a temporary row.
    if (m_state != State::Browse) {
        const int slot = m_slot[index];
        if (slot >= 0)
            return m_buffer[slot];
        Row tmp;
        tmp.values = m_buffer;
        return rowValue(&tmp, index);
    }
    // With no current row a read gives null rather than throwing.
    if (!m_current)
        return {};
    return rowValue(m_current, index);
}

void TMemTable::setValueAt(int index, const QVariant& value) {
    if (index < 0 || index >= m_fields.size())
        fieldIndexOutOfRange();
    // Writes need Edit or Insert state and only ever change the buffer.
    requireEditing();
    if (m_fields[index].lookup)
        throw EDatabaseError(message(QStringLiteral("TableFieldReadOnly"),
                                     QStringLiteral(u"<TABLE>：字段“<FIELD>”不能修改"),
                                     {{u"<TABLE>", m_name}, {u"<FIELD>", m_fields[index].name}}));
    m_buffer[m_slot[index]] = coerce(index, value);
}

QVariant TMemTable::value(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0)
        fieldNotFound(field);
    return valueAt(i);
}

qint32 TMemTable::asInteger(const QString& field) const {
    // The const_cast only builds a TField; the read changes nothing.
    return const_cast<TMemTable*>(this)->fieldByName(field).asInteger();
}

QString TMemTable::asString(const QString& field) const {
    return const_cast<TMemTable*>(this)->fieldByName(field).asString();
}

bool TMemTable::asBoolean(const QString& field) const {
    return const_cast<TMemTable*>(this)->fieldByName(field).asBoolean();
}

bool TMemTable::isNull(const QString& field) const {
    return isNullValue(value(field));
}

void TMemTable::setValue(const QString& field, const QVariant& value) {
    const int i = fieldIndex(field);
    if (i < 0)
        fieldNotFound(field);
    setValueAt(i, value);
}

// ---------------------------------------------------------------------------------------------
// Locate

bool TMemTable::rowMatches(const Row* row, const std::vector<int>& fields,
                           const QVariantList& values, bool caseInsensitive) const {
    // Null matches only null. Text is compared as strings under the chosen case rule; other types
    // are compared after coercing the wanted value, so "5" matches the integer 5.
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant have = rowValue(row, fields[i]);
        const QVariant& want = values[qsizetype(i)];
        if (isNullValue(want) || isNullValue(have)) {
            if (isNullValue(want) != isNullValue(have))
                return false;
            continue;
        }
        const TFieldType type = m_fields[fields[i]].type;
        if (type == TFieldType::String || type == TFieldType::Memo) {
            if (QString::compare(have.toString(), want.toString(),
                                 caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
                return false;
        } else if (compareValues(have, coerce(fields[i], want), type) != 0) {
            return false;
        }
    }
    return true;
}

// Narrows a search to the rows that may match, and sets exact when the list holds every possible
// match; the caller still checks all fields. When exact is false no index helped and the caller
// must scan.
std::vector<TMemTable::Row*> TMemTable::candidates(const std::vector<int>& fields,
                                                   const QVariantList& values, bool caseInsensitive,
                                                   bool& exact) const {
    exact = false;
    std::vector<Row*> out;
    // The id index.
    for (size_t i = 0; i < fields.size(); ++i) {
        // A located id field is answered from m_byId alone, whatever other fields are given.
        if (m_idSlot >= 0 && m_slot[fields[i]] == m_idSlot && !isNullValue(values[qsizetype(i)])) {
            const QVariant id = coerce(fields[i], values[qsizetype(i)]);
            auto range = m_byId.equal_range(id.toInt());
            for (auto it = range.first; it != range.second; ++it)
                out.push_back(it->second);
            exact = true;
            return out;
        }
    }
    // The index with the most leading fields among the located ones (the rows whose leading
    // fields match are the candidates; the other located fields are checked by the caller).
    const Order* best = nullptr;
    size_t bestPrefix = 0;
    for (size_t oi = 1; oi < m_orders.size(); ++oi) {
        const Order& o = *m_orders[oi];
        size_t prefix = 0;
        for (; prefix < o.fields.size(); ++prefix) {
            const TFieldType t = o.types[prefix];
            // A case-insensitive text key ends the usable prefix, because orders compare text
            // case-sensitively.
            if ((caseInsensitive && (t == TFieldType::String || t == TFieldType::Memo)) ||
                std::find(fields.begin(), fields.end(), o.fields[prefix]) == fields.end())
                break;
        }
        // On a tie the earlier index is kept. An index whose first field is not among the located
        // ones gives prefix 0 and is never used.
        if (prefix > bestPrefix) {
            best = &o;
            bestPrefix = prefix;
        }
    }
    if (!best)
        return out;
    // A probe with the leading values and nulls after them, which sort first.
    Row probe;
    probe.seq = 0;
    probe.values.assign(m_dataFieldCount, QVariant());
    for (size_t k = 0; k < bestPrefix; ++k) {
        const auto pos = std::find(fields.begin(), fields.end(), best->fields[k]);
        probe.values[best->slotIdx[k]] =
            coerce(best->fields[k], values[qsizetype(pos - fields.begin())]);
    }
    // lower_bound with that probe lands on the first row whose leading keys equal the located
    // values.
    for (auto it = best->rows.lower_bound(&probe); it != best->rows.end(); ++it) {
        // Rows with those leading values are contiguous, so the first row that differs ends the
        // range.
        if (best->compareKeys(**it, probe, bestPrefix) != 0)
            break;
        out.push_back(*it);
    }
    exact = true;
    return out;
}

// Picks the row that comes first in the active order, so an index lookup returns the same row a
// scan in that order would.
TMemTable::Row* TMemTable::firstInOrder(const std::vector<Row*>& rows) const {
    Row* best = nullptr;
    const auto less = activeOrder().rows.key_comp();
    for (Row* r : rows)
        if (!best || less(r, best))
            best = r;
    return best;
}

std::vector<int> TMemTable::locateFields(const QString& fields, const QVariantList& values) const {
    std::vector<int> idx;
    for (const QString& f : fields.split(';', Qt::SkipEmptyParts)) {
        const int i = fieldIndex(f.trimmed());
        if (i < 0)
            fieldNotFound(f.trimmed());
        idx.push_back(i);
    }
    // At least one field is required, and each field needs exactly one value.
    if (idx.empty() || qsizetype(idx.size()) != values.size())
        throw EDatabaseError(message(QStringLiteral("TableLocateValues"),
                                     QStringLiteral(u"<TABLE>：定位时每个字段需要一个值"),
                                     {{u"<TABLE>", m_name}}));
    return idx;
}

// Moves the cursor to the first matching row in the active order that also passes the filter. The
// cursor stays where it was when nothing matches.
bool TMemTable::locate(const QString& fields, const QVariantList& values, bool caseInsensitive) {
    ensureBrowse();
    const std::vector<int> idx = locateFields(fields, values);

    bool exact = false;
    std::vector<Row*> found = candidates(idx, values, caseInsensitive, exact);
    Row* hit = nullptr;
    if (exact) {
        std::vector<Row*> matching;
        for (Row* r : found)
            if (passes(r) && rowMatches(r, idx, values, caseInsensitive))
                matching.push_back(r);
        hit = firstInOrder(matching);
    } else {
        for (Row* r : activeOrder().rows)
            if (passes(r) && rowMatches(r, idx, values, caseInsensitive)) {
                hit = r;
                break;
            }
    }
    if (!hit)
        return false;
    m_current = hit;
    m_eof = m_bof = false;
    return true;
}

// Serves the lookup fields of other tables. It ignores this table's filter and cursor and compares
// text case-sensitively; unknown fields or no match give null.
QVariant TMemTable::lookupValue(const QString& keyField, const QVariant& key,
                                const QString& resultField) const {
    const int ki = fieldIndex(keyField);
    const int ri = fieldIndex(resultField);
    if (ki < 0 || ri < 0)
        return {};
    const std::vector<int> idx{ki};
    const QVariantList values{key};
    bool exact = false;
    std::vector<Row*> found = candidates(idx, values, false, exact);
    Row* hit = nullptr;
    if (exact) {
        std::vector<Row*> matching;
        for (Row* r : found)
            if (rowMatches(r, idx, values, false))
                matching.push_back(r);
        hit = firstInOrder(matching);
    } else {
        for (Row* r : activeOrder().rows)
            if (rowMatches(r, idx, values, false)) {
                hit = r;
                break;
            }
    }
    return hit ? rowValue(hit, ri) : QVariant();
}

// ---------------------------------------------------------------------------------------------
// Filter

void TMemTable::setFilter(const QString& text) {
    // The text is parsed against the current field names. It affects rows only while filtering is
    // on, and then the cursor moves to the first visible row.
    ensureBrowse();
    TTableFilter parsed =
        TTableFilter::parse(text, [this](const QString& n) { return fieldIndex(n); });
    m_filter = std::move(parsed);
    m_filterText = text;
    if (m_filtered)
        moveFirstVisible(false);
}

// Turning the filter on or off moves the cursor to the first row visible afterwards.
void TMemTable::setFiltered(bool on) {
    ensureBrowse();
    if (m_filtered == on)
        return;
    m_filtered = on;
    moveFirstVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Reads without the cursor

QVariant TRowRef::value(const QString& field) const {
    // Reads the referenced row directly, without the cursor or the edit buffer.
    const int i = m_table->fieldIndex(field);
    if (i < 0)
        m_table->fieldNotFound(field);
    return m_table->rowValue(static_cast<const TMemTable::Row*>(m_row), i);
}
qint32 TRowRef::asInteger(const QString& field) const {
    return integerOf(value(field));
}
QString TRowRef::asString(const QString& field) const {
    return stringOf(value(field));
}
bool TRowRef::asBoolean(const QString& field) const {
    return booleanOf(value(field));
}
bool TRowRef::isNull(const QString& field) const {
    return isNullValue(value(field));
}

// When several rows share an id, the first in the active order wins; no row gives an empty
// TRowRef. The filter is not applied.
TRowRef TMemTable::rowById(qint32 id) const {
    if (m_idSlot < 0)
        fieldNotFound(QStringLiteral("id"));
    std::vector<Row*> found;
    auto range = m_byId.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    Row* hit = firstInOrder(found);
    return hit ? TRowRef(this, hit) : TRowRef();
}

// Returns every matching row in the active order, ignoring filter and cursor; index candidates are
// sorted into the active order before they are checked.
std::vector<TRowRef> TMemTable::rowsWhere(const QString& fields, const QVariantList& values,
                                          bool caseInsensitive) const {
    const std::vector<int> idx = locateFields(fields, values);
    bool exact = false;
    std::vector<Row*> found = candidates(idx, values, caseInsensitive, exact);
    std::vector<TRowRef> out;
    if (exact) {
        const auto less = activeOrder().rows.key_comp();
        std::sort(found.begin(), found.end(), less);
        for (Row* r : found)
            if (rowMatches(r, idx, values, caseInsensitive))
                out.push_back(TRowRef(this, r));
        return out;
    }
    for (Row* r : activeOrder().rows)
        if (rowMatches(r, idx, values, caseInsensitive))
            out.push_back(TRowRef(this, r));
    return out;
}

// Every row in the active order, with the filter ignored.
std::vector<TRowRef> TMemTable::rows() const {
    std::vector<TRowRef> out;
    out.reserve(m_rowCount);
    for (Row* r : activeOrder().rows)
        out.push_back(TRowRef(this, r));
    return out;
}

// Rows in a named order without changing the active one; an empty name gives seq order.
std::vector<TRowRef> TMemTable::rowsInOrder(const QString& indexName) const {
    const Order& order = *m_orders[orderIndex(indexName)];
    std::vector<TRowRef> out;
    out.reserve(m_rowCount);
    for (Row* r : order.rows)
        out.push_back(TRowRef(this, r));
    return out;
}

// Raw stored values in seq order: data fields only, with lookup fields not computed.
void TMemTable::forEachRow(
    const std::function<void(const std::vector<QVariant>& values)>& visit) const {
    for (const Row* r : m_orders[0]->rows)
        visit(r->values);
}

// Position i of the result is the field stored in slot i, since slots are assigned in field order.
std::vector<int> TMemTable::dataFieldIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].lookup)
            out.push_back(i);
    return out;
}

// Takes over the dictionary, layout and active index of another table; this table's rows are
// dropped.
void TMemTable::copyDefinitions(const TMemTable& other) {
    m_dictionary = other.m_dictionary;
    setDefinitions(other.m_fields, other.m_indexDefs);
    setIndexName(other.m_activeIndexName);
}

// Exchanges all rows between two tables with the same slot count and order count. Field
// definitions, filters and dictionaries stay with each table; both cursors move to their first
// visible row and both journals see a reset.
void TMemTable::swapRows(TMemTable& other) {
    if (other.m_dataFieldCount != m_dataFieldCount || other.m_orders.size() != m_orders.size())
        throw EDatabaseError(message(QStringLiteral("TableLayoutMismatch"),
                                     QStringLiteral(u"<TABLE>：行来自结构不同的表"),
                                     {{u"<TABLE>", m_name}}));
    ensureBrowse();
    other.ensureBrowse();
    // Orders carry their comparator state with them, so the order objects move as a whole;
    // the active index of each table stays by position.
    std::swap(m_orders, other.m_orders);
    std::swap(m_byId, other.m_byId);
    std::swap(m_nextSeq, other.m_nextSeq);
    std::swap(m_rowCount, other.m_rowCount);
    for (TMemTable* t : {this, &other}) {
        t->m_current = nullptr;
        t->moveFirstVisible(false);
    }
    reportReset();
    other.reportReset();
}

// Order 0 compares by seq alone, so a probe without values finds the row with that seq.
TMemTable::Row* TMemTable::rowBySeq(quint64 seq) const {
    Row probe;
    probe.seq = seq;
    const auto& rows = m_orders[0]->rows;
    const auto it = rows.find(&probe);
    return it == rows.end() ? nullptr : *it;
}

// Applies a journal image by seq. Null values delete the row, an existing row takes the given
// values, and a missing row is created under that seq. Any edit is cancelled first, and nothing is
// reported to the journal.
void TMemTable::restoreRow(quint64 seq, const std::vector<QVariant>* values) {
    cancel();
    Row* row = rowBySeq(seq);
    if (!values) {
        if (!row)
            return;
        eraseFromOrders(row);
        delete row;
        --m_rowCount;
        if (m_current == row) {
            m_current = nullptr;
            moveFirstVisible(false);
        }
        return;
    }
    if (values->size() != size_t(m_dataFieldCount))
        throw EDatabaseError(message(QStringLiteral("TableLayoutMismatch"),
                                     QStringLiteral(u"<TABLE>：行来自结构不同的表"),
                                     {{u"<TABLE>", m_name}}));
    if (row) {
        eraseFromOrders(row);
        std::vector<QVariant> old = std::exchange(row->values, *values);
        // On a clash the old values return, so the exception leaves the row as it was.
        if (const Order* clash = insertChecked(row)) {
            row->values = std::move(old);
            insertIntoOrders(row);
            throw keyViolation(*clash);
        }
        return;
    }
    auto* added = new Row{seq, *values};
    if (const Order* clash = insertChecked(added)) {
        delete added;
        throw keyViolation(*clash);
    }
    ++m_rowCount;
    // Keeps future seqs above the restored one, so that seqs stay distinct.
    m_nextSeq = std::max(m_nextSeq, seq + 1);
    if (!m_current) {
        m_current = added;
        m_eof = m_bof = false;
    }
}
