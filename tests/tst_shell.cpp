/*
 * Exercises PlatformShell's static functions: file type names and icons resolved against a private
 * icon theme built in initTestCase, shortcut overlays drawn on images and icons, and the starting
 * of programs, files, folders and URLs, whose refusals arrive as EVexorError with a message
 * compared in full. PlatformShell keeps process-wide state (a text lookup, an icon cache and a
 * list of wine folders), and two tests also change PATH. So init resets the lookup and the cache
 * before every test, and the tests that change PATH or the wine folders set them back before their
 * comparisons.
 */
#include "base/errors.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void typeName_data();
    void typeName();
    void typeNameThroughDictionary();
    void iconCachedPerExtension();
    void iconFromTheme();
    void unknownTypeHasGenericIcon();
    void overlayImage_data();
    void overlayImage();
    void overlayIcon();
    void startProgramPassesArgumentsLiterally();
    void startProgramRefuses_data();
    void startProgramRefuses();
    void windowsProgramWithoutWine();
    void wineOutsidePathIsFound();
    void openRefuses_data();
    void openRefuses();

private:
    // Holds the icon theme for the whole run; it is removed only when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestShell::initTestCase() {
    // A theme of our own with one MIME type icon, so that results do not depend on the machine.
    QVERIFY(m_dir.isValid());
    // Theme layout is <search path>/vexortest/16x16/mimetypes, which matches the Directories entry
    // written into index.theme below.
    QDir(m_dir.path()).mkpath("vexortest/16x16/mimetypes");
    QFile index(m_dir.filePath("vexortest/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // One fixed-size 16 pixel directory in the MimeTypes context, so a lookup for text/plain can
    // only find the green icon saved next.
    index.write("[Icon Theme]\nName=vexortest\nDirectories=16x16/mimetypes\n\n"
                "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    index.close();
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // A solid green icon lets iconFromTheme tell a theme hit from the generic icon by testing one
    // pixel.
    QVERIFY(green.save(m_dir.filePath("vexortest/16x16/mimetypes/text-plain.png")));
    // The search path is limited to the temporary folder, so no icon installed on the machine can
    // answer a lookup.
    QIcon::setThemeSearchPaths({m_dir.path()});
    QIcon::setThemeName("vexortest");
}

void TestShell::init() {
    // Runs before every test: the built-in texts come back and icons cached by an earlier test are
    // dropped, so cache-key comparisons start fresh.
    PlatformShell::setTextLookup(nullptr);
    PlatformShell::clearCache();
}

void TestShell::cleanupTestCase() {
    PlatformShell::setTextLookup(nullptr);
}

void TestShell::typeName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected"); // empty: a known type, compared with "same as"
    // When expected is empty, the name must equal the one given for sameAs, which keeps the rows
    // independent of the machine's MIME names.
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("upper-case extension") << "/x/README.TXT" << QString() << "notes.txt";
    // Dots in folder names and backslash separators must not be taken for the extension; only the
    // last component counts.
    QTest::newRow("windows path") << "C:\\Program Files\\a.b\\notes.txt" << QString()
                                  << "notes.txt";
    // An unknown extension yields its upper-cased letters followed by the default text.
    QTest::newRow("unknown extension") << "data.qqzzx"
                                       << "QQZZX 文件" << QString();
    // The dot in the folder "Makefile.d" must not make LICENSE look like it has an extension.
    QTest::newRow("no extension") << "Makefile.d/LICENSE"
                                  << "文件" << QString();
    QTest::newRow("dot folder, no extension") << "C:\\a.b\\LICENSE"
                                              << "文件" << QString();
}

void TestShell::typeName() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QFETCH(QString, sameAs);
    const QString name = PlatformShell::fileTypeName(fileName);
    QVERIFY(!name.isEmpty());
    // Every result, known or not, stays within kMaxTypeNameLength characters.
    QVERIFY(name.size() <= PlatformShell::kMaxTypeNameLength);
    if (!expected.isEmpty())
        QCOMPARE(name, expected);
    else
        QCOMPARE(name, PlatformShell::fileTypeName(sameAs));
}

void TestShell::typeNameThroughDictionary() {
    // The lookup gets the key and the built-in default; here <EXT> in the returned pattern is
    // filled with the upper-cased extension, so "a.qqzzx" gives "QQZZX File".
    PlatformShell::setTextLookup([](const QString& key, const QString& def) {
        return key == QLatin1String("ShellUnknownFileType") ? QStringLiteral("<EXT> File") : def;
    });
    QCOMPARE(PlatformShell::fileTypeName("a.qqzzx"), QStringLiteral("QQZZX File"));
    // A null lookup brings back the built-in wording for the same name.
    PlatformShell::setTextLookup(nullptr);
    QCOMPARE(PlatformShell::fileTypeName("a.qqzzx"), QStringLiteral("QQZZX 文件"));
}

