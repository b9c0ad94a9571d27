/*
 * Edits one registry value: a name, a type index into the RegValueTypes list, and the value, which
 * is shown in one of four editors stacked in the same grid cell. switchEditor shows the editor for
 * the current type and carries the number across numeric types, rounding it when moving to the
 * integer type or to a text type. A number stays in m_number until the user edits its text, and a
 * date is kept in m_dayNumber as a day count with the time as a fraction. SetValue parses text for
 * the current type and Value formats it back, so set the type before the value.
 */
#include "fmregistryvalue.h"

#include "base/errors.h"
#include "gui/bytelimitvalidator.h"
#include "project/namedlists.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <cmath>
#include <limits>

namespace {

// Day 0 of m_dayNumber. Day numbers count from it in either direction, so -1 is 1899-12-29.
const QDate kDayZero(1899, 12, 30);

// The platform's shortest decimal text of a number (no exponent).
QString shortest(double v) {
    // The C locale always gives '.' as the decimal point, whatever the user's locale, and the
    // shortest form gives "0.1" for 0.1 rather than a long expansion.
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

// Trims, then parses in the C locale. Text that does not parse, or that gives infinity or NaN,
// throws EConvertError: " 2.5 " gives 2.5 and "abc" throws.
double toNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

} // namespace

TfmRegistryValue::TfmRegistryValue(TSetupData& data, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmRegistryValue"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* nameLabel = new QLabel(QStringLiteral("名称"), body());
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    m_name = new QLineEdit(body());
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMinimumWidth(260);
    auto* typeLabel = new QLabel(QStringLiteral("类型"), body());
    typeLabel->setObjectName(QStringLiteral("LabelType"));
    m_type = new QComboBox(body());
    m_type->setObjectName(QStringLiteral("ComboValueType"));
    m_type->addItems(data.NamedLists().regValueTypes());
    auto* valueLabel = new QLabel(QStringLiteral("值"), body());
    valueLabel->setObjectName(QStringLiteral("LabelValue"));

    // The four editors of the value share one place.
    m_value = new QLineEdit(body());
    m_value->setObjectName(QStringLiteral("edValue"));
    m_numeric = new QLineEdit(body());
    m_numeric->setObjectName(QStringLiteral("edNumeric"));
    m_numeric->setAlignment(Qt::AlignRight);
    m_date = new QDateEdit(body());
    m_date->setObjectName(QStringLiteral("DateTimePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setMinimumDate(QDate(100, 1, 1));
    m_bool = new QComboBox(body());
    m_bool->setObjectName(QStringLiteral("ComboBool"));
    m_bool->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    // No entry is selected, so a boolean value reads as empty text until SetValue matches TRUE or
    // FALSE.
    m_bool->setCurrentIndex(-1);

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(valueLabel, 2, 0);
    // All four editors sit in row 2, column 1, and switchEditor hides all but one of them.
    for (QWidget* editor : {static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_numeric),
                            static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_bool)})
        grid->addWidget(editor, 2, 1);

    m_hexOnly =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), this);
    // An optional minus and up to ten digits. Ten digits can go past the 32-bit range, and Value
    // clamps such numbers.
    m_integers =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,10}")), this);
    // Up to 15 digits on each side of an optional point.
    m_decimals = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,15}(\\.[0-9]{0,15})?")), this);
    m_numeric->setValidator(m_integers);

    const TMemTable* values = data.RegistryValues();
    TByteLimitValidator::limitToField(m_name, values, TableField::Name);
    m_valueLimit = TByteLimitValidator::fieldLimit(values, TableField::Value);
    // A zero limit leaves m_textLimit null, so the text types get no byte validator.
    if (m_valueLimit > 0)
        m_textLimit = new TByteLimitValidator(m_valueLimit, this);

    connect(m_name, &QLineEdit::textChanged, this, [this] {
        setWindowTitle(text(QStringLiteral("RegValueProperty"), QStringLiteral("<VALUE_NAME> 属性"))
                           .replace(QStringLiteral("<VALUE_NAME>"), ValueName()));
    });
    connect(m_type, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { TypeChosen(index); });
    connect(m_numeric, &QLineEdit::textEdited, this, [this] { m_numberEdited = true; });
    // Keeps the time fraction when the user picks another day: with m_dayNumber at 45000.25,
    // picking a date two days later gives 45002.25.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        const double fraction = m_dayNumber - std::floor(m_dayNumber);
        m_dayNumber = double(kDayZero.daysTo(date)) + fraction;
    });

    // ValueEditor maps type 5 to the text box. The call also runs switchEditor, so exactly one
    // editor is visible.
    SetValueType(5);
    finishCreate();
}

QString TfmRegistryValue::ValueName() const {
    return m_name->text().trimmed();
}

void TfmRegistryValue::SetValueName(const QString& name) {
    m_name->setText(name);
}

int TfmRegistryValue::ValueType() const {
    return m_type->currentIndex();
}

void TfmRegistryValue::SetValueType(int type) {
    // An out-of-range code clears the selection. ValueType then returns -1, and the text box is
    // shown.
    m_type->setCurrentIndex(type >= 0 && type < m_type->count() ? type : -1);
    switchEditor();
}

