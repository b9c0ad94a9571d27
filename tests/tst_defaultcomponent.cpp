// The default setup component: its server program through the component service (as the
// program folder lays it out), its block, its settings dialog and its argument checks.
#include "base/errors.h"
#include "defaultsettings.h"
#include "fmdefaultsetup.h"
#include "platform/setupcomponent.h"
#include "serveroperations.h"
#include "settingsblock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

namespace {

// Class name that both the registry lookup in component() and registeredInTheProgramFolder match
// against, so it has to match the component folder installed under VEXOR_BIN_DIR.
const QString kClassName = QStringLiteral("VexorSetup.Default");

// Expected English result of Init and Execute when no settings are given. Entries are joined by
// CRLF with no line end after the last one. A line break inside a value is written as the #13#10
// token, not as a real break. Tests compare whole strings, so key order and separators both
// matter.
const char kEnglishDefaults[] =
    "Title=<PRODUCT_NAME> Setup\r\n"
    "WelcomeText=Welcome to the <PRODUCT_NAME> setup.#13#10This program installs <PRODUCT_NAME> "
    "on your computer.\r\n"
    "LicenseText=\r\n"
    "FinishText=<PRODUCT_NAME> has been installed.\r\n"
    "DefaultFolder=<PROGRAM_FILES>\\<PRODUCT_NAME>\r\n"
    "AllowChangeFolder=True";

// Chinese counterpart with the same keys, order and separators; DefaultFolder and
// AllowChangeFolder are identical to the English defaults and only the texts differ.
const char kChineseDefaults[] =
    "Title=<PRODUCT_NAME> 安装程序\r\n"
    "WelcomeText=欢迎使用 <PRODUCT_NAME> 安装向导。#13#10本程序将把 <PRODUCT_NAME> "
    "安装到您的计算机上。\r\n"
    "LicenseText=\r\n"
    "FinishText=<PRODUCT_NAME> 已成功安装。\r\n"
    "DefaultFolder=<PROGRAM_FILES>\\<PRODUCT_NAME>\r\n"
    "AllowChangeFolder=True";

// Returns the message of an EVexorError thrown by the call, or a marker text when nothing is
// thrown. Other exception types are not caught and reach the test framework.
QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EVexorError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Returns a marker instead of failing when the file cannot be opened, so a missing output file
// shows up as a QCOMPARE mismatch.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestDefaultComponent : public QObject {
    Q_OBJECT

    TSetupComponent component() {
        // Each test builds a fresh component from the registry entry. qFatal ends the whole run
        // when the entry is absent, since no other test could proceed without it.
        const auto info = SetupComponents::Find(VEXOR_BIN_DIR, kClassName);
        if (!info)
            qFatal("the default component is not registered in the program folder");
        return TSetupComponent(*info);
    }

private slots:
    void registeredInTheProgramFolder() {
        const auto listed = SetupComponents::List(VEXOR_BIN_DIR);
        const auto it = std::find_if(listed.begin(), listed.end(),
                                     [](const auto& i) { return i.className == kClassName; });
        QVERIFY(it != listed.end());
        // The expected paths are built from the cleaned folder, so List must report the server and
        // setup paths in cleaned form even if VEXOR_BIN_DIR holds redundant separators.
        const QString folder = QDir::cleanPath(VEXOR_BIN_DIR "/SetupComponents/VexorSetup.Default");
        QCOMPARE(it->server, folder + "/vexorsetup-default");
        QCOMPARE(it->setupFile, folder + "/Setup.exe");
        // Matching paths is not enough: the server must be an executable file and the setup file
        // must exist as a regular file.
        QVERIFY(QFileInfo(it->server).isExecutable());
        QVERIFY(QFileInfo(it->setupFile).isFile());
    }

    void caption_data() {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("caption");
        // Both Chinese language IDs are expected to give the Chinese caption, while German, like
        // English, gets the English text.
        QTest::newRow("Chinese (PRC)") << 2052 << QString::fromUtf8("默认安装程序");
        QTest::newRow("Chinese (Hong Kong)") << 3076 << QString::fromUtf8("默认安装程序");
        QTest::newRow("English") << 1033 << "Default setup";
        QTest::newRow("German") << 1031 << "Default setup";
    }

