/*
 * Turns the "Update" settings into a TUpdateServer. fromVersionFile reads the two entries and
 * passes them to fromSettings, which normalises and checks the base address, decodes the public
 * key, and records in problem why an entry was rejected. The URL builders only append the fixed
 * page and command to base, so they give a usable address only when base is non-empty.
 */
#include "updateserver.h"

#include "updatesignature.h"

#include "project/inifile.h"

#include <exception>

namespace {

const QString kSection = QStringLiteral("Update");
const QString kPage = QStringLiteral("/BetaUpdate.asp?command=");

} // namespace

TUpdateServer TUpdateServer::fromVersionFile(const QString& fileName,
                                             const TDictionary* dictionary) {
    // Any exception while reading the file becomes a server with no base and no key, with the
    // exception's text in problem.
    try {
        const TIniFile ini(fileName, dictionary);
        return fromSettings(ini.readString(kSection, QStringLiteral("Server"), {}),
                            ini.readString(kSection, QStringLiteral("PublicKey"), {}));
    } catch (const std::exception& e) {
        TUpdateServer none;
        none.problem = QString::fromUtf8(e.what());
        return none;
    }
}

TUpdateServer TUpdateServer::fromSettings(const QString& server, const QString& publicKey) {
    TUpdateServer result;
    QString base = server.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (!base.isEmpty()) {
        const QUrl url(base, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // A base with a query or fragment is rejected because the page and command are joined by
        // plain string concatenation and would end up inside them.
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.hasQuery() && !url.hasFragment())
            result.base = base;
        else
            result.problem = QStringLiteral("[Update] Server is not an http or https address: ") +
                             server.trimmed();
    }
    // A blank key leaves publicKey empty with no problem recorded. A non-blank key that fails to
    // decode also leaves it empty but records why.
    if (!publicKey.trimmed().isEmpty()) {
        result.publicKey = UpdateSignature::decodePublicKey(publicKey);
        if (result.publicKey.isEmpty())
            result.problem = QStringLiteral("[Update] PublicKey is not the base64 text of a "
                                            "32-byte Ed25519 public key");
    }
    return result;
}

QUrl TUpdateServer::versionUrl() const {
    return QUrl(base + kPage + QStringLiteral("Version"));
}

QUrl TUpdateServer::downloadUrl(const QString& localVersion) const {
    return QUrl(base + kPage + QStringLiteral("Download&version=") + localVersion);
}

QUrl TUpdateServer::signatureUrl(const QString& localVersion) const {
    return QUrl(base + kPage + QStringLiteral("Signature&version=") + localVersion);
}
