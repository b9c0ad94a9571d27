/*
 * Tests TextFile::readAll: a small file is read without reserving a buffer of the size limit,
 * content comes back unchanged for sizes from empty up to exactly MaxFileSize, and a file one byte
 * over the limit is refused with an EStreamError. That error's message comes from the dictionary,
 * either its built-in text or a loaded language file. Memory use is measured by reading VmSize
 * from /proc/self/status and capped with setrlimit on RLIMIT_AS, both Linux facilities.
 */
#include "base/errors.h"
#include "project/dictionary.h"
#include "project/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The whole content must be written, or the current test fails.
    QCOMPARE(f.write(bytes), bytes.size());
}

// Address space the process holds now, in bytes.
qint64 addressSpace() {
    // The VmSize line gives kilobytes after a 7-character label; stoll skips the leading blanks
    // and stops at the unit, so 1234 kB yields 1263616 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    // -1 when no VmSize line is found, which the caller rejects with its now > 0 check.
    return -1;
}

// Limits the address space of the process while it lives.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 bytes) {
        // The current limits are kept so the destructor can put them back.
        getrlimit(RLIMIT_AS, &m_old);
        rlimit limited = m_old;
        // Only the soft limit changes; if the value is above the hard limit, setrlimit fails and
        // isSet() reports false.
        limited.rlim_cur = rlim_t(bytes);
        m_set = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

} // namespace

class TstTextFile : public QObject {
    Q_OBJECT

private slots:
    // Reading a small file takes about what the file holds: with less than the size limit of
    // address space left, a language or INI file is still read.
    void smallFileNeedsNoBufferOfTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        const QByteArray content = "[Options]\r\nDictionaryFile=/x/English.txt\r\n";
        writeBytes(path, content);
        const qint64 now = addressSpace();
        QVERIFY(now > 0);
        QByteArray bytes;
        bool outOfMemory = false;
        {
            // The cap is the current size plus a quarter of the limit, so any attempt to allocate
            // MaxFileSize bytes throws bad_alloc while a read of a few dozen bytes fits.
            AddressSpaceLimit limit(now + TextFile::MaxFileSize / 4);
            QVERIFY(limit.isSet());
            try {
                bytes = TextFile::readAll(path, nullptr);
            } catch (const std::bad_alloc&) {
                // The bad_alloc is caught inside the scope so the limit is lifted before any check
                // below runs.
                outOfMemory = true;
            }
        }
        QVERIFY2(!outOfMemory, "reading a small file asked for a buffer of the size limit");
        QCOMPARE(bytes, content);
        // The returned array must also not keep a large reserved buffer behind its small content.
        QVERIFY(bytes.capacity() < 64 * 1024);
    }

    void readsWhatTheFileHolds_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("larger than a read piece") << qint64(100'000);
        // The boundary: a file of exactly MaxFileSize bytes is still accepted.
        QTest::newRow("exactly the limit") << qint64(TextFile::MaxFileSize);
    }
    void readsWhatTheFileHolds() {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("file.txt");
        QByteArray content(qsizetype(size), Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 26);
        writeBytes(path, content);
        const QByteArray bytes = TextFile::readAll(path, nullptr);
        QCOMPARE(bytes.size(), content.size());
        QVERIFY(bytes == content);
    }

    // A file over the limit is refused by its size, with the message of the dictionary.
    void fileOverTheLimitIsRefused_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("built-in") << QString() << QStringLiteral(u"文件“<FILE>”太大，无法读取");
        QTest::newRow("English") << QStringLiteral(VEXOR_SOURCE_DIR "/languages/English.txt")
                                 << QStringLiteral("The file \"<FILE>\" is too large to be read");
    }
    void fileOverTheLimitIsRefused() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        TDictionary dictionary;
        // An empty language path keeps the dictionary's built-in messages.
        if (!language.isEmpty())
            QVERIFY(dictionary.load(language));
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.txt");
        {
            // A sparse file: its size is over the limit, nothing needs to be written.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(TextFile::MaxFileSize + 1));
        }
        QString error;
        try {
            TextFile::readAll(path, &dictionary);
        } catch (const EStreamError& e) {
            error = e.message();
        }
        // The message carries the file's path in place of the <FILE> placeholder.
        QCOMPARE(error, QString(message).replace(QLatin1String("<FILE>"), path));
    }
};

QTEST_GUILESS_MAIN(TstTextFile)
#include "tst_textfile.moc"
