#include "project/dmmain.h"
#include "project/errors.h"
#include "project/memtable.h"
#include "project/projectview.h"
#include "project/setupdata.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct CountingView : TProjectView {
    int rebuilds = 0;
    void rebuildTree() override { ++rebuilds; }
    void refreshSelection() override {}
    QString packagePath(int) const override { return {}; }
};

void writeLanguage(const QString& path, const QString& body, int fontSize = 9)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF");
    f.write(QStringLiteral("[DisplayName]=Test\r\n[FontName]=DejaVu Sans\r\n[FontCharset]=0\r\n"
                           "[FontSize]=%1\r\n[LanguageID]=1033\r\n")
                .arg(fontSize)
                .toUtf8());
    f.write(body.toUtf8());
}

} // namespace

class TstProjectLanguage : public QObject {
    Q_OBJECT

private slots:
    void languageChangeRebuildsOpenProjectInNewLanguage()
    {
        QTemporaryDir dir;
        const QString en = dir.filePath("en.txt");
        writeLanguage(en, "DeleteEmtyFolderOnly=Empty folders only\r\nNeverDelete=Never\r\n"
                          "SpecialFolderNames1=Application folder\r\nToday=Today\r\n");
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        CountingView view;
        d.SetView(&view);
        d.NewProject();
        const int rebuildsBefore = view.rebuilds;
        d.SetCompanyName("ACME"); // modified
        QSignalSpy loaded(&d, &TSetupData::OnDictionaryLoaded);
        d.LoadDictionary(en);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(d.DictionaryFile(), en);
        QCOMPARE(d.Dictionary().fontSize(), 9);
        QCOMPARE(view.rebuilds, rebuildsBefore + 1);
        QVERIFY(d.Modified());
        QCOMPARE(d.CompanyName(), QStringLiteral("ACME"));
        QCOMPARE(d.NamedLists().specialFolderName(1), QStringLiteral("Application folder"));
        // Lookup fields follow the rebuilt lookup tables.
        QVERIFY(dm.cdFolder.locate("id", 1003));
        QCOMPARE(dm.cdFolder.asString("lk_option"), QStringLiteral("Never"));
        QVERIFY(dm.cdFolder.locate("id", 1002));
        QCOMPARE(dm.cdFolder.asString("lk_option"), QStringLiteral("Empty folders only"));
        // The stored display name of a special folder is what it was when the row was made.
        QCOMPARE(dm.cdFolder.asString("DisplayName"), QString::fromUtf8("应用程序文件夹"));

        // Loading the same file again changes nothing.
        d.SetModified(false);
        d.LoadDictionary(en);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(view.rebuilds, rebuildsBefore + 1);
        QVERIFY(!d.Modified());

        // A file lacking a key keeps the previous language's text for it.
        const QString other = dir.filePath("other.txt");
        writeLanguage(other, "NeverDelete=Jamais\r\n", 12);
        d.LoadDictionary(other);
        QCOMPARE(d.Dictionary().fontSize(), 12);
        QCOMPARE(d.NamedLists().specialFolderName(1), QStringLiteral("Application folder"));
        QCOMPARE(d.GetText("Today", "x"), QStringLiteral("x"));
        QVERIFY(!d.Modified());
    }

    void noReloadWithoutOpenProjectAndMissingFileIgnored()
    {
        QTemporaryDir dir;
        const QString en = dir.filePath("en.txt");
        writeLanguage(en, "MyApplication=My Application\r\nDefaultPackage=Default package\r\n");
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        CountingView view;
        d.SetView(&view);
        d.LoadDictionary(dir.filePath("missing.txt"));
        QVERIFY(d.DictionaryFile().isEmpty());
        d.LoadDictionary(en);
        QCOMPARE(view.rebuilds, 0);
        d.NewProject();
        QCOMPARE(d.ProductName(), QStringLiteral("My Application"));
        QVERIFY(dm.cdPackage.locate("id", 1));
        QCOMPARE(dm.cdPackage.asString("name"), QStringLiteral("Default package"));
    }

    void brokenLanguageFileFailsAndKeepsDictionary()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.txt");
        writeLanguage(good, "Today=Today\r\n");
        const QString bad = dir.filePath("bad.txt");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[FontSize]=big\r\nToday=Heute\r\n");
        f.close();
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.LoadDictionary(good);
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.LoadDictionary(bad));
        QCOMPARE(d.DictionaryFile(), good);
        QCOMPARE(d.GetText("Today", "x"), QStringLiteral("Today"));
    }

    void settingsRoundTripThroughTheDocument()
    {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Languages"));
        writeLanguage(program.filePath("Languages/Chinese(simplified).txt"), "Today=今天\r\n");
        const QString english = program.filePath("Languages/English.txt");
        writeLanguage(english, "Today=Today\r\n");
        {
            QFile ini(program.filePath("Vexor.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Info]\r\nInterVersion=261216\r\n");
        }
        {
            TdmMain dm;
            TSetupData& d = dm.SetupData();
            d.Settings().setProgramFolder(program.path());
            d.Settings().setConfigFolder(program.path());
            d.LoadSettings();
            QCOMPARE(d.DictionaryFile(), program.filePath("Languages/Chinese(simplified).txt"));
            QCOMPARE(d.InterVersion(), QStringLiteral("261216"));
            QVERIFY(d.BuildToOutputFolder());
            d.LoadDictionary(english);
            d.SetOutputRootFolder("/srv/out/");
            d.SaveSettings();
        }
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.Settings().setProgramFolder(program.path());
        d.Settings().setConfigFolder(program.path());
        d.LoadSettings();
        QCOMPARE(d.DictionaryFile(), english);
        QCOMPARE(d.OutputRootFolder(), QStringLiteral("/srv/out"));
        QCOMPARE(d.GetText("Today", "x"), QStringLiteral("Today"));
    }
};

QTEST_GUILESS_MAIN(TstProjectLanguage)
#include "tst_projectlanguage.moc"
