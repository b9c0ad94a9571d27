// The setup runtime's own texts (components/default/runtime/pagetexts.cpp): every text in both
// languages with the same placeholders, and the helpers that fill them in.
#include "pagetexts.h"

#include <QRegularExpression>

#include <QSet>
#include <QtTest>
#include <algorithm>

namespace {

// PageText returns a wide C string, while FillText and SizeText return std::wstring; these two
// overloads turn both into QString for the comparisons.
QString q(const wchar_t* text) {
    return QString::fromWCharArray(text);
}

QString q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// "{name}" placeholders and "<MACRO>" folder macros of a text.
QSet<QString> placeholders(const QString& text) {
    QSet<QString> found;
    // The pattern is static so it is compiled once. It takes lowercase names in braces and
    // uppercase names with underscores in angle brackets: "{size} of <PRODUCT_NAME>" gives
    // {"{size}", "<PRODUCT_NAME>"}.
    static const QRegularExpression pattern(QStringLiteral("\\{[a-z]+\\}|<[A-Z_]+>"));
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        found.insert(m.captured());
    return found;
}

} // namespace

class TestPageTexts : public QObject {
    Q_OBJECT

private slots:
    void everyTextInBothLanguages() {
        // Every value below TPageText::Count is walked, so a text added to the enum without both
        // languages fails here.
        for (int i = 0; i < int(TPageText::Count); ++i) {
            const QString chinese = q(PageText(TPageText(i), true));
            const QString english = q(PageText(TPageText(i), false));
            // The failure label is the index followed by the English text.
            const QByteArray name = QByteArray::number(i) + ": " + english.toUtf8();
            QVERIFY2(!chinese.isEmpty() && !english.isEmpty(), name.constData());
            QVERIFY2(chinese != english, name.constData());
            // Chinese texts are Chinese: at least one character outside ASCII.
            QVERIFY2(std::any_of(chinese.begin(), chinese.end(),
                                 [](QChar c) { return c.unicode() > 0x7F; }),
                     name.constData());
            // Sets are compared, not lists, so the two languages may order or repeat their
            // placeholders differently.
            QCOMPARE(placeholders(chinese), placeholders(english));
            // A mnemonic in one language has one in the other.
            QCOMPARE(chinese.contains('&'), english.contains('&'));
        }
    }

    void fillText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        // Every occurrence of a known name is replaced, while unknown names and macros stay as
        // written. A value holding its own placeholder is not expanded again: "{name}" becomes
        // "{name}x" once.
        QTest::newRow("every occurrence") << "{product} and {product}"
                                          << "Hello and Hello";
        QTest::newRow("two names") << "{size} of {product}"
                                   << "3 KB of Hello";
        QTest::newRow("unknown stays") << "{folder} {product}"
                                       << "{folder} Hello";
        QTest::newRow("a value holding its own name") << "{name}!"
                                                      << "{name}x!";
        QTest::newRow("macros stay") << "<PRODUCT_NAME> {product}"
                                     << "<PRODUCT_NAME> Hello";
    }

    void fillText() {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        const std::wstring out =
            FillText(text.toStdWString(),
                     {{L"product", L"Hello"}, {L"size", L"3 KB"}, {L"name", L"{name}x"}});
        QCOMPARE(q(out), filled);
    }

    // Below a megabyte, sizes are whole KB rounded up, so 1 byte gives 1 KB and 1025 bytes give 2
    // KB, with 0 as "0 KB". Megabytes show one decimal (1536 KB gives 1.5 MB) and gigabytes two.
    void sizeText_data() {
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0ull << "0 KB";
        QTest::newRow("one byte") << 1ull << "1 KB";
        QTest::newRow("one KB") << 1024ull << "1 KB";
        QTest::newRow("a byte more") << 1025ull << "2 KB";
        QTest::newRow("999 KB") << 999ull * 1024 << "999 KB";
        QTest::newRow("10 MB") << 10ull * 1024 * 1024 << "10.0 MB";
        QTest::newRow("1.5 MB") << 1536ull * 1024 << "1.5 MB";
        QTest::newRow("3 GB") << 3ull * 1024 * 1024 * 1024 << "3.00 GB";
    }

    void sizeText() {
        QFETCH(qulonglong, bytes);
        QFETCH(QString, text);
        QCOMPARE(q(SizeText(bytes)), text);
    }
};

QTEST_GUILESS_MAIN(TestPageTexts)
#include "tst_pagetexts.moc"
