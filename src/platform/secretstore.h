#pragma once

#include <QString>

#include <optional>

// The desktop's secret store (a Secret Service such as GNOME Keyring, or KWallet), where a
// password the user typed is kept between runs of the program instead of in any file of ours.
// Every call waits a few seconds at most; where no store runs (no session bus, no keyring), read()
// finds nothing and write() reports false, and the caller keeps the secret for the session only.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // The secret kept under `key`; nullopt when there is none or no store answers.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Keeps `secret` under `key`; false when no store took it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Forgets the secret under `key` (nothing happens when there is none).
    virtual void remove(const QString& key) = 0;
};

namespace SecretStore {
// The store this program uses: the desktop's (QtKeychain, service "Vexor Installer"), or the one
// set with use().
TSecretStore& instance();
// Replaces the store for the rest of the run (a test's own); nullptr returns to the desktop's.
void use(TSecretStore* store);
} // namespace SecretStore
