#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class TDictionary;

// The update server of the tool and the key its update programs are signed with, from the
// section "Update" of Vexor.ini:
//
//     [Update]
//     Server=https://updates.example.com      base address B (http or https)
//     PublicKey=<base64 of the 32-byte Ed25519 public key>
//
// Requests (HTTP GET, header Referer = B):
//   B/BetaUpdate.asp?command=Version                       body: the newest version's text
//   B/BetaUpdate.asp?command=Download&version=<local>      body: the update program
//   B/BetaUpdate.asp?command=Signature&version=<local>     body: the program's detached Ed25519
//                                                          signature (64 bytes, raw or base64)
struct TUpdateServer {
    // B without trailing "/"; empty: no server, no request is ever made.
    QString base;
    // The 32-byte public key; empty when none is configured (then no download is offered).
    QByteArray publicKey;
    // Why a configured Server or PublicKey cannot be used (empty when both are fine or unset).
    QString problem;

    // Reads the section from `fileName` (Vexor.ini). A file that cannot be read gives no server
    // (and the reason in `problem`).
    static TUpdateServer fromVersionFile(const QString& fileName,
                                         const TDictionary* dictionary = nullptr);
    // From the two settings' texts.
    static TUpdateServer fromSettings(const QString& server, const QString& publicKey);

    // A server to ask for the newest version and a key to check its programs with: only then
    // is a request made.
    bool canCheck() const { return !base.isEmpty() && publicKey.size() == 32; }

    QUrl versionUrl() const;
    // The local version is appended as it is.
    QUrl downloadUrl(const QString& localVersion) const;
    QUrl signatureUrl(const QString& localVersion) const;
    // The Referer header of every request: B.
    QByteArray referer() const { return base.toUtf8(); }
};
