#pragma once

#include "gui/guiservices.h"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QVBoxLayout;
class QWidget;
class TSetupData;
class TDataSource;

// Base of the property dialogs: a modal dialog with OK and Cancel, the application's look, and
// a data source that the caller binds to the table row the dialog's data-aware controls edit.
//
// OK runs the dialog's checks (checkInput), which refuse by throwing EVexorError: the message
// is shown and the dialog stays open. The dialog never posts or cancels the bound row; the
// caller does that after the dialog ends.
class TfmBasicDialog : public QDialog {
    Q_OBJECT

public:
    explicit TfmBasicDialog(TSetupData& data, QWidget* parent = nullptr);
    ~TfmBasicDialog() override;

    TSetupData& SetupData() const { return m_data; }
    TDataSource* DataSource() const { return m_dataSource; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // What the OK button does: writes the data-aware controls into the bound row, runs the
    // checks; on success closes with the OK result and returns true, on an error shows its
    // message (lastError) and returns false, the dialog staying open.
    Q_INVOKABLE bool tryAccept();
    // Message of the last refused OK; empty after an accepted one.
    const QString& lastError() const { return m_lastError; }

    // How refusals are shown: a message box over the dialog unless replaced (tests record them;
    // sets GuiServices::current().dialogErrorDisplay).
    using ErrorDisplay = GuiServices::DialogErrorDisplay;
    static void setErrorDisplay(ErrorDisplay display);
    // Shows a refusal the way set by setErrorDisplay.
    static void showError(QWidget* dialog, const QString& message);

    // Reads the bound row into the data-aware controls (callers do it after binding and before
    // showing; showEvent does it once if nobody did).
    void loadFromDataSource();

    // The dialog's dictionary lookup.
    QString text(const QString& key, const QString& def) const;

protected:
    // The area above the buttons where subclasses put their controls.
    QWidget* body() const { return m_body; }
    // Throws EVexorError to refuse OK. Called after the data-aware controls were written back.
    virtual void checkInput() {}
    // False makes OK do nothing at all (no message): for dialogs whose OK needs a choice first.
    virtual bool canAccept() const { return true; }
    // End of the most derived constructor: fixes the size to the layout's size hint (fixed
    // dialog border) and applies the look (font, colour, translation by the class name), so
    // that a caption the caller sets afterwards is kept.
    void finishCreate();

    // Runs in finishCreate once the texts are translated, before the size is fixed.
    virtual void lookApplied() {}
    // Gives every label the width of the widest, so label columns of separate grids line up.
    static void alignLabels(const QList<class QLabel*>& labels);

    void showEvent(QShowEvent* event) override;

private:
    TSetupData& m_data;
    TDataSource* m_dataSource = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QString m_lastError;
    bool m_loaded = false;
};
