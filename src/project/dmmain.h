/*
 * Declares TdmMain, which holds its seventeen tables by value as public members and owns the
 * TGlobal and TSetupData objects through unique_ptr. SetupData and Global return references that
 * live as long as the module.
 */
#pragma once

#include "memtable.h"

#include <memory>

class TSetupData;
class TGlobal;

// The data module: owns the project tables, the lookup tables, the setup component list, the
// `Global` services and the project document, and supplies the tables' append defaults.
class TdmMain {
public:
    TdmMain();
    ~TdmMain();
    // Not copyable: the constructor's afterInsert lambdas capture this, and TSetupData is given
    // pointers to these member tables, so a copy would still point back at the original.
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    TSetupData& SetupData() { return *m_setupData; }
    TGlobal& Global() { return *m_global; }

    TMemTable cdPackage{QStringLiteral("cdPackage")};
    TMemTable cdFolder{QStringLiteral("cdFolder")};
    TMemTable cdFile{QStringLiteral("cdFile")};
    TMemTable cdShortCut{QStringLiteral("cdShortCut")};
    TMemTable cdRegistryKey{QStringLiteral("cdRegistryKey")};
    TMemTable cdRegistryValue{QStringLiteral("cdRegistryValue")};
    TMemTable cdCommands{QStringLiteral("cdCommands")};
    TMemTable cdFileType{QStringLiteral("cdFileType")};
    TMemTable cdFileTypeCommand{QStringLiteral("cdFileTypeCommand")};
    TMemTable cdSQLDB{QStringLiteral("cdSQLDB")};
    TMemTable cdMTSApp{QStringLiteral("cdMTSApp")};
    TMemTable cdMTSComponent{QStringLiteral("cdMTSComponent")};
    TMemTable cdRunTimes{QStringLiteral("cdRunTimes")};
    TMemTable cdOptionals{QStringLiteral("cdOptionals")};
    TMemTable cdSetups{QStringLiteral("cdSetups")};
    TMemTable cdFolderUnInstOption{QStringLiteral("cdFolderUnInstOption")};
    TMemTable cdFileReplace{QStringLiteral("cdFileReplace")};

private:
    void DataSetAfterInsert(TMemTable& t);
    void cdFolderAfterInsert(TMemTable& t);
    void cdRegistryKeyAfterInsert(TMemTable& t);
    void cdCommandsAfterInsert(TMemTable& t);

    std::unique_ptr<TGlobal> m_global;
    // Declared after the tables, so it is destroyed before them and its table pointers stay valid
    // while it is torn down.
    std::unique_ptr<TSetupData> m_setupData;
};
