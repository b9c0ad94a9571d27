// The default component's Windows runtime: its resources (icon groups and the setup data
// placeholder), the icon files drawn for it, and, where wine is installed, a run of "/?".
#include "build/boundedreader.h"
#include "build/iconhandler.h"
#include "build/peheaders.h"
#include "build/resourcetree.h"
#include "winetest.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kRuntime = QStringLiteral(VEXOR_COMPONENT_DIR "/Setup.exe");

// Resources of one type: the names (ids as decimal text, names as they are) and the data sizes
// of their first language.
struct TTypeResources {
    QStringList names;
    QList<quint32> sizes;
};

TTypeResources resourcesOfType(const QString& file, quint32 type) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const TBoundedReader reader(&f);
    const TPeHeaders headers = TPeHeaders::read(reader);
    const auto section = headers.findSection(reader, ".rsrc", true);
    if (!section)
        return {};
    TResourceTree tree(reader, section->RawPointer);
    TTypeResources result;
    for (const TResourceEntry& t : tree.directory(0)) {
        if (t.Named || t.NameOrId != type || !t.IsDirectory)
            continue;
        for (const TResourceEntry& r : tree.directory(t.Offset)) {
            if (r.Named) {
                const qint64 at = section->RawPointer + r.NameOrId;
                const int length = reader.u16(at);
                const QByteArray utf16 = reader.read(at + 2, 2 * length);
                result.names << QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(utf16.constData()), length);
            } else {
                result.names << QString::number(r.NameOrId);
            }
            const QList<TResourceEntry> languages = tree.directory(r.Offset);
            result.sizes << (languages.isEmpty() ? 0 : tree.data(languages.first().Offset).Size);
        }
    }
    return result;
}

// Bytes of an icon image: header, palette (8 bits), pixel rows and mask rows padded to 4 bytes.
quint32 imageBytes(int size, int bitCount) {
    const int palette = bitCount == 8 ? 256 * 4 : 0;
    const int row = ((size * bitCount + 31) / 32) * 4;
    const int mask = ((size + 31) / 32) * 4;
    return quint32(40 + palette + (row + mask) * size);
}

} // namespace

class TestSetupRuntime : public QObject {
    Q_OBJECT

    // Checks one icon group: 48, 32, 24 and 16 pixels, first in 256 colours, then in 32 bits.
    void checkGroup(const TIconData& group) {
        QCOMPARE(group.Count(), 8);
        const int sizes[] = {48, 32, 24, 16};
        for (int i = 0; i < 8; ++i) {
            const TIconImage& image = *group.Images[i];
            const int size = sizes[i % 4];
            const int bitCount = i < 4 ? 8 : 32;
            QCOMPARE(int(image.Width), size);
            QCOMPARE(int(image.Height), size);
            QCOMPARE(int(image.BitCount), bitCount);
            QCOMPARE(int(image.ColorCount), 0);
            QCOMPARE(image.Size, imageBytes(size, bitCount));
        }
    }

private slots:
    void iconGroupsOfTheRuntime() {
        TIconHandler handler;
        handler.LoadFromFile(kRuntime);
        QCOMPARE(handler.Groups().size(), 2);
        checkGroup(*handler.Groups()[0]);
        checkGroup(*handler.Groups()[1]);
        // Setup and uninstall pictures differ.
        QVERIFY(!handler.groupImage(0).isNull());
        QVERIFY(handler.groupImage(0) != handler.groupImage(1));
        QCOMPARE(resourcesOfType(kRuntime, 14).names, QStringList({"1", "2"}));
    }

    void setupDataPlaceholder() {
        const TTypeResources rcdata = resourcesOfType(kRuntime, 10);
        // The placeholder, and the BDE helper the runtime carries (resource 120).
        QCOMPARE(rcdata.names, QStringList({"SETUPDATA", "120"}));
        QCOMPARE(rcdata.sizes.size(), 2);
        QCOMPARE(rcdata.sizes[0], quint32(8));
        QVERIFY(rcdata.sizes[1] > 1024);
    }

    void iconFilesFitTheRuntime_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("group");
        QTest::newRow("setup") << "setup.ico" << 0;
        QTest::newRow("uninstall") << "uninstall.ico" << 1;
    }

    void iconFilesFitTheRuntime() {
        QFETCH(QString, file);
        QFETCH(int, group);
        TIconHandler icon;
        icon.LoadFromFile(QStringLiteral(VEXOR_ICON_DIR "/") + file);
        QCOMPARE(icon.Groups().size(), 1);
        checkGroup(*icon.Groups()[0]);
        TIconHandler runtime;
        runtime.LoadFromFile(kRuntime);
        QCOMPARE(runtime.Groups()[group]->CountMatches(*icon.Groups()[0]), 8);
        QCOMPARE(icon.groupImage(0, QSize(48, 48)), runtime.groupImage(group, QSize(48, 48)));
    }

    void resourceListOfIcoutils() {
        const QString wrestool = QStandardPaths::findExecutable("wrestool");
        if (wrestool.isEmpty())
            QSKIP("wrestool (icoutils) is not installed");
        QProcess p;
        p.start(wrestool, {"-l", kRuntime});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(out.count("--type=3 "), 16);
        QCOMPARE(out.count("--type=14 "), 2);
        QVERIFY(out.contains("--type=14 --name=1 "));
        QVERIFY(out.contains("--type=14 --name=2 "));
        QVERIFY(out.contains("--type=10 --name='SETUPDATA' "));
    }

    void runsUnderWine_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // start of stdout
        QTest::addColumn<QString>("error");  // start of stderr
        QTest::newRow("/?") << "/?" << 0 << "Vexor Setup "
                            << "";
        // The bare runtime carries no setup data.
        QTest::newRow("/verify") << "/verify" << 1 << ""
                                 << "error: ";
        // Without a switch the installer pages start, after reading the setup's data; there is
        // none here, and no display for a message box: the error goes to stderr.
        QTest::newRow("no switch") << "" << 1 << ""
                                   << "error: ";
        QTest::newRow("unknown switch") << "/bogus" << 1 << "Vexor Setup "
                                        << "This command line is not understood: /bogus";
    }

    void runsUnderWine() {
        QFETCH(QString, argument);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const QString program = wine();
        if (program.isEmpty())
            QSKIP("wine is not installed");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", QStringLiteral(VEXOR_BIN_DIR "/../tests/wineprefix"));
        env.insert("WINEDEBUG", "-all");
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        QStringList arguments = {kRuntime};
        if (!argument.isEmpty())
            arguments << argument;
        p.start(program, arguments);
        QVERIFY(p.waitForFinished(240000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Lines of wine's own loader (a new prefix being created) are not the program's output.
        QStringList errLines = QString::fromUtf8(p.readAllStandardError()).split('\n');
        errLines.removeIf([](const QString& line) { return line.startsWith("wine: "); });
        const QString err =
            errLines.join('\n').trimmed().isEmpty() ? QString() : errLines.join('\n');
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
        QVERIFY2(error.isEmpty() ? err.isEmpty() : err.startsWith(error), qPrintable(err));
        if (argument == "/?")
            QVERIFY2(out.contains("SETUPDATA resource: 8 bytes"), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestSetupRuntime)
#include "tst_setupruntime.moc"
