#pragma once

// A blank project on the tables alone (no widgets) for the tests of the editing rules, with
// helpers that append rows directly and a listener that records what the rules report.
#include "project/dmmain.h"
#include "project/filetyperules.h"
#include "project/memtable.h"
#include "project/setupdata.h"

#include <QStringList>

namespace RulesFixture {

constexpr int kInstall = 1002; // "<INSTALL>" of a blank project
constexpr int kDesktop = 1004;

// Records every notice as "removed <type>:<id>" or "verb <id>".
struct Recorder : TFileTypeChangeListener {
    QStringList events;
    void rowRemoved(int type, int id) override {
        events << QStringLiteral("removed %1:%2").arg(type).arg(id);
    }
    void verbRemoved(int id) override { events << QStringLiteral("verb %1").arg(id); }
};

struct Project {
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    Recorder rec;

    Project() { d.NewProject(); }

    static int append(TMemTable& t,
                      std::initializer_list<std::pair<const char*, QVariant>> values) {
        t.append();
        const int id = t.asInteger("id");
        for (const auto& [field, value] : values)
            t.setValue(QString::fromLatin1(field), value);
        t.post();
        return id;
    }
    // A second package with one custom top-level folder; returns the folder's id.
    int addPackage(int packageId) {
        append(dm.cdPackage, {{"id", packageId},
                              {"parent_id", 0},
                              {"name", "Extra"},
                              {"Commands", true},
                              {"FileTypes", true}});
        return append(dm.cdFolder, {{"Package_id", packageId},
                                    {"Parent_id", 0},
                                    {"Name", "<CUSTOM>"},
                                    {"DisplayName", "D:\\Extra"},
                                    {"UninstallOption", 0}});
    }
    // A second package (id 2) without folders.
    void addFolderlessPackage() {
        append(dm.cdPackage, {{"id", 2}, {"parent_id", 0}, {"name", "Extra"}, {"Commands", true}});
    }
    int addFile(int folderId, const QString& path) {
        return append(dm.cdFile, {{"folder_id", folderId}, {"file_name", path}});
    }
    int addCommand(int packageId, int stage, int sequence) {
        return append(dm.cdCommands, {{"package_id", packageId},
                                      {"ExecuteType", stage},
                                      {"sequence", sequence},
                                      {"target_id", -2},
                                      {"type", 0},
                                      {"URL", "cmd"},
                                      {"hidden", false}});
    }
    void addOptional(int id, int objectType) {
        dm.cdOptionals.append();
        dm.cdOptionals.setValue("id", id);
        dm.cdOptionals.setValue("ObjectType", objectType);
        dm.cdOptionals.post();
    }
    static bool exists(const TMemTable& t, int id) { return bool(t.rowById(id)); }
};

} // namespace RulesFixture
