/*
 * Checks the mapping between special folder numbers, their angle-bracketed macro tokens and their
 * default display names in both directions. It also checks that near-miss text and out-of-range
 * numbers are refused, the order of the file picker's target list, and the replacement of a system
 * folder path inside a value by the <SYSTEM> token. Each data-driven slot takes its rows from the
 * matching _data slot.
 */
#include "project/specialfolders.h"

#include <QTest>

class TstSpecialFolders : public QObject {
    Q_OBJECT

private slots:
    // Sample rows, not every folder: numbers such as 3 or 5 are skipped, and the last column holds
    // the exact default display text expected from specialFolderDefaultName.
    void macros_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("1") << 1 << "<INSTALL>" << QStringLiteral(u"应用程序文件夹");
        QTest::newRow("2") << 2 << "<PROGRAMS>" << QStringLiteral(u"用户的“程序”菜单");
        QTest::newRow("4") << 4 << "<SYSTEM>" << QStringLiteral(u"系统文件夹");
        QTest::newRow("7") << 7 << "<COMMON_START_MENU>" << QStringLiteral(u"公共“开始”菜单");
        QTest::newRow("10") << 10 << "<COMMON_FILES>" << QStringLiteral(u"Common Files文件夹");
        QTest::newRow("12") << 12 << "<PROGRAM_FILES>" << QStringLiteral(u"Program Files文件夹");
        QTest::newRow("13") << 13 << "<APPLICATION_DATA>"
                            << QStringLiteral(u"用户的ApplicationData文件夹");
        QTest::newRow("15") << 15 << "<SENTTO>" << QStringLiteral(u"用户的“发送到”文件夹");
        QTest::newRow("18") << 18 << "<WINDOWS>" << QStringLiteral(u"Windows文件夹");
        QTest::newRow("19") << 19 << "<TEMP>" << QStringLiteral(u"临时文件夹");
        QTest::newRow("20") << 20 << "<CUSTOM>" << QStringLiteral(u"自定义文件夹");
    }

    // Each row is checked both ways: number to macro and display name, then the macro back to the
    // same number.
    void macros() {
        QFETCH(int, number);
        QFETCH(QString, macro);
        QCOMPARE(specialFolderMacro(number), macro);
        QTEST(specialFolderDefaultName(number), "displayName");
        QCOMPARE(specialFolderNumber(macro), number);
    }

    // Covers every number from 1 to SpecialFolderCount, not only the sampled rows; the seen list
    // makes a token used by two numbers fail.
    void everyNumberRoundTrips() {
        QStringList seen;
        for (int number = 1; number <= SpecialFolderCount; ++number) {
            const QString macro = specialFolderMacro(number);
            QVERIFY(macro.startsWith(u'<') && macro.endsWith(u'>'));
            QVERIFY(!seen.contains(macro));
            seen.append(macro);
            QCOMPARE(specialFolderNumber(macro), number);
            QVERIFY(!specialFolderDefaultName(number).isEmpty());
        }
        // The named sf constants and Macro tokens must agree with the numeric table.
        QCOMPARE(specialFolderMacro(sfInstall), MacroInstall.toString());
        QCOMPARE(specialFolderMacro(sfSystem), MacroSystem.toString());
        QCOMPARE(specialFolderMacro(sfProgramFiles), MacroProgramFiles.toString());
        QCOMPARE(specialFolderMacro(sfCustom), MacroCustom.toString());
    }

    // Matching is on the whole string and is case-sensitive: a path after the token, lower case, a
    // token that is not a folder, or a near spelling of <SENTTO> all give 0.
    void notAMacro_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lower case") << "<install>";
        QTest::newRow("with path") << "<INSTALL>\\bin";
        QTest::newRow("other token") << "<UNINSTALL>";
        QTest::newRow("send to spelled in full") << "<SENDTO>";
    }

    void notAMacro() {
        QFETCH(QString, text);
        QCOMPARE(specialFolderNumber(text), 0);
    }

    // Valid numbers start at 1; 0, negatives and 21, past <CUSTOM> at 20, give empty strings
    // rather than a fallback entry.
    void outOfRange_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("21") << 21;
    }

    void outOfRange() {
        QFETCH(int, number);
        QVERIFY(specialFolderMacro(number).isEmpty());
        QVERIFY(specialFolderDefaultName(number).isEmpty());
    }

    // Index 0 is <UNINSTALL> and the last of the 21 entries is <SETUP_SOURCE>; the loop pins each
    // folder number below SpecialFolderCount to the same index, and <CUSTOM> is absent.
    void filePickerTargets() {
        const QStringList targets = ::filePickerTargets();
        QCOMPARE(targets.size(), 21);
        QCOMPARE(targets.first(), QStringLiteral("<UNINSTALL>"));
        QCOMPARE(targets.at(1), QStringLiteral("<INSTALL>"));
        QCOMPARE(targets.at(19), QStringLiteral("<TEMP>"));
        QCOMPARE(targets.last(), QStringLiteral("<SETUP_SOURCE>"));
        QVERIFY(!targets.contains(QStringLiteral("<CUSTOM>")));
        for (int number = 1; number < SpecialFolderCount; ++number)
            QCOMPARE(targets.at(number), specialFolderMacro(number));
    }

    void tokens() {
        QCOMPARE(MacroUninstall.toString(), QStringLiteral("<UNINSTALL>"));
        QCOMPARE(MacroSetupSource.toString(), QStringLiteral("<SETUP_SOURCE>"));
        QCOMPARE(MacroProductName.toString(), QStringLiteral("<PRODUCT_NAME>"));
    }

    // Replacement ignores case and hits every occurrence, e.g. c:\windows\system32\msvcrt.dll with
    // folder C:\WINDOWS\SYSTEM32 becomes <SYSTEM>\msvcrt.dll; an empty folder or an empty value
    // leaves the value as it is.
    void foldSystemFolder_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("systemFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower-case value, upper-case folder") << "c:\\windows\\system32\\msvcrt.dll"
                                                             << "C:\\WINDOWS\\SYSTEM32"
                                                             << "<SYSTEM>\\msvcrt.dll";
        QTest::newRow("every occurrence")
            << "\"C:\\Windows\\System32\\a.exe\" /p C:\\windows\\system32\\b"
            << "C:\\windows\\system32"
            << "\"<SYSTEM>\\a.exe\" /p <SYSTEM>\\b";
        QTest::newRow("no occurrence") << "C:\\Program Files\\x"
                                       << "C:\\windows\\system32"
                                       << "C:\\Program Files\\x";
        QTest::newRow("empty system folder") << "C:\\windows"
                                             << ""
                                             << "C:\\windows";
        QTest::newRow("empty value") << ""
                                     << "C:\\windows\\system32"
                                     << "";
    }

    void foldSystemFolder() {
        QFETCH(QString, value);
        QFETCH(QString, systemFolder);
        QTEST(::foldSystemFolder(value, systemFolder), "expected");
    }
};

QTEST_GUILESS_MAIN(TstSpecialFolders)
#include "tst_specialfolders.moc"
