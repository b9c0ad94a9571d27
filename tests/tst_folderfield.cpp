// The installation folder page's rules (components/default/install/folderfield.h): which typed
// folders are taken and how, and what Browse proposes.
#include "folderfield.h"
#include "u16text.h"

#include <QtTest>

namespace {

using U16Text::q;
using U16Text::u;

} // namespace

// TestFolderField feeds rows of typed text through NormalFolder and BrowsedFolder, converting each
// QString with u before the call and q after it, so every row compares plain QStrings.
class TestFolderField : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs what the user typed with what NormalFolder should return. An empty expected
    // folder means the input is refused. The rows first cover accepted shapes (trimming, slash
    // conversion, trailing backslashes, drive roots, shares, non-Latin names) and then the
    // refusals.
    void normalFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // empty: refused
        QTest::newRow("as it is") << "C:\\Program Files\\Hello"
                                  << "C:\\Program Files\\Hello";
        QTest::newRow("blanks around") << "  D:\\Apps\\A b \t"
                                       << "D:\\Apps\\A b";
        // Forward slashes become backslashes and the trailing separator goes, so "c:/Apps/Hello/"
        // gives "c:\Apps\Hello". The drive letter keeps its case.
        QTest::newRow("slashes") << "c:/Apps/Hello/"
                                 << "c:\\Apps\\Hello";
        QTest::newRow("trailing backslashes") << "C:\\Apps\\\\"
                                              << "C:\\Apps";
        // A drive root keeps exactly one backslash, while other folders lose all trailing ones. So
        // "C:\\\" collapses to "C:\" and does not become "C:".
        QTest::newRow("drive root") << "C:\\"
                                    << "C:\\";
        QTest::newRow("drive root, more backslashes") << "C:\\\\\\"
                                                      << "C:\\";
        QTest::newRow("share") << "\\\\server\\share\\Hello"
                               << "\\\\server\\share\\Hello";
        QTest::newRow("Chinese") << QString::fromUtf8("E:\\程序\\你好")
                                 << QString::fromUtf8("E:\\程序\\你好");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("relative") << "Apps\\Hello"
                                  << "";
        // A drive letter followed by anything but a backslash is drive-relative and refused, as is
        // a bare "C:" in the next row.
        QTest::newRow("drive without backslash") << "C:Apps"
                                                 << "";
        QTest::newRow("drive alone") << "C:"
                                     << "";
        QTest::newRow("no drive letter") << "1:\\Apps"
                                         << "";
        QTest::newRow("rooted without drive") << "\\Apps"
                                              << "";
        // Two leading backslashes start a share, but three are refused.
        QTest::newRow("three backslashes") << "\\\\\\server"
                                           << "";
        // A colon is accepted only as the second character, right after the drive letter.
        QTest::newRow("colon later") << "C:\\Apps:Hello"
                                     << "";
        // Each forbidden character gets its own row, named by the character itself and placed
        // between A and B under C:\.
        for (const char* c : {"<", ">", "\"", "|", "?", "*"})
            QTest::newRow(c) << QString("C:\\A%1B").arg(QLatin1String(c)) << "";
        QTest::newRow("control character") << "C:\\A\tB"
                                           << "";
    }

    void normalFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QCOMPARE(q(NormalFolder(u(typed))), folder);
    }

    // Each row gives the folder picked in Browse, the folder proposed so far and what the field
    // should then show. The last component of the proposed folder is appended unless the chosen
    // folder already ends with it, compared without regard to case. The chosen folder's own
    // spelling is kept.
    void browsedFolder_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("field");
        QTest::newRow("the product's folder below") << "D:\\Apps"
                                                    << "C:\\Program Files\\Hello"
                                                    << "D:\\Apps\\Hello";
        QTest::newRow("already there") << "D:\\Apps\\Hello"
                                       << "C:\\Program Files\\Hello"
                                       << "D:\\Apps\\Hello";
        QTest::newRow("already there, other case") << "D:\\Apps\\hELLO"
                                                   << "C:\\Program Files\\Hello"
                                                   << "D:\\Apps\\hELLO";
        // A chosen drive root takes the name with no doubled backslash: "E:\" and "Hello" give
        // "E:\Hello".
        QTest::newRow("a drive root") << "E:\\"
                                      << "C:\\Program Files\\Hello"
                                      << "E:\\Hello";
        QTest::newRow("trailing backslash") << "D:\\Apps\\"
                                            << "C:\\Program Files\\Hello"
                                            << "D:\\Apps\\Hello";
        // Matching is by whole component, so "MyHello" does not count as ending in "Hello".
        QTest::newRow("a longer name that ends alike") << "D:\\MyHello"
                                                       << "C:\\Program Files\\Hello"
                                                       << "D:\\MyHello\\Hello";
        // When the proposed folder has no component below a root, or no folder part at all, the
        // chosen folder is taken as it is.
        QTest::newRow("proposed is a drive root") << "D:\\Apps"
                                                  << "C:\\"
                                                  << "D:\\Apps";
        QTest::newRow("proposed without folders") << "D:\\Apps"
                                                  << "Hello"
                                                  << "D:\\Apps";
    }

    void browsedFolder() {
        QFETCH(QString, chosen);
        QFETCH(QString, proposed);
        QFETCH(QString, field);
        QCOMPARE(q(BrowsedFolder(u(chosen), u(proposed))), field);
    }
};

// No widget is needed, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestFolderField)
#include "tst_folderfield.moc"
