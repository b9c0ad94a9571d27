/*
 * Checks the hello example project in two ways. The committed project file must equal, byte for
 * byte, what the generator program writes, and the editor's data module must read it back into the
 * expected packages, files and shortcut. Both slots only read the example folder.
 */
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ExampleDir = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello");

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, which the non-empty check below turns into a
    // failure rather than a false match.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstHelloExample : public QObject {
    Q_OBJECT

private slots:
    // The committed project is exactly what its generator writes.
    void committedFileIsGenerated() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString generated = dir.filePath(QStringLiteral("hello.vpr"));
        QProcess process;
        process.start(QStringLiteral(MAKE_HELLO), {generated});
        // Waits up to a minute; a hung or slow generator fails here.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QByteArray committed = readBytes(ExampleDir + QStringLiteral("/hello.vpr"));
        QVERIFY(!committed.isEmpty());
        QVERIFY2(readBytes(generated) == committed,
                 "examples/hello/hello.vpr is out of date: run make_hello to write it again");
    }

    // The editor's reader opens it: the default setup component, a default package with one
    // optional sub-package, files named relative to the project's folder that all exist, and a
    // menu shortcut to the program.
    void opensWithRelativeSources() {
        TdmMain dm;
        TSetupData& data = dm.SetupData();
        data.LoadFromFile(ExampleDir + QStringLiteral("/hello.vpr"));
        QCOMPARE(data.SetupClassName(), QStringLiteral("VexorSetup.Default"));
        QCOMPARE(data.ProductName(), QStringLiteral("Hello"));

        // Two package rows: the root, found by ParentId 0, and its one child, found by the root's
        // Id.
        QCOMPARE(dm.cdPackage.rowCount(), 2);
        QVERIFY(dm.cdPackage.locate(TableField::ParentId, 0));
        // locate moves the current row, which the as* readers then read.
        const int root = dm.cdPackage.asInteger(TableField::Id);
        QVERIFY(dm.cdPackage.asBoolean(TableField::Default));
        QVERIFY(dm.cdPackage.locate(TableField::ParentId, root));
        QCOMPARE(dm.cdPackage.asString(TableField::Name), QStringLiteral("Documentation"));
        QVERIFY(dm.cdPackage.asBoolean(TableField::Customizable));

        QStringList names;
        const QDir base(ExampleDir);
        // Walks every file row; each name must be relative and name an existing file under the
        // example folder.
        for (dm.cdFile.first(); !dm.cdFile.eof(); dm.cdFile.next()) {
            const QString name = dm.cdFile.asString(TableField::FileName);
            QVERIFY2(QDir::isRelativePath(name), qPrintable(name));
            QVERIFY2(QFileInfo(base.filePath(name)).isFile(), qPrintable(name));
            names.append(name);
        }
        // Sorted so the check does not depend on row order.
        names.sort();
        QCOMPARE(names, QStringList({"files/docs/manual.txt", "files/hello.exe",
                                     "files/license.txt", "files/readme.txt"}));

        QVERIFY(dm.cdFile.locate(TableField::FileName, QStringLiteral("files/hello.exe")));
        // Links the tables: the shortcut whose TargetId is the program file's Id.
        QVERIFY(dm.cdShortCut.locate(TableField::TargetId, dm.cdFile.asInteger(TableField::Id)));
        QCOMPARE(dm.cdShortCut.asString(TableField::DisplayName), QStringLiteral("Hello"));
    }
};

QTEST_GUILESS_MAIN(TstHelloExample)
#include "tst_helloexample.moc"
