#pragma once

// The words of the setup-component process protocol, spelled once for both sides: the program
// that calls a component server (setupcomponent_posix.cpp) and the default component's server
// (components/default/server). Plain C++ so that either side can include it.
//
//   Server caption --language ID
//   Server init --language ID                (settings on stdin, settings on stdout)
//   Server execute --language ID --objects FILE
//   Server compile --language ID --output PATH
namespace ComponentProtocol {

inline constexpr char Caption[] = "caption";
inline constexpr char Init[] = "init";
inline constexpr char Execute[] = "execute";
inline constexpr char Compile[] = "compile";

inline constexpr char LanguageOption[] = "--language";
inline constexpr char ObjectsOption[] = "--objects";
inline constexpr char OutputOption[] = "--output";

} // namespace ComponentProtocol
