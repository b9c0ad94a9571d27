// The program's application object: errors escaping event handlers become error boxes; the
// display check; the command-line project.

#include "shell/application.h"
#include "shell/messages.h"

#include "base/errors.h"

#include <QPushButton>
#include <QTest>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The leak-check switch is set either by clang's __has_feature test or by GCC's
// __SANITIZE_ADDRESS__ macro, so an address-sanitizer build with either compiler turns it on.
#define VEXOR_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXOR_LEAK_CHECKS 1
#endif
#ifdef VEXOR_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void errorInAnEventHandlerIsShownAndTheProgramGoesOn() {
#ifdef VEXOR_LEAK_CHECKS
        // Qt's event delivery is not exception safe: the exception thrown through it on purpose
        // leaves Qt's event objects behind, which the leak check of a sanitizer build would report.
        __lsan::ScopedDisabler qtLeavesEventsBehind;
#endif
        QStringList errors;
        // Only critical boxes are recorded. Every box is answered with OK, so nothing waits for a
        // user.
        Messages::SetResponder([&](QMessageBox::Icon icon, const QString& text, auto) {
            if (icon == QMessageBox::Critical)
                errors << text;
            return QMessageBox::Ok;
        });
        QPushButton button(QStringLiteral("Go"));
        int clicks = 0;
        // The first click throws out of the slot and the second returns normally, so the test sees
        // whether event delivery still works after an escaped error.
        connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            if (clicks == 1)
                throw EVexorError(QStringLiteral("first click fails"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(errors, QStringList{QStringLiteral("first click fails")});
        // The second click must still reach the slot and must add no error box, which shows that
        // the first error did not stop the program.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(errors.size(), 1);
        // The responder is cleared because it captures this function's local list, which goes out
        // of scope here.
        Messages::SetResponder({});
    }

    void displayAvailable_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("available");
        // In these rows any one of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM having a value is
        // enough, and all three empty gives false.
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << false;
        QTest::newRow("X11") << QByteArray(":0") << QByteArray() << QByteArray() << true;
        QTest::newRow("Wayland") << QByteArray() << QByteArray("wayland-0") << QByteArray() << true;
        QTest::newRow("offscreen")
            << QByteArray() << QByteArray() << QByteArray("offscreen") << true;
    }
    void displayAvailable() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, platform);
        QFETCH(bool, available);
        // The three variables are saved and put back before the compare, so even a failing row
        // leaves the environment as it was for the next row and for later tests.
        const QByteArray saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                    qgetenv("QT_QPA_PLATFORM")};
        qputenv("DISPLAY", display);
        qputenv("WAYLAND_DISPLAY", wayland);
        qputenv("QT_QPA_PLATFORM", platform);
        const bool result = TApplication::DisplayAvailable();
        qputenv("DISPLAY", saved[0]);
        qputenv("WAYLAND_DISPLAY", saved[1]);
        qputenv("QT_QPA_PLATFORM", saved[2]);
        QCOMPARE(result, available);
    }

    void projectArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("project");
        // The arguments after the program name make up the project path. With none, the result is
        // empty.
        QTest::newRow("none") << QStringList{QStringLiteral("vexor")} << QString();
        QTest::newRow("one") << QStringList{QStringLiteral("vexor"), QStringLiteral("/p/a.vpr")}
                             << QStringLiteral("/p/a.vpr");
        // A path split at blanks into several arguments is joined back with single blanks and
        // trimmed: "/p/my" and "setup.vpr " give "/p/my setup.vpr".
        QTest::newRow("split at blanks")
            << QStringList{QStringLiteral("vexor"), QStringLiteral("/p/my"),
                           QStringLiteral("setup.vpr ")}
            << QStringLiteral("/p/my setup.vpr");
        // An argument of blanks only trims to nothing and gives no project.
        QTest::newRow("blank") << QStringList{QStringLiteral("vexor"), QStringLiteral("  ")}
                               << QString();
    }
    void projectArgument() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, project);
        QCOMPARE(TApplication::ProjectArgument(arguments), project);
    }
};

int main(int argc, char* argv[]) {
    // The tests run under the program's own TApplication rather than a plain one, so the first
    // test exercises the error handling the program really uses.
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
