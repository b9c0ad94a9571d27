/*
 * Supplies the fallback NodeEditors, whose every pure dialog function returns false without
 * opening anything, so a node without a tree behaves as if the user pressed Cancel. The functions
 * with default bodies in the interface already return false and are left alone. NodeEditors::none
 * hands out one shared instance.
 */
#include "nodeeditors.h"

namespace {

class NoNodeEditors final : public NodeEditors {
public:
    bool editPackage(QWidget*, TSetupData&, const QString&) override { return false; }
    bool editFolder(QWidget*, TSetupData&, const QString&, bool, bool) override { return false; }
    bool editFile(QWidget*, TSetupData&, const QString&) override { return false; }
    bool editProject(QWidget*, TSetupData&, const QString&, TProjectProperties&) override {
        return false;
    }
    bool editShortCut(QWidget*, TSetupData&, TShortcutProperties&) override { return false; }
    bool editCommand(QWidget*, TSetupData&, TCommandProperties&) override { return false; }
    bool smartImport(QWidget*, TSetupData&, TSmartImportOptions&) override { return false; }
    bool editFileType(QWidget*, TSetupData&, TFileTypeProperties&) override { return false; }
    bool editVerb(QWidget*, TSetupData&, TVerbProperties&) override { return false; }
    bool editRegistryValue(QWidget*, TSetupData&, TRegValue&) override { return false; }
    bool chooseDataSource(QWidget*, TSetupData&, TOdbcDataSource&) override { return false; }
};

} // namespace

NodeEditors& NodeEditors::none() {
    // The function-local static is built on the first call and lives until exit, so the returned
    // reference never dangles; it holds no state, so sharing it among all callers changes nothing.
    static NoNodeEditors editors; // stateless
    return editors;
}
