#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TMemTable;

// Binds controls to fields of a table's current row: load() reads the row into the controls,
// store() writes the controls into the row with setValue (the caller has the row in edit or
// insert mode). Nothing is posted or cancelled here.
class TDataSource : public QObject {
    Q_OBJECT

public:
    explicit TDataSource(QObject* parent = nullptr);

    void setDataSet(TMemTable* table) { m_table = table; }
    TMemTable* dataSet() const { return m_table; }

    // A text field. Text is stored as typed (checks that trim do so themselves). A String(n)
    // field of the data set (set it first) limits the box to n bytes of the ANSI code page.
    void bindText(QLineEdit* edit, const QString& field);
    // A Boolean field shown as a check box.
    void bindCheck(QCheckBox* box, const QString& field);
    // An integer code field chosen by name: the combo box lists the `nameField` values of
    // `lookup` (in table order) carrying their `keyField` codes.
    void bindLookup(QComboBox* combo, const QString& field, TMemTable* lookup,
                    const QString& keyField, const QString& nameField);

    // Does nothing without a data set or without a current row.
    void load();
    void store();

private:
    struct Binding {
        std::function<void(TMemTable&)> load;
        std::function<void(TMemTable&)> store;
    };
    TMemTable* m_table = nullptr;
    QList<Binding> m_bindings;
};
