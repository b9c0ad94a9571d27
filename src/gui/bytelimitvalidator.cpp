/*
 * A QValidator that trims over-long text instead of rejecting it, measuring with AnsiCodec byte
 * lengths; static helpers derive the limit from a String field definition and attach a validator
 * owned by the edit.
 */
#include "bytelimitvalidator.h"

#include "project/ansicodec.h"
#include "project/fielddef.h"
#include "project/memtable.h"

#include <QLineEdit>

#include <algorithm>

TByteLimitValidator::TByteLimitValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_maxBytes(maxBytes) {}

QValidator::State TByteLimitValidator::validate(QString& input, int& pos) const {
    if (AnsiCodec::byteLength(input) <= m_maxBytes)
        return Acceptable;
    // The new characters stand before the cursor: keep as many of them as fit beside the text
    // after the cursor.
    const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
    const QString after = input.mid(cursor);
    // Example with a limit of 6: "abcd" with the cursor after "ab" and "123" pasted gives
    // "ab123cd" at position 5; the 2 bytes after the cursor leave room 4, so "ab12cd" remains with
    // the cursor at 4.
    const qsizetype room = m_maxBytes - AnsiCodec::byteLength(after);
    // When the text after the cursor alone exceeds the limit nothing can be kept, and the edit is
    // refused.
    if (room < 0)
        return Invalid;
    const QString before = AnsiCodec::truncate(input.left(cursor), room);
    input = before + after;
    pos = int(before.size());
    return Acceptable;
}

int TByteLimitValidator::fieldLimit(const TMemTable* table, const QString& field) {
    if (!table)
        return 0;
    const int index = table->fieldIndex(field);
    if (index < 0)
        return 0;
    const TFieldDef& def = table->fieldDefs().at(index);
    return def.type == TFieldType::String && !def.lookup ? def.size : 0;
}

void TByteLimitValidator::limit(QLineEdit* edit, int maxBytes) {
    if (!edit || maxBytes <= 0)
        return;
    // A character limit would only get in the way of the byte limit.
    edit->setMaxLength(32767);
    edit->setValidator(new TByteLimitValidator(maxBytes, edit));
}

void TByteLimitValidator::limitToField(QLineEdit* edit, const TMemTable* table,
                                       const QString& field) {
    limit(edit, fieldLimit(table, field));
}

int TByteLimitValidator::limitOf(const QLineEdit* edit) {
    const auto* validator =
        edit ? qobject_cast<const TByteLimitValidator*>(edit->validator()) : nullptr;
    return validator ? validator->maxBytes() : 0;
}
