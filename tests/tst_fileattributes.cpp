/*
 * Checks PlatformFileAttributes against real files in a temporary folder and against bare path
 * strings. Read-only follows the owner's write bit, hidden follows a leading dot in the last path
 * component, and size and modification time are checked by writing known bytes and stamping a
 * fixed UTC time. Missing files report not read-only, size -1 and an invalid time.
 */
#include "platform/fileattributes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFileAttributes : public QObject {
    Q_OBJECT
private slots:
    void readOnly_data();
    void readOnly();
    void hidden_data();
    void hidden();
    void sizeAndTime();
};

// Each row holds a permission mask stored as int and the expected result. The second row shows
// that group and other write bits do not make the file writable while the owner's bit is clear.
void TestFileAttributes::readOnly_data() {
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("readOnly");
    using P = QFileDevice;
    QTest::newRow("owner may write") << int(P::ReadOwner | P::WriteOwner) << false;
    QTest::newRow("only others may write")
        << int(P::ReadOwner | P::WriteGroup | P::WriteOther) << true;
    QTest::newRow("owner may only read") << int(P::ReadOwner | P::ReadGroup) << true;
}

void TestFileAttributes::readOnly() {
    QFETCH(int, permissions);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(permissions)));
    QCOMPARE(PlatformFileAttributes::isReadOnly(path), readOnly);
    // A path that does not exist reports not read-only instead of failing.
    QVERIFY(!PlatformFileAttributes::isReadOnly(dir.filePath("missing")));
}

void TestFileAttributes::hidden_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("dot file") << "/home/u/.profile" << true;
    QTest::newRow("dot file, relative") << ".hidden.txt" << true;
    QTest::newRow("plain file") << "/home/u/profile" << false;
    // Only the last path component counts, so a dot folder higher up or a dot after the first
    // character of the name does not hide a file.
    QTest::newRow("in a dot folder") << "/home/u/.config/file" << false;
    QTest::newRow("dot inside the name") << "/a/b.c" << false;
}

void TestFileAttributes::hidden() {
    QFETCH(QString, path);
    QFETCH(bool, hidden);
    QCOMPARE(PlatformFileAttributes::isHidden(path), hidden);
}

void TestFileAttributes::sizeAndTime() {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    QVERIFY(f.flush());
    // A fixed UTC stamp lets the read-back time be compared exactly. It is set after flush, so
    // writing out buffered data cannot move the modification time past it.
    const QDateTime stamp(QDate(2004, 5, 6), QTime(7, 8, 9), Qt::UTC);
    QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(PlatformFileAttributes::fileSize(path), 1234);
    QCOMPARE(PlatformFileAttributes::lastWriteTime(path), stamp);
    // A missing file gives size -1 and an invalid QDateTime.
    QCOMPARE(PlatformFileAttributes::fileSize(dir.filePath("missing")), -1);
    QVERIFY(!PlatformFileAttributes::lastWriteTime(dir.filePath("missing")).isValid());
}

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
