#pragma once

#include "ruleslistener.h"

#include <QList>
#include <QString>

#include <optional>

class TSetupData;

// A RunTimes row's values.
struct TRuntimeValues {
    int packageId = 0;
    int kind = 0;      // RuntimeKind
    QString params;    // name=value lines
    QString subParams; // BDE: the alias table's text (bdealiases.h)
};

// The rules of a package's runtimes on the RunTimes table: at most one runtime of each kind per
// package. Reads never move the table's cursor; rows that no longer exist make an operation do
// nothing. Deleted runtimes are told to the listener as rowRemoved(SoType::RunTime, id).
class TRuntimeRules {
public:
    explicit TRuntimeRules(TSetupData& data, TRulesListener* listener = nullptr);

    // The package's runtimes, in table order.
    QList<int> runtimes(int packageId) const;
    std::optional<TRuntimeValues> runtime(int id) const;
    // Whether the package holds a runtime of `kind`.
    bool hasKind(int packageId, int kind) const;

    // Appends a runtime of `kind` with the kind's default parameters and no aliases. Returns its
    // id; 0 without a table, for an unknown kind or when the package has one of that kind.
    int addRuntime(int packageId, int kind);
    // Stores the parameter text and the alias text; false when the row is missing.
    bool setParams(int id, const QString& params, const QString& subParams);
    // The row, then the Optionals row with the same id.
    void deleteRuntime(int id);
    // Every runtime of the package (the package's RunTimes flag stays).
    void deleteRuntimes(int packageId);

private:
    TSetupData& m_data;
    TRulesListener* m_listener;
};
