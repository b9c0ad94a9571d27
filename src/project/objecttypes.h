#pragma once

// Object type numbers of the things that can be put into the internal clipboard. They appear in
// clipboard entries and in the Optionals table's ObjectType field, and name the kind of a row in
// the change notices of the editing rules.
namespace SoType {
constexpr int None = 0;
constexpr int Package = 9;
constexpr int Folder = 10;
constexpr int File = 11;
constexpr int ShortCut = 12;
constexpr int RegistryKey = 13;
constexpr int RegistryValue = 14;
constexpr int Command = 15;
constexpr int FileType = 16;
constexpr int RunTime = 17;
constexpr int MSDatabase = 18;
constexpr int MTSApp = 19;
} // namespace SoType