// The icon cache is keyed by extension without regard to case or folder, so all three calls share
// one cacheKey.
void TestShell::iconCachedPerExtension() {
    const QIcon first = PlatformShell::fileTypeIcon("one.txt");
    QVERIFY(!first.isNull());
    QCOMPARE(PlatformShell::fileTypeIcon("/elsewhere/TWO.TXT").cacheKey(), first.cacheKey());
    QCOMPARE(PlatformShell::fileTypeIcon("C:\\x.y\\three.txt").cacheKey(), first.cacheKey());
}

void TestShell::iconFromTheme() {
    const QImage image = PlatformShell::fileTypeIcon("notes.txt").pixmap(16, 16).toImage();
    // The centre pixel is green only if the icon came from the private theme.
    QCOMPARE(QColor(image.pixel(8, 8)), QColor(Qt::green));
    QVERIFY(PlatformShell::fileTypeIcon("notes.txt").cacheKey() !=
            PlatformShell::genericFileIcon().cacheKey());
}

void TestShell::unknownTypeHasGenericIcon() {
    const QIcon icon = PlatformShell::fileTypeIcon("x.qqzzx");
    // Unknown types get exactly the generic icon object, and it must still draw something at 16
    // pixels.
    QCOMPARE(icon.cacheKey(), PlatformShell::genericFileIcon().cacheKey());
    const QPixmap pixmap = icon.pixmap(16, 16);
    QVERIFY(!pixmap.isNull());
    const QImage image = pixmap.toImage();
    QVERIFY(qAlpha(image.pixel(8, 8)) > 0); // something is drawn
}

void TestShell::overlayImage_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
}

void TestShell::overlayImage() {
    QFETCH(int, size);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    // The overlay keeps the size and must leave the upper right corner and the point (size/2,
    // size/4) red.
    const QImage result = PlatformShell::withShortcutOverlay(image);
    QCOMPARE(result.size(), image.size());
    // The upper right corner is untouched; the lower left carries the white box.
    QCOMPARE(result.pixel(size - 1, 0), image.pixel(size - 1, 0));
    QCOMPARE(result.pixel(size / 2, size / 4), image.pixel(size / 2, size / 4));
    // The white box extends about half the image but at least 7 pixels: for 16 it is 8, so pixel
    // (6,14) is tested; for 48 it is 24, so pixel (22,46).
    const int box = qMax(7, size / 2);
    QCOMPARE(QColor(result.pixel(box - 2, size - 2)), QColor(Qt::white));
    // Some clearly blue pixel must appear somewhere in the lower left quadrant.
    bool blue = false;
    for (int y = size / 2; y < size; ++y)
        for (int x = 0; x < size / 2; ++x)
            blue = blue || QColor(result.pixel(x, y)).blue() > 100;
    QVERIFY(blue);
    // A null image gives back a null image.
    QVERIFY(PlatformShell::withShortcutOverlay(QImage()).isNull());
}

void TestShell::overlayIcon() {
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QIcon icon = PlatformShell::withShortcutOverlay(QIcon(QPixmap::fromImage(red)));
    // The source icon has only a 32 pixel image, yet the result must offer both 16 and 32 pixel
    // sizes.
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage drawn = icon.pixmap(32, 32).toImage();
    QCOMPARE(QColor(drawn.pixel(31, 0)), QColor(Qt::red));
    QVERIFY(QColor(drawn.pixel(2, 30)) != QColor(Qt::red));
}

void TestShell::startProgramPassesArgumentsLiterally() {
    const QString touch = QStandardPaths::findExecutable("touch");
    if (touch.isEmpty())
        QSKIP("no touch program");
    QTemporaryDir dir;
    // Names holding a space, a semicolon, command substitution, a glob star and quotes; a shell
    // would split, expand or run them, so exactly four files appear only if they reach touch
    // unchanged.
    const QStringList names{"a b;c", "$(echo x)", "*", "'q'"};
    QStringList paths;
    for (const QString& n : names)
        paths << dir.filePath(n);
    const qint64 pid = PlatformShell::startProgram("touch", paths);
    QVERIFY(pid > 0);
    // The program runs on its own, so the QTRY macros poll until each file exists or the timeout
    // passes.
    for (const QString& p : std::as_const(paths))
        QTRY_VERIFY(QFile::exists(p));
    QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files).size(), names.size());
}

