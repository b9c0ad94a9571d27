#pragma once

// Starts the BDE helper this runtime carries (resource IDR_BDEALIAS, a 32-bit program) from a
// temporary folder of its own, hands it the request and reads its answer (docs/runtimes.md).

#include "bdealiasrequest.h"

#include <string>

class TBdeHelper {
public:
    // The BDE's interface on this machine: "idapi32.dll" in the folder that DLLPath under
    // HKEY_LOCAL_MACHINE\Software\Borland\Database Engine names, in the 64-bit or the 32-bit
    // view of the registry. Empty when the BDE is not installed.
    static std::wstring LibraryPath();

    // Runs the request; false with `error` set when the helper cannot be started, ends without
    // an answer or gives an unreadable one. A helper that runs longer than `timeoutMs` is ended.
    static bool Run(const TBdeAliasRequest& request, TBdeAliasResult& result, std::wstring& error,
                    unsigned timeoutMs = 5 * 60 * 1000);
};
