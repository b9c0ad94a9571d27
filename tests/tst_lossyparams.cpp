// Parameters that the ANSI code page cannot hold: which ones a save reports, and what the
// project file then holds for them.

#include "project/ansicodec.h"
#include "project/dmmain.h"
#include "project/lossyparams.h"
#include "project/setupdata.h"

#include <QTemporaryDir>
#include <QtTest>

class TstLossyParams : public QObject {
    Q_OBJECT

    static QString smile() { return QString::fromUtf8("\xF0\x9F\x98\x80"); } // U+1F600

private slots:
    // Runs after each test function and each data row, setting the code page back to 936 because
    // reportedNames changes it for the whole process.
    void cleanup() { AnsiCodec::setCodePage(936); }

    // Each row gives a code page, parameter lines in name=value form and the names expected back,
    // in line order. Only values holding characters the page cannot encode are listed, and under
    // 65001 nothing is.
    void reportedNames_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("lossy");
        QTest::newRow("ASCII") << 936 << QStringList{"ProductName=Tool", "Company=Acme"}
                               << QStringList{};
        QTest::newRow("Chinese in GBK")
            << 936 << QStringList{QString::fromUtf8("ProductName=我的软件")} << QStringList{};
        QTest::newRow("emoji in GBK")
            << 936
            << QStringList{"ProductName=Tool " + smile(), QString::fromUtf8("Company=公司"),
                           "Comments=" + smile()}
            << QStringList{"ProductName", "Comments"};
        QTest::newRow("Chinese in 1252")
            << 1252 << QStringList{QString::fromUtf8("ProductName=我的软件"), "Company=Café"}
            << QStringList{"ProductName"};
        QTest::newRow("emoji in UTF-8")
            << 65001 << QStringList{"ProductName=" + smile()} << QStringList{};
    }
    void reportedNames() {
        QFETCH(int, codePage);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, lossy);
        // setCodePage must succeed for each page used, or the row fails before anything is
        // compared.
        QVERIFY(AnsiCodec::setCodePage(codePage));
        TProjectParams params;
        params.setLines(lines);
        QCOMPARE(ParamsNotInCodePage(params), lossy);
    }

    // The save itself reports them: the file holds "?" where the characters were.
    void saveReportsThem() {
        QTemporaryDir dir;
        const QString file = dir.filePath("lossy.vpr");
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        data.NewProject();
        // A new project saves with nothing reported, so the later report can only come from the
        // values set below.
        QCOMPARE(data.SaveToFile(file), QStringList{});
        data.SetProductName("Tool " + smile());
        data.SetCompanyName(QString::fromUtf8("公司"));
        const QStringList lossy = data.SaveToFile(file);
        QVERIFY2(lossy.contains("ProductName"), qPrintable(lossy.join(',')));
        QVERIFY(!lossy.contains("CompanyName"));
        // Every reported name must hold a value that the current code page really cannot
        // represent.
        for (const QString& name : lossy)
            QVERIFY2(!AnsiCodec::representable(data.Param(name)), qPrintable(name));

        TdmMain reread;
        reread.SetupData().LoadFromFile(file);
        // The emoji was written as ?, while the Chinese company name loads back unchanged.
        QCOMPARE(reread.SetupData().ProductName(), QStringLiteral("Tool ?"));
        QCOMPARE(reread.SetupData().CompanyName(), QString::fromUtf8("公司"));
    }
};

QTEST_GUILESS_MAIN(TstLossyParams)
#include "tst_lossyparams.moc"
