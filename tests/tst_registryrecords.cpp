/*
 * Checks how the build writes registry and file type records: the record text, the prefix of each
 * value type and the walk over every registry key. That walk builds each key's path from its
 * parent chain and fails on a broken chain. A key's record carries package, id, root, the path
 * below the root and its values, each ending in #13#10. A data source key also writes an entry
 * under ODBC Data Sources. The fixture's Writer collects the records and progress reports, and
 * ItemReader reads the records back in order.
 */
#include "base/errors.h"
#include "build/filetyperecords.h"
#include "build/registryrecords.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "recordsfixture.h"

#include <QtTest>

using namespace BuildFixture;
using namespace RecordsFixture;

namespace {

// Builds the expected text of one record: five CRLF-separated fields, VALUES last, with no
// trailing line break.
QString record(int package, int id, const QString& root, const QString& key,
               const QString& values) {
    return QStringLiteral("OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=%1\r\nID=%2\r\nROOT=%3\r\nKEY=%4\r\n"
                          "VALUES=%5")
        .arg(package)
        .arg(id)
        .arg(root, key, values);
}

} // namespace

class TstRegistryRecords : public QObject {
    Q_OBJECT

private slots:
    // The root is written in capitals whatever case it is given in, and an empty value string
    // leaves "VALUES=" bare.
    void recordText_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no values") << "HKEY_LOCAL_MACHINE"
                                   << ""
                                   << QByteArray("OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=3\r\nID=42\r\n"
                                                 "ROOT=HKEY_LOCAL_MACHINE\r\nKEY=Software\\Acme\r\n"
                                                 "VALUES=");
        QTest::newRow("root in capitals")
            << "hkey_Current_User"
            << "(Default)=STRING:x#13#10"
            << QByteArray("OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=3\r\nID=42\r\nROOT=HKEY_CURRENT_USER"
                          "\r\nKEY=Software\\Acme\r\nVALUES=(Default)=STRING:x#13#10");
    }
    void recordText() {
        QFETCH(QString, root);
        QFETCH(QString, values);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            TRegistryRecords::RegistryRecordText(3, 42, root, "Software\\Acme", values).toLatin1(),
            expected);
    }

    // Types 0 to 7 each map to a prefix, and any other type writes the data with no prefix. Every
    // entry ends with #13#10.
    void valueEntries_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("entry");
        QTest::newRow("boolean") << 0 << "v=BOOL:1#13#10";
        QTest::newRow("currency") << 1 << "v=CURRENCY:1#13#10";
        QTest::newRow("date/time") << 2 << "v=DATETIME:1#13#10";
        QTest::newRow("float") << 3 << "v=FLOAT:1#13#10";
        QTest::newRow("integer") << 4 << "v=INTEGER:1#13#10";
        QTest::newRow("string") << 5 << "v=STRING:1#13#10";
        QTest::newRow("binary") << 6 << "v=HEX:1#13#10";
        QTest::newRow("expandable string") << 7 << "v=HEX2:1#13#10";
        QTest::newRow("unknown 8") << 8 << "v=1#13#10";
        QTest::newRow("unknown -1") << -1 << "v=1#13#10";
    }
    void valueEntries() {
        QFETCH(int, type);
        QFETCH(QString, entry);
        QCOMPARE(TRegistryRecords::ValueEntry("v", type, "1"), entry);
    }

    void registryGroup() {
        TdmMain dm;
        addKey(dm, 100, 1, 0, "HKEY_LOCAL_MACHINE", true);
        addKey(dm, 101, 1, 100, "Software");
        addKey(dm, 102, 2, 101, "Sub");
        // Key 1 is the user data source root, stored as a root key whose name is the whole
        // ODBC.INI path. MyDSN under it carries a driver padded with spaces.
        addKey(dm, 1, 1, 1, "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI", true, 1);
        addKey(dm, 103, 1, 1, "MyDSN", false, 0, "  SQL Server ");
        addKey(dm, 104, 1, 101, "Empty");
        addValue(dm, 200, 102, 5, "x", "a");
        addValue(dm, 201, 103, 5, "Database", "db");
        addValue(dm, 202, 102, 4, "n", "5");
        addValue(dm, 203, 102, 5, "(Default)", "main");
        // The tree's filter shows only the root's children; the build sees every key.
        dm.cdRegistryKey.setFilter("parent_id=100");
        dm.cdRegistryKey.setFiltered(true);
        Writer w(dm);
        TRegistryRecords(dm.SetupData(), w.out, w.report).WriteRegistry();
        // The writer leaves the table's filter as it found it.
        QVERIFY(dm.cdRegistryKey.filtered());
        QCOMPARE(dm.cdRegistryKey.recordCount(), 1);

        BuildTest::ItemReader items = w.items();
        // Records follow key id order, and root keys get none of their own. Sub, in package 2,
        // still takes its path from parents in package 1.
        QCOMPARE(items.text(), record(1, 101, "HKEY_LOCAL_MACHINE", "Software", ""));
        QCOMPARE(items.text(),
                 record(2, 102, "HKEY_LOCAL_MACHINE", "Software\\Sub",
                        "x=STRING:a#13#10n=INTEGER:5#13#10(Default)=STRING:main#13#10"));
        // A data source key writes two records: an entry naming it with its trimmed driver under
        // ODBC Data Sources, then its own values under its own path.
        QCOMPARE(items.text(),
                 record(1, 103, "HKEY_CURRENT_USER", "Software\\ODBC\\ODBC.INI\\ODBC Data Sources",
                        "MyDSN=STRING:SQL Server"));
        QCOMPARE(items.text(),
                 record(1, 103, "HKEY_CURRENT_USER", "Software\\ODBC\\ODBC.INI\\MyDSN",
                        "Database=STRING:db#13#10"));
        QCOMPARE(items.text(), record(1, 104, "HKEY_LOCAL_MACHINE", "Software\\Empty", ""));
        QVERIFY(items.atEnd());
        // There is one report per key, so the data source key's two records share a single report
        // naming its own path.
        QCOMPARE(w.reports,
                 QStringList(
                     {QString::fromUtf8("正在打包注册表 HKEY_LOCAL_MACHINE\\Software|1"),
                      QString::fromUtf8("正在打包注册表 HKEY_LOCAL_MACHINE\\Software\\Sub|1"),
                      QString::fromUtf8("正在打包注册表 "
                                        "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\MyDSN|1"),
                      QString::fromUtf8("正在打包注册表 HKEY_LOCAL_MACHINE\\Software\\Empty|1")}));
    }

    // A parent id with no row, or a non-root key at the top, both break the chain of key 103.
    // Orphan, whose parent is 103, comes first in id order and fails on it.
    void brokenParentChainFails_data() {
        QTest::addColumn<int>("parent");
        QTest::newRow("missing parent") << 999;
        QTest::newRow("no parent, not a root") << 0;
    }
    void brokenParentChainFails() {
        QFETCH(int, parent);
        TdmMain dm;
        addKey(dm, 100, 1, 0, "HKEY_USERS", true);
        addKey(dm, 101, 1, 100, "Good");
        addKey(dm, 102, 1, 103, "Orphan");
        addKey(dm, 103, 1, parent, "Middle");
        Writer w(dm);
        QString message;
        try {
            TRegistryRecords(dm.SetupData(), w.out, w.report).WriteRegistry();
        } catch (const EVexorError& e) {
            message = e.message();
        }
        // The first failing key stops the whole run; only Good, written before it, remains.
        QCOMPARE(message, QStringLiteral("Folder id not found"));
        BuildTest::ItemReader items = w.items();
        QCOMPARE(items.text(), record(1, 101, "HKEY_USERS", "Good", ""));
        QVERIFY(items.atEnd()); // nothing of the broken key, not even its report
        QCOMPARE(w.reports.size(), 1);
    }

    // Each file type writes its extension record, then DefaultIcon with the icon file's install
    // path and index, then the records of its verbs. File types follow their id order, whatever
    // their package.
    void fileTypes() {
        TdmMain dm;
        addFolder(dm, 1, 1, 0, "<INSTALL>", "App");
        addFolder(dm, 2, 1, 1, "", "bin");
        addFile(dm, 10, 1, "/src/viewer.exe");
        addFile(dm, 11, 2, "/src/edit.exe");
        addFileType(dm, 20, 2, ".abc", "AbcFile", 10, 3);
        addFileType(dm, 21, 1, ".xyz", "XyzFile", 77, 0); // icon file gone
        addVerb(dm, 30, 20, "open", "&Open", 10, "\"%1\"", true);
        addVerb(dm, 31, 21, "print", "  ", 99, "", false); // verb file gone, blank caption
        addVerb(dm, 32, 20, "edit", "", 11, "", false);
        // The filter on the verb table is left as it was, yet verbs of both file types are
        // written.
        dm.cdFileTypeCommand.setFilter("file_type_id=21");
        dm.cdFileTypeCommand.setFiltered(true);
        Writer w(dm);
        TFileTypeRecords(dm.SetupData(), w.out, w.records.Paths(), w.report).WriteFileTypes();
        QVERIFY(dm.cdFileTypeCommand.filtered());

        const QString root = "HKEY_CLASSES_ROOT";
        // Each verb writes a Shell record naming it as default only when its flag is set. A
        // caption record follows only when the caption is not blank, then a command record of the
        // quoted file path, a space and the arguments. A file id with no file gives an empty path,
        // so the icon becomes ",0" and the command "\"\" ".
        const QStringList expected{
            record(2, 20, root, ".abc", "(Default)=String:AbcFile"),
            record(2, 20, root, "AbcFile\\DefaultIcon", "(Default)=String:<INSTALL>\\viewer.exe,3"),
            record(2, 20, root, "AbcFile\\Shell", "(Default)=String:open"),
            record(2, 20, root, "AbcFile\\Shell\\open", "(Default)=String:&Open"),
            record(2, 20, root, "AbcFile\\Shell\\open\\command",
                   "(Default)=String:\"<INSTALL>\\viewer.exe\" \"%1\""),
            record(2, 20, root, "AbcFile\\Shell", ""),
            record(2, 20, root, "AbcFile\\Shell\\edit\\command",
                   "(Default)=String:\"<INSTALL>\\bin\\edit.exe\" "),
            record(1, 21, root, ".xyz", "(Default)=String:XyzFile"),
            record(1, 21, root, "XyzFile\\DefaultIcon", "(Default)=String:,0"),
            record(1, 21, root, "XyzFile\\Shell", ""),
            record(1, 21, root, "XyzFile\\Shell\\print\\command", "(Default)=String:\"\" "),
        };
        BuildTest::ItemReader items = w.items();
        for (const QString& r : expected)
            QCOMPARE(items.text(), r);
        QVERIFY(items.atEnd());
        // One report per file type.
        QCOMPARE(w.reports, QStringList({QString::fromUtf8("正在打包文件类型 AbcFile|1"),
                                         QString::fromUtf8("正在打包文件类型 XyzFile|1")}));
    }
};

QTEST_GUILESS_MAIN(TstRegistryRecords)
#include "tst_registryrecords.moc"
