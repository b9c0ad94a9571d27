#pragma once

#include "ruleslistener.h"

#include <QList>
#include <QString>

#include <optional>

class TSetupData;

// An MTSApplications row's values, with the defaults of a new application.
struct TMtsAppValues {
    QString name;
    QString description;
    int authentication = 4; // 1 none .. 6 packet privacy
    int shutdownAfter = 3;  // minutes
    QString runForever = QStringLiteral("N");
    QString securityEnabled = QStringLiteral("N");
    QString activation = QStringLiteral("Local"); // or "Inproc"
    QString installFolder = QStringLiteral("<SYSTEM>");
};

// An MTSComponents row's values as the component dialog edits them (DLL is not among them).
struct TMtsComponentValues {
    QString progId;
    QString transaction = QStringLiteral("Ignored");
    QString description;
    QString securityEnabled = QStringLiteral("N");
};

// The rules of a package's COM+ applications and their components on the MTSApplications and
// MTSComponents tables. Reads never move a cursor; operations on missing rows do nothing.
// Deleted applications are told to the listener as rowRemoved(SoType::MTSApp, id), deleted
// components as rowRemoved(SoType::None, id).
class TMtsRules {
public:
    explicit TMtsRules(TSetupData& data, TRulesListener* listener = nullptr);

    QList<int> applications(int packageId) const;
    std::optional<TMtsAppValues> application(int id) const;
    // The components of an application, in table order.
    QList<int> components(int applicationId) const;
    std::optional<TMtsComponentValues> component(int id) const;

    // Appends an application of the package / a component of an application; returns its id
    // (0 without a table).
    int addApplication(int packageId, const TMtsAppValues& values);
    int addComponent(int applicationId, const TMtsComponentValues& values);
    bool setApplication(int id, const TMtsAppValues& values);
    bool setComponent(int id, const TMtsComponentValues& values);
    bool renameApplication(int id, const QString& name);

    void deleteComponent(int id);
    // The components, the application row, then the Optionals row with the same id.
    void deleteApplication(int id);
    void deleteApplications(int packageId);

private:
    TSetupData& m_data;
    TRulesListener* m_listener;
};
