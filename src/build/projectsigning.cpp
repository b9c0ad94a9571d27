/*
 * Moves the five signing options between a TSigningOptions and project parameters of fixed names,
 * trimming every value on the way in and out.
 */
#include "projectsigning.h"

#include "project/setupdata.h"

namespace {

const QString kCertificate = QStringLiteral("SignCertificate");
const QString kKey = QStringLiteral("SignKey");
const QString kPkcs12 = QStringLiteral("SignPkcs12");
const QString kPasswordVariable = QStringLiteral("SignPasswordVariable");
const QString kTimestampUrl = QStringLiteral("SignTimestampUrl");

} // namespace

namespace ProjectSigning {

TSigningOptions options(const TSetupData& data) {
    TSigningOptions o;
    o.certificateFile = data.Param(kCertificate).trimmed();
    o.keyFile = data.Param(kKey).trimmed();
    o.pkcs12File = data.Param(kPkcs12).trimmed();
    o.passwordVariable = data.Param(kPasswordVariable).trimmed();
    o.timestampUrl = data.Param(kTimestampUrl).trimmed();
    return o;
}

void setOptions(TSetupData& data, const TSigningOptions& o) {
    // Only changed values are set, so that an unchanged dialog leaves the project unmodified.
    const auto set = [&data](const QString& name, const QString& value) {
        // Stored and new values are compared after trimming only the new one: with "a.pem" stored,
        // " a.pem " sets nothing, while a stored " a.pem" is replaced by "a.pem".
        if (data.Param(name) != value.trimmed())
            data.SetParam(name, value.trimmed());
    };
    set(kCertificate, o.certificateFile);
    set(kKey, o.keyFile);
    set(kPkcs12, o.pkcs12File);
    set(kPasswordVariable, o.passwordVariable);
    set(kTimestampUrl, o.timestampUrl);
}

} // namespace ProjectSigning
