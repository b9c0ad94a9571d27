#include "datasource.h"

#include "gui/bytelimitvalidator.h"

#include "project/memtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

void TDataSource::bindText(QLineEdit* edit, const QString& field) {
    // The box takes no more than the field keeps.
    TByteLimitValidator::limitToField(edit, m_table, field);
    m_bindings.append({[edit, field](TMemTable& t) { edit->setText(t.asString(field)); },
                       [edit, field](TMemTable& t) { t.setValue(field, edit->text()); }});
}

void TDataSource::bindCheck(QCheckBox* box, const QString& field) {
    m_bindings.append({[box, field](TMemTable& t) { box->setChecked(t.asBoolean(field)); },
                       [box, field](TMemTable& t) { t.setValue(field, box->isChecked()); }});
}

void TDataSource::bindLookup(QComboBox* combo, const QString& field, TMemTable* lookup,
                             const QString& keyField, const QString& nameField) {
    auto fill = [combo, lookup, keyField, nameField] {
        combo->clear();
        if (!lookup)
            return;
        // The lookup tables are never filtered; walk them in table order.
        lookup->first();
        while (!lookup->eof()) {
            combo->addItem(lookup->asString(nameField), lookup->asInteger(keyField));
            lookup->next();
        }
    };
    m_bindings.append({[combo, field, fill](TMemTable& t) {
                           fill();
                           combo->setCurrentIndex(
                               t.isNull(field) ? -1 : combo->findData(t.asInteger(field)));
                       },
                       [combo, field](TMemTable& t) {
                           if (combo->currentIndex() >= 0)
                               t.setValue(field, combo->currentData());
                       }});
}

void TDataSource::load() {
    if (!m_table || !m_table->hasCurrentRow())
        return;
    for (const auto& b : m_bindings)
        b.load(*m_table);
}

void TDataSource::store() {
    if (!m_table || !m_table->hasCurrentRow())
        return;
    for (const auto& b : m_bindings)
        b.store(*m_table);
}
