/*
 * Checks the language files shipped in the source tree's languages folder. The raw bytes of each
 * file must start with the UTF-8 byte order mark and use CR LF line ends only. Its header must
 * load through TDictionary with the expected values, and every line must be a key=value entry with
 * a unique case-folded key. The Chinese and English files must carry the same key set, and the
 * Chinese file must give fixed texts for a sample of keys. Re-reading TNamedLists from the Chinese
 * file must leave the built-in lists unchanged, while the English file replaces them.
 */
#include "project/dictionary.h"
#include "project/namedlists.h"

#include <QFile>
#include <QSet>
#include <QTest>

// The language files shipped with the program.
class TstLanguageFiles : public QObject {
    Q_OBJECT

    static QString languageFile(const char* name) {
        // VEXOR_SOURCE_DIR must expand to a string literal, because it is joined to the following
        // literal by adjacency at compile time.
        return QStringLiteral(VEXOR_SOURCE_DIR "/languages/") + QLatin1String(name);
    }

    // Takes the text before the first '=' of each line as its key. A line without '=' gives
    // indexOf -1, and left(-1) returns the whole line, so such a line becomes its own key. Keys
    // keep their case here, unlike the case-folded check in format().
    static QStringList keysOf(const TDictionary& dictionary) {
        QStringList keys;
        for (const QString& line : dictionary.lines())
            keys.append(line.left(line.indexOf(u'=')));
        return keys;
    }

private slots:
    // Each row names a shipped file with the display name, font charset and language id its header
    // must carry. The numbers are compared as int because format() casts the dictionary's values
    // to int.
    void format_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("languageId");
        QTest::newRow("Chinese") << languageFile("Chinese(simplified).txt")
                                 << QStringLiteral(u"简体中文") << 134 << 2052;
        QTest::newRow("English") << languageFile("English.txt") << QStringLiteral("English") << 0
                                 << 1033;
    }

    void format() {
        QFETCH(QString, file);
        QFETCH(QString, displayName);
        QFETCH(int, charset);
        QFETCH(int, languageId);

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The file must begin with the UTF-8 byte order mark and end with CR LF, so its last line
        // is terminated too.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // CR LF line ends only.
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
        // The first compare rejects a lone LF and this one a lone CR. For example, two CR LF pairs
        // plus one stray CR give 3 against 2 here.
        QCOMPARE(bytes.count("\r"), bytes.count("\r\n"));

        TDictionary dictionary;
        QVERIFY(dictionary.load(file));
        QCOMPARE(dictionary.displayName(), displayName);
        QCOMPARE(int(dictionary.fontCharset()), charset);
        QCOMPARE(int(dictionary.languageId()), languageId);
        // Both shipped files must declare font size 9 and a non-empty font name. readDisplayName
        // reads the name from the file directly and must agree with the loaded dictionary.
        QCOMPARE(dictionary.fontSize(), 9);
        QVERIFY(!dictionary.fontName().isEmpty());
        QCOMPARE(TDictionary::readDisplayName(file), displayName);

        // Every line is an entry, no key twice (ignoring case), no empty value.
        QSet<QString> seen;
        for (const QString& line : dictionary.lines()) {
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 rejects a line with no '=' (-1) and one with an empty key (0).
            QVERIFY2(eq > 0, qPrintable(line));
            // Rejects a line that ends in '=', that is, one with an empty value.
            QVERIFY2(eq + 1 < line.size(), qPrintable(line));
            // Keys are case-folded before the duplicate check, so Clear and CLEAR count as the
            // same key.
            const QString key = line.left(eq).toCaseFolded();
            QVERIFY2(!seen.contains(key), qPrintable(line));
            seen.insert(key);
        }
    }

    // Both key lists are sorted so that only the contents matter, not the order of lines. A key
    // that appears twice in one file but once in the other also shows up as a difference.
    void identicalKeySets() {
        TDictionary chinese;
        TDictionary english;
        QVERIFY(chinese.load(languageFile("Chinese(simplified).txt")));
        QVERIFY(english.load(languageFile("English.txt")));
        QStringList chineseKeys = keysOf(chinese);
        QStringList englishKeys = keysOf(english);
        chineseKeys.sort();
        englishKeys.sort();
        QCOMPARE(englishKeys, chineseKeys);
    }

    // Expected texts for a sample of keys. FolderIDNotFound is expected in English even in the
    // Chinese file, and placeholders such as <PRODUCT_NAME> and <TABLE> must stay untranslated.
    void chineseDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("MyApplication") << "MyApplication" << QStringLiteral(u"我的应用软件");
        QTest::newRow("DefaultPackage") << "DefaultPackage" << QStringLiteral(u"默认包");
        QTest::newRow("Application") << "Application" << QStringLiteral(u"安装项目");
        QTest::newRow("UninstallProduct")
            << "UninstallProduct" << QStringLiteral(u"卸载 <PRODUCT_NAME>");
        QTest::newRow("ODBCRootNotFound")
            << "ODBCRootNotFound" << QStringLiteral(u"找不到ODBC根目录");
        QTest::newRow("WrongSetupFile") << "WrongSetupFile" << QStringLiteral(u"安装文件错误");
        QTest::newRow("VolumeSizeTooSmall")
            << "VolumeSizeTooSmall"
            << QStringLiteral(u"分卷小于文件头错误，分卷大小必须大于等于 <MIN_SIZE>");
        QTest::newRow("FolderIDNotFound")
            << "FolderIDNotFound" << QStringLiteral("Folder id not found");
        QTest::newRow("DeleteEmtyFolderOnly")
            << "DeleteEmtyFolderOnly" << QStringLiteral(u"只删除空文件夹");
        QTest::newRow("NeverDelete") << "NeverDelete" << QStringLiteral(u"不删除");
        QTest::newRow("ForceDelete") << "ForceDelete" << QStringLiteral(u"强制删除");
        QTest::newRow("PromptOnNewFile")
            << "PromptOnNewFile" << QStringLiteral(u"遇到新文件时提示是否覆盖");
        QTest::newRow("NeverRecover") << "NeverRecover" << QStringLiteral(u"全部不覆盖");
        QTest::newRow("AlwaysCover") << "AlwaysCover" << QStringLiteral(u"全部覆盖");
        QTest::newRow("Today") << "Today" << QStringLiteral(u"今天");
        QTest::newRow("Clear") << "Clear" << QStringLiteral(u"清除");
        QTest::newRow("KeyViolation")
            << "KeyViolation" << QStringLiteral(u"键值重复：<TABLE> 中已有 <FIELDS> 相同的行。");
        QTest::newRow("TableNotEditing")
            << "TableNotEditing" << QStringLiteral(u"<TABLE>：数据集不在编辑或插入状态");
        QTest::newRow("InterVersionUnusable")
            << "InterVersionUnusable"
            << QStringLiteral(u"“<FILE>”中的 InterVersion 值“<VALUE>”不可用（必须是不小于 51130 "
                              u"的数字），改用内置格式版本 <VERSION>");
    }

    void chineseDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        TDictionary chinese;
        QVERIFY(chinese.load(languageFile("Chinese(simplified).txt")));
        // contains() is checked first, so a missing key fails on its own line rather than as a
        // text mismatch against getText's fallback.
        QVERIFY(chinese.contains(key));
        QCOMPARE(chinese.getText(key, QString()), text);
    }

    void chineseFileMatchesBuiltInLists() {
        // Re-reading the named lists from the Chinese file changes none of the built-in texts,
        // and the English file replaces every one of them.
        TDictionary chinese;
        TDictionary english;
        QVERIFY(chinese.load(languageFile("Chinese(simplified).txt")));
        QVERIFY(english.load(languageFile("English.txt")));
        const TNamedLists builtIn;
        TNamedLists lists;
        lists.reread(chinese);
        QCOMPARE(lists.regValueTypes(), builtIn.regValueTypes());
        QCOMPARE(lists.specialFolderNames(), builtIn.specialFolderNames());
        QCOMPARE(lists.fileActionTypes(), builtIn.fileActionTypes());
        QCOMPARE(lists.executeTypes(), builtIn.executeTypes());
        QCOMPARE(lists.runtimeNames(), builtIn.runtimeNames());

        lists.reread(english);
        // SpecialFolderNames1 through SpecialFolderNames20 must each exist in the English file,
        // and specialFolderName(i) must return the entry with suffix i after reread.
        for (int i = 1; i <= 20; ++i) {
            const QString key = QStringLiteral("SpecialFolderNames") + QString::number(i);
            QVERIFY(english.contains(key));
            QCOMPARE(lists.specialFolderName(i), english.getText(key, QString()));
        }
        // Spot checks on two other lists, value type 7 and execute type 3, against their English
        // texts.
        QCOMPARE(lists.regValueType(7), QStringLiteral("Expandable string"));
        QCOMPARE(lists.executeType(3), QStringLiteral("Run before uninstalling"));
    }
};

// Uses QCoreApplication only, since this test touches files and dictionaries but no widgets.
QTEST_GUILESS_MAIN(TstLanguageFiles)
#include "tst_languagefiles.moc"
