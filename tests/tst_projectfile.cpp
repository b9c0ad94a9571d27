#include "project/dmmain.h"
#include "project/errors.h"
#include "project/memtable.h"
#include "project/projectfile.h"
#include "project/projectview.h"
#include "project/setupdata.h"
#include "project/tablesnapshot.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A deterministic project: fixed GUID, a file, a shortcut, values, an optional item, icons.
void makeSample(TdmMain& dm) {
    TSetupData& d = dm.SetupData();
    d.SetInterVersion("261216");
    d.NewProject();
    d.SetProjectId("{00000000-0000-0000-0000-000000000001}");
    d.SetSetupParams("Title=Sample\r\nColor=blue");
    d.SetAuxText(QString::fromUtf8("辅助文本"));
    dm.cdFile.append();
    dm.cdFile.setValue("folder_id", 1002);
    dm.cdFile.setValue("file_name", "/src/app/tool.exe");
    dm.cdFile.setValue("visible", true);
    dm.cdFile.post();
    dm.cdShortCut.append();
    dm.cdShortCut.setValue("folder_id", 1004);
    dm.cdShortCut.setValue("target_id", 1009);
    dm.cdShortCut.setValue("DisplayName", "Tool");
    dm.cdShortCut.post();
    dm.cdOptionals.append();
    dm.cdOptionals.setValue("id", 1009);
    dm.cdOptionals.setValue("ObjectType", 11);
    dm.cdOptionals.post();
    dm.cdSQLDB.append();
    dm.cdSQLDB.setValue("script", "create table t(x int)\r\ngo");
    dm.cdSQLDB.post();
    d.SetSetupIcon(QByteArray("\x00\x00\x01\x00setup", 9));
    d.SetUninstallIcon(QByteArray("\x00\x00\x01\x00uninstall", 13));
}

QByteArray saved(TSetupData& d) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    d.SaveToStream(b);
    return b.data();
}

void load(TSetupData& d, const QByteArray& image) {
    QBuffer b;
    b.setData(image);
    b.open(QIODevice::ReadOnly);
    d.LoadFromStream(b);
}

QByteArray section(const QByteArray& content) {
    QByteArray len(4, 0);
    qToLittleEndian<qint32>(qint32(content.size()), len.data());
    return len + content;
}

// Splits an image into its sections by their length prefixes.
QList<QByteArray> sections(const QByteArray& image) {
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos + 4 <= image.size()) {
        const qint32 n = qFromLittleEndian<qint32>(image.constData() + pos);
        out << image.mid(pos + 4, n);
        pos += 4 + n;
    }
    return out;
}

QByteArray rebuild(const QList<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& p : parts)
        out += section(p);
    return out;
}

struct CountingView : TProjectView {
    int rebuilds = 0;
    int refreshes = 0;
    void rebuildTree() override { ++rebuilds; }
    void refreshSelection() override { ++refreshes; }
    QString packagePath(int) const override { return {}; }
};

} // namespace