    void caption() {
        QFETCH(int, languageId);
        QFETCH(QString, caption);
        QCOMPARE(component().GetCaption(languageId), caption);
    }

    void initOperation_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("output");
        // An empty input and a whitespace-only input are both replaced by the full defaults in the
        // requested language. Non-empty settings come back unchanged, including LF line ends and
        // the unknown Custom key.
        QTest::newRow("empty, Chinese") << "" << 2052 << QString::fromUtf8(kChineseDefaults);
        QTest::newRow("blank, English") << " \r\n" << 1033 << QString::fromUtf8(kEnglishDefaults);
        QTest::newRow("given settings stay") << QString::fromUtf8("Custom=值\nTitle=T\r\n") << 1033
                                             << QString::fromUtf8("Custom=值\nTitle=T\r\n");
    }

    void initOperation() {
        QFETCH(QString, input);
        QFETCH(int, languageId);
        QFETCH(QString, output);
        // Init rewrites the string it is given by reference, so the result is read back from this
        // copy.
        QString settings = input;
        component().Init(settings, languageId);
        QCOMPARE(settings, output);
    }

    void execute_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // Shared input with an unknown key first, LF line ends, a Chinese value holding a #13#10
        // token, and most known keys missing.
        const QString input = QString::fromUtf8("Custom=9\nFinishText=完成#13#10再见\nTitle=T");
        // On accept, the known keys come out in default order. Missing keys get the English
        // defaults, and given values such as Title and FinishText are kept. Line ends become CRLF,
        // and the unknown Custom key moves to the end.
        QTest::newRow("OK fills and orders the keys")
            << QByteArray("accept") << input
            << QString::fromUtf8(
                   "Title=T\r\n"
                   "WelcomeText=Welcome to the <PRODUCT_NAME> setup.#13#10This program "
                   "installs <PRODUCT_NAME> on your computer.\r\n"
                   "LicenseText=\r\nFinishText=完成#13#10再见\r\n"
                   "DefaultFolder=<PROGRAM_FILES>\\<PRODUCT_NAME>\r\n"
                   "AllowChangeFolder=True\r\nCustom=9");
        // Cancel must leave the settings exactly as given, with no reordering and no CRLF
        // conversion.
        QTest::newRow("Cancel keeps the input") << QByteArray("cancel") << input << input;
        QTest::newRow("OK on an empty input gives the defaults")
            << QByteArray("accept") << "" << QString::fromUtf8(kEnglishDefaults);
    }

    void execute() {
        QFETCH(QByteArray, mode);
        QFETCH(QString, input);
        QFETCH(QString, output);
        // VEXOR_SETUP_DIALOG decides whether the dialog accepts or cancels without user input. It
        // is removed right after Execute so later tests run without it.
        qputenv("VEXORSETUP_DIALOG", mode);
        QString settings = input;
        // The object list uses the same CRLF-between-objects and #13#10-between-fields form that
        // OptionalItems parses; here it holds one Package named Docs.
        component().Execute(settings, "ID=1#13#10Caption=Docs#13#10Type=Package\r\n", 1033);
        qunsetenv("VEXORSETUP_DIALOG");
        QCOMPARE(settings, output);
    }

    void compileWritesTheBlock() {
        QTemporaryDir dir;
        QString output = dir.filePath("block.bin");
        const QString settings = "AllowChangeFolder=False\nCustom=9\nTitle=T\n"
                                 "WelcomeText=W#13#10X\nLicenseText=\nFinishText=F\n"
                                 "DefaultFolder=C:\\App";
        component().Compile(settings, output, 2052);
        // Compile receives the output path as a modifiable string; this checks it is left exactly
        // as passed.
        QCOMPARE(output, dir.filePath("block.bin"));

        // Expected block bytes for these settings under language 2052, compared byte for byte with
        // the written file.
        QByteArray expected = QByteArray::fromHex("56585342"
                                                  "0100"
                                                  "0600"
                                                  "0500"
                                                  "5469746c65"
                                                  "01000000"
                                                  "54"
                                                  "0b00"
                                                  "57656c636f6d6554657874"
                                                  "04000000"
                                                  "570d0a58"
                                                  "0b00"
                                                  "4c6963656e736554657874"
                                                  "00000000"
                                                  "0a00"
                                                  "46696e69736854657874"
                                                  "01000000"
                                                  "46"
                                                  "0d00"
                                                  "44656661756c74466f6c646572"
                                                  "06000000"
                                                  "433a5c417070"
                                                  "1100"
                                                  "416c6c6f774368616e6765466f6c646572"
                                                  "05000000"
                                                  "46616c7365");
        // The block ends with a zlib CRC-32 of all preceding bytes, seeded with zero and appended
        // least significant byte first; for example, a CRC of 0x12345678 appends 78 56 34 12.
        const uLong crc =
            crc32(0L, reinterpret_cast<const Bytef*>(expected.constData()), uInt(expected.size()));
        for (int i = 0; i < 4; ++i)
            expected.append(char(crc >> (8 * i)));
        QCOMPARE(readAll(output), expected);
    }

    void compileFillsMissingKeysInTheLanguage() {
        QTemporaryDir dir;
        QString output = dir.filePath("block.bin");
        // Only Title is given, so with language 1033 every other value must come from the English
        // defaults.
        component().Compile("Title=X", output, 1033);
        const QByteArray block = readAll(output);
        // The block is decoded back. Requiring as many entries as Keys(), each at its Keys()
        // position, checks that exactly the known keys are written and in that order.
        const auto entries = SettingsBlock::Decode(
            reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()));
        const auto expected = TDefaultSettings::Parse(QString::fromUtf8(kEnglishDefaults));
        QCOMPARE(int(entries.size()), int(TDefaultSettings::Keys().size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const QString key = QString::fromStdString(entries[i].key);
            QCOMPARE(key, TDefaultSettings::Keys()[qsizetype(i)]);
            // Title keeps the given value X; every other key must equal its value parsed from
            // kEnglishDefaults.
            QCOMPARE(QString::fromStdString(entries[i].value),
                     key == "Title" ? QStringLiteral("X") : expected.value(key));
        }
    }

    void compileFailureIsTheServerMessage() {
        QTemporaryDir dir;
        QString output = dir.filePath("missing/block.bin");
        // The output folder does not exist, so writing fails. The thrown message must be exactly
        // the server's Chinese text for language 2052 followed by the path, showing the server's
        // error text is passed through.
        QCOMPARE(errorOf([&] { component().Compile("Title=X", output, 2052); }),
                 QString::fromUtf8("无法写入文件 ") + dir.filePath("missing/block.bin"));
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        // Each row breaks one rule: no operation, an unknown operation, no --language or no value
        // or a non-number, an unknown option, execute without objects, compile without an output
        // path.
        QTest::newRow("none") << QStringList();
        QTest::newRow("unknown operation") << QStringList({"frob", "--language", "1033"});
        QTest::newRow("no language") << QStringList({"caption"});
        QTest::newRow("language without value") << QStringList({"caption", "--language"});
        QTest::newRow("language not a number") << QStringList({"caption", "--language", "x"});
        QTest::newRow("unknown option")
            << QStringList({"caption", "--language", "1033", "--bogus", "1"});
        QTest::newRow("execute without objects") << QStringList({"execute", "--language", "1"});
        QTest::newRow("compile without output") << QStringList({"compile", "--language", "1"});
    }

    void badArguments() {
        QFETCH(QStringList, arguments);
        const TServerResult r = RunServerOperation(arguments, "Title=T");
        // Every bad command line must end with exit code 2 and empty output. The error text must
        // contain the list of operations.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.output.isEmpty());
        QVERIFY2(r.error.contains("caption|init|execute|compile"), qPrintable(r.error));
    }

    void dialogEditsTheSettings() {
        // Given settings include a LicenseText holding a token, AllowChangeFolder set to False and
        // an unknown Custom key; WelcomeText, FinishText and DefaultFolder are missing.
        const auto given = TDefaultSettings::Parse(
            "Title=T\r\nLicenseText=L1#13#10L2\r\nAllowChangeFolder=False\r\nCustom=c");
        TfmDefaultSetup dialog(given, {"Docs (Package)"}, 1033);
        // Controls are found by object name, so renaming them in the dialog makes findChild return
        // null and the QVERIFY below fail.
        auto* title = dialog.findChild<QLineEdit*>("edTitle");
        auto* license = dialog.findChild<QPlainTextEdit*>("edLicense");
        auto* finish = dialog.findChild<QPlainTextEdit*>("edFinish");
        auto* folder = dialog.findChild<QComboBox*>("cbDefaultFolder");
        auto* allow = dialog.findChild<QCheckBox*>("chkAllowChangeFolder");
        auto* optionals = dialog.findChild<QListWidget*>("lvOptionals");
        QVERIFY(title && license && finish && folder && allow && optionals);
        QCOMPARE(title->text(), QStringLiteral("T"));
        // The #13#10 token is shown as a real LF break in the editor.
        QCOMPARE(license->toPlainText(), QStringLiteral("L1\nL2"));
        // Keys missing from the given settings are shown with the English defaults for 1033.
        QCOMPARE(finish->toPlainText(), QStringLiteral("<PRODUCT_NAME> has been installed."));
        QCOMPARE(folder->currentText(), QStringLiteral("<PROGRAM_FILES>\\<PRODUCT_NAME>"));
        QVERIFY(!allow->isChecked());
        QCOMPARE(optionals->count(), 1);

        // After these edits, settings() must convert the LF break back to #13#10 and put keys in
        // default order. The unedited WelcomeText default is kept, and Custom stays last.
        title->setText(QString::fromUtf8("新标题"));
        finish->setPlainText("a\nb");
        folder->setCurrentText("D:\\Apps");
        allow->setChecked(true);
        QCOMPARE(dialog.settings().ToText(),
                 QString::fromUtf8("Title=新标题\r\n"
                                   "WelcomeText=Welcome to the <PRODUCT_NAME> setup.#13#10This "
                                   "program installs <PRODUCT_NAME> on your computer.\r\n"
                                   "LicenseText=L1#13#10L2\r\nFinishText=a#13#10b\r\n"
                                   "DefaultFolder=D:\\Apps\r\nAllowChangeFolder=True\r\nCustom=c"));
    }

    void optionalItems_data() {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty") << "" << QStringList();
        // Objects are separated by CRLF and fields by #13#10. Each item is "Caption (Type)", and
        // extra fields such as package_id are ignored. An object with an empty caption and no Type
        // yields an empty string rather than " ()".
        QTest::newRow("kinds") << QString::fromUtf8(
                                      "ID=5#13#10Caption=文档#13#10Type=可选包\r\n"
                                      "ID=6#13#10Caption=bin\\a.dll#13#10Type=File#13#10"
                                      "package_id=5\r\nID=7#13#10Caption=\r\n")
                               << QStringList({QString::fromUtf8("文档 (可选包)"),
                                               "bin\\a.dll (File)", ""});
    }

    void optionalItems() {
        QFETCH(QString, objects);
        QFETCH(QStringList, items);
        QCOMPARE(TfmDefaultSetup::OptionalItems(objects), items);
    }

    void screenshotRendersTheDialog() {
        QTemporaryDir dir;
        const QString png = dir.filePath("dialog.png");
        // The screenshot operation gets a language and a PNG path but no input text; it must
        // succeed and write an image of at least 300 by 200 pixels.
        const TServerResult r =
            RunServerOperation({"screenshot", "--language", "2052", "--output", png}, {});
        QCOMPARE(r.exitCode, 0);
        QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 300 && image.height() >= 200);
    }
};

// A full application object is used because the tests create dialog widgets.
QTEST_MAIN(TestDefaultComponent)
#include "tst_defaultcomponent.moc"
