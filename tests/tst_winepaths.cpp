/*
 * Tests WinePaths against a Wine prefix built in a temporary folder. toLinuxPath maps a
 * drive-letter path through the prefix's dosdevices entry for that drive. It matches existing
 * components to their on-disk spelling regardless of case and keeps the given spelling for the
 * rest. Unmapped drives, UNC, relative and empty paths give an empty string. systemFolder gives
 * the system32 folder under dosdevices/c:, or under drive_c when there is no dosdevices.
 */
#include "platform/winepaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWinePaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void toLinuxPath_data();
    void toLinuxPath();
    void driveCWithoutDosDevices();

private:
    QTemporaryDir m_dir;
    QString m_prefix;
};

void TestWinePaths::initTestCase() {
    m_prefix = m_dir.filePath("prefix");
    QVERIFY(QDir().mkpath(m_prefix + "/drive_c/Windows/System32"));
    QVERIFY(QDir().mkpath(m_prefix + "/dosdevices"));
    QVERIFY(QDir().mkpath(m_dir.filePath("data")));
    // c: is a relative link to ../drive_c, while d: is an absolute link to a folder outside the
    // prefix.
    QVERIFY(QFile::link("../drive_c", m_prefix + "/dosdevices/c:"));
    QVERIFY(QFile::link(m_dir.filePath("data"), m_prefix + "/dosdevices/d:"));
    QFile f(m_prefix + "/drive_c/Windows/System32/Foo.DLL");
    // Opening for writing creates the empty Foo.DLL, whose mixed-case spelling the mapping must
    // find.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestWinePaths::toLinuxPath_data() {
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("expected"); // relative to the prefix; empty: no mapping
    QTest::newRow("case folded") << "C:\\windows\\SYSTEM32\\foo.dll"
                                 << "dosdevices/c:/Windows/System32/Foo.DLL";
    QTest::newRow("missing tail keeps spelling") << "c:/WINDOWS/Missing\\new.txt"
                                                 << "dosdevices/c:/Windows/Missing/new.txt";
    QTest::newRow("other drive") << "D:\\reports\\"
                                 << "dosdevices/d:/reports";
    QTest::newRow("drive root") << "C:"
                                << "dosdevices/c:";
    // The .. parts cannot climb above the drive root, and the . part is dropped.
    QTest::newRow("dots stay on the drive") << "C:\\..\\..\\.\\windows"
                                            << "dosdevices/c:/Windows";
    QTest::newRow("unmapped drive") << "E:\\x"
                                    << "";
    QTest::newRow("unc") << "\\\\server\\share\\x"
                         << "";
    QTest::newRow("relative") << "windows\\x"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWinePaths::toLinuxPath() {
    QFETCH(QString, windowsPath);
    QFETCH(QString, expected);
    const QString mapped = WinePaths::toLinuxPath(windowsPath, m_prefix);
    QCOMPARE(mapped, expected.isEmpty() ? QString() : m_prefix + "/" + expected);
}

void TestWinePaths::driveCWithoutDosDevices() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("drive_c/windows/system32")));
    // Without dosdevices the lower-case drive_c spelling is returned, and D: maps to nothing.
    QCOMPARE(WinePaths::systemFolder(dir.path()), dir.path() + "/drive_c/windows/system32");
    QCOMPARE(WinePaths::toLinuxPath("D:\\x", dir.path()), QString());
    QCOMPARE(WinePaths::systemFolder(m_prefix), m_prefix + "/dosdevices/c:/Windows/System32");
    // The differently cased name resolves to the existing Foo.DLL through the c: link.
    QVERIFY(QFileInfo::exists(WinePaths::toLinuxPath("C:\\Windows\\system32\\FOO.dll", m_prefix)));
    QCOMPARE(WinePaths::systemFolder(dir.filePath("none")), QString());
}

QTEST_GUILESS_MAIN(TestWinePaths)
#include "tst_winepaths.moc"
