// Icons in a program without a GUI application (the command-line build): pictures decode as
// images, while functions that need pixmaps return null icons instead of aborting.
#include "build/iconhandler.h"
#include "platform/shell.h"
#include "testpe.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class TestHeadlessIcons : public QObject {
    Q_OBJECT
private slots:
    void iconHandler();
    void shell();
};

void TestHeadlessIcons::iconHandler() {
    // Confirms the premise: QTEST_GUILESS_MAIN gives only a QCoreApplication, so the null results
    // below come from the missing GUI.
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ico");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(TestPe::icoFile({{16, 16, 0, 32, TestPe::dib32(16, 0xff00ff00)}}));
    f.close();

    TIconHandler handler;
    handler.LoadFromFile(path);
    // Decoding to a QImage works without a GUI; the pixel is the green fill.
    QCOMPARE(handler.groupImage(0).pixel(5, 5), qRgba(0, 255, 0, 255));
    QVERIFY(handler.groupIcon(0).isNull());
    QCOMPARE(TIconHandler::iconCount(path), 1);
    // iconCount still reads the file, while iconFromFile, which needs pixmaps, returns null.
    QVERIFY(TIconHandler::iconFromFile(path, 0).isNull());
}

void TestHeadlessIcons::shell() {
    QVERIFY(PlatformShell::fileTypeIcon("a.txt").isNull());
    QVERIFY(PlatformShell::genericFileIcon().isNull());
    // Type names need no GUI.
    QVERIFY(!PlatformShell::fileTypeName("a.txt").isEmpty());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The image overload draws its overlay without a GUI and changes the picture; the QIcon
    // overload given an empty icon stays null.
    QVERIFY(PlatformShell::withShortcutOverlay(image) != image);
    QVERIFY(PlatformShell::withShortcutOverlay(QIcon()).isNull());
}

QTEST_GUILESS_MAIN(TestHeadlessIcons)
#include "tst_headlessicons.moc"
