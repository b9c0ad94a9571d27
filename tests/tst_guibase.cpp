// The GUI base's wiring: guarded menu entries and the services object with its scoped
// replacement.

#include "base/errors.h"
#include "gui/guardedaction.h"
#include "gui/guiservices.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <stdexcept>

// Each slot builds its own menus and services. Only the services slots touch the global current
// object, and each restores it on scope exit.
class TstGuiBase : public QObject {
    Q_OBJECT

private slots:
    void guardedRunShowsEveryKindOfError_data() {
        QTest::addColumn<int>("kind"); // 0 none, 1 EVexorError, 2 std::exception, 3 other
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no error") << 0 << QStringList{};
        // A non-ASCII message must reach the sink unchanged.
        QTest::newRow("program error") << 1 << QStringList{"文件不存在"};
        QTest::newRow("standard exception") << 2 << QStringList{"bad thing"};
        QTest::newRow("anything else") << 3 << QStringList{"Unknown error"};
    }
    // run calls the action and passes one message per caught exception to the sink. It returns
    // true only when nothing was thrown, and a thrown int gets the fixed "Unknown error" text.
    void guardedRunShowsEveryKindOfError() {
        QFETCH(int, kind);
        QFETCH(QStringList, shown);
        QStringList messages;
        const bool ok = GuardedAction::run(
            [kind] {
                if (kind == 1)
                    throw EVexorError(QString::fromUtf8("文件不存在"));
                if (kind == 2)
                    throw std::runtime_error("bad thing");
                if (kind == 3)
                    throw 42;
            },
            [&](const QString& m) { messages << m; });
        QCOMPARE(ok, kind == 0);
        QCOMPARE(messages, shown);
    }

    void aFailingSinkStaysInside() {
        QTest::ignoreMessage(QtWarningMsg, "first");
        // When the sink itself throws, run still returns false. The test expects the first message
        // to be logged as a warning instead of the second exception escaping.
        QVERIFY(!GuardedAction::run([] { throw EVexorError("first"); },
                                    [](const QString&) { throw std::runtime_error("second"); }));
        // Without a sink the message is logged.
        QTest::ignoreMessage(QtWarningMsg, "logged");
        QVERIFY(!GuardedAction::run([] { throw EVexorError("logged"); }, {}));
    }

    void entriesAndSubmenus() {
        QMenu menu;
        QStringList messages;
        int runs = 0;
        QMenu* sub = GuardedAction::addSubmenu(&menu, "miAdd", "Add");
        QAction* ok = GuardedAction::addEntry(
            &menu, "miOk", "OK", [&] { ++runs; }, [&](const QString& m) { messages << m; });
        QAction* failing = GuardedAction::addEntry(
            sub, "miFail", "Fail", [] { throw EVexorError("refused"); },
            [&](const QString& m) { messages << m; });
        // A submenu placed before an entry.
        QMenu* first = GuardedAction::addSubmenu(&menu, "miFirst", "First", {}, sub->menuAction());
        QCOMPARE(menu.actions(), (QList<QAction*>{first->menuAction(), sub->menuAction(), ok}));
        QCOMPARE(first->parent(), &menu);
        QCOMPARE(sub->parent(), &menu);
        // findChild searches recursively, and the submenu is parented to menu, so an entry added
        // to sub is found from the top menu.
        QCOMPARE(menu.findChild<QAction*>("miFail"), failing);

        ok->trigger();
        failing->trigger(); // the error stays inside the slot
        // runs counts only the OK entry; the failing entry's error reached the sink as its
        // message.
        QCOMPARE(runs, 1);
        QCOMPARE(messages, QStringList{"refused"});
        // A null parent menu yields a null action.
        QVERIFY(!GuardedAction::addEntry(nullptr, "x", "x", [] {}, {}));
    }

    // Install makes the given object current and, on destruction, restores whatever was current
    // before, so installs nest like a stack.
    void servicesInstallNestAndRestore() {
        GuiServices& before = GuiServices::current();
        GuiServices outer;
        {
            const GuiServices::Install installOuter(outer);
            QCOMPARE(&GuiServices::current(), &outer);
            GuiServices inner;
            {
                const GuiServices::Install installInner(inner);
                QCOMPARE(&GuiServices::current(), &inner);
            }
            QCOMPARE(&GuiServices::current(), &outer);
        }
        QCOMPARE(&GuiServices::current(), &before);
    }

    void scopedServiceRestoresThePreviousValue() {
        GuiServices services;
        // ScopedService names only a member, so services is installed first to be the object it
        // changes.
        const GuiServices::Install install(services);
        services.fileChooser = [](QWidget*) { return QStringList{"kept"}; };
        {
            const ScopedService chooser(
                &GuiServices::fileChooser,
                GuiServices::FileChooser([](QWidget*) { return QStringList{"replaced"}; }));
            QCOMPARE(services.fileChooser(nullptr), QStringList{"replaced"});
            {
                const ScopedService none(&GuiServices::fileChooser, GuiServices::FileChooser());
                // An empty FileChooser is a valid replacement, and leaving its scope restores the
                // one before, not a default.
                QVERIFY(!services.fileChooser);
            }
            QCOMPARE(services.fileChooser(nullptr), QStringList{"replaced"});
        }
        QCOMPARE(services.fileChooser(nullptr), QStringList{"kept"});
    }
};

QTEST_MAIN(TstGuiBase)
#include "tst_guibase.moc"
