#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The five registry roots of a Windows machine.
enum class TRegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Registry data kinds (the numbers Windows uses).
namespace RegKind {
constexpr quint32 None = 0;
constexpr quint32 String = 1;
constexpr quint32 ExpandString = 2;
constexpr quint32 Binary = 3;
constexpr quint32 DWord = 4;
constexpr quint32 DWordBigEndian = 5;
constexpr quint32 Link = 6;
constexpr quint32 MultiString = 7;
constexpr quint32 QWord = 11;
} // namespace RegKind

// One value as Windows stores it: its kind and its raw bytes (strings are UTF-16LE with their
// terminating zero).
struct TRegistryValue {
    quint32 type = RegKind::None;
    QByteArray data;

    // The text of a string kind (up to the first zero character); empty for other kinds.
    QString text() const;
    // The strings of a multi-string value (an empty string ends the list).
    QStringList strings() const;
    // The 32-bit integer of a DWord value; nullopt for other kinds or short data.
    std::optional<quint32> dword() const;
};

struct TRegistryHive;
struct TRegistryKeyNode;

// Read-only view of the Windows registry of this machine. On Linux that registry is a Wine
// prefix: system.reg holds HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER, userdef.reg the
// default user; HKEY_CLASSES_ROOT is HKLM\Software\Classes overlaid by HKCU\Software\Classes.
// Hives are parsed once and shared by all instances until the file changes. A missing prefix
// or hive is an empty registry: every open fails and every list is empty. See docs/registry.md.
class TRegistry {
public:
    // winePrefix: the WinePrefix setting; empty means $WINEPREFIX, else ~/.wine.
    explicit TRegistry(const QString& winePrefix = QString());
    ~TRegistry();

    static QString resolvePrefix(const QString& winePrefixSetting);
    // "HKEY_LOCAL_MACHINE" or "HKLM" (any letter case) and so on.
    static std::optional<TRegistryRoot> rootFromName(const QString& name);
    static QString rootName(TRegistryRoot root);

    QString prefix() const { return m_prefix; }
    // Whether the prefix has a hive file (system.reg or user.reg): without one this machine has
    // no registry.
    bool hasHives() const;

    // Opens Path (backslash-separated, case-insensitive) below Root for reading. On failure the
    // previously open key is closed.
    bool OpenKey(TRegistryRoot root, const QString& path);
    bool KeyExists(TRegistryRoot root, const QString& path) const;
    void CloseKey();
    bool isOpen() const { return m_open; }

    // Names of the open key's sub-keys, sorted without regard to case.
    QStringList GetKeyNames() const;
    // Names of the open key's values in file order; the default value has the empty name.
    QStringList GetValueNames() const;
    bool ValueExists(const QString& name) const;
    std::optional<TRegistryValue> ReadValue(const QString& name) const;
    // Text of a string or expandable string value; empty when missing or of another kind.
    QString ReadString(const QString& name) const;

    // Lines of the hives that could not be read and were skipped ("file:line: reason").
    QStringList problems() const;

    // Forgets all parsed hives (the next open reads the files again).
    static void clearCache();

private:
    struct Layer {
        std::shared_ptr<const TRegistryHive> hive;
        const TRegistryKeyNode* node = nullptr;
    };
    std::vector<Layer> resolve(TRegistryRoot root, const QString& path, bool* virtualUsers) const;
    std::shared_ptr<const TRegistryHive> hive(const QString& fileName) const;

    QString m_prefix;
    bool m_open = false;
    bool m_usersRoot = false; // the open key is HKEY_USERS itself
    std::vector<Layer> m_layers;
};
