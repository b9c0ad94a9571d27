/*
 * Tests how loading a language dictionary affects the data module: texts in an open project,
 * lookup fields, tree rebuilds, settings files, and the messages of the table engine. Helpers
 * write small language files with a byte order mark and a bracketed CRLF header, locate the
 * language files kept in the source tree, and catch the message of a thrown EVexorError. Each test
 * builds its own TdmMain and works through the TSetupData it owns. Where a CountingView is
 * attached with SetView, rebuilds are counted. Whether the dictionary is loaded before or after
 * NewProject decides which language the new project's default rows get.
 */
#include "base/errors.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/projectfileformat.h"
#include "project/projectview.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "project/tablesnapshot.h"
#include "projectimage.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// View double whose only observable effect is the number of rebuildTree calls. The other overrides
// do nothing, so selection refreshes and package paths never affect a test.
struct CountingView : TProjectView {
    int rebuilds = 0;
    void rebuildTree() override { ++rebuilds; }
    void refreshSelection() override {}
    QString packagePath(int) const override { return {}; }
};

// Writes a UTF-8 byte order mark, the five header keys with CRLF endings, then the body. fontSize
// lets a test check that the header value reaches Dictionary().fontSize(), for example 12 for
// other.txt below. QVERIFY returns from this helper only, so the calling test keeps running after
// a failed open.
void writeLanguage(const QString& path, const QString& body, int fontSize = 9) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF");
    f.write(QStringLiteral("[DisplayName]=Test\r\n[FontName]=DejaVu Sans\r\n[FontCharset]=0\r\n"
                           "[FontSize]=%1\r\n[LanguageID]=1033\r\n")
                .arg(fontSize)
                .toUtf8());
    // The body follows the header directly, so each body line must carry its own CRLF ending.
    f.write(body.toUtf8());
}

// VEXOR_SOURCE_DIR is pasted next to a string literal, so the macro must expand to a string
// literal naming the source tree.
QString shippedLanguage(const char* name) {
    return QStringLiteral(VEXOR_SOURCE_DIR "/languages/") + QLatin1String(name);
}

// The message of the error that `action` throws.
template <typename Action> QString errorOf(Action action) {
    // Only EVexorError and the types derived from it are caught here; anything else propagates out
    // of the test.
    try {
        action();
    } catch (const EVexorError& e) {
        return e.message();
    }
    // A distinct text in place of an empty one, so a QCOMPARE against an expected message fails
    // visibly when nothing was thrown.
    return QStringLiteral("(no error)");
}

} // namespace

class TstProjectLanguage : public QObject {
    Q_OBJECT

private slots:
    // The company name is set before the load so the project is already modified. The test then
    // checks that a language change keeps that flag and the user's value, emits OnDictionaryLoaded
    // once and rebuilds the tree exactly once.
    void languageChangeRebuildsOpenProjectInNewLanguage() {
        QTemporaryDir dir;
        const QString en = dir.filePath("en.txt");
        writeLanguage(en, "DeleteEmtyFolderOnly=Empty folders only\r\nNeverDelete=Never\r\n"
                          "SpecialFolderNames1=Application folder\r\nToday=Today\r\n");
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        CountingView view;
        d.SetView(&view);
        d.NewProject();
        // NewProject may rebuild the view itself, so the baseline is taken after it.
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
        QVERIFY(dm.cdFolder.locate(TableField::Id, 1003));
        QCOMPARE(dm.cdFolder.asString(TableField::LookupOption), QStringLiteral("Never"));
        QVERIFY(dm.cdFolder.locate(TableField::Id, 1002));
        QCOMPARE(dm.cdFolder.asString(TableField::LookupOption),
                 QStringLiteral("Empty folders only"));
        // The stored display name of a special folder is what it was when the row was made.
        QCOMPARE(dm.cdFolder.asString(TableField::DisplayName),
                 QString::fromUtf8("应用程序文件夹"));

        // Loading the same file again changes nothing.
        d.SetModified(false);
        // The same path again emits no signal, causes no rebuild and leaves Modified false.
        d.LoadDictionary(en);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(view.rebuilds, rebuildsBefore + 1);
        QVERIFY(!d.Modified());

        // A file lacking a key keeps the previous language's text for it.
        const QString other = dir.filePath("other.txt");
        // other.txt has only NeverDelete and a font size of 12.
        writeLanguage(other, "NeverDelete=Jamais\r\n", 12);
        d.LoadDictionary(other);
        QCOMPARE(d.Dictionary().fontSize(), 12);
        // Named lists keep the previous language's text for keys missing from the new file.
        // GetText for a missing key falls back to the caller's default instead, as the next check
        // shows.
        QCOMPARE(d.NamedLists().specialFolderName(1), QStringLiteral("Application folder"));
        QCOMPARE(d.GetText("Today", "x"), QStringLiteral("x"));
        QVERIFY(!d.Modified());
    }

