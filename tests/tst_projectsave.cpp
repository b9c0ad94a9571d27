// Saving from the main window: parameters that the ANSI code page cannot hold give one warning
// that names them; a project without such text saves without a word.

#include "shellfixture.h"

#include "shell/filedialogs.h"
#include "shell/fmmain.h"
#include "shell/guimodule.h"
#include "shell/messages.h"

#include "project/setupdata.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a fresh temporary directory, program folder and GUI module. Message boxes and
// file dialogs go to responders, so no real dialog opens and every box is recorded.
class TestProjectSave : public QObject {
    Q_OBJECT

private:
    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TGuiModule> m_module;
    QList<Box> m_boxes;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TSetupData& data() { return m_module->SetupData(); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString program = path(QStringLiteral("program"));
        QVERIFY(ShellFixture::makeProgramFolder(program));
        m_module = std::make_unique<TGuiModule>(program);
        m_module->LoadSettings();
        m_boxes.clear();
        // Every message box is recorded and answered with Ok.
        Messages::SetResponder(
            [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                m_boxes << Box{icon, text};
                return QMessageBox::Ok;
            });
        FileDialogs::SetResponder([this](FileDialogs::Kind kind, const QString&) {
            // Save dialogs answer with saved.vpr in the temporary directory. Any other kind gets
            // an empty string.
            return kind == FileDialogs::Kind::Save ? path(QStringLiteral("saved.vpr")) : QString();
        });
    }
    void cleanup() {
        Messages::SetResponder({});
        FileDialogs::SetResponder({});
        // The module is reset before the directory that holds its program folder is removed.
        m_module.reset();
        m_dir.reset();
    }

    void saveWarnsOnceNamingTheParameters_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("warning");                        // empty: none
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
        // The Chinese company name fits the code page named in the warning, so this row expects no
        // box. The emoji does not fit.
        QTest::newRow("held") << QString::fromUtf8("公司") << QStringLiteral("plain") << "";
        QTest::newRow("one parameter")
            << "Acme " + smile << QStringLiteral("plain")
            << QString::fromUtf8("以下参数含有 ANSI 代码页 936 无法表示的字符，已用“?”代替保存："
                                 "CompanyName");
        // Two parameters that do not fit still give a single box per save, naming both separated
        // by a comma.
        QTest::newRow("two parameters, one box")
            << "Acme " + smile << smile
            << QString::fromUtf8("以下参数含有 ANSI 代码页 936 无法表示的字符，已用“?”代替保存："
                                 "CompanyName, Comments");
    }
    void saveWarnsOnceNamingTheParameters() {
        QFETCH(QString, company);
        QFETCH(QString, comments);
        QFETCH(QString, warning);
        TfmMain window(data(), &m_module->UIMaster());
        window.show();
        data().SetCompanyName(company);
        data().SetParam(QStringLiteral("Comments"), comments);

        // Save as, then Save to the same file: each warns once.
        window.actSaveAs()->trigger();
        QCOMPARE(window.CurrentFile(), path(QStringLiteral("saved.vpr")));
        // The project is marked modified before Save, so the Modified check afterwards shows that
        // Save ran.
        data().SetModified(true);
        window.actSave()->trigger();
        QVERIFY(!data().Modified());
        if (warning.isEmpty()) {
            QCOMPARE(m_boxes.size(), 0);
            return;
        }
        // One box per save, Save As and Save, each with the same warning text.
        QCOMPARE(m_boxes.size(), 2);
        for (const Box& box : m_boxes) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.text, warning);
        }
    }
};

QTEST_MAIN(TestProjectSave)
#include "tst_projectsave.moc"
