/*
 * Builds the data module: defines the schema of every table, installs the append defaults,
 * attaches the dictionary and hands the tables to TSetupData. The order matters. The lookup tables
 * and cdFolder are defined before the tables whose definitions take pointers to them.
 * RebuildLookupTables runs only after SetLookupTables has given it the two lookup tables.
 */
#include "dmmain.h"

#include "global.h"
#include "projecttables.h"
#include "setupdata.h"
#include "tablefields.h"

using namespace ProjectTables;

TdmMain::TdmMain()
    : m_global(std::make_unique<TGlobal>()), m_setupData(std::make_unique<TSetupData>()) {
    defineNameLookup(cdFolderUnInstOption);
    defineNameLookup(cdFileReplace);
    definePackage(cdPackage);
    defineFolder(cdFolder, &cdFolderUnInstOption);
    defineFile(cdFile, &cdFileReplace, &cdFolder);
    defineShortCut(cdShortCut, &cdFolder);
    defineRegistryKey(cdRegistryKey);
    defineRegistryValue(cdRegistryValue);
    defineCommands(cdCommands, &cdFile);
    defineFileType(cdFileType);
    defineFileTypeCommand(cdFileTypeCommand, &cdFileType);
    defineSQLDB(cdSQLDB);
    defineMTSApp(cdMTSApp);
    defineMTSComponent(cdMTSComponent);
    defineRunTimes(cdRunTimes);
    defineOptionals(cdOptionals);
    defineSetups(cdSetups);

    // These tables get only a new Id on append. cdFolder, cdRegistryKey and cdCommands get hooks
    // below that also set defaults, while cdSetups and the two lookup tables get no hook.
    for (TMemTable* t :
         {&cdPackage, &cdFile, &cdShortCut, &cdRegistryValue, &cdFileType, &cdFileTypeCommand,
          &cdSQLDB, &cdMTSApp, &cdMTSComponent, &cdRunTimes, &cdOptionals})
        t->afterInsert = [this](TMemTable& table) { DataSetAfterInsert(table); };
    cdFolder.afterInsert = [this](TMemTable& table) { cdFolderAfterInsert(table); };
    cdRegistryKey.afterInsert = [this](TMemTable& table) { cdRegistryKeyAfterInsert(table); };
    cdCommands.afterInsert = [this](TMemTable& table) { cdCommandsAfterInsert(table); };

    TSetupData& sd = *m_setupData;
    // All seventeen tables, the lookup tables included, share the setup data's dictionary.
    for (TMemTable* t :
         {&cdPackage, &cdFolder, &cdFile, &cdShortCut, &cdRegistryKey, &cdRegistryValue,
          &cdCommands, &cdFileType, &cdFileTypeCommand, &cdSQLDB, &cdMTSApp, &cdMTSComponent,
          &cdRunTimes, &cdOptionals, &cdSetups, &cdFolderUnInstOption, &cdFileReplace})
        t->setDictionary(&sd.Dictionary());
    sd.SetPackages(&cdPackage);
    sd.SetFolders(&cdFolder);
    sd.SetFiles(&cdFile);
    sd.SetShortCuts(&cdShortCut);
    sd.SetRegistryKeys(&cdRegistryKey);
    sd.SetRegistryValues(&cdRegistryValue);
    sd.SetCommands(&cdCommands);
    sd.SetFileTypes(&cdFileType);
    sd.SetFileTypeCommands(&cdFileTypeCommand);
    sd.SetSQLDBs(&cdSQLDB);
    sd.SetMTSApplications(&cdMTSApp);
    sd.SetMTSComponents(&cdMTSComponent);
    sd.SetRunTimes(&cdRunTimes);
    sd.SetOptionals(&cdOptionals);
    sd.SetSetups(&cdSetups);
    sd.SetLookupTables(&cdFolderUnInstOption, &cdFileReplace);
    sd.SetGlobal(m_global.get());
    sd.RebuildLookupTables();
}

TdmMain::~TdmMain() = default;

void TdmMain::DataSetAfterInsert(TMemTable& t) {
    // Every hooked table draws its Id from the same TSetupData::NewId.
    t.setValue(TableField::Id, m_setupData->NewId());
}

void TdmMain::cdFolderAfterInsert(TMemTable& t) {
    DataSetAfterInsert(t);
    t.setValue(TableField::ReadOnly, false);
    t.setValue(TableField::Hidden, false);
}

void TdmMain::cdRegistryKeyAfterInsert(TMemTable& t) {
    DataSetAfterInsert(t);
    t.setValue(TableField::Type, 0);
}

void TdmMain::cdCommandsAfterInsert(TMemTable& t) {
    DataSetAfterInsert(t);
    t.setValue(TableField::Type, 0);
}
