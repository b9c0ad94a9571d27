#pragma once

#include "registrynodes.h"

// The ODBC heading of a package (Id = the package id). Below it hang the package's two data
// source roots: the system data sources first, then the user's.
class TsoODBC : public TSoGroup {
    VEXOR_SETUP_OBJECT(TsoODBC, TSoGroup, SoType::None)
    explicit TsoODBC(TSetupData& data, const QString& text = {});
    int HeadingKind() const override { return 5; }
    QString GetCaption() override;
    // Options 4, images 8; the two roots (the system one first, each when its row exists);
    // expanded.
    void Attach(QTreeWidgetItem* node) override;
    // Deletes the two data source roots with everything below them, clears the ODBC flag and
    // removes the heading.
    static void DeleteItem(TSetupData& data, int packageId);
};

// A data source root (the key row HKEY_...\ODBC.INI of its kind); each key below it is a data
// source with its settings. Nothing can be done to the root itself but importing a data source
// of this machine.
class TsoODBCSource : public TsoRegistryKey {
    VEXOR_ABSTRACT_SETUP_OBJECT(TsoODBCSource, TsoRegistryKey)
    explicit TsoODBCSource(TSetupData& data, int sourceKind, const QString& text = {});

    // 1 user data sources, 2 system data sources.
    int SourceKind() const { return m_sourceKind; }

    // UserDSN / SystemDSN.
    QString GetCaption() override;
    // The key's attach (the data sources below), then images 3/2 and Options 0.
    void Attach(QTreeWidgetItem* node) override;
    // Only miImportODBCSource.
    void BuildMenu(QMenu* menu) override;

    // The data source chooser; OK adds the chosen source below this root (with its driver) and
    // copies its settings from this machine's registry. Returns the data source's key id, 0 on
    // Cancel.
    int ImportODBCSource();

private:
    int m_sourceKind;
};

class TsoODBCUser : public TsoODBCSource {
    VEXOR_SETUP_OBJECT(TsoODBCUser, TsoODBCSource, SoType::RegistryKey)
    explicit TsoODBCUser(TSetupData& data, const QString& text = {})
        : TsoODBCSource(data, 1, text) {}
};

class TsoODBCCommon : public TsoODBCSource {
    VEXOR_SETUP_OBJECT(TsoODBCCommon, TsoODBCSource, SoType::RegistryKey)
    explicit TsoODBCCommon(TSetupData& data, const QString& text = {})
        : TsoODBCSource(data, 2, text) {}
};
