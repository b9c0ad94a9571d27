// The place of a build's output as the main window and vexor-build both take it from the
// project's text.

#include "build/outputpath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TstOutputPath : public QObject {
    Q_OBJECT

private slots:
    // Rows cover backslash and slash separators, a relative path joined to base, and cleaning,
    // where "." and ".." drop out and doubled and trailing separators go. The "relative base" row
    // shows that base is cleaned too: "/base/../other" plus "out" gives "/other/out".
    void localOutputPath_data() {
        QTest::addColumn<QString>("projectPath");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native path") << "/srv/out/Product"
                                     << "/base"
                                     << "/srv/out/Product";
        QTest::newRow("root folder and product name") << "/home/me/Vexor Output\\My Product"
                                                      << "/base"
                                                      << "/home/me/Vexor Output/My Product";
        QTest::newRow("backslashes only") << "\\srv\\out\\Product"
                                          << "/base"
                                          << "/srv/out/Product";
        QTest::newRow("relative") << "out\\Product"
                                  << "/base"
                                  << "/base/out/Product";
        QTest::newRow("relative, slashes") << "out/Product"
                                           << "/base"
                                           << "/base/out/Product";
        // Traced: backslashes become slashes, the doubled separator collapses, "." drops, "x\.."
        // cancels and the trailing separator goes, leaving "/srv/out/Product".
        QTest::newRow("dots and doubled separators") << "/srv\\\\out\\.\\x\\..\\Product\\"
                                                     << "/base"
                                                     << "/srv/out/Product";
        QTest::newRow("setup file") << "/srv/out\\Setup.exe"
                                    << "/base"
                                    << "/srv/out/Setup.exe";
        QTest::newRow("relative base") << "out"
                                       << "/base/../other"
                                       << "/other/out";
        // Empty and blank text yield an empty path, not the base itself.
        QTest::newRow("empty") << ""
                               << "/base"
                               << "";
        QTest::newRow("blank") << "  "
                               << "/base"
                               << "";
    }
    void localOutputPath() {
        QFETCH(QString, projectPath);
        QFETCH(QString, base);
        QTEST(LocalOutputPath(projectPath, base), "expected");
    }

    // With no base argument the path resolves against the process's current directory. The
    // expected prefix is read back from QDir::currentPath() after the change. The old directory is
    // restored before QCOMPARE, because QCOMPARE returns on failure and would otherwise leave the
    // change behind.
    void relativeToTheCurrentDirectoryByDefault() {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString cwd = QDir::currentPath();
        const QString local = LocalOutputPath(QStringLiteral("out\\Product"));
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(local, cwd + QStringLiteral("/out/Product"));
    }
};

QTEST_GUILESS_MAIN(TstOutputPath)
#include "tst_outputpath.moc"
