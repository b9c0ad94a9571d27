#pragma once

#include <cstdio>

// The text terminal of a command-line program: whether a stream is a terminal, its width, and
// the user's interrupt (Ctrl+C) or a termination request.
namespace PlatformTerminal {

// True when `stream` is connected to a terminal.
bool isTerminal(std::FILE* stream);

// Width of the terminal behind `stream` in character cells; 0 when unknown (not a terminal).
int columns(std::FILE* stream);

// From now on the first interrupt (SIGINT) or termination request (SIGTERM) only sets the flag
// that interruptRequested() reads, so that the program can stop its work cleanly; a second one
// ends the program the usual way.
void catchInterrupt();

// True once an interrupt or termination request has arrived since catchInterrupt().
bool interruptRequested();

} // namespace PlatformTerminal
