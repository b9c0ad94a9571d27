/*
 * Tests the project image that TSetupData writes and reads: a run of sections, each a
 * little-endian 32-bit length followed by that many bytes, holding the parameter text, the setup
 * parameters, the auxiliary text, fourteen table snapshots and two icons. makeSample builds one
 * fixed project; sections and rebuild split an image into section bodies and frame them again, so
 * tests can drop, empty or corrupt single sections. The tests cover byte-stable round trips, a
 * golden file, older versions without some sections, snapshot merging, refusal of bad images
 * without touching the open project, and a documented table listing generated from the
 * definitions.
 */
#include "base/errors.h"
#include "project/ansicodec.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/projectfile.h"
#include "project/projectview.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/tablesnapshot.h"
#include "projectimage.h"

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
    // The file row gets its id from the append handler; roundTripIsByteStable finds it at 1009,
    // the id that the shortcut's TargetId and the optional row's Id use, and the saved image
    // expects MAX_ID=1012.
    dm.cdFile.append();
    dm.cdFile.setValue(TableField::FolderId, 1002);
    dm.cdFile.setValue(TableField::FileName, "/src/app/tool.exe");
    dm.cdFile.setValue(TableField::Visible, true);
    dm.cdFile.post();
    dm.cdShortCut.append();
    dm.cdShortCut.setValue(TableField::FolderId, 1004);
    dm.cdShortCut.setValue(TableField::TargetId, 1009);
    dm.cdShortCut.setValue(TableField::DisplayName, "Tool");
    dm.cdShortCut.post();
    dm.cdOptionals.append();
    dm.cdOptionals.setValue(TableField::Id, 1009);
    dm.cdOptionals.setValue(TableField::ObjectType, 11);
    dm.cdOptionals.post();
    dm.cdSQLDB.append();
    dm.cdSQLDB.setValue(TableField::Script, "create table t(x int)\r\ngo");
    dm.cdSQLDB.post();
    // Both icons hold NUL bytes, so their lengths, 9 and 13, are passed explicitly; later tests
    // recognise the uninstall icon by its size of 13.
    d.SetSetupIcon(QByteArray("\x00\x00\x01\x00setup", 9));
    d.SetUninstallIcon(QByteArray("\x00\x00\x01\x00uninstall", 13));
}

// Frames content with its size as a little-endian qint32, the framing sections() undoes; 5 bytes
// of content become 05 00 00 00 followed by the 5 bytes.
QByteArray section(const QByteArray& content) {
    QByteArray len(4, 0);
    qToLittleEndian<qint32>(qint32(content.size()), len.data());
    return len + content;
}

// Splits an image into its sections by their length prefixes.
QList<QByteArray> sections(const QByteArray& image) {
    QList<QByteArray> out;
    qsizetype pos = 0;
    // Stops once fewer than 4 bytes remain; a length running past the end gives a shortened mid()
    // and pushes pos past the size, which ends the loop.
    while (pos + 4 <= image.size()) {
        const qint32 n = qFromLittleEndian<qint32>(image.constData() + pos);
        out << image.mid(pos + 4, n);
        pos += 4 + n;
    }
    return out;
}

// For a well-formed image rebuild(sections(x)) equals x, so tests edit the parts list and frame it
// again.
QByteArray rebuild(const QList<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& p : parts)
        out += section(p);
    return out;
}

