// The build options: the volume size text, the compression level positions, the dialog's values
// and the order in which they are stored, the refusal of a volume smaller than the runtime.

#include "buildfixture.h"
#include "project/tablefields.h"
#include "shellfixture.h"

#include "build/paralleldeflate.h"
#include "shell/filedialogs.h"
#include "shell/fmcompileoption.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/messages.h"

#include "base/errors.h"
#include "editors/dialogrunner.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/volumesizetext.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

// Registers std::optional<qint64> with Qt's meta-type system so the data table of volumeSizeText
// can carry it as a column; an empty optional marks text that must be refused.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestCompileOption : public QObject {
    Q_OBJECT

private:
    // One message box caught by the responder set in init, kept in the order shown, so tests can
    // count boxes and check the icon and wording of a warning or error.
    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    // A fresh temporary directory for each test holds the program folder, the XDG data folder and
    // any runtime image; cleanup removes it only after the module that uses its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Module built over the program folder; its setup data is what every dialog here reads and
    // writes.
    std::unique_ptr<TGuiModule> m_module;
    QList<Box> m_boxes;

    QString programFolder() const { return m_dir->filePath(QStringLiteral("program")); }
    TSetupData& data() { return m_module->SetupData(); }

    // Makes a runtime image of `size` bytes the project's setup file.
    void useRuntimeOfSize(qint64 size) {
        // The image is written under the test directory and then registered as the only setup row,
        // so the dialog's smallest allowed volume depends on exactly `size` bytes.
        const QString file = m_dir->filePath(QStringLiteral("runtime.exe"));
        QVERIFY(BuildFixture::writeFile(file, QByteArray(size, 'R')));
        TMemTable* setups = data().Setups();
        // Emptying the table first keeps a single setup row even when a test calls this more than
        // once.
        setups->emptyTable();
        setups->append();
        setups->setValue(TableField::Id, 0);
        setups->setValue(TableField::Caption, QStringLiteral("Test"));
        setups->setValue(TableField::SetupFile, file);
        setups->setValue(TableField::ClassName, QStringLiteral("Test.Setup"));
        setups->post();
        // Selecting this class name makes the row the project's setup, whose file size the dialog
        // checks sizes against.
        data().SetSetupClassName(QStringLiteral("Test.Setup"));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // XDG_DATA_HOME points into the temporary directory, so settings the module saves
        // (Config.ini in compressionThreadsSetting) stay out of the user's own data.
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("xdg")).toUtf8());
        QVERIFY(ShellFixture::makeProgramFolder(programFolder()));
        m_module = std::make_unique<TGuiModule>(programFolder());
        // Settings are loaded before NewProject so the new project starts from them.
        m_module->LoadSettings();
        data().NewProject();
        m_boxes.clear();
        // Every message box is recorded and answered with Ok instead of being shown, so neither
        // ApplyValues nor the main window blocks on a modal box.
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                m_boxes << Box{icon, text};
                return QMessageBox::Ok;
            });
    }
    // The responders are cleared before the module goes, so no lambda capturing this object
    // outlives it; the module is reset before the directory that holds its files.
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        Editors::SetDialogResponder({});
        m_module.reset();
        m_dir.reset();
    }

    void volumeSizeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("bytes");
        // The typed text is also the row's name, so a failing row shows its input.
        const auto row = [](const char* text, std::optional<qint64> bytes) {
            QTest::newRow(text) << QString::fromUtf8(text) << bytes;
        };
        // A list item parses by its leading number and ignores text after " - ", as "12 - a - b"
        // gives 12.
        row("0 - Single File", 0);
        row("1,457,664 - 3.5\"", 1457664);
        // Suffixes are binary multiples in either case: 650m is 650 × 1,048,576 = 681,574,400 and
        // 2G is 2 × 1,073,741,824 = 2,147,483,648.
        row("650m - CD-650M", 681574400);
        row("2G", qint64(2147483648));
        row("100 k", 102400);
        // Blanks are accepted around the number, before the suffix and inside the digits ("1 024"
        // gives 1024); commas group digits, as in 1,457,664.
        row(" 7 M ", 7340032);
        row("1 024", 1024);
        row("12 - a - b", 12);
        // The largest qint64 still parses, while 9999999999G would go past it and is refused
        // rather than wrapped.
        row("9223372036854775807", std::numeric_limits<qint64>::max());
        // Refused texts: no digits, an empty string, a bare suffix, a sign, a fraction, an unknown
        // suffix and hexadecimal.
        row("abc", std::nullopt);
        row("", std::nullopt);
        row("G", std::nullopt);
        row("-5", std::nullopt);
        row("1.5M", std::nullopt);
        row("5X", std::nullopt);
        row("0x10", std::nullopt);
        row("9999999999G", std::nullopt);
    }
    void volumeSizeText() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, bytes);
        QCOMPARE(ParseVolumeSizeText(text), bytes);
    }

    // Combo positions and stored levels differ: position 0 (Default) stores 2, position 1 (None)
    // stores 0, position 2 (Fastest) stores 1 and position 3 (Max) stores 3.
    void compressionLevelPositions_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("item");
        QTest::newRow("Default") << 0 << 2 << QStringLiteral("Default");
        QTest::newRow("None") << 1 << 0 << QStringLiteral("None");
        QTest::newRow("Fastest") << 2 << 1 << QStringLiteral("Fastest");
        QTest::newRow("Max") << 3 << 3 << QStringLiteral("Max");
    }
    void compressionLevelPositions() {
        QFETCH(int, position);
        QFETCH(int, level);
        QFETCH(QString, item);
        // Both mappings are checked, so for the four known levels each one undoes the other.
        QCOMPARE(TfmCompileOption::LevelOfPosition(position), level);
        QCOMPARE(TfmCompileOption::PositionOfLevel(level), position);
        // The dialog shows the project's level at that position and stores it back.
        data().SetCompressionLevel(level);
        TfmCompileOption dialog(data());
        QCOMPARE(dialog.ComboCompressionLevel()->currentText(), item);
        // The stored level is changed before ApplyValues (to 0 when the row's level is 3, else to
        // 3), so the comparison below passes only if the dialog writes its own value back.
        data().SetCompressionLevel(level == 3 ? 0 : 3);
        dialog.ApplyValues();
        QCOMPARE(data().CompressionLevel(), level);
    }

    // Levels outside 0 to 3 map to position 0, so such a value in a project opens the dialog on
    // Default instead of failing.
    void unknownLevelsShowAsDefault() {
        for (int level : {-1, 4, 9}) {
            QCOMPARE(TfmCompileOption::PositionOfLevel(level), 0);
            data().SetCompressionLevel(level);
            TfmCompileOption dialog(data());
            QCOMPARE(dialog.ComboCompressionLevel()->currentIndex(), 0);
        }
    }

    // Checks the dialog's fixed layout: an editable size list with three presets, a fixed list of
    // four levels and the output folder copied from the project.
    void dialogHasTheListedItems() {
        TfmCompileOption dialog(data());
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("生成选项"));
        const QComboBox* sizes = dialog.ComboVolumeSize();
        // The list is editable so that a size not in it, such as "2G", can be typed and parsed on
        // OK.
        QVERIFY(sizes->isEditable());
        QCOMPARE(sizes->count(), 3);
        QCOMPARE(sizes->itemText(0), QStringLiteral("0 - Single File"));
        QCOMPARE(sizes->itemText(1), QStringLiteral("1,457,664 - 3.5\""));
        QCOMPARE(sizes->itemText(2), QStringLiteral("650m - CD-650M"));
        // A new project builds a single file.
        QCOMPARE(sizes->currentIndex(), 0);
        QVERIFY(!dialog.ComboCompressionLevel()->isEditable());
        QCOMPARE(dialog.ComboCompressionLevel()->count(), 4);
        QCOMPARE(dialog.edOutPutFolder()->text(), data().OutPutFolder());
    }

    // The threads are a setting of the program: 0 shows as every core (with their number),
    // OK stores the number, and it reaches Config.ini when the settings are saved.
    void compressionThreadsSetting() {
        {
            // The dialog lives in its own scope, so the values read after it is destroyed show
            // that ApplyValues alone stored them.
            TfmCompileOption dialog(data());
            QSpinBox* spin = dialog.SpinCompressionThreads();
            // 0 is the minimum and means every core; the special value text then shows
            // TParallelDeflate's default thread count in place of the digit.
            QCOMPARE(spin->value(), 0);
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), 256);
            QCOMPARE(spin->specialValueText(),
                     QString::fromUtf8("全部核心（%1）").arg(TParallelDeflate::defaultThreads()));
            QCOMPARE(spin->text(), spin->specialValueText());
            spin->setValue(3);
            dialog.ApplyValues();
        }
        QCOMPARE(data().CompressionThreads(), 3);
        TfmCompileOption again(data());
        QCOMPARE(again.SpinCompressionThreads()->value(), 3);
        // Saving the settings writes the thread count into Config.ini with CRLF line ends, which
        // the byte search below relies on.
        data().Settings().save();
        QFile config(data().Settings().configFileName());
        QVERIFY(config.open(QIODevice::ReadOnly));
        QVERIFY(config.readAll().contains("CompressionThreads=3\r\n"));
    }

    // The signing group shows the project's signing options and OK stores them as project
    // parameters (blanks trimmed, an emptied field removes its parameter); an unchanged dialog
    // leaves the project unmodified. The password itself has no field.
    void signingOptions() {
        {
            // The certificate is typed with blanks on both sides so the stored parameter shows
            // they are trimmed on OK.
            TfmCompileOption dialog(data());
            QVERIFY(dialog.gbSigning());
            QCOMPARE(dialog.edSignCertificate()->text(), QString());
            dialog.edSignCertificate()->setText(QStringLiteral(" /keys/cert.pem "));
            dialog.edSignKey()->setText(QStringLiteral("/keys/key.pem"));
            dialog.edSignPasswordVariable()->setText(QStringLiteral("SIGN_PW"));
            dialog.edSignTimestampUrl()->setText(QStringLiteral("http://ts.example"));
            dialog.ApplyValues();
        }
        QCOMPARE(data().Param(QStringLiteral("SignCertificate")), QStringLiteral("/keys/cert.pem"));
        QCOMPARE(data().Param(QStringLiteral("SignKey")), QStringLiteral("/keys/key.pem"));
        // A field left empty stores no parameter, so Param returns an empty string for SignPkcs12.
        QCOMPARE(data().Param(QStringLiteral("SignPkcs12")), QString());
        QCOMPARE(data().Param(QStringLiteral("SignPasswordVariable")), QStringLiteral("SIGN_PW"));
        QCOMPARE(data().Param(QStringLiteral("SignTimestampUrl")),
                 QStringLiteral("http://ts.example"));
        QVERIFY(data().Modified());

        // Clearing the flag lets the next block show that reopening the dialog and applying
        // unchanged values does not mark the project modified.
        data().SetModified(false);
        {
            TfmCompileOption dialog(data());
            QCOMPARE(dialog.edSignCertificate()->text(), QStringLiteral("/keys/cert.pem"));
            QCOMPARE(dialog.edSignPasswordVariable()->text(), QStringLiteral("SIGN_PW"));
            dialog.ApplyValues();
        }
        QVERIFY(!data().Modified());
        {
            TfmCompileOption dialog(data());
            // A cleared field removes its parameter entirely, as the Params().contains check below
            // shows, instead of storing it empty.
            dialog.edSignCertificate()->clear();
            dialog.edSignKey()->clear();
            dialog.edSignPkcs12()->setText(QStringLiteral("/keys/sign.p12"));
            dialog.ApplyValues();
        }
        QCOMPARE(data().Param(QStringLiteral("SignCertificate")), QString());
        QVERIFY(!data().Params().contains(QStringLiteral("SignCertificate")));
        QCOMPARE(data().Param(QStringLiteral("SignPkcs12")), QStringLiteral("/keys/sign.p12"));
    }

    void storedVolumeSizes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("warned");
        // The project starts at 5000; valid text replaces that with the parsed bytes and shows no
        // box, while "abc" stores 0 (a single file) after one warning.
        QTest::newRow("2G") << QStringLiteral("2G") << qint64(2147483648) << false;
        QTest::newRow("100 k") << QStringLiteral("100 k") << qint64(102400) << false;
        QTest::newRow("diskette item")
            << QStringLiteral("1,457,664 - 3.5\"") << qint64(1457664) << false;
        QTest::newRow("CD item") << QStringLiteral("650m - CD-650M") << qint64(681574400) << false;
        QTest::newRow("abc") << QStringLiteral("abc") << qint64(0) << true;
    }
    void storedVolumeSizes() {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(bool, warned);
        // A 1000-byte runtime keeps every typed size here above the minimum of 1008, so only the
        // parsing decides the result.
        useRuntimeOfSize(1000);
        data().SetVolumeSize(5000);
        TfmCompileOption dialog(data());
        dialog.ComboVolumeSize()->setEditText(typed);
        dialog.ApplyValues();
        QCOMPARE(data().VolumeSize(), stored);
        QCOMPARE(m_boxes.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(m_boxes.first().icon, QMessageBox::Warning);
            QCOMPARE(m_boxes.first().text, QString::fromUtf8("分卷大小错误，将会按照单一文件处理"));
        }
    }

    // The smallest volume the dialog stores holds the runtime image and the trailer of the
    // first volume; below it the size is refused and the stored size stays.
    void volumeSizeAgainstTheRuntime_data() {
        // Rows add 0 to 9 bytes to the 1000-byte runtime; 0 to 7 must be refused and 8 or more
        // accepted, since the minimum is 1000 + 8 = 1008 as the expected message says.
        QTest::addColumn<int>("extra");
        for (int extra = 0; extra < 8; ++extra)
            QTest::addRow("runtime + %d", extra) << extra;
        QTest::newRow("runtime + trailer") << 8;
        QTest::newRow("larger") << 9;
    }
    void volumeSizeAgainstTheRuntime() {
        QFETCH(int, extra);
        useRuntimeOfSize(1000);
        data().SetVolumeSize(5000);
        TfmCompileOption dialog(data());
        dialog.ComboVolumeSize()->setEditText(QString::number(1000 + extra));
        // ApplyValues reports a refusal by throwing EVexorError; the catch branch checks its text
        // and that the earlier 5000 was kept.
        try {
            dialog.ApplyValues();
            QVERIFY2(extra >= 8, "a volume without room for the trailer was accepted");
            QCOMPARE(data().VolumeSize(), qint64(1000 + extra));
        } catch (const EVexorError& e) {
            QVERIFY2(extra < 8, qPrintable(e.message()));
            QCOMPARE(e.message(),
                     QString::fromUtf8("分卷小于文件头错误，分卷大小必须大于等于 1008B"));
            QCOMPARE(data().VolumeSize(), qint64(5000));
        }
    }

    // A stored size equal to a preset selects that item; any other size shows as plain decimal
    // bytes with no item selected (index -1).
    void shownVolumeSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("single file") << qint64(0) << 0 << QStringLiteral("0 - Single File");
        QTest::newRow("diskette") << qint64(1457664) << 1 << QStringLiteral("1,457,664 - 3.5\"");
        QTest::newRow("CD") << qint64(681574400) << 2 << QStringLiteral("650m - CD-650M");
        QTest::newRow("other") << qint64(2147483648) << -1 << QStringLiteral("2147483648");
    }
    void shownVolumeSizes() {
        QFETCH(qint64, bytes);
        QFETCH(int, index);
        QFETCH(QString, text);
        useRuntimeOfSize(1000);
        data().SetVolumeSize(bytes);
        TfmCompileOption dialog(data());
        QCOMPARE(dialog.ComboVolumeSize()->currentIndex(), index);
        QCOMPARE(dialog.ComboVolumeSize()->currentText(), text);
        // Unchanged through the dialog.
        dialog.ApplyValues();
        QCOMPARE(data().VolumeSize(), bytes);
    }

    void outputFolderLosesOneTrailingBackslashAndBlanks() {
        TfmCompileOption dialog(data());
        dialog.edOutPutFolder()->setText(QStringLiteral("  D:\\out\\\\ "));
        dialog.ApplyValues();
        QCOMPARE(data().OutPutFolder(), QStringLiteral("D:\\out\\"));
    }

    void browseReplacesTheOutputFolder() {
        TfmCompileOption dialog(data());
        dialog.edOutPutFolder()->setText(QStringLiteral(" /typed "));
        QStringList starts;
        QString answer = QStringLiteral("/chosen/folder");
        // Records the start folder of each browse request and answers only folder requests; a
        // request of any other kind gets an empty answer.
        FileDialogs::SetResponder([&](FileDialogs::Kind kind, const QString& start) {
            starts << start;
            return kind == FileDialogs::Kind::Folder ? answer : QString();
        });
        dialog.btnOutPutFolder()->click();
        // The browse starts at the typed text with its blanks trimmed.
        QCOMPARE(starts, QStringList{QStringLiteral("/typed")});
        QCOMPARE(dialog.edOutPutFolder()->text(), QStringLiteral("/chosen/folder"));
        // Cancelled: the text stays.
        answer.clear();
        dialog.btnOutPutFolder()->click();
        QCOMPARE(dialog.edOutPutFolder()->text(), QStringLiteral("/chosen/folder"));
    }

    // Through the main window, as the user does it: a volume of 1 MiB against a runtime of
    // 1.5 MiB is refused; the output folder is stored before, the level is not.
    void volumeSmallerThanTheRuntimeIsRefused() {
        // Adds a Test.Setup component whose Setup.exe of 1,572,864 bytes (1.5 MiB) is the runtime
        // the main window finds for the project.
        const QString folder = BuildFixture::addComponent(
            programFolder(), QStringLiteral("Test.Setup"), QStringLiteral("Test"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(BuildFixture::writeFile(folder + QStringLiteral("/Setup.exe"),
                                        QByteArray(1572864, 'R')));
        TfmMain window(data(), &m_module->UIMaster());
        window.show();
        QCOMPARE(data().SetupClassName(), QStringLiteral("Test.Setup"));
        // Starting at twice the runtime and level 2 lets a refused apply show as these values
        // staying unchanged.
        data().SetVolumeSize(2 * 1572864);
        data().SetCompressionLevel(2);
        // Acts as the user in the modal dialog the main window opens; returning true stands for
        // OK.
        Editors::SetDialogResponder([](QDialog& dialog) {
            auto& options = static_cast<TfmCompileOption&>(dialog);
            options.edOutPutFolder()->setText(QStringLiteral("/srv/out"));
            options.ComboVolumeSize()->setEditText(QStringLiteral("1M"));
            options.ComboCompressionLevel()->setCurrentIndex(3);
            return true;
        });
        // 1M is 1,048,576 bytes, below 1,572,864 + 8 = 1,572,872, so one critical box appears and
        // the size and level keep their old values.
        window.actCompileOption()->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(m_boxes.first().text,
                 QString::fromUtf8("分卷小于文件头错误，分卷大小必须大于等于 1.50MB (1572872B)"));
        QCOMPARE(data().OutPutFolder(), QStringLiteral("/srv/out"));
        QCOMPARE(data().VolumeSize(), qint64(2 * 1572864));
        QCOMPARE(data().CompressionLevel(), 2);

        // The runtime's size itself leaves no room for the trailer of the first volume.
        Editors::SetDialogResponder([](QDialog& dialog) {
            auto& options = static_cast<TfmCompileOption&>(dialog);
            // 1536 k is 1536 × 1024 = 1,572,864 bytes, the runtime alone and 8 bytes short, so a
            // second box appears and nothing after the size is stored.
            options.ComboVolumeSize()->setEditText(QStringLiteral("1536 k"));
            options.ComboCompressionLevel()->setCurrentIndex(3);
            return true;
        });
        window.actCompileOption()->trigger();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(data().VolumeSize(), qint64(2 * 1572864));
        QCOMPARE(data().CompressionLevel(), 2);

        // The runtime and the trailer are accepted, and then the level is stored too.
        Editors::SetDialogResponder([](QDialog& dialog) {
            auto& options = static_cast<TfmCompileOption&>(dialog);
            // Exactly 1,572,872 bytes, the minimum, is accepted, and the level set after it is
            // stored as well.
            options.ComboVolumeSize()->setEditText(QStringLiteral("1572872"));
            options.ComboCompressionLevel()->setCurrentIndex(3);
            return true;
        });
        window.actCompileOption()->trigger();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(data().VolumeSize(), qint64(1572872));
        QCOMPARE(data().CompressionLevel(), 3);

        // Cancel stores nothing.
        Editors::SetDialogResponder([](QDialog& dialog) {
            static_cast<TfmCompileOption&>(dialog).edOutPutFolder()->setText(
                QStringLiteral("/elsewhere"));
            // Returning false stands for Cancel, so the folder typed here is never applied.
            return false;
        });
        window.actCompileOption()->trigger();
        QCOMPARE(data().OutPutFolder(), QStringLiteral("/srv/out"));
    }
};

// Creates the QApplication the dialogs and main window need and runs each private slot, with init
// and cleanup around every test function.
QTEST_MAIN(TestCompileOption)
#include "tst_compileoption.moc"
