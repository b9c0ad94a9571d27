#pragma once

// The setup runtime's check of its own data (switches /verify and /list): reads the whole setup
// through TContainerReader, every file content included, and prints what it found. Plain C++:
// the runtime and the host tests both compile it.

#include <cstdio>
#include <functional>
#include <string>

// Converts record texts (bytes in the ANSI code page the container records, given as
// `codePage`) for the output; empty = unchanged.
using TTextConverter = std::function<std::string(const std::string& ansi, unsigned codePage)>;

// Reads the setup whose volume 0 is `setupPath` (UTF-8). Prints to `out` every item and record
// when `listRecords` is set, then a summary of "name: value" lines ending in "OK". Returns 0; or
// prints "error: " + the reader's message to `err` and returns 1.
int CheckSetup(const std::string& setupPath, bool listRecords, std::FILE* out, std::FILE* err,
               const TTextConverter& ansiToOutput = {});
