/*
 * Tests TSetupData, which holds the project's name=value parameter lines, the modified flag and
 * the id counter, both on its own and as owned by a TdmMain. In the TdmMain case the data module's
 * tables (cdFolder, cdSetups, cdRegistryKey and others) call back into it: appends take ids from
 * the counter and posts or deletes set the modified flag. Parameter getters are checked for
 * case-insensitive names, defaults written back on read, and conversion errors. NewProject,
 * registry key path lookup and object counting are checked against tables it fills itself. Each
 * test builds its own objects, so no state carries between tests.
 */
#include "base/errors.h"
#include "project/dmmain.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TstSetupData : public QObject {
    Q_OBJECT

private:
    // Moves the table's cursor from first to eof and collects the ids as strings in table order.
    // The cursor is left past the last row.
    static QStringList rowIds(TMemTable& t) {
        QStringList ids;
        for (t.first(); !t.eof(); t.next())
            ids << t.asString(TableField::Id);
        return ids;
    }

private slots:
    // A fresh object starts with one parameter line, is already marked modified, and has its id
    // counter at 0.
    void creationWritesCompressionLevelAndMarksModified() {
        TSetupData d;
        QCOMPARE(d.Params().lines(), QStringList{"CompressionLevel=2"});
        QVERIFY(d.Modified());
        QCOMPARE(d.IdCounter(), 0);
    }

    // The counter is incremented before use: from 1000, the first append gets 1001. The four
    // appends on folder, commands, registry key and file take 1001 to 1004 even though each is
    // cancelled. cdSetups rows get no id from the counter, so their Id stays null. Folder ReadOnly
    // and Hidden default to false, while file Visible is left null.
    void appendDefaultsOfTheDataModule() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.SetIdCounter(1000);
        dm.cdFolder.append();
        QCOMPARE(dm.cdFolder.asInteger(TableField::Id), 1001);
        QCOMPARE(dm.cdFolder.value(TableField::ReadOnly), QVariant(false));
        QCOMPARE(dm.cdFolder.value(TableField::Hidden), QVariant(false));
        QVERIFY(dm.cdFolder.isNull(TableField::Name));
        dm.cdFolder.cancel();
        for (TMemTable* t : {&dm.cdCommands, &dm.cdRegistryKey}) {
            t->append();
            QCOMPARE(t->value(TableField::Type), QVariant(0));
            t->cancel();
        }
        dm.cdFile.append();
        QVERIFY(dm.cdFile.isNull(TableField::Visible));
        dm.cdFile.cancel();
        // Every append consumed an id, cancelled or not.
        QCOMPARE(d.IdCounter(), 1004);
        dm.cdSetups.append();
        QVERIFY(dm.cdSetups.isNull(TableField::Id));
        dm.cdSetups.cancel();
    }

    // Starting modified, the first SetModified(false) emits signal 1 and the repeat emits nothing.
    // The package post emits 2, clearing emits 3, deleteRow emits 4 and clearing again emits 5.
    // Posting to cdSetups changes nothing, so the total stays 5.
    void modifiedFlagFiresOnlyOnChange() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        QSignalSpy spy(&d, &TSetupData::OnModifiedChanged);
        d.SetModified(false);
        d.SetModified(false);
        QCOMPARE(spy.count(), 1);
        dm.cdPackage.append();
        dm.cdPackage.post();
        QVERIFY(d.Modified());
        d.SetModified(false);
        dm.cdPackage.deleteRow();
        QVERIFY(d.Modified());
        d.SetModified(false);
        dm.cdSetups.append();
        dm.cdSetups.post();
        QVERIFY(!d.Modified());
        QCOMPARE(spy.count(), 5);
    }

    // Reading an absent boolean writes its default as "True" or "False" and marks the project
    // modified. Names match in any case. "0" and "FALSE" read as false, a nonzero number such as
    // "7" reads as true, and other text throws EConvertError.
    void booleanParametersWriteTheirDefaultWhenRead() {
        TSetupData d;
        d.SetModified(false);
        QCOMPARE(d.Uninstall(), true);
        QCOMPARE(d.Param("Uninstall"), QStringLiteral("True"));
        QVERIFY(d.Modified());
        QCOMPARE(d.IsPatch(), false);
        QCOMPARE(d.Param("isPatch"), QStringLiteral("False"));
        d.SetParam("Uninstall", "0");
        QCOMPARE(d.Uninstall(), false);
        d.SetParam("Uninstall", "FALSE");
        QCOMPARE(d.Uninstall(), false);
        d.SetParam("IsPatch", "7");
        QCOMPARE(d.IsPatch(), true);
        d.SetParam("IsPatch", "maybe");
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.IsPatch());
        d.SetParam("IsPatch", "");
        d.SetIsPatch(true);
        QCOMPARE(d.Param("IsPatch"), QStringLiteral("True"));
    }

    // Names are matched in any case, so "VERSION" replaces the "Version" line; the two lines left
    // are CompressionLevel and Version. An empty value removes the line. A value may itself hold
    // '='. Missing icon entries read as -1. An output folder loses its trailing backslash. An
    // unreadable compression level reads as 2 and is rewritten as "2".
    void parameterListRules() {
        TSetupData d;
        d.SetParam("Version", "1.00");
        d.SetParam("VERSION", "2.00");
        QCOMPARE(d.Version(), QStringLiteral("2.00"));
        QCOMPARE(d.Params().lines().size(), 2);
        d.SetParam("version", "");
        QVERIFY(!d.Params().contains("Version"));
        QCOMPARE(d.IconTarget(), -1);
        QCOMPARE(d.IconIndex(), -1);
        d.SetIconTarget(1005);
        QCOMPARE(d.IconTarget(), 1005);
        d.SetParam("A", "x=y");
        QCOMPARE(d.Param("a"), QStringLiteral("x=y"));
        d.SetOutPutFolder("C:\\out\\");
        QCOMPARE(d.OutPutFolder(), QStringLiteral("C:\\out"));
        d.SetParam("CompressionLevel", "high");
        QCOMPARE(d.CompressionLevel(), 2);
        QCOMPARE(d.Param("CompressionLevel"), QStringLiteral("2"));
    }

    // The comparison is case-sensitive, so "ACME" to "acme" counts as a change.
    void textSettersMarkModifiedOnlyOnChange() {
        TSetupData d;
        d.SetCompanyName("ACME");
        d.SetModified(false);
        d.SetCompanyName("ACME");
        QVERIFY(!d.Modified());
        d.SetCompanyName("acme");
        QVERIFY(d.Modified());
    }

    // CRLF is stored as <BR> so the value fits on one parameter line; reading it turns <BR> back
    // into CRLF.
    void setupParamsStoreLineBreaksAsBr() {
        TSetupData d;
        d.SetSetupParams("Title=A\r\nColor=red");
        QCOMPARE(d.Param("SetupParams"), QStringLiteral("Title=A<BR>Color=red"));
        QCOMPARE(d.SetupParams(), QStringLiteral("Title=A\r\nColor=red"));
        QCOMPARE(d.Params().lines().size(), 2);
    }

    // With root "/out/", the product name gives "/out" + "\" + "Tool". Setting the same name again
    // sends no signal and leaves a hand-set folder alone. An empty name signals, removes the
    // parameter and resets the folder to "/out".
    void productNameSideEffects() {
        TSetupData d;
        d.SetOutputRootFolder("/out/");
        QSignalSpy spy(&d, &TSetupData::OnProducNameChange);
        d.SetProductName("Tool");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(d.OutPutFolder(), QStringLiteral("/out\\Tool"));
        d.SetOutPutFolder("/elsewhere");
        d.SetProductName("Tool");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(d.OutPutFolder(), QStringLiteral("/elsewhere"));
        d.SetProductName("");
        QCOMPARE(spy.count(), 2);
        QVERIFY(!d.Params().contains("ProductName"));
        QCOMPARE(d.OutPutFolder(), QStringLiteral("/out"));
    }

    // A 300000-byte runtime gives a minimum of 300008 bytes, shown as 300008 / 1024 = 292.98KB. A
    // rejected value leaves the stored size at 0. Sizes above 32 bits, such as 3000000000, are
    // kept whole. A non-numeric stored value throws when read.
    void volumeSize() {
        QTemporaryDir dir;
        const QString runtime = dir.filePath("Setup.exe");
        {
            QFile f(runtime);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(300000, 'x'));
        }
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        QCOMPARE(d.VolumeSize(), 0);
        QCOMPARE(d.Param("VOLUME_SIZE"), QStringLiteral("0"));
        // No setup component chosen: only a single file can be set.
        QVERIFY_THROWS_EXCEPTION(EVexorError, d.SetVolumeSize(1457664));
        dm.cdSetups.append();
        dm.cdSetups.setValue(TableField::Id, 0);
        dm.cdSetups.setValue(TableField::ClassName, "VexorSetup.Default");
        dm.cdSetups.setValue(TableField::SetupFile, runtime);
        dm.cdSetups.post();
        d.SetSetupClassName("VexorSetup.Default");
        try {
            d.SetVolumeSize(1);
            QFAIL("a volume smaller than the runtime was accepted");
        } catch (const EVexorError& e) {
            QCOMPARE(
                e.message(),
                QString::fromUtf8("分卷小于文件头错误，分卷大小必须大于等于 292.98KB (300008B)"));
        }
        QCOMPARE(d.VolumeSize(), 0);
        d.SetVolumeSize(3000000000LL);
        QCOMPARE(d.Param("VOLUME_SIZE"), QStringLiteral("3000000000"));
        QCOMPARE(d.VolumeSize(), 3000000000LL);
        d.SetVolumeSize(0);
        QCOMPARE(d.VolumeSize(), 0);
        d.SetParam("VOLUME_SIZE", "big");
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.VolumeSize());
    }

    // Setting an empty icon marks the project modified, while setting empty aux text on a fresh
    // object does not.
    void iconsAndAuxText() {
        TSetupData d;
        d.SetModified(false);
        d.SetSetupIcon(QByteArray());
        QVERIFY(d.Modified());
        d.SetModified(false);
        d.SetAuxText("");
        QVERIFY(!d.Modified());
        d.SetAuxText("notes");
        QVERIFY(d.Modified());
    }

    // Keys 1005–1008 come from NewProject; 1009–1011 are added by the test in that order. An empty
    // path means the key is a root itself.
    void registryKeyPath_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::newRow("root") << 1006 << "HKEY_LOCAL_MACHINE"
                              << "";
        QTest::newRow("nested") << 1010 << "HKEY_LOCAL_MACHINE"
                                << "Software\\Sub";
        QTest::newRow("odbc root") << 1007 << "HKEY_CURRENT_USER"
                                   << "Software\\ODBC\\ODBC.INI";
        QTest::newRow("data source") << 1011 << "HKEY_CURRENT_USER"
                                     << "Software\\ODBC\\ODBC.INI\\MyDSN";
    }
    // Presetting r and p to "x" shows that both are overwritten, including with an empty path. The
    // filter hides the ancestors, so the lookup must reach rows the filter excludes and leave the
    // cursor on 1010.
    void registryKeyPath() {
        QFETCH(int, key);
        QFETCH(QString, root);
        QFETCH(QString, path);
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.NewProject();
        auto addKey = [&](int parent, const QString& name) {
            dm.cdRegistryKey.append();
            dm.cdRegistryKey.setValue(TableField::PackageId, 1);
            dm.cdRegistryKey.setValue(TableField::ParentId, parent);
            dm.cdRegistryKey.setValue(TableField::Name, name);
            dm.cdRegistryKey.setValue(TableField::IsRoot, false);
            dm.cdRegistryKey.post();
            return dm.cdRegistryKey.asInteger(TableField::Id);
        };
        QCOMPARE(addKey(1006, "Software"), 1009);
        QCOMPARE(addKey(1009, "Sub"), 1010);
        QCOMPARE(addKey(1007, "MyDSN"), 1011);
        // The tree shows one key's children through a filter; paths go up past it, and the
        // cursor stays where the tree left it.
        dm.cdRegistryKey.setFilter("parent_id=1009");
        dm.cdRegistryKey.setFiltered(true);
        QVERIFY(dm.cdRegistryKey.locate(TableField::Id, 1010));
        QString r = "x", p = "x";
        d.GetRegistryKeyPath(key, r, p);
        QCOMPARE(r, root);
        QCOMPARE(p, path);
        QCOMPARE(dm.cdRegistryKey.asInteger(TableField::Id), 1010);
    }

    // An unknown id throws, and so does a key whose parent is itself, instead of looping forever.
    void registryKeyPathFailures() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.NewProject();
        QString r, p;
        QVERIFY_THROWS_EXCEPTION(EVexorError, d.GetRegistryKeyPath(4242, r, p));
        // A key that names itself as parent must not hang.
        dm.cdRegistryKey.append();
        const int id = dm.cdRegistryKey.asInteger(TableField::Id);
        dm.cdRegistryKey.setValue(TableField::ParentId, id);
        dm.cdRegistryKey.setValue(TableField::Name, "loop");
        dm.cdRegistryKey.post();
        QVERIFY_THROWS_EXCEPTION(EVexorError, d.GetRegistryKeyPath(id, r, p));
    }

    // 1 package + 3 folders + 4 registry keys = 8, counted the same whether or not the folder
    // filter is on.
    void objectCountIgnoresFilters() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.NewProject();
        QCOMPARE(d.GetObjectCount(), 1 + 3 + 4);
        dm.cdFolder.setFilter("Parent_id=99");
        dm.cdFolder.setFiltered(true);
        QCOMPARE(d.GetObjectCount(), 8);
    }

    // NewProject keeps the setup class name but clears the icon and aux text. It fills the package
    // with id 1, three folders and four registry keys, leaving the counter at 1008, and ends
    // unmodified. Only the project id's length of 38 is checked, not its content.
    void blankProject() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.SetSetupClassName("Some.Component");
        d.SetSetupIcon("icon");
        d.SetAuxText("aux");
        d.NewProject();
        QCOMPARE(rowIds(dm.cdPackage), QStringList{"1"});
        QCOMPARE(rowIds(dm.cdFolder), (QStringList{"1002", "1003", "1004"}));
        QCOMPARE(rowIds(dm.cdRegistryKey), (QStringList{"1005", "1006", "1007", "1008"}));
        for (TMemTable* t : {&dm.cdFile, &dm.cdShortCut, &dm.cdRegistryValue, &dm.cdCommands,
                             &dm.cdFileType, &dm.cdFileTypeCommand, &dm.cdSQLDB, &dm.cdMTSApp,
                             &dm.cdMTSComponent, &dm.cdRunTimes, &dm.cdOptionals})
            QCOMPARE(t->rowCount(), 0);
        QCOMPARE(d.IdCounter(), 1008);
        QVERIFY(!d.Modified());
        QCOMPARE(d.ProductName(), QString::fromUtf8("我的应用软件"));
        QCOMPARE(d.InstallPath(), QString::fromUtf8("<PROGRAM_FILES>\\我的应用软件"));
        QCOMPARE(d.Version(), QStringLiteral("1.00"));
        QCOMPARE(d.ProjectId().size(), 38);
        QCOMPARE(d.SetupClassName(), QStringLiteral("Some.Component"));
        QVERIFY(d.SetupIcon().isEmpty());
        QVERIFY(d.AuxText().isEmpty());

        QVERIFY(dm.cdPackage.locate(TableField::Id, 1));
        QCOMPARE(dm.cdPackage.asString(TableField::Name), QString::fromUtf8("默认包"));
        QCOMPARE(dm.cdPackage.asBoolean(TableField::Default), true);
        QCOMPARE(dm.cdPackage.asBoolean(TableField::Visible), false);
        QCOMPARE(dm.cdPackage.asBoolean(TableField::Mts), true);
        QVERIFY(dm.cdFolder.locate(TableField::Id, 1003));
        QCOMPARE(dm.cdFolder.asString(TableField::Name), QStringLiteral("<PROGRAMS>"));
        QCOMPARE(dm.cdFolder.asString(TableField::DisplayName),
                 QString::fromUtf8("用户的“程序”菜单"));
        QCOMPARE(dm.cdFolder.asString(TableField::LookupOption), QString::fromUtf8("不删除"));
        QVERIFY(dm.cdRegistryKey.locate(TableField::Id, 1008));
        QCOMPARE(dm.cdRegistryKey.asInteger(TableField::ParentId), 2);
        QCOMPARE(dm.cdRegistryKey.asInteger(TableField::Type), 2);
        QCOMPARE(dm.cdRegistryKey.asString(TableField::Name),
                 QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI"));
    }

    // The product menu adds folder 1004 under 1003, which pushes the registry keys up to
    // 1006–1009. Only the uninstall shortcut is created in that folder, with target -2 and URL
    // <UNINSTALL>. Passing true leaves the project marked modified.
    void productMenuWithoutMainProgramHoldsOnlyUninstallShortcut() {
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        TNewProjectAnswers a;
        a.productName = "Tool";
        a.productMenu = true;
        a.uninstallShortcut = true;
        a.desktopShortcut = true;
        a.mainProgram = "tool.exe";
        d.NewProject(a, true);
        QVERIFY(d.Modified());
        QCOMPARE(rowIds(dm.cdFolder), (QStringList{"1002", "1003", "1004", "1005"}));
        QVERIFY(dm.cdFolder.locate(TableField::Id, 1004));
        QCOMPARE(dm.cdFolder.asInteger(TableField::ParentId), 1003);
        QCOMPARE(dm.cdFolder.asString(TableField::DisplayName), QStringLiteral("Tool"));
        QCOMPARE(rowIds(dm.cdRegistryKey), (QStringList{"1006", "1007", "1008", "1009"}));
        QCOMPARE(dm.cdShortCut.rowCount(), 1);
        dm.cdShortCut.first();
        QCOMPARE(dm.cdShortCut.asInteger(TableField::FolderId), 1004);
        QCOMPARE(dm.cdShortCut.asInteger(TableField::TargetId), -2);
        QCOMPARE(dm.cdShortCut.asString(TableField::DisplayName), QString::fromUtf8("卸载 Tool"));
        QCOMPARE(dm.cdShortCut.asString(TableField::Url), QStringLiteral("<UNINSTALL>"));
    }
};

QTEST_GUILESS_MAIN(TstSetupData)
#include "tst_setupdata.moc"
