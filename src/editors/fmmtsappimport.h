#pragma once

#include "basicdialog.h"

class QListWidget;

// Choice of one COM+ application of this machine's catalog (names in catalog order). With no
// names it says that this system has no COM+ catalog.
class TfmMTSAppImport : public TfmBasicDialog {
    Q_OBJECT

public:
    TfmMTSAppImport(TSetupData& data, const QStringList& names, QWidget* parent = nullptr);

    void SetChosen(const QString& name);
    QString Chosen() const; // empty when none is chosen

    static bool Choose(QWidget* parent, TSetupData& data, const QStringList& names,
                       QString& chosen);

protected:
    void checkInput() override;

private:
    QListWidget* m_list = nullptr;
};
