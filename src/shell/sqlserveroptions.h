#pragma once

#include "project/sqlserversettings.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TSetupData;

// The SQL Server part of the options dialog: server, port, login kind and user, the backup
// folders of exported databases, and a button that tries the connection (asking the password
// when needed; it is kept for this run of the program only).
class TSqlServerOptions : public QGroupBox {
    Q_OBJECT

public:
    TSqlServerOptions(TSetupData& data, QWidget* parent = nullptr);

    void SetValues(const TSqlServerSettings& values);
    TSqlServerSettings Values() const;

    // Connects with the values shown and says whether it worked. Returns the message shown.
    QString TestConnection();

    QPushButton* btnTestConnection() const { return m_test; }

private:
    void loginChanged();

    TSetupData& m_data;
    QString m_driver;
    QLineEdit* m_server = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_login = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_serverFolder = nullptr;
    QLineEdit* m_localFolder = nullptr;
    QPushButton* m_test = nullptr;
};
