#pragma once

#include <QValidator>

class QLineEdit;
class TMemTable;

// Limits a text box to the bytes a String(n) field holds: n bytes in the ANSI code page (in
// code page 936 a Chinese character takes two), not n characters, so that the box shows what the
// field keeps. Typed or pasted text keeps the part before the cursor that fits; text the program
// puts into the box (setText, a proposed name) is cut at its end the same way.
class TByteLimitValidator : public QValidator {
    Q_OBJECT

public:
    TByteLimitValidator(int maxBytes, QObject* parent);

    int maxBytes() const { return m_maxBytes; }
    State validate(QString& input, int& pos) const override;

    // The size of `field` when it is a String(n) field of `table`, else 0 (no limit).
    static int fieldLimit(const TMemTable* table, const QString& field);
    // Limits `edit` to `maxBytes` bytes; 0 or less removes no validator and sets none.
    static void limit(QLineEdit* edit, int maxBytes);
    // Limits `edit` to the size of `field` of `table` (nothing when it is no String(n) field).
    static void limitToField(QLineEdit* edit, const TMemTable* table, const QString& field);
    // The limit of `edit`, 0 when it has none.
    static int limitOf(const QLineEdit* edit);

private:
    int m_maxBytes;
};
