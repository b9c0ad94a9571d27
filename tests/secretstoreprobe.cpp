// Keeps, reads back and removes one secret through the desktop's secret store and prints what
// happened; tst_secretstore runs it inside a session bus of its own with a keyring running.
#include "platform/secretstore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TSecretStore& store = SecretStore::instance();
    const QString key = QStringLiteral("FreeTDS/db.example/1433/builder");
    const bool written = store.write(key, QStringLiteral("s3cret ' ]"));
    const std::optional<QString> read = store.read(key);
    store.remove(key);
    const std::optional<QString> after = store.read(key);
    std::printf("written=%d read=%s removed=%d\n", written, read ? qPrintable(*read) : "(none)",
                !after);
    return 0;
}
