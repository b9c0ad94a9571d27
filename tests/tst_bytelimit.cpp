// Text boxes of the property dialogs that edit String(n) fields hold no more than n bytes of the
// ANSI code page (code page 936: a Chinese character takes two), so that what the box shows is
// what the field keeps.
#include "editorsfixture.h"
#include "project/tablefields.h"

#include "editors/basicdialog.h"
#include "editors/editors.h"
#include "editors/fmcommand.h"
#include "editors/fmfile.h"
#include "editors/fmfolder.h"
#include "editors/fmpackage.h"
#include "editors/fmshortcut.h"
#include "editors/framefilepicker.h"
#include "gui/bytelimitvalidator.h"
#include "project/ansicodec.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kHan = QString::fromUtf8("汉");

// Types `text` into `edit` one character at a time, as the keyboard (or an input method
// committing each character) does.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, step));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text.mid(i, step));
        QApplication::sendEvent(edit, &release);
        i += step - 1;
    }
}

QString repeated(const QString& s, int n) {
    return s.repeated(n);
}

// Records refusals instead of showing message boxes, and drops the responder afterwards.
struct TRecorder {
    QStringList messages;
    TRecorder() {
        TfmBasicDialog::setErrorDisplay([this](QWidget*, const QString& m) { messages << m; });
    }
    ~TRecorder() {
        TfmBasicDialog::setErrorDisplay({});
        Editors::SetDialogResponder({});
    }
};

} // namespace

