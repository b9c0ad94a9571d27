// COM+ applications of a setup as the runtime asks the catalog for them: the catalog properties of
// the MTS_APP and MTS_COMPONENT records with the dialogs' values mapped to the catalog's, the
// records it refuses, and the applications collected from a container's records in stream order.
#include "complusplan.h"
#include "readertestutil.h"
#include "u16text.h"

#include <QtTest>

namespace {

using U16Text::decodeUtf8;

// "key=value|key=value" (the first is OBJECT_TYPE) as a record of `kind`.
TContainerRecord record(TRecordKind kind, const QByteArray& fields) {
    TContainerRecord r;
    r.kind = kind;
    // Only the first '=' splits a piece, so "PARAMS=a=b" keeps "a=b" as its value, and a piece
    // with no '=' or with '=' at position 0 has no key and is dropped. Keys keep their case. The
    // kind comes from the argument, not from the OBJECT_TYPE text.
    for (const QByteArray& f : fields.split('|'))
        if (const qsizetype eq = f.indexOf('='); eq > 0)
            r.fields.push_back({f.left(eq).toStdString(), f.mid(eq + 1).toStdString()});
    return r;
}

TContainerRecord app(const QByteArray& fields) {
    // Prepends the OBJECT_TYPE line so that each test row gives only the dialog's fields. The kind
    // is MtsApp whatever those fields hold.
    return record(TRecordKind::MtsApp, "OBJECT_TYPE=MTS_APP|" + fields);
}
TContainerRecord component(const QByteArray& fields) {
    return record(TRecordKind::MtsComponent, "OBJECT_TYPE=MTS_COMPONENT|" + fields);
}
// Builds a FILE record in package 1 unless told otherwise, with REGISTER=True on every one.
// collectsApplicationsInStreamOrder passes 2 for the DLL of the application whose package counts
// as not installed.
TContainerRecord file(int id, const QByteArray& destination, int package = 1) {
    return record(TRecordKind::File, "OBJECT_TYPE=FILE|PACKAGE_ID=" + QByteArray::number(package) +
                                         "|ID=" + QByteArray::number(id) +
                                         "|DESTINATION=" + destination + "|REGISTER=True");
}

// "Name=s:Shop|Authentication=i:4|RunForever=b:0".
QString format(const std::vector<TComPlusProperty>& properties) {
    QStringList parts;
    for (const TComPlusProperty& p : properties) {
        const QString name = QString::fromStdString(p.name);
        // Long and Bool both print the numeric field, so a Bool shows as 0 or 1. Properties are
        // joined in the order the plan emitted them, which makes that order part of every expected
        // string.
        switch (p.value.type) {
        case TComPlusValue::Type::Text:
            parts << name + "=s:" + QString::fromStdU16String(p.value.text);
            break;
        case TComPlusValue::Type::Long:
            parts << name + "=i:" + QString::number(p.value.number);
            break;
        case TComPlusValue::Type::Bool:
            parts << name + "=b:" + QString::number(p.value.number);
            break;
        }
    }
    return parts.join('|');
}

// Keys are in mixed case as the dialog writes them. package_id and id become the application's
// packageId and id rather than catalog properties. runforever, SecurityEnabled and Activation map
// to RunForever, ApplicationAccessChecksEnabled and a number (Local gives 1 in the first row).
const QByteArray kShop = "package_id=1|id=8|name=Shop|description=Shop objects|authentication=4|"
                         "shutdownafter=3|runforever=N|SecurityEnabled=N|Activation=Local";

// Applications and their components as "Shop[Vexor.Order@D:\a.dll#5 Vexor.Invoice@...]".
QString collected(const std::vector<TPlanComPlusApp>& apps) {
    // Each component prints its ProgID, DLL path and file id in the order the application holds
    // them; an application with none prints as "Name[]".
    QStringList out;
    for (const TPlanComPlusApp& a : apps) {
        QStringList components;
        for (const TPlanComPlusComponent& c : a.components)
            components << QString::fromStdU16String(c.progId) + "@" +
                              QString::fromStdU16String(c.dll) + "#" + QString::number(c.fileId);
        out << QString::fromStdU16String(a.name) + "[" + components.join(' ') + "]";
    }
    return out.join(' ');
}

} // namespace

