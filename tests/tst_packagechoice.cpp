// The installer pages' package choice (TPackageChoice): which packages the tree shows, which
// the user may change, what a change chooses, and the space the choice needs from the folder
// list's sizes.
#include "packagechoice.h"
#include "u16text.h"

#include <QtTest>

namespace {

using U16Text::decodeUtf8;

// A fixed, shown package with an optional child on by default, one off by default with a child
// on by default, a hidden child (on) with a shown child of its own, and a hidden top-level
// package.
TContainerHeader header() {
    TContainerHeader h;
    h.packageList = "ID=1\tPARENT_ID=0\tNAME=Program\tLANGUAGE=\tVISIBLE=True\tDEFAULT=True\t"
                    "CUSTOMIZABLE=False\r\n"
                    "ID=2\tPARENT_ID=1\tNAME=Docs\tLANGUAGE=\tVISIBLE=True\tDEFAULT=True\t"
                    "CUSTOMIZABLE=True\r\n"
                    "ID=3\tPARENT_ID=1\tNAME=Samples\tLANGUAGE=\tVISIBLE=True\tDEFAULT=False\t"
                    "CUSTOMIZABLE=True\r\n"
                    "ID=4\tPARENT_ID=3\tNAME=Sample data\tLANGUAGE=\tVISIBLE=True\tDEFAULT=True\t"
                    "CUSTOMIZABLE=True\r\n"
                    "ID=5\tPARENT_ID=1\tNAME=Hidden\tLANGUAGE=\tVISIBLE=False\tDEFAULT=True\t"
                    "CUSTOMIZABLE=False\r\n"
                    "ID=6\tPARENT_ID=5\tNAME=Under hidden\tLANGUAGE=\tVISIBLE=True\t"
                    "DEFAULT=False\tCUSTOMIZABLE=True\r\n"
                    "ID=7\tPARENT_ID=0\tNAME=Runtime\tLANGUAGE=\tVISIBLE=False\tDEFAULT=True\t"
                    "CUSTOMIZABLE=True\r\n";
    h.folderList = "1\t<INSTALL>\t100\r\n"
                   "1\t<PROGRAMS>\\Suite\t20\r\n"
                   "2\t<INSTALL>\t1000\r\n"
                   "3\t<INSTALL>\t10000\r\n"
                   "4\t<INSTALL>\t100000\r\n"
                   "5\t<INSTALL>\t1000000\r\n"
                   "6\t<INSTALL>\t10000000\r\n"
                   "7\t<SYSTEM>\t3\r\n";
    h.summary = "ProductName=Suite\r\n";
    return h;
}

struct TFixture {
    TInstallPlanner planner{header(), decodeUtf8};
    TPackageChoice choice{planner, ParseFolderSizes(header().folderList)};
};

// "id:parent:checked:fixed" of every shown package, parent as the shown index.
QStringList shown(const TPackageChoice& choice) {
    QStringList out;
    for (const TShownPackage& p : choice.Shown())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(p.id)
                   .arg(p.parent)
                   .arg(p.checked ? "on" : "off")
                   .arg(p.fixed ? "fixed" : "free");
    return out;
}

QList<int> wanted(const TPackageChoice& choice) {
    const std::vector<int> ids = choice.Wanted();
    return QList<int>(ids.begin(), ids.end());
}

} // namespace

class TestPackageChoice : public QObject {
    Q_OBJECT

private slots:
    // Hidden packages are not shown; a shown package below a hidden one hangs below the nearest
    // shown ancestor; a package that is not customizable, or whose parent is off, is fixed.
    void showsTheVisiblePackages() {
        TFixture f;
        QCOMPARE(shown(f.choice), QStringList({"1:-1:on:fixed", "2:0:on:free", "3:0:off:free",
                                               "4:2:off:fixed", "6:0:off:free"}));
        QVERIFY(f.choice.AnyVisible());
        const std::vector<TShownPackage> packages = f.choice.Shown();
        QCOMPARE(packages[1].name, std::string("Docs"));
        QCOMPARE(packages[1].bytes, quint64(1000));
        QCOMPARE(packages[0].bytes, quint64(120));
    }

    void togglesOnlyWhatTheUserMayChange_data() {
        QTest::addColumn<QList<int>>("toggles");
        QTest::addColumn<QList<bool>>("changed");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QList<int>>("chosen");
        QTest::newRow("nothing") << QList<int>{} << QList<bool>{}
                                 << QStringList{"1:-1:on:fixed", "2:0:on:free", "3:0:off:free",
                                                "4:2:off:fixed", "6:0:off:free"}
                                 << QList<int>{1, 2, 5, 7};
        QTest::newRow("docs off") << QList<int>{2} << QList<bool>{true}
                                  << QStringList{"1:-1:on:fixed", "2:0:off:free", "3:0:off:free",
                                                 "4:2:off:fixed", "6:0:off:free"}
                                  << QList<int>{1, 5, 7};
        // Turning the parent on frees its child, which comes with its default.
        QTest::newRow("samples on") << QList<int>{3} << QList<bool>{true}
                                    << QStringList{"1:-1:on:fixed", "2:0:on:free", "3:0:on:free",
                                                   "4:2:on:free", "6:0:off:free"}
                                    << QList<int>{1, 2, 3, 4, 5, 7};
        QTest::newRow("fixed, hidden, unknown, child of an unchosen one")
            << QList<int>{1, 5, 7, 99, 4} << QList<bool>{false, false, false, false, false}
            << QStringList{"1:-1:on:fixed", "2:0:on:free", "3:0:off:free", "4:2:off:fixed",
                           "6:0:off:free"}
            << QList<int>{1, 2, 5, 7};
        // Below a hidden package that is on: the user decides.
        QTest::newRow("below a hidden package")
            << QList<int>{6} << QList<bool>{true}
            << QStringList{"1:-1:on:fixed", "2:0:on:free", "3:0:off:free", "4:2:off:fixed",
                           "6:0:on:free"}
            << QList<int>{1, 2, 5, 6, 7};
        // The child's own wish stays while its parent is off.
        QTest::newRow("child off, parent off and on again")
            << QList<int>{3, 4, 3, 3} << QList<bool>{true, true, true, true}
            << QStringList{"1:-1:on:fixed", "2:0:on:free", "3:0:on:free", "4:2:off:free",
                           "6:0:off:free"}
            << QList<int>{1, 2, 3, 5, 7};
    }

