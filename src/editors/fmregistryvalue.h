#pragma once

#include "basicdialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QValidator;

// The registry value dialog: name, type (the eight RegValueTypes) and the value in the editor of
// its type: a check list for booleans, a numeric edit for currency, float and integer, a date
// picker for dates, a text box for strings, binary data (hex digits only) and expandable
// strings. The caption follows the name (key RegValueProperty).
class TfmRegistryValue : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmRegistryValue(TSetupData& data, QWidget* parent = nullptr);

    // edName trimmed.
    QString ValueName() const;
    void SetValueName(const QString& name);
    // The type code 0 .. 7 (the selected entry of ComboValueType).
    int ValueType() const;
    // Selects the type and shows its editor.
    void SetValueType(int type);
    // The value text in the form of the current type.
    QString Value() const;
    // Reads the text into the editor of the current type. Throws EConvertError for a number or
    // date that does not parse.
    void SetValue(const QString& value);

    // The editor that shows the value of the current type.
    QWidget* ValueEditor() const;

    // What choosing an entry of the type list does (the user closing the list).
    void TypeChosen(int type);

protected:
    void checkInput() override;

private:
    void switchEditor();
    void showNumber();
    double editedNumber() const;

    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_numeric = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_bool = nullptr;
    QValidator* m_hexOnly = nullptr;
    QValidator* m_textLimit = nullptr; // the Value field's bytes
    int m_valueLimit = 0;
    QValidator* m_integers = nullptr;
    QValidator* m_decimals = nullptr;
    bool m_decimalMode = false;
    double m_number = 0; // the numeric edit's value while its text is not edited
    bool m_numberEdited = false;
    double m_dayNumber = 0; // days since 1899-12-30, the time as fraction
};
