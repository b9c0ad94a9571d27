#pragma once

#include "fielddef.h"
#include "rowjournal.h"
#include "tablefilter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class EDatabaseError;
class TDictionary;
class TMemTable;

// A handle on one field of a table's current row (or its edit buffer).
class TField {
public:
    TField(TMemTable* table, int index) : m_table(table), m_index(index) {}

    const QString& name() const;
    TFieldType type() const;
    int size() const;
    bool isLookup() const;

    QVariant asVariant() const;
    bool isNull() const;
    qint32 asInteger() const;
    QString asString() const;
    bool asBoolean() const;

    void setAsVariant(const QVariant& value);
    void setAsInteger(qint32 value) { setAsVariant(QVariant(value)); }
    void setAsString(const QString& value) { setAsVariant(QVariant(value)); }
    void setAsBoolean(bool value) { setAsVariant(QVariant(value)); }
    void clear() { setAsVariant(QVariant()); }

private:
    TMemTable* m_table;
    int m_index;
};

// A read-only handle on one stored row, for reads that never move the table's cursor. It stays
// valid while the row exists; a row being edited reads as it was stored before the edit.
class TRowRef {
public:
    TRowRef() = default;
    explicit operator bool() const { return m_row != nullptr; }
    bool operator==(const TRowRef& other) const { return m_row == other.m_row; }

    // Throw EDatabaseError for a field the table does not have.
    QVariant value(const QString& field) const;
    qint32 asInteger(const QString& field) const;
    QString asString(const QString& field) const;
    bool asBoolean(const QString& field) const;
    bool isNull(const QString& field) const;

private:
    friend class TMemTable;
    TRowRef(const TMemTable* table, const void* row) : m_table(table), m_row(row) {}
    const TMemTable* m_table = nullptr;
    const void* m_row = nullptr;
};

// An in-memory table: typed fields with case-insensitive names, null values, lookup fields,
// indexes that order the walk, a cursor with edit/post/cancel of the current row, hooks after
// insert, post and delete, a parsed row filter and Locate on one or several fields.
// Locating by `id` (and by the fields of any index) does not scan the table.
class TMemTable {
public:
    enum class State { Browse, Edit, Insert };
    using Hook = std::function<void(TMemTable&)>;

    explicit TMemTable(QString name = {});
    ~TMemTable();
    TMemTable(const TMemTable&) = delete;
    TMemTable& operator=(const TMemTable&) = delete;

    const QString& name() const { return m_name; }

    // The table's error messages are looked up in `dictionary` (may be null: the built-in
    // Chinese texts), which must outlive the table. copyDefinitions() takes it over too.
    void setDictionary(const TDictionary* dictionary) { m_dictionary = dictionary; }
    const TDictionary* dictionary() const { return m_dictionary; }

    // Definitions. Changing them empties the table.
    void setDefinitions(const QList<TFieldDef>& fields, const QList<TIndexDef>& indexes = {});
    const QList<TFieldDef>& fieldDefs() const { return m_fields; }
    const QList<TIndexDef>& indexDefs() const { return m_indexDefs; }
    int fieldCount() const { return int(m_fields.size()); }
    // Index of a field by name (case-insensitive), -1 if none.
    int fieldIndex(const QString& name) const;
    // Throws EDatabaseError when the table has no such field.
    TField fieldByName(const QString& name);
    // Null when the table has no such field.
    std::unique_ptr<TField> findField(const QString& name);
    TField field(int index) { return TField(this, index); }

    // Order of the walk: an index name, or empty for the order of appending.
    void setIndexName(const QString& indexName);
    const QString& indexName() const { return m_activeIndexName; }

    // Removes every row, keeping the definitions.
    void emptyTable();
    // Takes the definitions, indexes and active index of `other` (emptying this table).
    void copyDefinitions(const TMemTable& other);
    // Exchanges all rows with `other`, whose data fields must match this table's. Both cursors
    // go back to the first row; filters stay as they are.
    void swapRows(TMemTable& other);

    // The journal told of every stored change (null: none). Not owned.
    void setJournal(TRowJournal* journal) { m_journal = journal; }
    TRowJournal* journal() const { return m_journal; }
    // Puts the row with place `seq` in the order of appending back as `values` (appending it at
    // that place when it is gone), or removes it when `values` is null. For undo and redo: no
    // hook runs and the journal is not told. A pending edit is cancelled first; the cursor stays
    // on its row, or moves to the first row when its row went. Throws EDatabaseError when a
    // unique index refuses the values.
    void restoreRow(quint64 seq, const std::vector<QVariant>* values);

    // Hooks.
    Hook afterInsert;
    Hook afterPost;
    Hook afterDelete;

    // Walking. A walk skips rows that the active filter rejects.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    bool hasCurrentRow() const { return m_current != nullptr; }
    // Rows that pass the filter (all rows when no filter is active).
    int recordCount() const;
    // All rows, whatever the filter.
    int rowCount() const { return int(m_rowCount); }
    // A stable position that can be returned to while the row exists.
    quint64 bookmark() const;
    bool gotoBookmark(quint64 bookmark);

    // Editing. Walking or appending while editing posts the pending row first.
    State state() const { return m_state; }
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRow();

