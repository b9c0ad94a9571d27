/*
 * Tests CheckSetup, which reads a setup file and writes a summary to one stream and errors to
 * another, returning 0 or 1. With list set, it first prints every item through a text converter.
 * check captures both streams in tmpfiles, and container builds a one-volume setup from the
 * reader-test helpers. That setup has a folder record with raw non-ASCII bytes, two file records,
 * a shortcut and the end record. The tests cover the code page, recorded or defaulted, the exact
 * listing, the code page handed to the converter, and the error text for truncated data, a bad
 * code page and a missing file.
 */
#include "readertestutil.h"
#include "setupcheck.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace ReaderTest;

namespace {

// code stays -1 when a tmpfile cannot be created and CheckSetup never ran, so any comparison with
// 0 or 1 fails.
struct TOutput {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Rewinds because CheckSetup leaves the position at the end, reads until fread returns 0, then
// closes the stream, so each FILE can be read back only once.
QByteArray readBack(std::FILE* f) {
    std::rewind(f);
    QByteArray all;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
        all.append(buffer, qsizetype(n));
    std::fclose(f);
    return all;
}

// Output goes to tmpfiles rather than stdout and stderr, so the tests can compare the exact bytes
// CheckSetup wrote.
TOutput check(const QString& path, bool list, const TTextConverter& convert = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TOutput o;
    if (!out || !err)
        return o;
    o.code = CheckSetup(path.toStdString(), list, out, err, convert);
    o.out = readBack(out);
    o.err = readBack(err);
    return o;
}

// The folder record holds two raw bytes after the backslash that listsEveryItem's converter looks
// for; files of 3 and 0 bytes give "file bytes: 3".
QByteArray container(const QByteArray& summary = kSummary) {
    return openingItems("CB", {}, summary) +
           text("OBJECT_TYPE=FOLDER\r\nID=1\r\nFOLDER=<INSTALL>\\\xd7\xb0") +
           fileRecord(2, "<INSTALL>\\a.txt", "abc") + fileRecord(3, "<INSTALL>\\b.txt", {}) +
           text("OBJECT_TYPE=SHORTCUT\r\nID=4\r\n") + text(ContainerFormat::EndRecord);
}

} // namespace

class TestSetupCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void summary_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QByteArray>("codePage");
        // kSummary records 936; with no AnsiCodePage line, the report falls back to 936 and marks
        // it "(not recorded)".
        QTest::newRow("936 recorded") << kSummary << QByteArray("936");
        QTest::newRow("1252 recorded")
            << QByteArray("AnsiCodePage=1252\r\nAppName=Demo\r\n") << QByteArray("1252");
        QTest::newRow("not recorded") << QByteArray("AppName=Demo\r\nRunBeforeInstall=0\r\n")
                                      << QByteArray("936 (not recorded)");
    }
    void summary() {
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, codePage);
        // The data tag is used as the file name, so each row writes its own setup.
        const QString path =
            writeSetup(m_dir.filePath(QTest::currentDataTag()), container(summary));
        const TOutput o = check(path, false);
        QCOMPARE(o.code, 0);
        QCOMPARE(o.err, QByteArray());
        // The logical size is read back through TVolumeReader instead of being fixed, since it
        // depends on the container's layout.
        TVolumeReader v(path.toStdString());
        QCOMPARE(o.out, "setup: " + path.toUtf8() +
                            "\n"
                            "volumes: 1\n"
                            "data start: 300\n"
                            "logical size: " +
                            QByteArray::number(v.LogicalSize()) +
                            "\n"
                            "packages: 1\n"
                            "top-level folders: 1\n"
                            "component block: 2\n"
                            "code page: " +
                            codePage +
                            "\n"
                            "records: FILE=2 FOLDER=1 SHORTCUT=1\n"
                            "files: 2\n"
                            "file bytes: 3\n"
                            "OK\n");
    }

    void listsEveryItem() {
        const QString path = writeSetup(m_dir.filePath("l"), container());
        // The converter sees the record bytes as stored, with the container's code page.
        const TOutput o = check(path, true, [](const std::string& ansi, unsigned) {
            std::string s = ansi;
            // Replaces each occurrence of the two bytes, so the expected listing shows exactly
            // where the converter ran; "<GBK>" does not contain them, so the loop ends.
            for (std::size_t at; (at = s.find("\xd7\xb0")) != std::string::npos;)
                s.replace(at, 2, "<GBK>");
            return s;
        });
        QCOMPARE(o.code, 0);
        const QByteArray expected =
            "[PACKAGES] 83 bytes\n"
            "  ID=1\tPARENT_ID=0\tNAME=App\tLANGUAGE=0\tVISIBLE=True\tDEFAULT=True\t"
            "CUSTOMIZABLE=False\n"
            "[FOLDERS] 16 bytes\n"
            "  1\t<INSTALL>\t12\n"
            "[COMPONENT] 2 bytes\n"
            "[SUMMARY] 52 bytes\n"
            "  AnsiCodePage=936\n"
            "  AppName=Demo\n"
            "  RunBeforeInstall=0\n"
            "[AUXTEXT] 0 bytes\n"
            "[FOLDER]\n"
            "  OBJECT_TYPE=FOLDER\n"
            "  ID=1\n"
            "  FOLDER=<INSTALL>\\<GBK>\n"
            "[FILE] content 3 bytes\n"
            "  OBJECT_TYPE=FILE\n"
            "  PACKAGE_ID=1\n"
            "  ID=2\n"
            "  DESTINATION=<INSTALL>\\a.txt\n"
            "  VISIBLE=True\n"
            "  READONLY=False\n"
            "  UNINSTALL=True\n"
            "  REGISTER=False\n"
            "  REPLACE_OPTION=0\n"
            "  FILE_AGE=1234567\n"
            "[FILE] content 0 bytes\n"
            "  OBJECT_TYPE=FILE\n"
            "  PACKAGE_ID=1\n"
            "  ID=3\n"
            "  DESTINATION=<INSTALL>\\b.txt\n"
            "  VISIBLE=True\n"
            "  READONLY=False\n"
            "  UNINSTALL=True\n"
            "  REGISTER=False\n"
            "  REPLACE_OPTION=0\n"
            "  FILE_AGE=1234567\n"
            "[SHORTCUT]\n"
            "  OBJECT_TYPE=SHORTCUT\n"
            "  ID=4\n"
            "[END]\n"
            "setup: ";
        // The listing comes before the summary; only that prefix is compared exactly, and the
        // summary is checked by its code page line and its final "OK".
        QVERIFY2(o.out.startsWith(expected), o.out.constData());
        QVERIFY(o.out.contains("\ncode page: 936\n"));
        QVERIFY(o.out.endsWith("\nOK\n"));
    }

    // The converter is told the code page the container records, not the machine's.
    void converterGetsTheRecordedCodePage() {
        const QString path =
            writeSetup(m_dir.filePath("cp"), container("AnsiCodePage=1252\r\nAppName=Demo\r\n"));
        // Every code page passed is collected; the list must not be empty, or the loop below would
        // check nothing.
        QList<unsigned> seen;
        const TOutput o = check(path, true, [&](const std::string& ansi, unsigned codePage) {
            seen << codePage;
            return ansi;
        });
        QCOMPARE(o.code, 0);
        QVERIFY(!seen.isEmpty());
        for (unsigned codePage : seen)
            QCOMPARE(codePage, 1252u);
    }

    void reportsTheError() {
        QByteArray broken = container();
        broken.chop(3); // "END" cut off
        const TOutput o = check(writeSetup(m_dir.filePath("e"), broken), false);
        // A failure returns 1, prints no "OK", and puts one "error: " line on the error stream.
        QCOMPARE(o.code, 1);
        QVERIFY(!o.out.contains("OK"));
        QVERIFY2(o.err.startsWith("error: 安装数据不完整"), o.err.constData());
        QVERIFY(o.err.endsWith("\n"));

        // A code page line the reader refuses is reported like any other damage.
        const TOutput bad = check(
            writeSetup(m_dir.filePath("c"), container("AnsiCodePage=GBK\r\nAppName=Demo\r\n")),
            false);
        QCOMPARE(bad.code, 1);
        // Nothing reaches the output stream, so the bad code page is refused before any summary
        // line is printed.
        QCOMPARE(bad.out, QByteArray());
        QVERIFY2(bad.err.startsWith("error: 安装数据中有无法识别的记录（项目信息中的代码页无效）"
                                    "：AnsiCodePage=GBK\n"),
                 bad.err.constData());

        // The path lies inside a folder that does not exist; the message quotes the path exactly
        // as given.
        const TOutput missing = check(m_dir.filePath("none/Setup.exe"), true);
        QCOMPARE(missing.code, 1);
        QCOMPARE(missing.out, QByteArray());
        QCOMPARE(QString::fromUtf8(missing.err),
                 "error: 文件" + m_dir.filePath("none/Setup.exe") + "不存在\n");
    }
};

QTEST_GUILESS_MAIN(TestSetupCheck)
#include "tst_setupcheck.moc"
