#pragma once

#include "platform/registry.h"
#include "registryrules.h"

#include <QString>

#include <optional>

// Copies a key of this machine's registry (on Linux the Wine prefix, TRegistry) with its values
// and sub-keys below a key of the project, through the registry rules:
// - a string or expandable string keeps its kind (type 5 / 7); every occurrence of the system
//   folder in it (any letter case) becomes "<SYSTEM>";
// - a 32-bit integer becomes type 4 (signed decimal text), binary data type 6 (upper-case hex
//   digits, two per byte);
// - other kinds, and values too long for the project's Value field, are left out;
// - the default value is named "(Default)", as in a .reg import;
// - sub-keys are found or added by name, deeper than TRegistryRules::MaxKeyDepth nothing is
//   copied.
class TRegistryCopy {
public:
    // `winePrefix`: as for TRegistry (empty: $WINEPREFIX, else ~/.wine); `systemFolder`: the
    // Windows system folder as text ("C:\windows\system32").
    TRegistryCopy(TRegistryRules& rules, QString winePrefix, QString systemFolder);

    // Copies root\keyPath below project key `keyId`. False (nothing copied) when the machine's
    // key cannot be opened.
    bool copyInto(int keyId, TRegistryRoot root, const QString& keyPath);

    // The project value of a machine value; nullopt for kinds that are left out.
    static std::optional<TRegValue> convert(const QString& name, const TRegistryValue& value,
                                            const QString& systemFolder);

private:
    TRegistryRules& m_rules;
    QString m_prefix;
    QString m_systemFolder;
};