    // Field values of the current row (or of the edit buffer while editing).
    QVariant value(const QString& field) const;
    qint32 asInteger(const QString& field) const;
    QString asString(const QString& field) const;
    bool asBoolean(const QString& field) const;
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);

    QVariant valueAt(int index) const;
    void setValueAt(int index, const QVariant& value);

    // First row (in walk order, passing the filter) whose fields equal the values; moves the
    // cursor there. `fields` are names separated by ";".
    bool locate(const QString& fields, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false) {
        return locate(field, QVariantList{value}, caseInsensitive);
    }
    // Value of `resultField` in the first row whose `keyField` equals `key`, without moving the
    // cursor and regardless of the filter. Invalid QVariant when there is none.
    QVariant lookupValue(const QString& keyField, const QVariant& key,
                         const QString& resultField) const;

    // Reads that neither move the cursor nor heed the filter. rowById: the first row (in the
    // active index's order) with that id, or a null handle. rowsWhere: the rows whose fields
    // equal the values (`fields` as for locate), in the active index's order. rows: every row.
    TRowRef rowById(qint32 id) const;
    std::vector<TRowRef> rowsWhere(const QString& fields, const QVariantList& values,
                                   bool caseInsensitive = false) const;
    std::vector<TRowRef> rowsWhere(const QString& field, const QVariant& value,
                                   bool caseInsensitive = false) const {
        return rowsWhere(field, QVariantList{value}, caseInsensitive);
    }
    std::vector<TRowRef> rows() const;
    // Every row in the order of the named index (empty: the order of appending), whatever the
    // active index and the filter. Throws EDatabaseError for an unknown index.
    std::vector<TRowRef> rowsInOrder(const QString& indexName) const;

    // Filter.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Calls `visit` for every row in the order of appending, regardless of the filter, with the
    // values of the data fields (lookup fields left out) in declared order.
    void forEachRow(const std::function<void(const std::vector<QVariant>& values)>& visit) const;
    // Loading many rows: rows posted between beginBulkInsert() and endBulkInsert() go into the
    // indexes at the end, each index sorted once, instead of one row at a time. Only an empty
    // table goes into this mode (otherwise rows go in as usual), and nothing may read it before
    // endBulkInsert(), which throws the key violation of a unique index and then leaves the
    // table empty.
    void beginBulkInsert();
    void endBulkInsert();

    // Indexes of the data fields in declared order.
    std::vector<int> dataFieldIndexes() const;

    // Normalises a value to the type of field `index` (cut to size for strings). Throws
    // EConvertError for text that is not a number or boolean.
    QVariant coerce(int index, const QVariant& value) const;

    struct Row;
    struct Order;

private:
    friend class TField;
    friend class TRowRef;

    int dataSlot(int fieldIndex) const { return m_slot[fieldIndex]; }
    QVariant rowValue(const Row* row, int fieldIndex) const;
    bool passes(const Row* row) const;
    // Field indexes of a locate's "a;b" list; throws when a field is unknown or the count of
    // values differs.
    std::vector<int> locateFields(const QString& fields, const QVariantList& values) const;
    bool rowMatches(const Row* row, const std::vector<int>& fields, const QVariantList& values,
                    bool caseInsensitive) const;
    void ensureBrowse();
    void requireEditing() const;
    void requireRow() const;
    void insertIntoOrders(Row* row);
    void eraseFromOrders(Row* row);
    // Null when the row went in; else the unique order that refused it.
    const Order* insertChecked(Row* row);
    QString message(const QString& key, const QString& def,
                    std::initializer_list<std::pair<QStringView, QString>> tokens) const;
    [[noreturn]] void fieldNotFound(const QString& field) const;
    [[noreturn]] void fieldIndexOutOfRange() const;
    EDatabaseError keyViolation(const Order& order) const;
    Order& activeOrder() const;
    // Position of the named index in m_orders (0 for an empty name); throws for an unknown one.
    int orderIndex(const QString& indexName) const;
    std::vector<Row*> candidates(const std::vector<int>& fields, const QVariantList& values,
                                 bool caseInsensitive, bool& exact) const;
    Row* firstInOrder(const std::vector<Row*>& rows) const;
    Row* rowBySeq(quint64 seq) const;
    void reportReset();
    void moveFirstVisible(bool fromEnd);
    void clearRows();

    QString m_name;
    const TDictionary* m_dictionary = nullptr;
    QList<TFieldDef> m_fields;
    QList<TIndexDef> m_indexDefs;
    QHash<QString, int> m_fieldByName;
    std::vector<int> m_slot; // field index -> slot in a row's values, -1 for lookup fields
    int m_dataFieldCount = 0;
    int m_idSlot = -1;

    std::vector<std::unique_ptr<Order>> m_orders; // [0] = order of appending
    int m_activeOrder = 0;
    QString m_activeIndexName;
    std::unordered_multimap<qint32, Row*> m_byId;
    quint64 m_nextSeq = 1;
    qsizetype m_rowCount = 0;

    Row* m_current = nullptr;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    std::vector<QVariant> m_buffer;

    QString m_filterText;
    TTableFilter m_filter;
    bool m_filtered = false;

    TRowJournal* m_journal = nullptr;

    bool m_bulk = false;
    std::vector<Row*> m_pending; // bulk mode: posted rows, not in any index yet
};
