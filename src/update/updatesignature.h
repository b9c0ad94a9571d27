#pragma once

#include <QByteArray>
#include <QString>

// Authenticity of a downloaded update program: a detached Ed25519 signature (libsodium's
// crypto_sign_detached over the whole file) checked against the maker's public key.
namespace UpdateSignature {

constexpr int kPublicKeyBytes = 32;
constexpr int kSignatureBytes = 64;

// The key from its base64 text (blanks around it ignored); empty when the text is not the
// base64 form of exactly 32 bytes.
QByteArray decodePublicKey(const QString& text);

// The signature from a server's answer: exactly 64 raw bytes, or their base64 text (blanks and
// line ends around it ignored). Empty for anything else.
QByteArray decodeSignature(const QByteArray& body);

// True when `signature` (64 bytes) is a valid signature of the file's bytes by `publicKey`
// (32 bytes). False also when the file cannot be read.
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

} // namespace UpdateSignature
