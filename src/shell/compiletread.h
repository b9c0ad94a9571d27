#pragma once

#include <QPointer>
#include <QThread>

class TfmCompileProgress;

// The thread that starts a build: it does no work of its own but hands the build and then the
// closing of the progress window to the main thread, one after the other, waiting for each
// (blocking queued invocations). It deletes itself when it ends. When the window is destroyed
// first, the remaining steps do nothing.
class TCompileTread : public QThread {
    Q_OBJECT

public:
    explicit TCompileTread(TfmCompileProgress* window);

    // The window lets go of the thread (from the main thread).
    void Detach() { m_window = nullptr; }

protected:
    void run() override;

private:
    // Run on the main thread.
    Q_INVOKABLE void stepBuild();
    Q_INVOKABLE void stepFinish();

    // Only read and written on the main thread.
    TfmCompileProgress* m_window;
};