    void togglesOnlyWhatTheUserMayChange() {
        QFETCH(QList<int>, toggles);
        QFETCH(QList<bool>, changed);
        QFETCH(QStringList, result);
        QFETCH(QList<int>, chosen);
        TFixture f;
        for (qsizetype i = 0; i < toggles.size(); ++i)
            QCOMPARE(f.choice.Toggle(toggles[i]), changed[i]);
        QCOMPARE(shown(f.choice), result);
        QList<int> actual;
        for (int id = 0; id <= 8; ++id)
            if (id != 0 && f.choice.IsChosen(id))
                actual << id;
        QCOMPARE(actual, chosen);
        // The install, given the wanted list, chooses the same packages.
        TInstallPlanner install(header(), decodeUtf8);
        install.Choose(f.choice.Wanted());
        for (int id = 1; id <= 7; ++id)
            QCOMPARE(install.IsChosen(id), f.choice.IsChosen(id));
    }

    void wantedStartsWithTheDefaults() {
        TFixture f;
        // Sample data's default counts once Samples is on.
        QCOMPARE(wanted(f.choice), QList<int>({1, 2, 4, 5, 7}));
        QVERIFY(f.choice.Toggle(3));
        QCOMPARE(wanted(f.choice), QList<int>({1, 2, 3, 4, 5, 7}));
    }

    // The folders of the chosen packages, package 0 included.
    void requiredBytesFollowTheChoice() {
        TFixture f;
        QCOMPARE(f.choice.RequiredBytes(), quint64(100 + 20 + 1000 + 1000000 + 3));
        f.choice.Toggle(3);
        QCOMPARE(f.choice.RequiredBytes(), quint64(100 + 20 + 1000 + 10000 + 100000 + 1000000 + 3));
        f.choice.Toggle(2);
        QCOMPARE(f.choice.RequiredBytes(), quint64(100 + 20 + 10000 + 100000 + 1000000 + 3));

        TContainerHeader h = header();
        h.folderList += "0\t<DESKTOP>\t7\r\n";
        TInstallPlanner planner(h, decodeUtf8);
        TPackageChoice choice(planner, ParseFolderSizes(h.folderList));
        QCOMPARE(choice.RequiredBytes(), quint64(100 + 20 + 1000 + 1000000 + 3 + 7));
    }

    void nothingToShowWithoutVisiblePackages() {
        TContainerHeader h;
        h.packageList = "ID=1\tPARENT_ID=0\tNAME=Main\tVISIBLE=False\tDEFAULT=True\r\n";
        TInstallPlanner planner(h, decodeUtf8);
        TPackageChoice choice(planner, {});
        QVERIFY(!choice.AnyVisible());
        QVERIFY(choice.Shown().empty());
        QCOMPARE(choice.RequiredBytes(), quint64(0));
    }

    void folderSizes_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("sizes"); // "id=bytes" in id order
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("lines of one package add up")
            << QByteArray("1\t<INSTALL>\t10\r\n1\t<DESKTOP>\t5\r\n2\t<INSTALL>\t0\r\n")
            << "1=15 2=0";
        // The build writes a signed 32-bit sum: a wrapped one reads back as its low 32 bits.
        QTest::newRow("negative") << QByteArray("3\t<INSTALL>\t-1\r\n") << "3=4294967295";
        QTest::newRow("a tab in the path") << QByteArray("4\ta\tb\t12\r\n") << "4=12";
        QTest::newRow("no final line end") << QByteArray("5\t<INSTALL>\t9") << "5=9";
        QTest::newRow("malformed lines are left out")
            << QByteArray("x\t<INSTALL>\t1\r\n6\t<INSTALL>\tbig\r\n7\t8\r\n\r\n-1\ta\t2\r\n"
                          "8\t<INSTALL>\t\r\n9\t<INSTALL>\t3\r\n")
            << "9=3";
    }

    void folderSizes() {
        QFETCH(QByteArray, list);
        QFETCH(QString, sizes);
        QStringList actual;
        for (const auto& [id, bytes] :
             ParseFolderSizes(std::string_view(list.constData(), std::size_t(list.size()))))
            actual << QStringLiteral("%1=%2").arg(id).arg(bytes);
        QCOMPARE(actual.join(' '), sizes);
    }
};

QTEST_GUILESS_MAIN(TestPackageChoice)
#include "tst_packagechoice.moc"