class TstByteLimit : public QObject {
    Q_OBJECT

private slots:
    // The package name (String(30)) as the user types it: the box takes characters while
    // their bytes fit, and the row gets exactly what the box shows.
    void packageNameTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ASCII at the limit") << repeated("a", 30) << repeated("a", 30);
        QTest::newRow("ASCII one over") << repeated("a", 31) << repeated("a", 30);
        QTest::newRow("Chinese at the limit") << repeated(kHan, 15) << repeated(kHan, 15);
        QTest::newRow("Chinese one over") << repeated(kHan, 16) << repeated(kHan, 15);
        QTest::newRow("30 Chinese characters") << repeated(kHan, 30) << repeated(kHan, 15);
        QTest::newRow("mixed at the limit")
            << "ab" + repeated(kHan, 14) << "ab" + repeated(kHan, 14);
        QTest::newRow("mixed, one byte left for a Chinese character")
            << "a" + repeated(kHan, 15) << "a" + repeated(kHan, 14);
        QTest::newRow("mixed, ASCII fills the last byte") << "a" + repeated(kHan, 15) + "b"
                                                          << "a" + repeated(kHan, 14) + "b";
    }
    void packageNameTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TEditorsFixture f;
        TRecorder rec;
        TMemTable* packages = f.data.Packages();
        QVERIFY(packages->locate(TableField::Id, 2));
        packages->edit();
        QString shown;
        Editors::SetDialogResponder([&](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("RzDBEdit1"));
            if (!edit)
                return false;
            edit->clear();
            type(edit, typed);
            shown = edit->text();
            return true;
        });
        QVERIFY(Editors::EditPackage(nullptr, f.data, {}));
        QCOMPARE(shown, kept);
        QCOMPARE(packages->asString(TableField::Name), kept);
        QVERIFY(AnsiCodec::byteLength(shown) <= 30);
        QVERIFY(rec.messages.isEmpty());
        packages->cancel();
    }

    // Pasted text keeps what fits at the cursor; the text after the cursor stays.
    void pasteKeepsWhatFits() {
        TEditorsFixture f;
        TfmPackage dialog(f.data);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("RzDBEdit1"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("abcd"));
        edit->setCursorPosition(2);
        edit->insert(repeated(kHan, 40));
        QCOMPARE(edit->text(), "ab" + repeated(kHan, 13) + "cd");
        QCOMPARE(edit->cursorPosition(), 15);
    }

    // Every dialog box bound to a String(n) field has its field's limit.
    void everyBoxHasItsFieldsLimit_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("limit");
        QTest::newRow("package name") << "package"
                                      << "RzDBEdit1" << 30;
        QTest::newRow("folder name") << "folder"
                                     << "dbedName" << 255;
        QTest::newRow("file name") << "file"
                                   << "RzDBButtonEdit1" << 1000;
        QTest::newRow("shortcut name") << "shortcut"
                                       << "edName" << 255;
        QTest::newRow("shortcut parameters") << "shortcut"
                                             << "edParams" << 255;
        QTest::newRow("shortcut typed target") << "shortcut"
                                               << "ComboTarget" << 255;
        QTest::newRow("command parameters") << "command"
                                            << "edParams" << 255;
        QTest::newRow("command typed target") << "command"
                                              << "ComboTarget" << 255;
    }
    void everyBoxHasItsFieldsLimit() {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(int, limit);
        TEditorsFixture f;
        std::unique_ptr<TfmBasicDialog> d;
        TFrameFilePicker* picker = nullptr;
        if (dialog == "package") {
            d = std::make_unique<TfmPackage>(f.data);
        } else if (dialog == "folder") {
            d = std::make_unique<TfmFolder>(f.data);
        } else if (dialog == "file") {
            d = std::make_unique<TfmFile>(f.data);
        } else if (dialog == "shortcut") {
            auto s = std::make_unique<TfmShortCut>(f.data);
            s->SetPackageId(1);
            picker = s->FrameFilePicker();
            d = std::move(s);
        } else {
            auto c = std::make_unique<TfmCommand>(f.data);
            c->SetPackageId(1);
            picker = c->FrameFilePicker();
            d = std::move(c);
        }
        QLineEdit* edit = nullptr;
        if (box == "ComboTarget") {
            QVERIFY(picker);
            // A typed target: the other-locations entry makes the box editable.
            picker->SetTarget(-2);
            QVERIFY(picker->ComboTarget()->isEditable());
            edit = picker->ComboTarget()->lineEdit();
        } else {
            edit = d->findChild<QLineEdit*>(box);
        }
        QVERIFY(edit);
        QCOMPARE(TByteLimitValidator::limitOf(edit), limit);

        edit->clear();
        edit->insert(repeated("x", limit + 5));
        QCOMPARE(edit->text().size(), limit);
        edit->clear();
        edit->insert(repeated(kHan, limit));
        QCOMPARE(edit->text(), repeated(kHan, limit / 2));
    }

    // The target box becomes editable again after a file target was picked: the limit holds
    // for its new editor too.
    void typedTargetKeepsItsLimitAfterAFileTarget() {
        TEditorsFixture f;
        TfmShortCut dialog(f.data);
        dialog.SetPackageId(1);
        TFrameFilePicker* picker = dialog.FrameFilePicker();
        picker->SetTarget(-2);
        picker->SetTarget(f.appExe);
        QVERIFY(!picker->ComboTarget()->isEditable());
        picker->SetTarget(-2);
        QVERIFY(picker->ComboTarget()->isEditable());
        QCOMPARE(TByteLimitValidator::limitOf(picker->ComboTarget()->lineEdit()), 255);
    }

    // A name the dialog proposes from a long typed target is cut in the box to what the
    // field keeps, so the box shows the name that will be stored.
    void proposedNameIsCutToTheField() {
        TEditorsFixture f;
        TfmShortCut dialog(f.data);
        dialog.SetPackageId(1);
        dialog.FrameFilePicker()->SetTarget(-2);
        type(dialog.FrameFilePicker()->ComboTarget()->lineEdit(), repeated("t", 250));
        // "快捷方式 " takes 9 bytes: 246 of the 250 characters fit into 255 bytes.
        QCOMPARE(dialog.ShortcutName(), QString::fromUtf8("快捷方式 ") + repeated("t", 246));
    }
};

QTEST_MAIN(TstByteLimit)
#include "tst_bytelimit.moc"
