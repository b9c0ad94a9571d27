#pragma once

#include "defaultsettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

// The default component's settings dialog: the texts of the installer's own pages (window
// title, welcome, licence and finish texts), the default installation folder and whether the
// user may change it. The project's optional items are listed for reference.
class TfmDefaultSetup : public QDialog {
    Q_OBJECT

public:
    TfmDefaultSetup(const TDefaultSettings& settings, const QStringList& optionalItems,
                    int languageId, QWidget* parent = nullptr);

    // The settings given to the constructor with the dialog's values put in.
    TDefaultSettings settings() const;

    // Display texts ("caption (type)") of an objects file's lines: "ID=..#13#10Caption=.."
    // with "#13#10" as the six characters between the fields.
    static QStringList OptionalItems(const QString& objectList);

private:
    TDefaultSettings m_settings;
    QLineEdit* m_title;
    QTabWidget* m_pages;
    QPlainTextEdit* m_welcome;
    QPlainTextEdit* m_license;
    QPlainTextEdit* m_finish;
    QComboBox* m_folder;
    QCheckBox* m_allowChange;
    QListWidget* m_optionals;
};