void TfmRegistryValue::TypeChosen(int type) {
    // The activated signal has already changed the selection. The check lets callers pass a type
    // directly.
    if (m_type->currentIndex() != type)
        m_type->setCurrentIndex(type);
    switchEditor();
}

QWidget* TfmRegistryValue::ValueEditor() const {
    // 0 is boolean, 1 and 3 are decimal numbers, 4 is integer, 2 is date, and any other code, -1
    // included, is text.
    switch (ValueType()) {
    case 0:
        return m_bool;
    case 1:
    case 3:
    case 4:
        return m_numeric;
    case 2:
        return m_date;
    default:
        return m_value;
    }
}

void TfmRegistryValue::switchEditor() {
    const int type = ValueType();
    QWidget* shown = ValueEditor();
    for (QWidget* editor : {static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_numeric),
                            static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_bool)})
        editor->setVisible(editor == shown);
    if (shown == m_numeric) {
        // Takes the number from the previous numeric type before the mode changes; edited text
        // wins over the stored value. Moving 2.6 from a decimal type to type 4 gives 3.
        m_number = editedNumber();
        m_numberEdited = false;
        m_decimalMode = type != 4;
        if (!m_decimalMode)
            m_number = std::round(m_number);
        m_numeric->setValidator(m_decimalMode ? m_decimals : m_integers);
        showNumber();
    } else if (shown == m_value) {
        // A text type starts empty; the numeric edit goes back to whole numbers.
        m_value->clear();
        // Binary data takes hex digits only (one byte each in the code page).
        m_value->setValidator(type == 6 ? m_hexOnly : m_textLimit);
        // 32767 is QLineEdit's default maximum length. Binary data is capped at the field's byte
        // limit when one is known.
        m_value->setMaxLength(type == 6 && m_valueLimit > 0 ? m_valueLimit : 32767);
        m_decimalMode = false;
        // Rounds the number, so a later switch from a text type to a numeric type starts from a
        // whole number.
        m_number = std::round(editedNumber());
        m_numberEdited = false;
        m_numeric->setValidator(m_integers);
        showNumber();
    }
}

void TfmRegistryValue::showNumber() {
    const QSignalBlocker blocker(m_numeric);
    if (!m_decimalMode) {
        m_numeric->setText(QString::number(qint64(m_number)));
        return;
    }
    // "#########0.00##": two to four decimals.
    QString text = QLocale::c().toString(m_number, 'f', 4);
    // Strips trailing zeros while more than two decimals remain. For example, 3.5 formats as
    // "3.5000" and ends as "3.50", while "2.1235" keeps all four decimals.
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    m_numeric->setText(text);
}

// Parses the text only after the user has typed in it. Otherwise it returns m_number, so a value
// shown with fewer decimals keeps its precision. Text that does not parse, such as a lone "-",
// gives 0.
double TfmRegistryValue::editedNumber() const {
    if (!m_numberEdited)
        return m_number;
    bool ok = false;
    const double v = QLocale::c().toDouble(m_numeric->text().trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

void TfmRegistryValue::SetValue(const QString& value) {
    switch (ValueType()) {
    case 0: {
        int index = -1;
        // Matches TRUE or FALSE after trimming, ignoring case. Any other text leaves no entry
        // selected.
        for (int i = 0; i < m_bool->count(); ++i)
            if (m_bool->itemText(i).compare(value.trimmed(), Qt::CaseInsensitive) == 0)
                index = i;
        m_bool->setCurrentIndex(index);
        break;
    }
    case 1:
    case 3:
        m_number = toNumber(value);
        m_numberEdited = false;
        showNumber();
        break;
    case 4: {
        bool ok = false;
        // Only whole numbers parse here, so "2.5" throws, unlike types 1 and 3.
        const int n = value.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        m_number = n;
        m_numberEdited = false;
        showNumber();
        break;
    }
    case 2: {
        const double day = toNumber(value);
        // Day numbers more than three million away from day 0 in either direction are rejected
        // before they reach QDate.
        if (std::abs(day) > 3e6)
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
        m_dayNumber = day;
        // Blocked, so the dateChanged handler does not recompute m_dayNumber from the picker's
        // date and the parsed value stays as read.
        const QSignalBlocker blocker(m_date);
        m_date->setDate(kDayZero.addDays(qint64(std::floor(day))));
        break;
    }
    default:
        m_value->setText(value);
        break;
    }
}

QString TfmRegistryValue::Value() const {
    switch (ValueType()) {
    case 0:
        return m_bool->currentText();
    case 1:
    case 3:
        return shortest(editedNumber());
    case 4: {
        const double v = editedNumber();
        const double clamped = std::clamp(v, double(std::numeric_limits<qint32>::min()),
                                          double(std::numeric_limits<qint32>::max()));
        // Clamped to the 32-bit range: an edited 9999999999 returns "2147483647".
        return QString::number(qint32(clamped));
    }
    case 2:
        // Returns the day number with its fraction, not the picker's date.
        return shortest(m_dayNumber);
    default:
        return m_value->text();
    }
}

void TfmRegistryValue::checkInput() {
    // Only the name is checked, so an empty value passes.
    if (ValueName().isEmpty())
        throw EVexorError(text(QStringLiteral("BlankNameError"), QStringLiteral("名称不能为空")));
}