void TestShell::startProgramRefuses_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "/no/such/program"
                                  << "找不到文件 /no/such/program";
    QTest::newRow("not on the path") << "no-such-program-x1"
                                     << "找不到文件 no-such-program-x1";
    QTest::newRow("not executable") << "NOTEXEC"
                                    << "无法启动程序 NOTEXEC";
}

void TestShell::startProgramRefuses() {
    QFETCH(QString, program);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The NOTEXEC row is replaced by a script written without execute permission, and its path
    // goes into the expected message.
    if (program == QLatin1String("NOTEXEC")) {
        program = dir.filePath("plain.sh");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        message.replace("NOTEXEC", program);
    }
    try {
        PlatformShell::startProgram(program, {"arg"});
        // Reached only when startProgram returns without throwing.
        QFAIL("program started");
    } catch (const EVexorError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestShell::windowsProgramWithoutWine() {
    QTemporaryDir dir;
    const QString exe = dir.filePath("Setup.EXE");
    QFile f(exe);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file holding just "MZ" and named with an upper-case .EXE counts as a Windows program; a
    // name that merely contains ".exe" does not.
    f.write("MZ");
    f.close();
    QVERIFY(PlatformShell::isWindowsProgram(exe));
    QVERIFY(!PlatformShell::isWindowsProgram(dir.filePath("setup.exe.txt")));

    const QByteArray path = qgetenv("PATH");
    // PATH then holds only the temporary folder and the wine folder list is empty, so no wine
    // program can be found.
    qputenv("PATH", QFile::encodeName(dir.path())); // no wine on this path
    PlatformShell::setWineFolders({});              // nor in the usual folders
    // The lookup turns the ShellNoWine key into a pattern whose <FILE_NAME> is filled with the
    // full path of the program.
    PlatformShell::setTextLookup([](const QString& key, const QString& def) {
        return key == QLatin1String("ShellNoWine") ? QStringLiteral("no wine for <FILE_NAME>")
                                                   : def;
    });
    QString error;
    try {
        PlatformShell::openFile(exe);
    } catch (const EVexorError& e) {
        error = e.message();
    }
    // PATH and the wine folders are set back before the comparison, so a mismatch does not leave
    // them changed for later tests.
    qputenv("PATH", path);
    PlatformShell::setWineFolders({QStringLiteral("/usr/lib/wine")});
    QCOMPARE(error, QStringLiteral("no wine for ") + exe);
}

void TestShell::wineOutsidePathIsFound() {
    QTemporaryDir empty, wineFolder;
    // A loader called wine64 in a folder outside PATH; it is found only once it is executable, so
    // the first call must return an empty string.
    const QString loader = wineFolder.filePath("wine64");
    QFile f(loader);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    PlatformShell::setWineFolders({wineFolder.path()});
    const QString notExecutable = PlatformShell::wineProgram();
    // Adding owner execute permission is the one change between the two calls.
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    const QString found = PlatformShell::wineProgram();
    PlatformShell::setWineFolders({QStringLiteral("/usr/lib/wine")});
    qputenv("PATH", path);
    QCOMPARE(notExecutable, QString());
    QCOMPARE(found, loader);
}

void TestShell::openRefuses_data() {
    // kind chooses the call: 0 openFile, 1 openFolder, 2 openUrl.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << 0 << "/no/such/file.txt"
                                  << "找不到文件 /no/such/file.txt";
    // FILE is replaced by a real regular file passed to openFolder, which must refuse it as a
    // folder that cannot be found.
    QTest::newRow("folder that is a file") << 1 << "FILE"
                                           << "找不到文件 FILE";
    QTest::newRow("script URL") << 2 << "javascript:alert(1)"
                                << "无法打开 javascript:alert(1)";
    QTest::newRow("program URL") << 2 << "smb://host/share"
                                 << "无法打开 smb://host/share";
    // A file URL of a missing file is reported with its local path, not with the URL.
    QTest::newRow("file URL of a missing file") << 2 << "file:///no/such/file.txt"
                                                << "找不到文件 /no/such/file.txt";
}

void TestShell::openRefuses() {
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (target == QLatin1String("FILE")) {
        target = dir.filePath("file.txt");
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        message.replace("FILE", target);
    }
    try {
        if (kind == 0)
            PlatformShell::openFile(target);
        else if (kind == 1)
            PlatformShell::openFolder(target);
        else
            PlatformShell::openUrl(target);
        QFAIL("opened");
    } catch (const EVexorError& e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
