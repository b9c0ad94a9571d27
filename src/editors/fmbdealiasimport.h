#pragma once

#include "basicdialog.h"

#include <QStringList>

class QListWidget;
class TBdeConfig;

// Chooses aliases of this machine's persistent BDE configuration (a list with a check box per
// alias). OK closes at once.
class TfmBDEAliasImport : public TfmBasicDialog {
    Q_OBJECT

public:
    TfmBDEAliasImport(TSetupData& data, const TBdeConfig& bde, QWidget* parent = nullptr);

    // Ticks the entries with these names (without regard to case).
    void SetChosen(const QStringList& names);
    // The ticked names, in list order.
    QStringList Chosen() const;

private:
    QListWidget* m_list = nullptr;
};
