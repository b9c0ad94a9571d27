// The example project built from the main window as a user does it: open examples/hello, choose
// "生成单一程序" and then "生成" into a folder, with the real default setup component, and read
// both results back with the setup reader.

#include "shellfixture.h"

#include "setupcheck.h"
#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/launcher.h"
#include "shell/messages.h"

#include "project/setupdata.h"

#include <QAction>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The example is only read: initTestCase copies its files into m_dir and the build runs on the
// copy.
const QString ExampleDir = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello");

// Runs the reader over a built setup; returns its summary, or "error: ..." text.
QString checkSetup(const QString& setup) {
    // Temporary streams collect what CheckSetup writes to its output and error; fclose also
    // removes them.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int rc = CheckSetup(setup.toStdString(), false, out, err);
    QString text;
    // Output is read before errors, each stream rewound to its start.
    for (std::FILE* f : {out, err}) {
        std::rewind(f);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text += QString::fromUtf8(buffer, int(n));
        std::fclose(f);
    }
    // A non-zero code prefixes the text, so the callers' endsWith checks fail and print the
    // reader's full output.
    return rc == 0 ? text : QStringLiteral("error: ") + text;
}

} // namespace

class TestGuiExample : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Texts of warning and critical message boxes; each step asserts it is still empty.
    QStringList m_errors;
    // What the stubbed save dialog returns; it is set before each action that asks for a file
    // name.
    QString m_saveAnswer;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Redirects the per-user data location into m_dir for this process.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg")).toUtf8());
        const QString program = path(QStringLiteral("program"));
        QVERIFY(ShellFixture::makeProgramFolder(program));
        // The program folder links to the built setup components, so the real default component is
        // used.
        QVERIFY(QFile::link(QStringLiteral(VEXOR_BIN_DIR "/SetupComponents"),
                            program + QStringLiteral("/SetupComponents")));
        // A copy of the example, so that the build's BuildSetupFile never touches the original.
        QDir().mkpath(path(QStringLiteral("hello/files")));
        QDirIterator it(ExampleDir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target =
                path(QStringLiteral("hello/") + QDir(ExampleDir).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QVERIFY(QFile::copy(file, target));
        }
        // Replaces message boxes: errors and warnings are recorded and every question gets No, so
        // no dialog waits for input.
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                if (icon == QMessageBox::Critical || icon == QMessageBox::Warning)
                    m_errors << text;
                return QMessageBox::No;
            });
        FileDialogs::SetResponder(
            [this](FileDialogs::Kind, const QString&) { return m_saveAnswer; });
        // Requests to launch anything are ignored.
        Launcher::SetResponder([](Launcher::Kind, const QString&) {});
    }

    void buildsTheExampleFromTheMainWindow() {
        TGuiModule module(path(QStringLiteral("program")));
        module.LoadSettings();
        TSetupData& data = module.SetupData();
        {
            // The window is destroyed at the block's end while module and data still exist.
            // SetModified(false) just before marks the project unchanged at that point.
            TfmMain window(data, &module.UIMaster());
            window.show();
            window.OpenProjectFile(path(QStringLiteral("hello/hello.vpr")));
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
            QCOMPARE(data.SetupClassName(), QStringLiteral("VexorSetup.Default"));

            m_saveAnswer = path(QStringLiteral("out/Hello.exe"));
            window.actMakeSingle()->trigger();
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
            // BuildSetupFile reports the path the dialog answer led to.
            QCOMPARE(data.BuildSetupFile(), m_saveAnswer);
            const QString single = checkSetup(m_saveAnswer);
            QVERIFY2(single.endsWith(QStringLiteral("OK\n")), qPrintable(single));
            // The file count must appear at a line start and must not be zero.
            QVERIFY2(single.contains(QStringLiteral("\nfiles: ")) &&
                         !single.contains(QStringLiteral("\nfiles: 0\n")),
                     qPrintable(single));

            // Volumes into the project's output folder.
            data.SetBuildToOutputFolder(true);
            data.SetOutPutFolder(path(QStringLiteral("volumes")));
            // A volume 64 bytes smaller than the single file forces at least two volumes, Disk1
            // and Disk2.
            data.SetVolumeSize(QFileInfo(m_saveAnswer).size() - 64);
            window.actMake()->trigger();
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
            const QString first = path(QStringLiteral("volumes/Disk1/Setup.exe"));
            QCOMPARE(data.BuildSetupFile(), first);
            QVERIFY(QFileInfo::exists(path(QStringLiteral("volumes/Disk2/Setup.T01"))));
            const QString volumes = checkSetup(first);
            QVERIFY2(volumes.endsWith(QStringLiteral("OK\n")), qPrintable(volumes));
            // Both builds carry the same records.
            auto records = [](const QString& summary) {
                // Compares only from the records line on.
                return summary.mid(summary.indexOf(QStringLiteral("\nrecords:")));
            };
            QCOMPARE(records(volumes), records(single));
            data.SetModified(false);
        }
    }
};

QTEST_MAIN(TestGuiExample)
#include "tst_guiexample.moc"