class TstProjectFile : public QObject {
    Q_OBJECT

private slots:
    void layoutOfTheImage() {
        TdmMain dm;
        makeSample(dm);
        const QList<QByteArray> parts = sections(saved(dm.SetupData()));
        QCOMPARE(parts.size(), 3 + 14 + 2);
        const QString params = QString::fromLocal8Bit(parts[0]);
        QVERIFY(parts[0].endsWith("\r\n"));
        QVERIFY(params.contains("MAX_ID=1012\r\n"));
        QVERIFY(params.contains("VEXOR_VERSION=261216\r\n"));
        QVERIFY(params.contains("SETUP_ICON=Y\r\nUNINSTALL_ICON=Y\r\n"));
        QVERIFY(params.contains("SetupParams=Title=Sample<BR>Color=blue\r\n"));
        QCOMPARE(parts[1], QByteArray("Title=Sample\r\nColor=blue"));
        QCOMPARE(parts[2], QByteArray::fromHex("b8a8d6facec4b1be")); // GBK
        const char* order[] = {"cdPackage",         "cdFolder",        "cdFile",      "cdShortCut",
                               "cdRegistryKey",     "cdRegistryValue", "cdCommands",  "cdFileType",
                               "cdFileTypeCommand", "cdRunTimes",      "cdOptionals", "cdSQLDB",
                               "cdMTSApp",          "cdMTSComponent"};
        const QList<TMemTable*> tables = dm.SetupData().ProjectTables();
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(tables[i]->name(), QString::fromLatin1(order[i]));
            QCOMPARE(parts[3 + i], TableSnapshot::save(*tables[i]));
        }
        QCOMPARE(parts[17], QByteArray("\x00\x00\x01\x00setup", 9));
        QCOMPARE(parts[18], QByteArray("\x00\x00\x01\x00uninstall", 13));
    }

    void goldenFile() {
        TdmMain dm;
        makeSample(dm);
        QFile golden(QStringLiteral(VEXOR_TEST_DATA "/projects/sample.vpr"));
        if (qEnvironmentVariableIsSet("VEXOR_UPDATE_GOLDEN")) {
            QVERIFY(golden.open(QIODevice::WriteOnly));
            golden.write(saved(dm.SetupData()));
            golden.close();
        }
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(saved(dm.SetupData()).toHex(), golden.readAll().toHex());
    }

    void roundTripIsByteStable() {
        TdmMain a;
        makeSample(a);
        const QByteArray first = saved(a.SetupData());
        QVERIFY(!a.SetupData().Modified());

        TdmMain b;
        b.SetupData().SetInterVersion("261216");
        CountingView view;
        b.SetupData().SetView(&view);
        QSignalSpy names(&b.SetupData(), &TSetupData::OnProducNameChange);
        load(b.SetupData(), first);
        QVERIFY(!b.SetupData().Modified());
        QCOMPARE(view.rebuilds, 1);
        QCOMPARE(names.count(), 1);
        QCOMPARE(b.SetupData().IdCounter(), 1012);
        QCOMPARE(b.SetupData().SetupParams(), QStringLiteral("Title=Sample\r\nColor=blue"));
        QCOMPARE(b.SetupData().AuxText(), QString::fromUtf8("辅助文本"));
        QVERIFY(b.cdFile.locate("id", 1009));
        QCOMPARE(b.cdFile.asString("file_name"), QStringLiteral("/src/app/tool.exe"));
        QCOMPARE(b.cdFile.asInteger("lk_package_id"), 1);
        QVERIFY(b.cdFile.isNull("readonly"));
        QCOMPARE(saved(b.SetupData()), first);
        // New rows continue above every loaded id.
        b.cdFolder.append();
        QCOMPARE(b.cdFolder.asInteger("id"), 1013);
    }

    void fileRoundTripAndFailedSaveKeepsOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.vpr");
        TdmMain a;
        makeSample(a);
        a.SetupData().SaveToFile(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        f.close();
        TdmMain b;
        b.SetupData().SetInterVersion("261216");
        CountingView view;
        b.SetupData().SetView(&view);
        b.SetupData().LoadFromFile(path);
        QCOMPARE(view.refreshes, 1);
        QCOMPARE(saved(b.SetupData()), onDisk);
        // A save that fails half-way (the file size limit stops the writes) leaves the old file
        // whole and no temporary file behind.
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool failed = false;
        try {
            a.SetupData().SaveToFile(path);
        } catch (const EStreamError&) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), onDisk);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.vpr"});
    }

    void versionGates_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("hasAux");
        QTest::addColumn<bool>("hasOptionals");
        QTest::newRow("1.00") << "1.00" << false << false;
        QTest::newRow("1.01") << "1.01" << false << true;
        QTest::newRow("051129") << "051129" << false << true;
        QTest::newRow("051130") << "051130" << true << true;
    }
    void versionGates() {
        QFETCH(QString, version);
        QFETCH(bool, hasAux);
        QFETCH(bool, hasOptionals);
        TdmMain a;
        makeSample(a);
        a.SetupData().SetInterVersion(version);
        QList<QByteArray> parts = sections(saved(a.SetupData()));
        // An older writer leaves out what its version does not have.
        if (!hasOptionals)
            parts.removeAt(3 + 10);
        if (!hasAux)
            parts.removeAt(2);
        TdmMain b;
        b.SetupData().SetAuxText("previous");
        load(b.SetupData(), rebuild(parts));
        QCOMPARE(b.SetupData().AuxText(), hasAux ? QString::fromUtf8("辅助文本") : QString());
        QCOMPARE(b.cdOptionals.rowCount(), hasOptionals ? 1 : 0);
        QCOMPARE(b.cdMTSComponent.rowCount(), 0);
        QCOMPARE(b.cdSQLDB.rowCount(), 1);
        QCOMPARE(b.SetupData().UninstallIcon().size(), 13);
    }

    void emptySetupSectionAndNoIcons() {
        TdmMain a;
        makeSample(a);
        a.SetupData().SetSetupParams("");
        a.SetupData().SetSetupIcon({});
        a.SetupData().SetUninstallIcon({});
        const QByteArray image = saved(a.SetupData());
        TdmMain b;
        makeSample(b);
        load(b.SetupData(), image);
        QVERIFY(b.SetupData().SetupParams().isEmpty());
        QVERIFY(b.SetupData().SetupIcon().isEmpty());
        QVERIFY(b.SetupData().UninstallIcon().isEmpty());
        QCOMPARE(sections(image).size(), 17);
    }

    void mergeFillsMissingFieldsAndDropsUnknownOnes() {
        TdmMain dm;
        dm.SetupData().SetIdCounter(1000);
        // An older folder table: no ReadOnly/Hidden, plus a field this program does not know.
        TMemTable old("cdFolder");
        old.setDefinitions({TFieldDef::integer("ID"), TFieldDef::integer("package_id"),
                            TFieldDef::string("displayname", 255), TFieldDef::memo("Legacy")});
        old.append();
        old.setValue("id", 1500);
        old.setValue("package_id", 1);
        old.setValue("displayname", "bin");
        old.setValue("Legacy", "dropped");
        old.post();
        const auto stored = TableSnapshot::load(TableSnapshot::save(old));
        MergeTableSnapshot(dm.cdFolder, *stored);
        QCOMPARE(dm.cdFolder.rowCount(), 1);
        dm.cdFolder.first();
        QCOMPARE(dm.cdFolder.asInteger("id"), 1500);
        QCOMPARE(dm.cdFolder.asString("DisplayName"), QStringLiteral("bin"));
        QCOMPARE(dm.cdFolder.value("ReadOnly"), QVariant(false));
        QCOMPARE(dm.cdFolder.value("Hidden"), QVariant(false));
        QVERIFY(dm.cdFolder.isNull("Parent_id"));
        QCOMPARE(dm.SetupData().IdCounter(), 1001);

        // A snapshot without ids: rows keep the fresh ids of the append handler.
        TMemTable noIds("cdPackage");
        noIds.setDefinitions({TFieldDef::string("name", 30)});
        noIds.append();
        noIds.setValue("name", "p");
        noIds.post();
        MergeTableSnapshot(dm.cdPackage, *TableSnapshot::load(TableSnapshot::save(noIds)));
        dm.cdPackage.first();
        QCOMPARE(dm.cdPackage.asInteger("id"), 1002);
    }

    void badFilesLeaveTheOpenProjectUntouched_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        TdmMain a;
        makeSample(a);
        const QByteArray good = saved(a.SetupData());
        const QList<QByteArray> parts = sections(good);
        QTest::newRow("empty file") << QByteArray() << "stream";
        QTest::newRow("truncated in a length") << good.left(2) << "stream";
        QTest::newRow("truncated in a snapshot") << good.left(good.size() / 2) << "stream";
        QTest::newRow("missing icon section") << good.left(good.size() - 17) << "stream";
        QByteArray flipped = good;
        const qsizetype inFileTable = 4 * 6 + parts[0].size() + parts[1].size() + parts[2].size() +
                                      parts[3].size() + parts[4].size() + 40;
        flipped[inFileTable] = char(flipped[inFileTable] ^ 0x01);
        QTest::newRow("byte flipped in a snapshot") << flipped << "stream";
        QByteArray tooLong = good;
        qToLittleEndian<qint32>(0x7ffffff0, tooLong.data());
        QTest::newRow("length too large") << tooLong << "stream";
        QByteArray negative = good;
        qToLittleEndian<qint32>(-5, negative.data());
        QTest::newRow("negative length") << negative << "stream";
        QList<QByteArray> noMax = parts;
        noMax[0].replace("MAX_ID=1012\r\n", "");
        QTest::newRow("no MAX_ID") << rebuild(noMax) << "convert";
        QList<QByteArray> badMax = parts;
        badMax[0].replace("MAX_ID=1012", "MAX_ID=12a");
        QTest::newRow("MAX_ID not a number") << rebuild(badMax) << "convert";
        QList<QByteArray> noVersion = parts;
        noVersion[0].replace("VEXOR_VERSION=261216\r\n", "");
        QTest::newRow("no version") << rebuild(noVersion) << "convert";
        QList<QByteArray> badVersion = parts;
        badVersion[0].replace("VEXOR_VERSION=261216", "VEXOR_VERSION=new");
        QTest::newRow("version not a number") << rebuild(badVersion) << "convert";
        QList<QByteArray> junk = parts;
        junk[5] = "not a snapshot";
        QTest::newRow("junk table") << rebuild(junk) << "stream";
        // A stored text where the program keeps a number.
        TMemTable wrong("cdFile");
        wrong.setDefinitions({TFieldDef::string("folder_id", 10)});
        wrong.append();
        wrong.setValue("folder_id", "abc");
        wrong.post();
        QList<QByteArray> wrongType = parts;
        wrongType[5] = TableSnapshot::save(wrong);
        QTest::newRow("text in an integer field") << rebuild(wrongType) << "convert";
    }
    void badFilesLeaveTheOpenProjectUntouched() {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        TdmMain b;
        b.SetupData().SetInterVersion("261216");
        b.SetupData().NewProject();
        b.SetupData().SetProductName("Kept");
        b.SetupData().SetAuxText("kept");
        const QByteArray before = saved(b.SetupData());
        b.SetupData().SetModified(true);
        try {
            load(b.SetupData(), image);
            QFAIL("a bad image was loaded");
        } catch (const EConvertError&) {
            QCOMPARE(error, QStringLiteral("convert"));
        } catch (const EStreamError& e) {
            QCOMPARE(error, QStringLiteral("stream"));
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(b.SetupData().Modified());
        QCOMPARE(saved(b.SetupData()), before);
    }

    void missingFileFails() {
        TdmMain b;
        QVERIFY_THROWS_EXCEPTION(EStreamError,
                                 b.SetupData().LoadFromFile("/nonexistent/project.vpr"));
    }
};

QTEST_GUILESS_MAIN(TstProjectFile)
#include "tst_projectfile.moc"