    // A missing file is ignored without an exception, and loading with no project open rebuilds
    // nothing. A project created afterwards takes its product name and the name of default package
    // 1 from the loaded dictionary.
    void noReloadWithoutOpenProjectAndMissingFileIgnored() {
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
        QVERIFY(dm.cdPackage.locate(TableField::Id, 1));
        QCOMPARE(dm.cdPackage.asString(TableField::Name), QStringLiteral("Default package"));
    }

    // The bad file's FontSize is not a number. The load throws EConvertError and leaves the
    // earlier file and its texts in place.
    void brokenLanguageFileFailsAndKeepsDictionary() {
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

    void settingsRoundTripThroughTheDocument() {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Languages"));
        writeLanguage(program.filePath("Languages/Chinese(simplified).txt"), "Today=今天\r\n");
        const QString english = program.filePath("Languages/English.txt");
        writeLanguage(english, "Today=Today\r\n");
        {
            // The inner scope closes the file, so its contents are on disk before LoadSettings
            // reads them.
            QFile ini(program.filePath("Vexor.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Info]\r\nInterVersion=261216\r\n");
        }
        {
            // This module is destroyed at the end of the block, after SaveSettings, so the second
            // module starts only from what was written.
            TdmMain dm;
            TSetupData& d = dm.SetupData();
            d.Settings().setProgramFolder(program.path());
            d.Settings().setConfigFolder(program.path());
            d.LoadSettings();
            // With only an InterVersion in the ini file, the dictionary defaults to
            // Chinese(simplified).txt in the Languages folder and BuildToOutputFolder is on.
            QCOMPARE(d.DictionaryFile(), program.filePath("Languages/Chinese(simplified).txt"));
            QCOMPARE(d.InterVersion(), QStringLiteral("261216"));
            QVERIFY(d.BuildToOutputFolder());
            d.LoadDictionary(english);
            // The trailing slash is dropped by the time the value is read back: "/srv/out/"
            // becomes "/srv/out".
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

    // A Vexor.ini version that the program could not read back from its own files is replaced
    // by the built-in one, with a warning in the user's language on the terminal.
    void unusableInterVersionFallsBackWithAWarning_data() {
        // Any value that is not a plain number of at least 51130 falls back. "051129" is 51129,
        // and "1.01" and "261216b" are not integers. "051130" is accepted and kept as written,
        // leading zero included.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("warned");
        QTest::newRow("not a number") << "new" << ProjectFileFormat::FallbackVersion << true;
        QTest::newRow("below 51130") << "051129" << ProjectFileFormat::FallbackVersion << true;
        QTest::newRow("1.01") << "1.01" << ProjectFileFormat::FallbackVersion << true;
        QTest::newRow("date with text") << "261216b" << ProjectFileFormat::FallbackVersion << true;
        QTest::newRow("51130") << "051130"
                               << "051130" << false;
        QTest::newRow("later") << "270101"
                               << "270101" << false;
    }
    void unusableInterVersionFallsBackWithAWarning() {
        QFETCH(QString, value);
        QFETCH(QString, used);
        QFETCH(bool, warned);
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Languages"));
        const QString english = program.filePath("Languages/English.txt");
        // Config.ini points the dictionary at this copy of the English file, so the expected
        // warning text is English.
        QVERIFY(QFile::copy(shippedLanguage("English.txt"), english));
        {
            QFile ini(program.filePath("Vexor.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Info]\r\nInterVersion=" + value.toLatin1() + "\r\n");
            QFile config(program.filePath("Config.ini"));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write("[Options]\r\nDictionaryFile=" + english.toUtf8() + "\r\n");
        }
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.Settings().setProgramFolder(program.path());
        d.Settings().setConfigFolder(program.path());
        // For fallback rows the warning must match exactly, with the value, the ini path and the
        // version used. Otherwise any warning fails the test.
        if (warned)
            QTest::ignoreMessage(
                QtWarningMsg, qPrintable(QStringLiteral("InterVersion \"%1\" in \"%2\" cannot be "
                                                        "used (it must be a number of at least "
                                                        "51130); the built-in format version %3 "
                                                        "is used instead")
                                             .arg(value, program.filePath("Vexor.ini"), used)));
        else
            QTest::failOnWarning(QRegularExpression(".*"));
        d.LoadSettings();
        QCOMPARE(d.DictionaryFile(), english);
        QCOMPARE(d.InterVersion(), used);

        // What the program saves, it opens again.
        d.NewProject();
        // The version that was chosen, fallback or not, must come back as the version parameter
        // when the saved image is loaded into a second module.
        const QByteArray image = saved(d);
        TdmMain other;
        load(other.SetupData(), image);
        QCOMPARE(other.SetupData().Param("VEXOR_VERSION"), used);
        QCOMPARE(other.SetupData().ProductName(), d.ProductName());
    }

    // The table engine's messages come from the dictionary like every other text.
    void tableMessagesFollowTheDictionary_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("keyViolation");
        QTest::addColumn<QString>("notEditing");
        QTest::addColumn<QString>("fieldNotFound");
        QTest::newRow("Chinese") << shippedLanguage("Chinese(simplified).txt")
                                 << QStringLiteral(
                                        u"键值重复：cdFile 中已有 folder_id, file_name 相同的行。")
                                 << QStringLiteral(u"cdFile：数据集不在编辑或插入状态")
                                 << QStringLiteral(u"cdFolder：找不到字段“nosuch”");
        QTest::newRow("English")
            << shippedLanguage("English.txt")
            << "Key violation: cdFile already has a row with the same folder_id, file_name."
            << "cdFile: dataset not in edit or insert mode"
            << "cdFolder: field 'nosuch' not found";
    }
    // addFile posts a cdFile row in folder 1002. A second identical row breaks the uniqueness of
    // folder_id and file_name, so post throws.
    void tableMessagesFollowTheDictionary() {
        QFETCH(QString, file);
        QFETCH(QString, keyViolation);
        QFETCH(QString, notEditing);
        QFETCH(QString, fieldNotFound);
        TdmMain dm;
        TSetupData& d = dm.SetupData();
        d.LoadDictionary(file);
        QCOMPARE(d.DictionaryFile(), file);
        d.NewProject();
        const auto addFile = [&] {
            dm.cdFile.append();
            dm.cdFile.setValue(TableField::FolderId, 1002);
            dm.cdFile.setValue(TableField::FileName, "/src/a.txt");
            dm.cdFile.post();
        };
        addFile();
        QCOMPARE(errorOf(addFile), keyViolation);
        // The later check expects a not-editing error, so after cancel the table is no longer in
        // edit or insert mode.
        dm.cdFile.cancel();
        QCOMPARE(errorOf([&] { dm.cdFile.setValue(TableField::FileName, "/src/b.txt"); }),
                 notEditing);
        QCOMPARE(errorOf([&] { dm.cdFolder.value("nosuch"); }), fieldNotFound);

        // A project file holding the same file twice is refused with the same message.
        TMemTable twice("cdFile");
        // A standalone table with the same columns. Nothing in this definition enforces the key,
        // so both rows with the same folder and path post.
        twice.setDefinitions({TFieldDef::integer("id"), TFieldDef::integer("folder_id"),
                              TFieldDef::string("file_name", 1000)});
        for (int id : {2001, 2002}) {
            twice.append();
            twice.setValue(TableField::Id, id);
            twice.setValue(TableField::FolderId, 1002);
            twice.setValue(TableField::FileName, "/src/a.txt");
            twice.post();
        }
        const QByteArray good = saved(d);
        // Sections: 3 texts, then the tables; cdFile is the third table.
        QList<QByteArray> parts;
        // The image is a run of sections, each with a 4-byte little-endian length prefix. For
        // example, n = 10 at pos 0 takes bytes 4 to 13 and moves pos to 14. The loop stops when
        // fewer than 4 bytes remain.
        for (qsizetype pos = 0; pos + 4 <= good.size();) {
            const qint32 n = qFromLittleEndian<qint32>(good.constData() + pos);
            parts << good.mid(pos + 4, n);
            pos += 4 + n;
        }
        // Index 3 + 2 skips the three text sections and picks the third table, cdFile.
        parts[3 + 2] = TableSnapshot::save(twice);
        QByteArray bad;
        // The sections are reassembled with fresh length prefixes, since the replaced section's
        // size differs.
        for (const QByteArray& p : parts) {
            QByteArray len(4, 0);
            qToLittleEndian<qint32>(qint32(p.size()), len.data());
            bad += len + p;
        }
        // The duplicate is caught while loading, with the same dictionary message as during
        // editing.
        QCOMPARE(errorOf([&] { load(d, bad); }), keyViolation);
    }
};

QTEST_GUILESS_MAIN(TstProjectLanguage)
#include "tst_projectlanguage.moc"
