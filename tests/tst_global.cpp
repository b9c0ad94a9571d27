/*
 * Tests the global helpers: folder paths from the platform layer, unique names, size lookup by
 * path or wildcard pattern, and a pending-deletions list that is filled now and processed by a
 * later call. initTestCase creates files of known sizes, which every size row relies on. It also
 * points the config home at a second temporary folder, where the list is written.
 */
#include "platform/folders.h"
#include "project/global.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TstGlobal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Receives the pending-deletions list once initTestCase points XDG_CONFIG_HOME at it.
    QTemporaryDir m_config;

    // Fills the file with size bytes of 'x'. Any open or short-write failure ends the whole run,
    // since the size rows depend on these exact lengths.
    void writeFile(const QString& name, qint64 size) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
            qFatal("cannot write %s", qPrintable(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_config.isValid());
        // Set before any test calls pendingDeletionsFile, which pendingDeletions expects to lie
        // under this folder.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        writeFile(QStringLiteral("b.bin"), 20);
        // a.bin is written after b.bin but is smaller and sorts first, so the "*.bin" row can tell
        // first-by-name (10) from first-written (20).
        writeFile(QStringLiteral("a.bin"), 10);
        writeFile(QStringLiteral("c.dat"), 30);
        writeFile(QStringLiteral("setup[1].exe"), 40);
        writeFile(QStringLiteral(".hidden"), 50);
        writeFile(QStringLiteral("empty"), 0);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.bin")));
    }

    void folders() {
        const TGlobal global;
        QCOMPARE(global.programFolder(), PlatformFolders::programFolder());
        QCOMPARE(global.systemFolder(), PlatformFolders::systemFolder());
        QCOMPARE(global.tempFolder(), PlatformFolders::tempFolder());
        for (const QString& folder : {global.programFolder(), global.tempFolder()}) {
            QVERIFY(!folder.isEmpty());
            QVERIFY2(!folder.endsWith(u'/') && !folder.endsWith(u'\\'), qPrintable(folder));
        }
    }

    void newUniqueName() {
        static const QRegularExpression format(QStringLiteral("\\A[0-9A-F]{32}\\z"));
        const QString first = TGlobal::NewUniqueName();
        const QString second = TGlobal::NewUniqueName();
        QVERIFY2(format.match(first).hasMatch(), qPrintable(first));
        QVERIFY2(format.match(second).hasMatch(), qPrintable(second));
        QVERIFY(first != second);
    }

    void getFileSize_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("size");
        // Each pattern is joined to the temporary folder. Rows with no match expect 0, the same
        // value the empty file gives.
        QTest::newRow("missing file") << "missing.bin" << qint64(0);
        QTest::newRow("missing folder") << "no/such/file" << qint64(0);
        QTest::newRow("exact name") << "c.dat" << qint64(30);
        QTest::newRow("empty file") << "empty" << qint64(0);
        QTest::newRow("hidden file") << ".hidden" << qint64(50);
        QTest::newRow("star takes first by name") << "*.bin" << qint64(10);
        QTest::newRow("question mark") << "?.dat" << qint64(30);
        // Brackets are taken literally: "setup[1]*" finds setup[1].exe (40), while "setup[1-2].*"
        // could match it only as a character class, so it yields 0.
        QTest::newRow("brackets are plain") << "setup[1]*" << qint64(40);
        QTest::newRow("brackets are not a class") << "setup[1-2].*" << qint64(0);
        QTest::newRow("no match") << "*.zip" << qint64(0);
        QTest::newRow("folder is not a file") << "folder.bin" << qint64(0);
        QTest::newRow("case-sensitive") << "C.DAT" << qint64(0);
    }

    void getFileSize() {
        QFETCH(QString, pattern);
        QTEST(TGlobal::GetFileSize(m_dir.filePath(pattern)), "size");
    }

    void getFileSizeOfEmptyPath() { QCOMPARE(TGlobal::GetFileSize(QString()), qint64(0)); }

    void pendingDeletions() {
        QCOMPARE(TGlobal::pendingDeletionsFile(),
                 m_config.path() + QStringLiteral("/vexor/PendingDeletions.txt"));
        QTemporaryDir work;
        QDir dir(work.path());
        QVERIFY(dir.mkpath(QStringLiteral("emptyFolder")));
        QVERIFY(dir.mkpath(QStringLiteral("fullFolder/inner")));
        for (const char* name : {"one.tmp", "two.tmp"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("one.tmp"))));
        // Listing a path twice still succeeds; the line count below shows it is stored once.
        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("one.tmp"))));
        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("two.tmp"))));
        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("emptyFolder"))));
        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("fullFolder"))));
        QVERIFY(TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("gone.tmp"))));
        // A newline would split the one-path-per-line list, so such a name is refused.
        QVERIFY(!TGlobal::deleteAtNextStart(dir.filePath(QStringLiteral("bad\nname"))));
        // Nothing is deleted before the next start.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("one.tmp"))));

        QFile list(TGlobal::pendingDeletionsFile());
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Seven calls, minus the duplicate and the refused name, leave 5 lines.
        QCOMPARE(list.readAll().count('\n'), 5);
        list.close();

        // 3 removals: one.tmp, two.tmp and emptyFolder. gone.tmp counts as none but still leaves
        // the list, so only fullFolder remains in it.
        QCOMPARE(TGlobal::runPendingDeletions(), 3);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("one.tmp"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("two.tmp"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("emptyFolder"))));
        // A folder with content is never deleted; it stays listed.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("fullFolder/inner"))));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), dir.filePath(QStringLiteral("fullFolder")).toUtf8() + '\n');
        list.close();

        QVERIFY(QDir(dir.filePath(QStringLiteral("fullFolder"))).removeRecursively());
        // fullFolder is already gone, so nothing is removed, and a list left empty is deleted
        // outright.
        QCOMPARE(TGlobal::runPendingDeletions(), 0);
        QVERIFY(!QFile::exists(TGlobal::pendingDeletionsFile()));
    }
};

QTEST_GUILESS_MAIN(TstGlobal)
#include "tst_global.moc"
