#pragma once

#include "setupsigner.h"

class TSetupData;

// The signing options a project keeps for its builds, as project parameters (set in the build
// options dialog; docs/signing.md): SignCertificate, SignKey, SignPkcs12,
// SignPasswordVariable and SignTimestampUrl. No password is ever kept, only the name of the
// environment variable that holds it.
namespace ProjectSigning {

TSigningOptions options(const TSetupData& data);
// Stores the options; an empty value removes its parameter.
void setOptions(TSetupData& data, const TSigningOptions& options);

} // namespace ProjectSigning
