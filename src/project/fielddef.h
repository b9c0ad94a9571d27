#pragma once

#include <QString>

class TMemTable;

enum class TFieldType : quint8 {
    Integer = 1, // 32-bit signed
    Boolean = 2,
    String = 3, // at most `size` bytes in the ANSI code page
    Memo = 4,   // text of unbounded length
};

// One field of a table. A lookup field is not stored: its value is `lookupResultField` of the
// first row of `lookupTable` whose `lookupKeyField` equals this row's `keyField`.
struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::Integer;
    int size = 0;

    bool lookup = false;
    QString keyField;
    TMemTable* lookupTable = nullptr;
    QString lookupKeyField;
    QString lookupResultField;

    static TFieldDef make(const QString& name, TFieldType type, int size = 0) {
        TFieldDef d;
        d.name = name;
        d.type = type;
        d.size = size;
        return d;
    }
    static TFieldDef integer(const QString& name) { return make(name, TFieldType::Integer); }
    static TFieldDef boolean(const QString& name) { return make(name, TFieldType::Boolean); }
    static TFieldDef string(const QString& name, int size) {
        return make(name, TFieldType::String, size);
    }
    static TFieldDef memo(const QString& name) { return make(name, TFieldType::Memo); }
    static TFieldDef lookupField(const QString& name, TFieldType type, int size,
                                 const QString& keyField, TMemTable* table,
                                 const QString& lookupKeyField, const QString& resultField) {
        TFieldDef d = make(name, type, size);
        d.lookup = true;
        d.keyField = keyField;
        d.lookupTable = table;
        d.lookupKeyField = lookupKeyField;
        d.lookupResultField = resultField;
        return d;
    }
};

// An index orders the walk of a table; a unique index refuses a second row with the same key.
struct TIndexDef {
    QString name;
    QString fields; // field names separated by ";"
    bool unique = false;
};
