#pragma once

#include "basicdialog.h"
#include "project/mtsrules.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// A COM+ component: its ProgID (chosen among this machine's classes), transaction support,
// description and component-level access checks.
class TfmMTSComponent : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmMTSComponent(TSetupData& data, QWidget* parent = nullptr);

    void SetValues(const TMtsComponentValues& values);
    TMtsComponentValues Values() const;

    // The ProgID chooser over this machine's classes; after its OK its choice replaces the
    // ProgID.
    void ChooseProgID();
    // The transaction values in the order of the radio buttons.
    static QStringList Transactions();
    static bool Edit(QWidget* parent, TSetupData& data, TMtsComponentValues& values);

protected:
    void checkInput() override;

private:
    QLineEdit* m_progId = nullptr;
    QList<QRadioButton*> m_transactions;
    QPlainTextEdit* m_description = nullptr;
    QCheckBox* m_security = nullptr;
};
