/*
 * Checks update programs against Ed25519 detached signatures with libsodium. The key and signature
 * decoders accept only exact byte lengths, using strict base64 for text. verifyFile passes the
 * whole file, mapped into memory or else read, to crypto_sign_verify_detached once the library has
 * been initialised.
 */
#include "updatesignature.h"

#include <QFile>

#include <sodium.h>

namespace {

// Surrounding whitespace such as a line end is trimmed first. Then any decoding error, or a
// decoded length other than `bytes`, yields an empty array rather than a wrongly sized value.
QByteArray strictBase64(const QByteArray& text, qsizetype bytes) {
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes)
        return {};
    return decoded.decoded;
}

bool sodiumReady() {
    // Safe to call from several threads and more than once; negative only on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace UpdateSignature {

// These asserts tie the declared byte counts to libsodium's, so a mismatch stops compilation.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

QByteArray decodePublicKey(const QString& text) {
    return strictBase64(text.toLatin1(), kPublicKeyBytes);
}

QByteArray decodeSignature(const QByteArray& body) {
    // A body of exactly 64 bytes is taken as the raw signature even if it is also valid base64;
    // only other lengths are decoded as text.
    if (body.size() == kSignatureBytes)
        return body;
    return strictBase64(body, kSignatureBytes);
}

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes ||
        !sodiumReady())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    QByteArray copy;
    const unsigned char* bytes = nullptr;
    // An empty file is not mapped; the zero-length message is verified with a pointer to a dummy
    // byte instead of null.
    if (size > 0) {
        bytes = file.map(0, size);
        if (!bytes) {
            // If mapping fails, the file is read whole, and a short read fails instead of checking
            // part of the file.
            copy = file.readAll();
            if (copy.size() != size)
                return false;
            bytes = reinterpret_cast<const unsigned char*>(copy.constData());
        }
    }
    static const unsigned char empty = 0;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               bytes ? bytes : &empty, static_cast<unsigned long long>(size),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace UpdateSignature
