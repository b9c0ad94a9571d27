#pragma once

#include <QStringList>

class QIODevice;

// The `vexor-build` program: loads the settings and the setup components of the program folder
// like the editor does, loads a project, applies the command line's overrides and builds it,
// showing progress on `out` and errors on `err`.
//
// Exit codes: 0 built; 1 the build failed (the build-failed message), the project or settings
// could not be read, an override was refused, or the build was interrupted (Ctrl+C); 2 bad
// arguments (with the usage text). --help prints the usage and exits 0.
class TCommandLineBuild {
public:
    // `arguments` without the program name. `outIsTerminal`: show progress as one updating
    // line; `columns`: the terminal's width (0 = unknown).
    TCommandLineBuild(QStringList arguments, QIODevice* out, QIODevice* err, bool outIsTerminal,
                      int columns);

    int run();

private:
    void print(QIODevice* device, const QString& text) const;

    QStringList m_arguments;
    QIODevice* m_out;
    QIODevice* m_err;
    bool m_outIsTerminal;
    int m_columns;
};
