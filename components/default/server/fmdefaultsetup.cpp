/*
 * Builds the settings dialog from a TDefaultSettings, showing each known key's stored value or,
 * when it is absent, the language default. After the dialog closes, settings() writes the widgets
 * back over a copy of the original, so unknown keys survive. OptionalItems turns an objects list
 * into the read-only captions shown near the bottom.
 */
#include "fmdefaultsetup.h"

#include "servertexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* textPage(QTabWidget* pages, const QString& objectName, const QString& tab,
                         const QString& text) {
    // Settings hold CR LF but the editor gets LF only; settings() restores CR LF through setValue.
    auto* edit = new QPlainTextEdit(QString(text).replace(QLatin1String("\r\n"), "\n"), pages);
    edit->setObjectName(objectName);
    pages->addTab(edit, tab);
    return edit;
}

} // namespace

TfmDefaultSetup::TfmDefaultSetup(const TDefaultSettings& settings, const QStringList& optionalItems,
                                 int languageId, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TfmDefaultSetup"));
    setWindowTitle(ServerText(TServerText::DialogCaption, languageId));
    const TDefaultSettings defaults = TDefaultSettings::Defaults(languageId);
    // Missing keys fall back to the language defaults, so an empty settings object shows the
    // default texts; a key present with an empty value stays empty.
    auto current = [&](const char* key) {
        const QString k = QString::fromLatin1(key);
        return settings.contains(k) ? settings.value(k) : defaults.value(k);
    };

    auto* form = new QFormLayout;
    m_title = new QLineEdit(current("Title"), this);
    m_title->setObjectName(QStringLiteral("edTitle"));
    form->addRow(ServerText(TServerText::Title, languageId), m_title);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcTexts"));
    m_welcome = textPage(m_pages, QStringLiteral("edWelcome"),
                         ServerText(TServerText::Welcome, languageId), current("WelcomeText"));
    m_license = textPage(m_pages, QStringLiteral("edLicense"),
                         ServerText(TServerText::License, languageId), current("LicenseText"));
    m_finish = textPage(m_pages, QStringLiteral("edFinish"),
                        ServerText(TServerText::Finish, languageId), current("FinishText"));

    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("cbDefaultFolder"));
    m_folder->setEditable(true);
    // The preset folders are only suggestions: the combo is editable, and setCurrentText shows a
    // stored value even when it is not in the list.
    m_folder->addItems({QStringLiteral("<PROGRAM_FILES>\\<PRODUCT_NAME>"),
                        QStringLiteral("<COMMON_FILES>\\<PRODUCT_NAME>"),
                        QStringLiteral("<APPLICATION_DATA>\\<PRODUCT_NAME>")});
    m_folder->setCurrentText(current("DefaultFolder"));
    auto* folderForm = new QFormLayout;
    folderForm->addRow(ServerText(TServerText::DefaultFolder, languageId), m_folder);

    m_allowChange = new QCheckBox(ServerText(TServerText::AllowChangeFolder, languageId), this);
    m_allowChange->setObjectName(QStringLiteral("chkAllowChangeFolder"));
    // Anything but "False" in any case, including an empty value, checks the box.
    m_allowChange->setChecked(
        current("AllowChangeFolder").compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);

    m_optionals = new QListWidget(this);
    m_optionals->setObjectName(QStringLiteral("lvOptionals"));
    m_optionals->addItems(optionalItems);
    // For reference only: nothing can be selected, and the list's contents are not stored.
    m_optionals->setSelectionMode(QAbstractItemView::NoSelection);
    m_optionals->setMaximumHeight(90);
    auto* optionalsLabel = new QLabel(ServerText(TServerText::Optionals, languageId), this);
    // With no optional items, both the label and the list are hidden.
    optionalsLabel->setVisible(!optionalItems.isEmpty());
    m_optionals->setVisible(!optionalItems.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(ServerText(TServerText::Ok, languageId));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ServerText(TServerText::Cancel, languageId));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pages, 1);
    layout->addLayout(folderForm);
    layout->addWidget(m_allowChange);
    layout->addWidget(optionalsLabel);
    layout->addWidget(m_optionals);
    layout->addWidget(buttons);
    resize(480, 400);
}

TDefaultSettings TfmDefaultSetup::settings() const {
    // Starts from the constructor's settings so keys the dialog does not edit are kept; all six
    // known keys are then set, even when they equal the defaults.
    TDefaultSettings s = m_settings;
    s.setValue(QStringLiteral("Title"), m_title->text());
    s.setValue(QStringLiteral("WelcomeText"), m_welcome->toPlainText());
    s.setValue(QStringLiteral("LicenseText"), m_license->toPlainText());
    s.setValue(QStringLiteral("FinishText"), m_finish->toPlainText());
    s.setValue(QStringLiteral("DefaultFolder"), m_folder->currentText());
    // Written as "True" or "False", matching the case-insensitive test in the constructor.
    s.setValue(QStringLiteral("AllowChangeFolder"),
               m_allowChange->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    return s;
}

QStringList TfmDefaultSetup::OptionalItems(const QString& objectList) {
    QStringList items;
    for (QString line : objectList.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines, such as the one after a final LF, produce no item.
        if (line.isEmpty())
            continue;
        QString caption, type;
        // Fields are separated by the literal six characters "#13#10"; a later Caption= or Type=
        // overrides an earlier one.
        for (const QString& field : line.split(QStringLiteral("#13#10"))) {
            if (field.startsWith(QLatin1String("Caption=")))
                caption = field.mid(8);
            else if (field.startsWith(QLatin1String("Type=")))
                type = field.mid(5);
        }
        // For example "ID=7#13#10Caption=Docs#13#10Type=Folder" gives "Docs (Folder)". Without a
        // type it gives just "Docs"; without a caption it gives "" or " (Folder)".
        items << (type.isEmpty() ? caption : caption + QStringLiteral(" (") + type + ')');
    }
    return items;
}
