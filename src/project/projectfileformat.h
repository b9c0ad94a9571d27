#pragma once

// Constants of the project file shared by its writer and reader (see docs/project-file.md).
namespace ProjectFileFormat {

// Section 3 (auxiliary text) is read from this format version on.
constexpr double AuxTextVersion = 51130;
// Section 14 (optional items) is read from this format version on.
constexpr double OptionalsVersion = 1.01;

// Written as the format version when the program has no version setting (Vexor.ini missing), so
// that every file this program writes can be read back.
constexpr const char* FallbackVersion = "261216";

// Parameters that belong to the file format.
constexpr const char* MaxIdParam = "MAX_ID";
constexpr const char* VersionParam = "VEXOR_VERSION";
constexpr const char* SetupIconParam = "SETUP_ICON";
constexpr const char* UninstallIconParam = "UNINSTALL_ICON";

// Index of cdOptionals among the stored tables.
constexpr int OptionalsTableIndex = 10;
constexpr int StoredTableCount = 14;

} // namespace ProjectFileFormat