// Every slot builds its records in memory except scanKeepsTheComPlusRecords, which writes a setup
// file and scans it with the container reader. Refusals are checked by their TPlanError message
// text.
class TestComPlusPlan : public QObject {
    Q_OBJECT

private slots:
    // The values the application dialog stores, as the catalog's properties; a missing or empty
    // value is left to the catalog's default.
    void applicationProperties_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("expected");
        // Name and Description are always present, with Description empty when its field is
        // missing. Every other property appears only when its field holds a value.
        QTest::newRow("server application as built")
            << kShop
            << "Name=s:Shop|Description=s:Shop objects|Authentication=i:4|ShutdownAfter=i:3|"
               "RunForever=b:0|ApplicationAccessChecksEnabled=b:0|Activation=i:1";
        QTest::newRow("library application, run forever, checks, privacy")
            << QByteArray("name=Lib|description=|authentication=6|shutdownafter=0|runforever=Y|"
                          "SecurityEnabled=Y|Activation=Inproc")
            << "Name=s:Lib|Description=s:|Authentication=i:6|ShutdownAfter=i:0|RunForever=b:1|"
               "ApplicationAccessChecksEnabled=b:1|Activation=i:0";
        // Both limits themselves are accepted: 0 for authentication and 1440 for shutdownafter.
        // One step past them (7, -1, 1441) is refused in refusesDamagedApplications.
        QTest::newRow("limits: default level, a day")
            << QByteArray("name=A|authentication=0|shutdownafter=1440")
            << "Name=s:A|Description=s:|Authentication=i:0|ShutdownAfter=i:1440";
        QTest::newRow("only a name") << QByteArray("name=A") << "Name=s:A|Description=s:";
        QTest::newRow("empty values")
            << QByteArray("name=A|authentication=|shutdownafter=|runforever=|SecurityEnabled=|"
                          "Activation=")
            << "Name=s:A|Description=s:";
        // The Y/N fields accept either case, unlike Activation, which must be exactly Local or
        // Inproc.
        QTest::newRow("lower-case y and n")
            << QByteArray("name=A|runforever=y|SecurityEnabled=n")
            << "Name=s:A|Description=s:|RunForever=b:1|ApplicationAccessChecksEnabled=b:0";
        // The name arrives as UTF-8 bytes and must come out as the same characters after
        // decodeUtf8, not as one character per byte.
        QTest::newRow("decoded name")
            << QByteArray("name=商店|description=说明") << "Name=s:商店|Description=s:说明";
    }
    void applicationProperties() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, expected);
        const TPlanComPlusApp a = ComPlusAppPlan(app(fields), decodeUtf8);
        QCOMPARE(format(a.properties), expected);
        // The name is read back from the expected string. section('|', 0, 0) gives "Name=s:Shop",
        // and mid(7) drops the seven characters of "Name=s:", leaving "Shop". This relies on Name
        // being the first property.
        QCOMPARE(QString::fromStdU16String(a.name), expected.section('|', 0, 0).mid(7));
    }

    void applicationIdAndPackage() {
        const TPlanComPlusApp a = ComPlusAppPlan(app(kShop), decodeUtf8);
        // These come from the lower-case id=8 and package_id=1 of kShop. A plan made from an
        // MTS_APP record alone starts with no components.
        QCOMPARE(a.id, 8);
        QCOMPARE(a.packageId, 1);
        QVERIFY(a.components.empty());
    }

    // Damaged records are refused with a message naming the line, never sent to the catalog.
    void refusesDamagedApplications_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("message");
        // An empty name counts as no name, so both rows share one message.
        QTest::newRow("no name") << QByteArray("authentication=4") << "the application has no name";
        QTest::newRow("empty name")
            << QByteArray("name=|authentication=4") << "the application has no name";
        QTest::newRow("authentication too high") << QByteArray("name=A|authentication=7")
                                                 << "authentication=7 is not a number from 0 to 6";
        QTest::newRow("authentication negative") << QByteArray("name=A|authentication=-1")
                                                 << "authentication=-1 is not a number from 0 to 6";
        QTest::newRow("authentication a word")
            << QByteArray("name=A|authentication=Packet")
            << "authentication=Packet is not a number from 0 to 6";
        // Messages quote the key as the record spells it and the value unchanged.
        // "authentication=4 " keeps its trailing blank, so the message has two blanks before "is".
        QTest::newRow("authentication with a blank")
            << QByteArray("name=A|authentication=4 ")
            << "authentication=4  is not a number from 0 to 6";
        QTest::newRow("shutdown after more than a day")
            << QByteArray("name=A|shutdownafter=1441")
            << "shutdownafter=1441 is not a number from 0 to 1440";
        // 99999999999 does not fit in 32 bits. It must be refused as out of range, not wrapped to
        // a value that could pass the check.
        QTest::newRow("shutdown after overflows")
            << QByteArray("name=A|shutdownafter=99999999999")
            << "shutdownafter=99999999999 is not a number from 0 to 1440";
        // Only Y or N, in either case, are accepted; words such as True or yes are refused.
        QTest::newRow("run forever True")
            << QByteArray("name=A|runforever=True") << "runforever=True is neither Y nor N";
        QTest::newRow("security yes")
            << QByteArray("name=A|SecurityEnabled=yes") << "SecurityEnabled=yes is neither Y nor N";
        QTest::newRow("activation lower case") << QByteArray("name=A|Activation=local")
                                               << "Activation=local is neither Local nor Inproc";
        QTest::newRow("activation a number")
            << QByteArray("name=A|Activation=1") << "Activation=1 is neither Local nor Inproc";
    }
    void refusesDamagedApplications() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, message);
        // Only a TPlanError counts as a refusal. QFAIL runs when the call returns normally, and
        // any other exception escapes the slot and fails it.
        try {
            ComPlusAppPlan(app(fields), decodeUtf8);
            QFAIL("not refused");
        } catch (const TPlanError& e) {
            QCOMPARE(QString::fromStdString(e.message), message);
        }
    }

    // The component dialog's transaction texts and its security choice.
    void componentProperties_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("expected");
        // APPLICATION and ProgID become the component's application and progId, checked after each
        // row; they are not emitted as properties.
        const QByteArray base = "APPLICATION=Shop|ProgID=Shop.Order|description=Orders|";
        // The five transaction texts map to 0 to 4 in the order the refusal message lists them.
        // Transaction is emitted before Description, and the access-check flag after it.
        QTest::newRow("ignored") << base + "transaction=Ignored|securityenabled=N"
                                 << "Transaction=i:0|Description=s:Orders|"
                                    "ComponentAccessChecksEnabled=b:0";
        QTest::newRow("not supported") << base + "transaction=Not Supported|securityenabled=Y"
                                       << "Transaction=i:1|Description=s:Orders|"
                                          "ComponentAccessChecksEnabled=b:1";
        QTest::newRow("supported") << base + "transaction=Supported"
                                   << "Transaction=i:2|Description=s:Orders";
        QTest::newRow("required") << base + "transaction=Required"
                                  << "Transaction=i:3|Description=s:Orders";
        QTest::newRow("requires new") << base + "transaction=Requires New"
                                      << "Transaction=i:4|Description=s:Orders";
        // As with applications, Description is always emitted, empty when missing. Transaction and
        // ComponentAccessChecksEnabled appear only when given a value.
        QTest::newRow("nothing set")
            << QByteArray("APPLICATION=Shop|ProgID=Shop.Order") << "Description=s:";
        QTest::newRow("empty values")
            << QByteArray("APPLICATION=Shop|ProgID=Shop.Order|transaction=|securityenabled=")
            << "Description=s:";
    }
    void componentProperties() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, expected);
        const TPlanComPlusComponent c = ComPlusComponentPlan(component(fields), decodeUtf8);
        QCOMPARE(format(c.properties), expected);
        QCOMPARE(QString::fromStdU16String(c.progId), QStringLiteral("Shop.Order"));
        QCOMPARE(QString::fromStdU16String(c.application), QStringLiteral("Shop"));
    }

    void refusesDamagedComponents_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("no ProgID")
            << QByteArray("APPLICATION=Shop|transaction=Required") << "the component has no ProgID";
        QTest::newRow("unknown transaction")
            << QByteArray("APPLICATION=Shop|ProgID=A.B|transaction=Mandatory")
            << "transaction=Mandatory is none of Ignored, Not Supported, Supported, Required, "
               "Requires New";
        // Transaction texts are matched with their case, so "required" is refused although
        // "Required" maps to 3.
        QTest::newRow("transaction in another case")
            << QByteArray("APPLICATION=Shop|ProgID=A.B|transaction=required")
            << "transaction=required is none of Ignored, Not Supported, Supported, Required, "
               "Requires New";
        QTest::newRow("security 1") << QByteArray("APPLICATION=Shop|ProgID=A.B|securityenabled=1")
                                    << "securityenabled=1 is neither Y nor N";
    }
    void refusesDamagedComponents() {
        QFETCH(QByteArray, fields);
        QFETCH(QString, message);
        try {
            ComPlusComponentPlan(component(fields), decodeUtf8);
            QFAIL("not refused");
        } catch (const TPlanError& e) {
            QCOMPARE(QString::fromStdString(e.message), message);
        }
    }

    // Each component joins the application before it with the DLL of the FILE record right
    // before it; a DLL carried twice (two classes of one library) is installed where each of its
    // records puts it; applications of packages that are not installed are left out.
    void collectsApplicationsInStreamOrder() {
        // The collector calls this for a FILE record to learn where its DLL lands. Here it
        // prefixes "D:\" to the decoded DESTINATION, so shop.dll becomes D:\shop.dll.
        const auto path = [](const TContainerRecord& r) {
            return u"D:\\" + decodeUtf8(r.Value("DESTINATION"));
        };
        // The third argument decides, by package id, whether a package is installed; package 2
        // counts as not installed here.
        TComPlusCollector collector(decodeUtf8, path, [](int package) { return package != 2; });
        const TContainerRecord records[] = {
            file(3, "setup.txt"),
            app("package_id=1|id=8|name=Shop"),
            file(9, "shop.dll"),
            component("APPLICATION=Shop|ProgID=Shop.Order|transaction=Required"),
            file(10, "shop.dll"),
            component("APPLICATION=Shop|ProgID=Shop.Invoice"),
            app("package_id=2|id=11|name=Skipped"),
            file(12, "skipped.dll", 2),
            component("APPLICATION=Skipped|ProgID=Skipped.One"),
            app("package_id=1|id=13|name=Empty"),
            record(TRecordKind::Registry, "OBJECT_TYPE=REGISTRY|PACKAGE_ID=1|ID=14"),
        };
        QStringList taken;
        for (const TContainerRecord& r : records)
            taken << (collector.Take(r) ? "y" : "n");
        // Take returns true only for the COM+ records. FILE and REGISTRY records give "n" even
        // when a component uses the FILE, and the Skipped application and its component still give
        // "y" although they are left out. The positions are: file 3, Shop, file 9, Order, file 10,
        // Invoice, Skipped, file 12, Skipped.One, Empty, registry.
        QCOMPARE(taken.join(""), QStringLiteral("nynynyynyyn"));
        // Skipped is dropped together with its component, and Empty stays with no components. The
        // two classes of shop.dll each keep the file id of their own FILE record, 9 and 10.
        QCOMPARE(collected(collector.Applications()),
                 QStringLiteral("Shop[Shop.Order@D:\\shop.dll#9 Shop.Invoice@D:\\shop.dll#10] "
                                "Empty[]"));
        // Transaction=Required maps to 3, and the missing description field gives an empty
        // Description.
        QCOMPARE(format(collector.Applications()[0].components[0].properties),
                 QStringLiteral("Transaction=i:3|Description=s:"));
    }

    // Records out of their order are refused, and so are the components of a refused
    // application; the refusal names what is wrong.
    void refusesRecordsOutOfOrder_data() {
        QTest::addColumn<QList<int>>("kinds"); // 0 app Shop, 1 component of Shop, 2 file,
                                               // 3 folder, 4 app "shop", 5 damaged app Shop,
                                               // 6 component of Other
        QTest::addColumn<QString>("message");  // of the last record
        QTest::newRow("component first")
            << QList<int>{2, 1} << "no COM+ application comes before the component";
        QTest::newRow("component of another application")
            << QList<int>{0, 2, 6}
            << "the component belongs to \"Other\", but the application before it is another";
        QTest::newRow("no file before it")
            << QList<int>{0, 1}
            << "the FILE record of the component's DLL does not come right before it";
        // A FOLDER record between the FILE and the component breaks the "right before" rule, even
        // though the FILE follows the application.
        QTest::newRow("a folder between file and component")
            << QList<int>{0, 2, 3, 1}
            << "the FILE record of the component's DLL does not come right before it";
        // The FILE must also come after the application. Here it precedes Shop, so the component
        // that follows Shop directly is refused.
        QTest::newRow("the file before the application")
            << QList<int>{2, 0, 1}
            << "the FILE record of the component's DLL does not come right before it";
        // Names are compared without regard to case, so "shop" after "Shop" is a duplicate. The
        // message quotes the second spelling.
        QTest::newRow("same name twice")
            << QList<int>{0, 4} << "the setup holds the application \"shop\" twice";
        // Kind 5 throws on its own (authentication=9), and the collector still refuses the later
        // component of that application with a message of its own.
        QTest::newRow("component of a damaged application")
            << QList<int>{5, 2, 1} << "its application cannot be installed";
    }
    void refusesRecordsOutOfOrder() {
        QFETCH(QList<int>, kinds);
        QFETCH(QString, message);
        // No package test is passed, and every FILE record maps to the same D:\a.dll, so only the
        // order of the records decides each outcome.
        TComPlusCollector collector(
            decodeUtf8, [](const TContainerRecord&) { return std::u16string(u"D:\\a.dll"); });
        for (int i = 0; i < kinds.size(); ++i) {
            TContainerRecord r;
            switch (kinds[i]) {
            case 0:
                r = app("package_id=1|id=8|name=Shop");
                break;
            case 1:
                r = component("APPLICATION=Shop|ProgID=Shop.Order");
                break;
            case 2:
                r = file(9, "a.dll");
                break;
            case 3:
                r = record(TRecordKind::Folder, "OBJECT_TYPE=FOLDER|ID=4");
                break;
            case 4:
                r = app("package_id=1|id=10|name=shop");
                break;
            case 5:
                r = app("package_id=1|id=8|name=Shop|authentication=9");
                break;
            case 6:
                r = component("APPLICATION=Other|ProgID=Other.One");
                break;
            }
            try {
                collector.Take(r);
                QVERIFY2(i + 1 < kinds.size(), "the last record was taken");
            } catch (const TPlanError& e) {
                // A throw is allowed only for the last record or for the damaged application of
                // kind 5. The error text becomes the failure message, and only the last record's
                // message is compared.
                QVERIFY2(i + 1 == kinds.size() || kinds[i] == 5, e.message.c_str());
                if (i + 1 == kinds.size())
                    QCOMPARE(QString::fromStdString(e.message), message);
            }
        }
    }

    // The look before the install keeps every COM+ record and the FILE record before each
    // component, so that the runtime can ask the catalog before it changes anything.
    void scanKeepsTheComPlusRecords() {
        using namespace ReaderTest;
        // The records are in container form with CR LF line ends. The readme FILE precedes the
        // application rather than a component, and the second component follows the first with no
        // FILE between them.
        const QByteArray records =
            fileRecord(3, "<INSTALL>\\readme.txt", "read me") +
            text("OBJECT_TYPE=MTS_APP\r\npackage_id=1\r\nid=8\r\nname=Shop") +
            fileRecord(9, "<INSTALL>\\shop.dll", "MZ dll") +
            text("OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Order") +
            text("OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Invoice") +
            text("END");
        QTemporaryDir dir;
        const QString setup = writeSetup(dir.filePath("s"), openingItems() + records);
        QVERIFY(!setup.isEmpty());
        TVolumeReader volumes(setup.toStdString());
        TContainerReader reader(volumes);
        // The scan keeps the MTS_APP and MTS_COMPONENT records and the FILE right before a
        // component. So FILE 3, which comes before the application, is dropped while FILE 9 is
        // kept. The second component is kept although no FILE precedes it.
        const TContainerScan scan = ScanContainer(reader);
        QStringList kept;
        for (const TContainerRecord& r : scan.comPlusRecords)
            kept << QString::fromLatin1(RecordKindName(r.kind)) + " " +
                        QString::fromStdString(r.Value("ID") + r.Value("name") + r.Value("ProgID"));
        QCOMPARE(kept, (QStringList{"MTS_APP Shop", "FILE 9", "MTS_COMPONENT Shop.Order",
                                    "MTS_COMPONENT Shop.Invoice"}));
        // What the runtime's look before the install does with them.
        TComPlusCollector collector(decodeUtf8, [](const TContainerRecord& r) {
            return decodeUtf8(r.Value("DESTINATION"));
        });
        QStringList errors;
        // Errors are gathered instead of ending the loop, so the records after a refused one still
        // reach the collector.
        for (const TContainerRecord& r : scan.comPlusRecords) {
            try {
                collector.Take(r);
            } catch (const TPlanError& e) {
                errors << QString::fromStdString(e.message);
            }
        }
        // Only Shop.Invoice is refused, because the record before it is the first component, not a
        // FILE.
        QCOMPARE(errors, QStringList{"the FILE record of the component's DLL does not come right "
                                     "before it"});
        // The path lambda returns DESTINATION as stored, so <INSTALL> stays unexpanded in the DLL
        // path.
        QCOMPARE(collected(collector.Applications()),
                 QStringLiteral("Shop[Shop.Order@<INSTALL>\\shop.dll#9]"));
    }

    void comparesNamesLikeTheCatalog() {
        // Case is ignored, but a trailing blank or a missing character makes two names differ, for
        // non-ASCII names too.
        QVERIFY(SameComPlusName(u"Shop", u"sHOP"));
        QVERIFY(!SameComPlusName(u"Shop", u"Shop "));
        QVERIFY(!SameComPlusName(u"商店", u"商"));
        QVERIFY(SameComPlusName(u"商店", u"商店"));
    }
};

QTEST_GUILESS_MAIN(TestComPlusPlan)
#include "tst_complusplan.moc"
