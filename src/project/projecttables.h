#pragma once

class TMemTable;

// Field and index definitions of the project tables. Each function (re)creates the table empty.
namespace ProjectTables {

void definePackage(TMemTable& t);
void defineFolder(TMemTable& t, TMemTable* folderUnInstOption);
void defineFile(TMemTable& t, TMemTable* fileReplace, TMemTable* folders);
void defineShortCut(TMemTable& t, TMemTable* folders);
void defineRegistryKey(TMemTable& t);
void defineRegistryValue(TMemTable& t);
void defineCommands(TMemTable& t, TMemTable* files);
void defineFileType(TMemTable& t);
void defineFileTypeCommand(TMemTable& t, TMemTable* fileTypes);
void defineSQLDB(TMemTable& t);
void defineMTSApp(TMemTable& t);
void defineMTSComponent(TMemTable& t);
void defineRunTimes(TMemTable& t);
void defineOptionals(TMemTable& t);
void defineSetups(TMemTable& t);
void defineNameLookup(TMemTable& t); // cdFolderUnInstOption, cdFileReplace

} // namespace ProjectTables
