#pragma once

#include "basicdialog.h"

class QListWidget;

// Choice of one ProgID among the classes registered on this machine (sorted).
class TfmProgIDSelect : public TfmBasicDialog {
    Q_OBJECT

public:
    TfmProgIDSelect(TSetupData& data, const QStringList& progIds, QWidget* parent = nullptr);

    void SetProgID(const QString& progId);
    QString ProgID() const; // empty when none is chosen

    // The ProgIDs of this machine's registry (the WinePrefix setting's prefix).
    static QStringList MachineProgIDs(const TSetupData& data);

protected:
    void checkInput() override;

private:
    QListWidget* m_list = nullptr;
};
