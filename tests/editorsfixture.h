/*
 * Builds a fixed two-package project in a fresh data module for the editor tests and keeps the ids
 * of its folders and files in fields. The constructor adds packages, then folders with each parent
 * before its children, then files; folder() and file() read the id the table gives a row on
 * append() and return it, so later rows can link to it. setFileName() changes one file row
 * afterwards.
 */
#pragma once

// A small project for the editor tests: package 1 with an application folder holding files and
// subfolders, and package 2 with a folder and a file of its own.
//
//   package 1        folder "应用程序文件夹" (<INSTALL>)  files app.EXE, noext, readme.txt
//     ├─ bin         file lib.dll
//     │   └─ lib
//     └─ empty
//   package 2        folder "pkg2"                        file other.exe

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QString>
#include <QVariant>

struct TEditorsFixture {
    TdmMain dm;
    // Bound to the module's own setup data; this works because dm is declared first and members
    // are initialised in declaration order.
    TSetupData& data = dm.SetupData();
    int install = 0, bin = 0, lib = 0, empty = 0, pkg2Folder = 0;
    int appExe = 0, readme = 0, noext = 0, libDll = 0, otherExe = 0;

    TEditorsFixture() {
        data.SetProductName(QStringLiteral("Demo"));
        package(1, QStringLiteral("默认包"));
        package(2, QStringLiteral("Extra"));
        // Only the two top folders get a Name; subfolders pass an empty one, which folder() does
        // not write.
        install = folder(1, 0, QStringLiteral("<INSTALL>"), QStringLiteral("应用程序文件夹"));
        bin = folder(1, install, {}, QStringLiteral("bin"));
        lib = folder(1, bin, {}, QStringLiteral("lib"));
        empty = folder(1, install, {}, QStringLiteral("empty"));
        pkg2Folder = folder(2, 0, QStringLiteral("<CUSTOM>"), QStringLiteral("pkg2"));
        readme = file(install, QStringLiteral("C:\\src\\readme.txt"));
        appExe = file(install, QStringLiteral("C:\\src\\app.EXE"));
        noext = file(install, QStringLiteral("C:\\src\\noext"));
        libDll = file(bin, QStringLiteral("C:\\src\\lib.dll"));
        otherExe = file(pkg2Folder, QStringLiteral("C:\\src\\other.exe"));
    }

    void package(int id, const QString& name) {
        TMemTable* t = data.Packages();
        t->append();
        t->setValue(TableField::Id, id);
        t->setValue(TableField::ParentId, 0);
        t->setValue(TableField::Name, name);
        t->setValue(TableField::Visible, true);
        t->setValue(TableField::Default, true);
        t->setValue(TableField::Customizable, false);
        t->setValue(TableField::Files, true);
        t->post();
    }

    // The id is taken from the row right after append(), before post(); every folder gets
    // UninstallOption 1.
    int folder(int packageId, int parentId, const QString& name, const QString& displayName) {
        TMemTable* t = data.Folders();
        t->append();
        const int id = t->asInteger(TableField::Id);
        t->setValue(TableField::PackageId, packageId);
        t->setValue(TableField::ParentId, parentId);
        // An empty name leaves the Name field as append() left it instead of storing an empty
        // string.
        if (!name.isEmpty())
            t->setValue(TableField::Name, name);
        t->setValue(TableField::DisplayName, displayName);
        t->setValue(TableField::UninstallOption, 1);
        t->post();
        return id;
    }

    // The path is stored whole as FileName; the other flags get fixed values.
    int file(int folderId, const QString& path) {
        TMemTable* t = data.Files();
        t->append();
        const int id = t->asInteger(TableField::Id);
        t->setValue(TableField::FolderId, folderId);
        t->setValue(TableField::FileName, path);
        t->setValue(TableField::Visible, true);
        t->setValue(TableField::ReadOnly, false);
        t->setValue(TableField::Register, false);
        t->setValue(TableField::Uninstall, true);
        t->setValue(TableField::ReplaceOption, 0);
        t->post();
        return id;
    }

    // Points a file row at another source path.
    void setFileName(int fileId, const QString& path) {
        TMemTable* t = data.Files();
        // Filtering is switched off so locate() can search every row; it is not switched back on
        // afterwards.
        t->setFiltered(false);
        t->locate(TableField::Id, fileId);
        t->edit();
        t->setValue(TableField::FileName, path);
        t->post();
    }
};
