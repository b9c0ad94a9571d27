#pragma once

#include <QApplication>

// The program's application object: an error that escapes an event handler (a command started
// from a menu, a button or a key) is shown in an error box instead of ending the program.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // True when a window system is available: a display is named in the environment or a
    // platform plugin is chosen explicitly (QT_QPA_PLATFORM).
    static bool DisplayAvailable();

    // The project file named on a command line: all arguments after the program joined with
    // single blanks, trimmed (a path with blanks may come split into several arguments).
    static QString ProjectArgument(const QStringList& arguments);
};
