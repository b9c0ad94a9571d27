#pragma once

#include "basicdialog.h"
#include "platform/bdeconfig.h"
#include "project/bdealiases.h"

class QComboBox;
class TBdeAliasList;

// The BDE property dialog: compact or complete install, and the aliases to create on the target
// machine (imported from this machine's BDE configuration or typed). Edits the runtime's
// parameter text and its alias table's text. OK closes without checks.
class TfmBDEProperty : public TfmBasicDialog {
    Q_OBJECT

public:
    // `winePrefix`: the machine whose BDE configuration the alias dialogs read (empty:
    // $WINEPREFIX, else ~/.wine).
    explicit TfmBDEProperty(TSetupData& data, QWidget* parent = nullptr,
                            const QString& winePrefix = QString());

    // "TYPE=Small" chooses the compact install, anything else the complete one.
    void SetParamsText(const QString& params);
    QString ParamsText() const; // "TYPE=Small" or "TYPE=Full"
    // Blank text empties the table; other text must be an alias table's text (else
    // EConvertError). The name list is rebuilt either way.
    void SetAliasText(const QString& text);
    QString AliasText() const;

    const QList<TBdeAlias>& Aliases() const;
    const TBdeConfig& BdeConfig() const { return m_bde; }

    // The four buttons of the alias list (TBdeAliasList).
    void Import();
    void Add();
    void Edit();
    void Delete();

    // The dialog over the texts; OK stores them there.
    static bool EditRuntime(QWidget* parent, TSetupData& data, QString& params, QString& subParams,
                            const QString& winePrefix = QString());

private:
    TBdeConfig m_bde;
    QComboBox* m_type = nullptr;
    TBdeAliasList* m_aliases = nullptr;
};
