#include "application.h"

#include "messages.h"

#include "base/errors.h"

#include <QIcon>

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Vexor Installer"));
    // The desktop finds the launcher and its icon by this name (desktop/, docs/installation.md);
    // the icon theme has the icon at every size, so it stays sharp at any scale factor.
    setDesktopFileName(QStringLiteral("org.vexorinstaller.Vexor"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vexorinstaller.Vexor"), windowIcon()));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EVexorError& e) {
        Messages::ShowError(activeWindow(), e.message());
    } catch (const std::exception& e) {
        Messages::ShowError(activeWindow(), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool TApplication::DisplayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString TApplication::ProjectArgument(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' ')).trimmed();
}