// The listing of the stored tables in docs/project-file.md, made from the program's own table
// definitions: section, field order, name, type with its stored code, stored size.
QString storedTablesListing(TdmMain& dm) {
    // Writes the stored numeric code next to each type name; the empty string after the switch
    // covers values outside the four cases.
    const auto typeText = [](TFieldType t) {
        switch (t) {
        case TFieldType::Integer:
            return QStringLiteral("Integer (1)");
        case TFieldType::Boolean:
            return QStringLiteral("Boolean (2)");
        case TFieldType::String:
            return QStringLiteral("String (3)");
        case TFieldType::Memo:
            return QStringLiteral("Memo (4)");
        }
        return QString();
    };
    QString out;
    const QList<TMemTable*> tables = dm.SetupData().ProjectTables();
    for (int i = 0; i < tables.size(); ++i) {
        const TMemTable& t = *tables[i];
        // Stored tables are numbered from section 4, after the three text sections, in
        // ProjectTables order.
        out += QStringLiteral("\n### Section %1: `%2`\n\n").arg(4 + i).arg(t.name());
        out += QStringLiteral("| # | field | type (code) | size |\n|---|---|---|---|\n");
        int n = 0;
        // Only data fields are numbered, in stored order; lookup fields are listed apart because
        // they are not stored.
        for (int fi : t.dataFieldIndexes()) {
            const TFieldDef& f = t.fieldDefs()[fi];
            out += QStringLiteral("| %1 | `%2` | %3 | %4 |\n")
                       .arg(n++)
                       .arg(f.name, typeText(f.type))
                       .arg(f.size);
        }
        QStringList lookups;
        for (const TFieldDef& f : t.fieldDefs())
            if (f.lookup)
                lookups << QStringLiteral("`%1`").arg(f.name);
        if (!lookups.isEmpty())
            out += QStringLiteral("\nNot stored (lookup fields): %1.\n").arg(lookups.join(", "));
        // Each unique index becomes one sentence; a two-field index written a;b appears as `a` +
        // `b`.
        for (const TIndexDef& ix : t.indexDefs())
            if (ix.unique)
                out += QStringLiteral("\nUnique: no two rows with the same `%1` (compared "
                                      "case-sensitively); a file that has two is refused.\n")
                           .arg(QString(ix.fields).replace(';', QStringLiteral("` + `")));
    }
    return out;
}

