#include "compiletread.h"

#include "fmcompileprogress.h"

TCompileTread::TCompileTread(TfmCompileProgress* window) : m_window(window) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCompileTread::run() {
    // The thread object lives in the main thread, so these calls run there.
    QMetaObject::invokeMethod(this, "stepBuild", Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(this, "stepFinish", Qt::BlockingQueuedConnection);
}

void TCompileTread::stepBuild() {
    if (m_window)
        m_window->runBuild();
}

void TCompileTread::stepFinish() {
    if (m_window)
        m_window->finishBuild();
}
