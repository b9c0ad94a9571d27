#include "secretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

constexpr int kWaitMs = 5000; // a store that does not answer in time counts as none
const QString kService = QStringLiteral("Vexor Installer");

// Runs a QtKeychain job to its end (or the time limit) with an event loop of its own.
bool runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kWaitMs);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

class TKeychainStore : public TSecretStore {
public:
    std::optional<QString> read(const QString& key) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        if (!runJob(job))
            return std::nullopt;
        return job.textData();
    }
    bool write(const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        return runJob(job);
    }
    void remove(const QString& key) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        runJob(job);
    }
};

TSecretStore* g_override = nullptr;

} // namespace

namespace SecretStore {

TSecretStore& instance() {
    if (g_override)
        return *g_override;
    static TKeychainStore desktop;
    return desktop;
}

void use(TSecretStore* store) {
    g_override = store;
}

} // namespace SecretStore
