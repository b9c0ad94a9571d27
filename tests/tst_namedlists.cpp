/*
 * Checks TNamedLists' five indexed text lists: the built-in texts at valid and out-of-range
 * indexes, the list sizes, and how reread() takes texts from a loaded TDictionary. writeLanguage
 * puts each language file into the shared temporary directory, and TDictionary::load reads it
 * before the dictionary is passed to reread. Each Accessor wraps one list's member function, so
 * one data-driven test covers every list. Rereading keeps an earlier text when a later dictionary
 * lacks the key, matches keys regardless of case, turns "#13#10" into CR LF, and lets an empty
 * value clear a text.
 */
#include "project/dictionary.h"
#include "project/namedlists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Accessor = std::function<QString(const TNamedLists&, int)>;
// Without this declaration, QTest::addColumn and QFETCH cannot store an Accessor in a data row.
Q_DECLARE_METATYPE(Accessor)

class TstNamedLists : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every language file gets the UTF-8 byte order mark and the same three header lines, so
    // callers pass only the entry lines; any open failure or short write aborts the whole run.
    QString writeLanguage(const QString& name, const QByteArray& body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        const QByteArray bytes =
            "\xEF\xBB\xBF[FontCharset]=0\r\n[FontSize]=9\r\n[LanguageID]=1033\r\n" + body;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static void addAccessorColumns() {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("key");
    }

    // Each helper turns a member function pointer into an Accessor so data rows can name the list
    // to read.
    static Accessor regValueType() { return &TNamedLists::regValueType; }
    static Accessor specialFolderName() { return &TNamedLists::specialFolderName; }
    static Accessor fileActionType() { return &TNamedLists::fileActionType; }
    static Accessor executeType() { return &TNamedLists::executeType; }
    static Accessor runtimeName() { return &TNamedLists::runtimeName; }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void defaults_data() {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");

        QTest::newRow("RegValueTypes0") << regValueType() << 0 << QStringLiteral(u"布尔值");
        QTest::newRow("RegValueTypes7") << regValueType() << 7 << QStringLiteral(u"扩展字符串");
        // Index 8 is one past the last of the 8 entries, and -1 is below the first; both give an
        // empty QString.
        QTest::newRow("RegValueTypes8") << regValueType() << 8 << QString();
        QTest::newRow("RegValueTypes-1") << regValueType() << -1 << QString();
        // This list starts at index 1: index 0 and index 21 are empty, and 1 to 20 hold the 20
        // texts (see listSizes).
        QTest::newRow("SpecialFolderNames0") << specialFolderName() << 0 << QString();
        QTest::newRow("SpecialFolderNames1")
            << specialFolderName() << 1 << QStringLiteral(u"应用程序文件夹");
        QTest::newRow("SpecialFolderNames15")
            << specialFolderName() << 15 << QStringLiteral(u"用户的“发送到”文件夹");
        QTest::newRow("SpecialFolderNames20")
            << specialFolderName() << 20 << QStringLiteral(u"自定义文件夹");
        QTest::newRow("SpecialFolderNames21") << specialFolderName() << 21 << QString();
        QTest::newRow("sFileActionType0") << fileActionType() << 0 << QStringLiteral(u"打开");
        QTest::newRow("sFileActionType4") << fileActionType() << 4 << QStringLiteral(u"文本处理");
        QTest::newRow("sFileActionType5") << fileActionType() << 5 << QString();
        QTest::newRow("sExecuteType0") << executeType() << 0 << QStringLiteral(u"复制完文件后执行");
        QTest::newRow("sExecuteType3") << executeType() << 3 << QStringLiteral(u"卸载前执行");
        QTest::newRow("sExecuteType4") << executeType() << 4 << QString();
        QTest::newRow("sRuntimeNames0") << runtimeName() << 0 << QStringLiteral(u"MSSQL客户端");
        QTest::newRow("sRuntimeNames2")
            << runtimeName() << 2 << QStringLiteral(u"微软数据访问组件(ADO)");
        QTest::newRow("sRuntimeNames3") << runtimeName() << 3 << QString();
    }

    void defaults() {
        QFETCH(Accessor, accessor);
        QFETCH(int, index);
        const TNamedLists lists;
        // QTEST compares against the "expected" column of the current row without a separate
        // QFETCH.
        QTEST(accessor(lists, index), "expected");
    }

    void listSizes() {
        const TNamedLists lists;
        QCOMPARE(lists.regValueTypes().size(), 8);
        QCOMPARE(lists.specialFolderNames().size(), 20);
        QCOMPARE(lists.fileActionTypes().size(), 5);
        QCOMPARE(lists.executeTypes().size(), 4);
        QCOMPARE(lists.runtimeNames().size(), 3);
        // The list's first element is the text at index 1, which confirms the offset of one in
        // specialFolderName.
        QCOMPARE(lists.specialFolderNames().first(), lists.specialFolderName(1));
    }

    void missingKeyKeepsPreviousLanguage_data() {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::newRow("RegValueTypes3") << regValueType() << 3 << QStringLiteral("RegValueTypes3");
        QTest::newRow("SpecialFolderNames20")
            << specialFolderName() << 20 << QStringLiteral("SpecialFolderNames20");
        QTest::newRow("sFileActionType2")
            << fileActionType() << 2 << QStringLiteral("sFileActionType2");
        QTest::newRow("sExecuteType1") << executeType() << 1 << QStringLiteral("sExecuteType1");
        QTest::newRow("sRuntimeNames1") << runtimeName() << 1 << QStringLiteral("sRuntimeNames1");
    }

    // Three dictionaries are used in turn: one sets the key, one lacks it, and one sets it again
    // in lower case with an escaped line break.
    void missingKeyKeepsPreviousLanguage() {
        QFETCH(Accessor, accessor);
        QFETCH(int, index);
        QFETCH(QString, key);

        TDictionary first;
        QVERIFY(first.load(
            writeLanguage(QStringLiteral("first.txt"), key.toUtf8() + "=First text\r\n")));
        TDictionary second;
        QVERIFY(second.load(writeLanguage(QStringLiteral("second.txt"), "Other=x\r\n")));
        TDictionary third;
        QVERIFY(third.load(writeLanguage(QStringLiteral("third.txt"),
                                         key.toLower().toUtf8() + "=Third#13#10text\r\n")));

        TNamedLists lists;
        // The built-in text is read before any reread so the last check can show that the final
        // text replaced it.
        const QString builtIn = accessor(lists, index);
        lists.reread(first);
        QCOMPARE(accessor(lists, index), QStringLiteral("First text"));
        lists.reread(second);
        // The second dictionary lacks the key, so the text from the first one stays instead of the
        // built-in one returning.
        QCOMPARE(accessor(lists, index), QStringLiteral("First text"));
        lists.reread(third);
        // The lower-cased key still matches, and "#13#10" in the value becomes "\r\n".
        QCOMPARE(accessor(lists, index), QStringLiteral("Third\r\ntext"));
        QVERIFY(builtIn != accessor(lists, index));
    }

    // A key that is present with an empty value clears that one entry, unlike an absent key; index
    // 0 keeps its built-in text.
    void emptyValueReplacesText() {
        TDictionary dictionary;
        QVERIFY(dictionary.load(writeLanguage(QStringLiteral("empty.txt"), "sRuntimeNames1=\r\n")));
        TNamedLists lists;
        lists.reread(dictionary);
        QCOMPARE(lists.runtimeName(1), QString());
        QCOMPARE(lists.runtimeName(0), QStringLiteral(u"MSSQL客户端"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstNamedLists)
#include "tst_namedlists.moc"
