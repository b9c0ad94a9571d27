/*
 * Copies a machine registry key and everything below it into a project key. copyInto walks the
 * machine's keys with an explicit stack and finds or adds each matching project sub-key through
 * the registry rules. convert turns each machine value into a project row. Values that convert
 * rejects, or that do not fit the Value field, are dropped without a trace, and the walk goes on.
 */
#include "registrycopy.h"

#include <QStringList>

#include <vector>

TRegistryCopy::TRegistryCopy(TRegistryRules& rules, QString winePrefix, QString systemFolder)
    : m_rules(rules), m_prefix(std::move(winePrefix)), m_systemFolder(std::move(systemFolder)) {}

// An empty name is the machine's default value. Example: the string "C:\Windows\System32\x.dll"
// with systemFolder "C:\windows\system32" becomes "<SYSTEM>\x.dll", because the replace ignores
// letter case.
std::optional<TRegValue> TRegistryCopy::convert(const QString& name, const TRegistryValue& value,
                                                const QString& systemFolder) {
    TRegValue out;
    out.name = name.isEmpty() ? QStringLiteral("(Default)") : name;
    switch (value.type) {
    case RegKind::String:
    case RegKind::ExpandString: {
        QString text = value.text();
        if (!systemFolder.isEmpty())
            text.replace(systemFolder, QStringLiteral("<SYSTEM>"), Qt::CaseInsensitive);
        out.type = value.type == RegKind::String ? 5 : 7;
        out.value = text;
        return out;
    }
    case RegKind::DWord: {
        const std::optional<quint32> n = value.dword();
        if (!n)
            return std::nullopt;
        out.type = 4;
        // The unsigned number is written as a signed one, so 0xFFFFFFFF becomes "-1".
        out.value = QString::number(qint32(*n));
        return out;
    }
    case RegKind::Binary:
        out.type = 6;
        // Two upper-case digits per byte: the bytes 0x0a 0xff give "0AFF".
        out.value = QString::fromLatin1(value.data.toHex().toUpper());
        return out;
    default:
        return std::nullopt;
    }
}

bool TRegistryCopy::copyInto(int keyId, TRegistryRoot root, const QString& keyPath) {
    TRegistry registry(m_prefix);
    // This open only decides the return value; the walk below opens each path again, the start key
    // included.
    if (!registry.OpenKey(root, keyPath))
        return false;
    // Depth first in the order of the machine's sub-key names, as a recursive copy goes: a key's
    // values, then each sub-key (found or added when its turn comes) with all below it.
    struct Pending {
        int parentId; // 0 for the key the copy starts at
        QString name;
        QString path;
        int depth;
    };
    // The start entry has parentId 0, so its values go into keyId itself instead of into a new
    // sub-key.
    std::vector<Pending> stack{{0, QString(), keyPath, 0}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // A sub-key that cannot be opened is skipped with everything below it.
        if (!registry.OpenKey(root, p.path))
            continue;
        const int target = p.parentId == 0 ? keyId : m_rules.findOrAddSubKey(p.parentId, p.name);
        for (const QString& name : registry.GetValueNames()) {
            const std::optional<TRegistryValue> raw = registry.ReadValue(name);
            if (!raw)
                continue;
            const std::optional<TRegValue> value = convert(name, *raw, m_systemFolder);
            if (value && m_rules.fitsValueField(value->value))
                m_rules.addValue(target, *value);
        }
        // A key at MaxKeyDepth still gets its values, but none of its sub-keys are queued.
        if (p.depth >= TRegistryRules::MaxKeyDepth)
            continue;
        const QStringList names = registry.GetKeyNames();
        // The names are pushed in reverse, so the first name is popped first and the machine's
        // order is kept.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            // A name with a backslash cannot name one key of the project.
            if (!it->isEmpty() && !it->contains(QLatin1Char('\\')))
                stack.push_back({target, *it, p.path + QLatin1Char('\\') + *it, p.depth + 1});
    }
    return true;
}