// Counts view callbacks so tests can check that a load rebuilds the tree once and a file load
// refreshes the selection once; packagePath answers an empty string.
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
        // 19 sections: the parameter text, the setup parameters, the auxiliary text, fourteen
        // snapshots in the order listed below, then the setup and uninstall icons.
        QCOMPARE(parts.size(), 3 + 14 + 2);
        const QString params = QString::fromLocal8Bit(parts[0]);
        QVERIFY(parts[0].endsWith("\r\n"));
        QVERIFY(params.contains("MAX_ID=1012\r\n"));
        QVERIFY(params.contains("VEXOR_VERSION=261216\r\n"));
        QVERIFY(params.contains("SETUP_ICON=Y\r\nUNINSTALL_ICON=Y\r\n"));
        // Line breaks inside SetupParams appear as <BR> in the parameter section, while section 1
        // keeps them as CR LF.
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
            // Each table section is byte for byte the snapshot of that table.
            QCOMPARE(parts[3 + i], TableSnapshot::save(*tables[i]));
        }
        QCOMPARE(parts[17], QByteArray("\x00\x00\x01\x00setup", 9));
        QCOMPARE(parts[18], QByteArray("\x00\x00\x01\x00uninstall", 13));
    }

    void goldenFile() {
        TdmMain dm;
        makeSample(dm);
        QFile golden(QStringLiteral(VEXOR_TEST_DATA "/projects/sample.vpr"));
        // With VEXOR_UPDATE_GOLDEN set, the current writer rewrites sample.vpr before the
        // comparison; comparing hex strings makes a mismatch readable in the failure output.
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
        // Saving clears the modified flag.
        QVERIFY(!a.SetupData().Modified());

        TdmMain b;
        b.SetupData().SetInterVersion("261216");
        CountingView view;
        b.SetupData().SetView(&view);
        QSignalSpy names(&b.SetupData(), &TSetupData::OnProducNameChange);
        // The load must leave Modified clear, rebuild the view once, emit one product-name change,
        // restore the id counter and the texts, fill the lookup field LookupPackageId with 1 and
        // leave the unset ReadOnly null.
        load(b.SetupData(), first);
        QVERIFY(!b.SetupData().Modified());
        QCOMPARE(view.rebuilds, 1);
        QCOMPARE(names.count(), 1);
        QCOMPARE(b.SetupData().IdCounter(), 1012);
        QCOMPARE(b.SetupData().SetupParams(), QStringLiteral("Title=Sample\r\nColor=blue"));
        QCOMPARE(b.SetupData().AuxText(), QString::fromUtf8("辅助文本"));
        QVERIFY(b.cdFile.locate(TableField::Id, 1009));
        QCOMPARE(b.cdFile.asString(TableField::FileName), QStringLiteral("/src/app/tool.exe"));
        QCOMPARE(b.cdFile.asInteger(TableField::LookupPackageId), 1);
        QVERIFY(b.cdFile.isNull(TableField::ReadOnly));
        // Saving the loaded project reproduces the first image byte for byte.
        QCOMPARE(saved(b.SetupData()), first);
        // New rows continue above every loaded id.
        b.cdFolder.append();
        QCOMPARE(b.cdFolder.asInteger(TableField::Id), 1013);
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
        // A load from a file refreshes the selection once.
        QCOMPARE(view.refreshes, 1);
        QCOMPARE(saved(b.SetupData()), onDisk);
        // A save that fails half-way (the file size limit stops the writes) leaves the old file
        // whole and no temporary file behind.
        signal(SIGXFSZ, SIG_IGN);
        // The old limit is restored straight after the save attempt and before any check can fail,
        // so later tests can still write files.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Caps file size at 256 bytes; the test requires this save to fail with EStreamError, so
        // the image must be larger than that.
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
        // The rows give the gates: 1.00 has neither optional section, 1.01 and 051129 have the
        // optionals table only, and 051130 has both.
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
        // Text set before the load must be cleared when the file has no aux section.
        b.SetupData().SetAuxText("previous");
        load(b.SetupData(), rebuild(parts));
        QCOMPARE(b.SetupData().AuxText(), hasAux ? QString::fromUtf8("辅助文本") : QString());
        QCOMPARE(b.cdOptionals.rowCount(), hasOptionals ? 1 : 0);
        // The tables after the removed section still read correctly: cdMTSComponent stays empty,
        // cdSQLDB gets its one row and the uninstall icon keeps its 13 bytes.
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
        // Empty setup parameters and empty icons give 17 sections instead of 19, and loading over
        // a filled project clears the params and both icons.
        QCOMPARE(sections(image).size(), 17);
    }

    void mergeFillsMissingFieldsAndDropsUnknownOnes() {
        TdmMain dm;
        dm.SetupData().SetIdCounter(1000);
        // An older folder table: no ReadOnly/Hidden, plus a field this program does not know.
        TMemTable old("cdFolder");
        // An older cdFolder layout: the merge keeps the stored id 1500, gives the missing booleans
        // false, leaves ParentId null and drops Legacy; the id counter ends at 1001, not 1500.
        old.setDefinitions({TFieldDef::integer("ID"), TFieldDef::integer("package_id"),
                            TFieldDef::string("displayname", 255), TFieldDef::memo("Legacy")});
        old.append();
        old.setValue(TableField::Id, 1500);
        old.setValue(TableField::PackageId, 1);
        old.setValue(TableField::DisplayName, "bin");
        old.setValue("Legacy", "dropped");
        old.post();
        // Saving and loading the table gives a snapshot as a file would hold it.
        const auto stored = TableSnapshot::load(TableSnapshot::save(old));
        MergeTableSnapshot(dm.cdFolder, *stored);
        QCOMPARE(dm.cdFolder.rowCount(), 1);
        dm.cdFolder.first();
        QCOMPARE(dm.cdFolder.asInteger(TableField::Id), 1500);
        QCOMPARE(dm.cdFolder.asString(TableField::DisplayName), QStringLiteral("bin"));
        QCOMPARE(dm.cdFolder.value(TableField::ReadOnly), QVariant(false));
        QCOMPARE(dm.cdFolder.value(TableField::Hidden), QVariant(false));
        QVERIFY(dm.cdFolder.isNull(TableField::ParentId));
        QCOMPARE(dm.SetupData().IdCounter(), 1001);

        // A snapshot without ids: rows keep the fresh ids of the append handler.
        TMemTable noIds("cdPackage");
        // With no id column in the snapshot, the row keeps the id 1002 that the append handler
        // gave it, after 1001 above.
        noIds.setDefinitions({TFieldDef::string("name", 30)});
        noIds.append();
        noIds.setValue(TableField::Name, "p");
        noIds.post();
        MergeTableSnapshot(dm.cdPackage, *TableSnapshot::load(TableSnapshot::save(noIds)));
        dm.cdPackage.first();
        QCOMPARE(dm.cdPackage.asInteger(TableField::Id), 1002);
    }

    // Each row names the exception the load must raise: stream for framing or snapshot damage,
    // convert for a missing parameter or for a value that is not a number.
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
        // Dropping the last 17 bytes removes the 13-byte uninstall icon and its 4-byte length, so
        // the last section is missing.
        QTest::newRow("missing icon section") << good.left(good.size() - 17) << "stream";
        QByteArray flipped = good;
        // Skips six 4-byte length prefixes and the first five section bodies, landing 40 bytes
        // into the sixth section, the cdFile snapshot.
        const qsizetype inFileTable = 4 * 6 + parts[0].size() + parts[1].size() + parts[2].size() +
                                      parts[3].size() + parts[4].size() + 40;
        flipped[inFileTable] = char(flipped[inFileTable] ^ 0x01);
        QTest::newRow("byte flipped in a snapshot") << flipped << "stream";
        QByteArray tooLong = good;
        // Overwrites the first section's length with a value far past the end of the image; the
        // next row makes it -5; both must be refused as stream errors.
        qToLittleEndian<qint32>(0x7ffffff0, tooLong.data());
        QTest::newRow("length too large") << tooLong << "stream";
        QByteArray negative = good;
        qToLittleEndian<qint32>(-5, negative.data());
        QTest::newRow("negative length") << negative << "stream";
        QList<QByteArray> noMax = parts;
        // MAX_ID and VEXOR_VERSION must both be present in the parameter section and hold numbers,
        // or the load raises a conversion error.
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
        // Section 5 is the cdFile snapshot; plain text there is not a snapshot and must give a
        // stream error.
        junk[5] = "not a snapshot";
        QTest::newRow("junk table") << rebuild(junk) << "stream";
        // A stored text where the program keeps a number.
        TMemTable wrong("cdFile");
        // A one-field cdFile whose folder_id holds the text abc; loading it where the program
        // keeps a number raises a conversion error.
        wrong.setDefinitions({TFieldDef::string("folder_id", 10)});
        wrong.append();
        wrong.setValue(TableField::FolderId, "abc");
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
        // The image is taken before Modified is set, so the checks show that a failed load neither
        // clears the flag nor changes any content.
        const QByteArray before = saved(b.SetupData());
        b.SetupData().SetModified(true);
        try {
            load(b.SetupData(), image);
            QFAIL("a bad image was loaded");
        } catch (const EConvertError&) {
            QCOMPARE(error, QStringLiteral("convert"));
        } catch (const EStreamError& e) {
            QCOMPARE(error, QStringLiteral("stream"));
            // Stream errors must carry a message.
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(b.SetupData().Modified());
        QCOMPARE(saved(b.SetupData()), before);
    }

    // Line breaks of every kind inside a parameter value are kept as "<BR>": the parameter
    // section reads back as the same lines, and a value cannot add parameters of its own.
    void parameterLineBreaksRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("setupParams"); // read back through SetupParams()
        QTest::newRow("CR LF") << "Title=A\r\nColor=b"
                               << "Title=A\r\nColor=b";
        QTest::newRow("LF") << "Title=A\nColor=b"
                            << "Title=A\r\nColor=b";
        QTest::newRow("CR") << "Title=A\rColor=b"
                            << "Title=A\r\nColor=b";
        // CR LF, LF and CR each count as one break, so LF followed by CR gives two breaks: d\n\re
        // reads back as d\r\n\r\ne.
        QTest::newRow("mixed") << "a\r\nb\nc\rd\n\re"
                               << "a\r\nb\r\nc\r\nd\r\n\r\ne";
        QTest::newRow("ends in a break") << "Title=A\n"
                                         << "Title=A\r\n";
        // The injected MAX_ID and VEXOR_VERSION stay inside the value, so the written section
        // still holds one real line of each.
        QTest::newRow("injected MAX_ID") << "x\nMAX_ID=5\rVEXOR_VERSION=1.00"
                                         << "x\r\nMAX_ID=5\r\nVEXOR_VERSION=1.00";
    }
    void parameterLineBreaksRoundTrip() {
        QFETCH(QString, value);
        QFETCH(QString, setupParams);
        TdmMain a;
        makeSample(a);
        TSetupData& d = a.SetupData();
        d.SetSetupParams(value); // e.g. a setup component printing LF line ends
        d.SetProductName(value); // e.g. a pasted product name
        d.SetParam("Comments", value);
        // No parameter line holds CR or LF, so a value cannot split into lines that read as
        // parameters of their own.
        for (const QString& line : d.Params().lines()) {
            QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), qPrintable(line));
        }
        QCOMPARE(d.SetupParams(), setupParams);

        const QByteArray image = saved(d);
        const QList<QByteArray> parts = sections(image);
        // Section 1 holds the setup parameters with CR LF breaks, encoded as Latin-1.
        QCOMPARE(parts[1], setupParams.toLatin1());
        const QStringList written =
            AnsiCodec::decode(parts[0]).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(written, d.Params().lines());
        QCOMPARE(written.filter(QRegularExpression("^MAX_ID=")), QStringList{"MAX_ID=1012"});
        QCOMPARE(written.filter(QRegularExpression("^VEXOR_VERSION=")),
                 QStringList{"VEXOR_VERSION=261216"});

        TdmMain b;
        load(b.SetupData(), image);
        QCOMPARE(b.SetupData().Params().lines(), d.Params().lines());
        QCOMPARE(b.SetupData().IdCounter(), 1012);
        QCOMPARE(b.SetupData().SetupParams(), setupParams);
        QCOMPARE(b.SetupData().ProductName(), d.ProductName());
        QCOMPARE(b.SetupData().AuxText(), QString::fromUtf8("辅助文本"));
        QCOMPARE(saved(b.SetupData()), image);
    }

    // A table section of length 0 stands for an empty table.
    void zeroLengthTableSectionIsAnEmptyTable_data() {
        // Index into ProjectTables; that table's section in the image is 3 + table.
        QTest::addColumn<int>("table"); // position among the stored tables
        QTest::newRow("cdPackage") << 0;
        QTest::newRow("cdFile") << 2;
        QTest::newRow("cdOptionals") << 10;
        QTest::newRow("cdSQLDB") << 11;
        QTest::newRow("cdMTSComponent") << 13;
    }
    void zeroLengthTableSectionIsAnEmptyTable() {
        QFETCH(int, table);
        TdmMain a;
        makeSample(a);
        const QList<TMemTable*> before = a.SetupData().ProjectTables();
        QList<QByteArray> parts = sections(saved(a.SetupData()));
        // Clearing the body leaves a section whose 4-byte length is zero.
        parts[3 + table].clear();

        TdmMain b;
        load(b.SetupData(), rebuild(parts));
        const QList<TMemTable*> after = b.SetupData().ProjectTables();
        // Only the emptied table loses rows; the other tables, the id counter, the icon after them
        // and the Modified flag load as usual.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i]->rowCount(), i == table ? 0 : before[i]->rowCount());
        QCOMPARE(b.SetupData().IdCounter(), 1012);
        QCOMPARE(b.SetupData().UninstallIcon().size(), 13);
        QVERIFY(!b.SetupData().Modified());
    }

    // The field listing of docs/project-file.md is the program's: it cannot drift from the
    // definitions. VEXOR_UPDATE_GOLDEN=1 rewrites it.
    void documentedTablesMatchTheProgram() {
        TdmMain dm;
        const QString listing = storedTablesListing(dm);
        QFile doc(QStringLiteral(VEXOR_SOURCE_DIR "/docs/project-file.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(doc.readAll());
        doc.close();
        const QString begin = QStringLiteral("<!-- BEGIN stored tables -->\n");
        const QString end = QStringLiteral("<!-- END stored tables -->");
        const qsizetype from = text.indexOf(begin);
        const qsizetype to = text.indexOf(end);
        // Both markers must exist, END after BEGIN; the text between them must equal the listing
        // followed by one newline.
        QVERIFY(from >= 0 && to > from);
        const qsizetype start = from + begin.size();
        if (qEnvironmentVariableIsSet("VEXOR_UPDATE_GOLDEN")) {
            // Only the text between the markers is replaced, so both markers stay for the next
            // run.
            text.replace(start, to - start, listing + QLatin1Char('\n'));
            QVERIFY(doc.open(QIODevice::WriteOnly));
            doc.write(text.toUtf8());
            doc.close();
        }
        QCOMPARE(text.mid(start, to - start), listing + QLatin1Char('\n'));
    }

    void missingFileFails() {
        TdmMain b;
        // A path that cannot be opened raises EStreamError.
        QVERIFY_THROWS_EXCEPTION(EStreamError,
                                 b.SetupData().LoadFromFile("/nonexistent/project.vpr"));
    }
};

QTEST_GUILESS_MAIN(TstProjectFile)
#include "tst_projectfile.moc"
