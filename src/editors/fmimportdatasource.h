#pragma once

#include "basicdialog.h"
#include "project/odbcdatasources.h"

class QLabel;
class QTreeWidget;

// Chooses one of this machine's ODBC data sources (the Wine prefix's registry): a list of names
// and drivers, the current user's before the machine's. Below the list it says which registry
// it read, or that it found none there. OK needs a chosen entry.
class TfmImportDataSource : public TfmBasicDialog {
    Q_OBJECT

public:
    explicit TfmImportDataSource(TSetupData& data, QWidget* parent = nullptr);

    QTreeWidget* ListViewSources() const { return m_list; }
    // The chosen entry; origin None when nothing is chosen.
    TOdbcDataSource Selected() const;
    // The text below the list.
    QString SourceText() const;

protected:
    bool canAccept() const override;

private:
    QTreeWidget* m_list = nullptr;
    QLabel* m_source = nullptr;
    QList<TOdbcDataSource> m_sources;
};
