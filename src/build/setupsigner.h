#pragma once

#include "base/textlookup.h"

#include <QString>

// How a built setup is signed (docs/signing.md): a certificate and its private key, or a
// PKCS#12 file; the password of an encrypted key or PKCS#12 file comes from the environment
// variable named here, never from the command line.
struct TSigningOptions {
    QString certificateFile;  // PEM or DER certificate (chain), with keyFile
    QString keyFile;          // its private key
    QString pkcs12File;       // instead of the two above
    QString passwordVariable; // environment variable holding the password; empty: none
    QString timestampUrl;     // RFC 3161 time stamp server; empty: no time stamp

    bool isSet() const {
        return !certificateFile.isEmpty() || !keyFile.isEmpty() || !pkcs12File.isEmpty();
    }
};

// Signs the first volume of a built setup with Authenticode through osslsigncode. The signature
// becomes the PE certificate table after the setup's trailer; the build must have aligned
// volume 0 for it (TBuildParams::alignForSignature), so that the table follows the trailer
// directly and the setup still finds its data.
class TSetupSigner {
public:
    explicit TSetupSigner(TSigningOptions options, TTextLookup text = {});

    // The options' own faults (a missing file, a certificate without its key, both kinds at
    // once, an unset password variable), as a message; empty when they can be used.
    QString check() const;

    // Signs `setupFile` in place: the signed file replaces it only when complete. Throws
    // EVexorError with the reason (osslsigncode missing or failing, a signature that does not
    // follow the trailer).
    void sign(const QString& setupFile) const;

    // Signs the runtime image `imageFile` into `signedFile` (a build of a signed setup writes
    // the signed image, so that the uninstaller cut from it is signed too). Throws EVexorError.
    void signImage(const QString& imageFile, const QString& signedFile) const;

    // The signing program, searched on PATH; empty when missing.
    static QString toolPath();

private:
    QString text(const char* key, const char* defaultText) const;
    // Runs osslsigncode from `in` to `out`; throws SignFailed with its output.
    void runTool(const QString& in, const QString& out) const;

    TSigningOptions m_options;
    TTextLookup m_text;
};
