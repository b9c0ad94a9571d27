// Every input kept for a reader of outside bytes runs through the same entry as its fuzz target
// (fuzz/fuzzentries.h): the findings in tests/data/regressions/<target>/ and the seed corpora in
// fuzz/corpus/<target>/. In the sanitizer build this is where a finding that came back shows.

#include "base/errors.h"
#include "fuzzentries.h"
#include "project/inifile.h"
#include "project/memtable.h"
#include "project/tablesnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

namespace {

const QString kRegressions = QStringLiteral(VEXOR_TEST_DATA "/regressions");
const QString kCorpus = QStringLiteral(VEXOR_SOURCE_DIR "/fuzz/corpus");

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

class TstFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    // Every fuzz target has a seed corpus, and every kept finding belongs to a target.
    void everyTargetHasSeeds() {
        for (const FuzzEntries::Target& t : FuzzEntries::targets())
            QVERIFY2(!filesBelow(kCorpus + QLatin1Char('/') + QLatin1String(t.name)).isEmpty(),
                     t.name);
        const QStringList kept = QDir(kRegressions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!kept.isEmpty());
        for (const QString& name : kept)
            QVERIFY2(FuzzEntries::find(name), qPrintable(name));
    }

    void keptInputsPass_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const QString& root : {kRegressions, kCorpus}) {
            for (const FuzzEntries::Target& t : FuzzEntries::targets()) {
                const QString folder = root + QLatin1Char('/') + QLatin1String(t.name);
                for (const QString& path : filesBelow(folder))
                    QTest::newRow(qPrintable(QDir(root).relativeFilePath(path) +
                                             (root == kCorpus ? " (seed)" : "")))
                        << QString::fromLatin1(t.name) << path;
            }
        }
    }
    void keptInputsPass() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const FuzzEntries::Entry entry = FuzzEntries::find(target);
        QVERIFY(entry);
        try {
            entry(readFile(path));
        } catch (const FuzzEntries::Violation& v) {
            QFAIL(v.what());
        }
    }

    // The snapshot finding: a field name that is not UTF-8 is refused when read, rather than
    // read with replacement characters that make it too long to be saved again.
    void snapshotFieldNameNotUtf8IsRefused() {
        const QByteArray image =
            readFile(kRegressions + QStringLiteral("/snapshot/field-name-not-utf8.vxtb"));
        try {
            TableSnapshot::read(image);
            QFAIL("a field name that is not UTF-8 was read");
        } catch (const EStreamError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("not UTF-8")), qPrintable(e.message()));
        }
        // The same image with a UTF-8 name of the same length reads, saves and reads again.
        QByteArray fixed = image;
        const qsizetype at = image.indexOf(QByteArray(100, '\xff'));
        QVERIFY(at > 0);
        fixed.replace(at, 100, QByteArray(100, 'x'));
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(fixed.constData()), uInt(fixed.size() - 4)));
        qToLittleEndian(crc, fixed.data() + fixed.size() - 4);
        const auto table = TableSnapshot::load(fixed, QStringLiteral("t"));
        QCOMPARE(TableSnapshot::save(*table), fixed);
    }

    // The INI finding: text whose code-page bytes begin like a UTF-8 byte order mark stays the
    // same through a save and a new reading.
    void iniTextLikeByteOrderMarkSurvivesASave() {
        const QByteArray bytes = readFile(
            kRegressions + QStringLiteral("/ini/code-page-bytes-like-byte-order-mark.ini"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ini"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QString before;
        {
            TIniFile ini(path);
            before = ini.text();
            QVERIFY(before.startsWith(QStringLiteral(u"锘俊")));
            ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
            ini.save();
        }
        const TIniFile again(path);
        QCOMPARE(again.text(),
                 QString(before).replace(QStringLiteral("K=1"), QStringLiteral("K=2")));
        QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("K"), QString()),
                 QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TstFuzzRegressions)
#include "tst_fuzzregressions.moc"
