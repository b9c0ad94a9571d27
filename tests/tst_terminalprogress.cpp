/*
 * Checks the terminal progress reporter's static helpers and the bytes its three modes write.
 * percent turns a position among a total of steps into a whole percentage, fitToWidth cuts text to
 * a number of terminal columns, and lineText puts a bracketed percentage before a one-line text.
 * The modes test drives one reporter through a fixed series of step reports, content reports and
 * two finish calls into a memory buffer, then compares everything written with the expected bytes
 * for that mode.
 */
#include "cli/terminalprogress.h"

#include <QBuffer>
#include <QtTest>

class TstTerminalProgress : public QObject {
    Q_OBJECT

private slots:
    void percent_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << qint64(0) << qint64(7) << 0;
        // 2 of 3 is 66.67%, and the expected 66 shows the fraction is dropped, not rounded.
        QTest::newRow("rounds down") << qint64(2) << qint64(3) << 66;
        QTest::newRow("end") << qint64(7) << qint64(7) << 100;
        // A position beyond the total is held at 100.
        QTest::newRow("past the end") << qint64(9) << qint64(7) << 100;
        // A total of zero yields 0 instead of dividing by zero.
        QTest::newRow("no steps") << qint64(3) << qint64(0) << 0;
        // 2000000000 * 100 does not fit in 32 bits; the expected 95 (2.0e9 / 2.1e9 = 95.2%) holds
        // only if the arithmetic stays in 64 bits.
        QTest::newRow("large") << qint64(2000000000) << qint64(2100000000) << 95;
    }

    void percent() {
        QFETCH(qint64, position);
        QFETCH(qint64, total);
        QTEST(TTerminalProgress::percent(position, total), "percent");
    }

    void fitToWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("fits") << "abcdef" << 6 << "abcdef";
        // Three columns go to the dots, so a width of 6 keeps the first three characters.
        QTest::newRow("cut") << "abcdefgh" << 6 << "abc...";
        // Six wide characters take 12 columns; at width 8 the dots leave 5, which holds two wide
        // characters (4 columns).
        QTest::newRow("wide characters count twice")
            << QString::fromUtf8("正在打包文件") << 8 << QString::fromUtf8("正在...");
        // "ab" plus one wide character plus the dots is 7 columns; a second wide character would
        // need 9, so the eighth column stays empty.
        QTest::newRow("no half wide character")
            << QString::fromUtf8("ab正在打包") << 8 << QString::fromUtf8("ab正...");
        // When the width is smaller than the ellipsis, only as many dots as fit are returned.
        QTest::newRow("narrower than the ellipsis") << "abcdef" << 2 << "..";
    }

    void fitToWidth() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QTEST(TTerminalProgress::fitToWidth(text, width), "fitted");
    }

    void lineText() {
        // The CR LF pair becomes one space and the tab another; the percentage is right-aligned in
        // three columns.
        QCOMPARE(TTerminalProgress::lineText(QStringLiteral("a\r\nb\tc"), 5),
                 QStringLiteral("[  5%] a b c"));
        QCOMPARE(TTerminalProgress::lineText(QStringLiteral("done"), 100),
                 QStringLiteral("[100%] done"));
    }

    void modes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("quiet") << int(TTerminalProgress::Mode::Quiet) << QByteArray();
        // Lines mode prints each step report on its own line; content reports and finish add
        // nothing.
        QTest::newRow("lines") << int(TTerminalProgress::Mode::Lines)
                               << QByteArray("[  0%] project\n[ 25%] file one\n"
                                             "[ 50%] a much longer file name\n");
        // SingleLine mode starts each update with a carriage return and ends it with the
        // erase-to-end-of-line sequence. Content reports redraw the current step with its share in
        // parentheses, the last step is cut to fit the width, and finish ends the line with one
        // line feed.
        QTest::newRow("single line") << int(TTerminalProgress::Mode::SingleLine)
                                     << QByteArray("\r[  0%] project\x1b[K\r[ 25%] file one\x1b[K"
                                                   "\r[ 25%] file one (50%)\x1b[K"
                                                   "\r[ 25%] file one (100%)\x1b[K"
                                                   "\r[ 50%] a much longer...\x1b[K\n");
    }

    // Three reports of a build of four steps, on a terminal 24 columns wide; the second object
    // is a large file that reports its share (once per percentage).
    void modes() {
        QFETCH(int, mode);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // Four steps in all, so step 1 shows 25% and step 2 shows 50%.
        TTerminalProgress progress(&out, TTerminalProgress::Mode(mode), 4, 24);
        progress.report(QStringLiteral("project"), 0);
        progress.report(QStringLiteral("file one"), 1);
        progress.reportContent(512, 1024);
        // 513 of 1024 is still 50%, so neither mode writes anything for this report.
        progress.reportContent(513, 1024);
        progress.reportContent(1024, 1024);
        progress.report(QStringLiteral("a much longer file name"), 2);
        progress.finish();
        // A second finish adds no bytes in any mode.
        progress.finish();
        QTEST(out.data(), "output");
    }
};

QTEST_GUILESS_MAIN(TstTerminalProgress)
#include "tst_terminalprogress.moc"
