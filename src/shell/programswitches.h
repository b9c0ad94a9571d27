#pragma once

#include <optional>

// The switches of `vexor` that answer on the terminal without opening a window, also where there
// is no display: `vexor --help` (-h) and `vexor --version`, each as the only argument. The texts
// come from the language file of the settings, like the editor's.
namespace ProgramSwitches {

// The program's exit code when the command line is one of the switches (after printing the
// answer on stdout); none otherwise, and the editor starts.
std::optional<int> run(int argc, char* argv[]);

} // namespace ProgramSwitches
