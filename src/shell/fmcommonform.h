#pragma once

#include <QDialog>

class TUIClient;

// The common base of the options dialog and the other plain tool windows: a dialog with the
// look's client bound to the default master, so that it is styled and translated under its own
// class name when it is first polished or shown.
class TfmCommonForm : public QDialog {
    Q_OBJECT

public:
    explicit TfmCommonForm(QWidget* parent = nullptr);

    TUIClient* UIClient1() const { return m_client; }

private:
    TUIClient* m_client;
};
