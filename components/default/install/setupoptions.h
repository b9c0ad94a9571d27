#pragma once

// The setup runtime's command line (docs/install.md). Plain C++, host-tested.

#include <string>
#include <string_view>

struct TSetupOptions {
    bool silent = false;    // /S
    bool verify = false;    // /verify
    bool list = false;      // /list
    bool help = false;      // /?
    std::u16string logFile; // /LOG=file (may be quoted)
    std::u16string folder;  // /D=folder: the rest of the line, blanks included, no quotes
    std::u16string unknown; // the first argument not understood
    // /SQLSERVER=name: the SQL Server of the setup's databases
    std::u16string sqlServer;
};

// Parses the whole command line as Windows hands it over (the program's own name first, quoted
// or not). Switches start with "/" or "-" and are matched without regard to case.
TSetupOptions ParseSetupCommandLine(std::u16string_view line);
