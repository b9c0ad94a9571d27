#pragma once

// A blank project on the tables alone (no widgets) for the tests of the editing rules, with
// helpers that append rows directly and a listener that records what the rules report.
#include "project/dmmain.h"
#include "project/filetyperules.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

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

    static int append(TMemTable& t, std::initializer_list<std::pair<QString, QVariant>> values) {
        t.append();
        const int id = t.asInteger(TableField::Id);
        for (const auto& [field, value] : values)
            t.setValue(field, value);
        t.post();
        return id;
    }
    // A second package with one custom top-level folder; returns the folder's id.
    int addPackage(int packageId) {
        append(dm.cdPackage, {{TableField::Id, packageId},
                              {TableField::ParentId, 0},
                              {TableField::Name, "Extra"},
                              {TableField::Commands, true},
                              {TableField::FileTypes, true}});
        return append(dm.cdFolder, {{TableField::PackageId, packageId},
                                    {TableField::ParentId, 0},
                                    {TableField::Name, "<CUSTOM>"},
                                    {TableField::DisplayName, "D:\\Extra"},
                                    {TableField::UninstallOption, 0}});
    }
    // A second package (id 2) without folders.
    void addFolderlessPackage() {
        append(dm.cdPackage, {{TableField::Id, 2},
                              {TableField::ParentId, 0},
                              {TableField::Name, "Extra"},
                              {TableField::Commands, true}});
    }
    int addFile(int folderId, const QString& path) {
        return append(dm.cdFile, {{TableField::FolderId, folderId}, {TableField::FileName, path}});
    }
    int addCommand(int packageId, int stage, int sequence) {
        return append(dm.cdCommands, {{TableField::PackageId, packageId},
                                      {TableField::ExecuteType, stage},
                                      {TableField::Sequence, sequence},
                                      {TableField::TargetId, -2},
                                      {TableField::Type, 0},
                                      {TableField::Url, "cmd"},
                                      {TableField::Hidden, false}});
    }
    void addOptional(int id, int objectType) {
        dm.cdOptionals.append();
        dm.cdOptionals.setValue(TableField::Id, id);
        dm.cdOptionals.setValue(TableField::ObjectType, objectType);
        dm.cdOptionals.post();
    }
    static bool exists(const TMemTable& t, int id) { return bool(t.rowById(id)); }
};

} // namespace RulesFixture
